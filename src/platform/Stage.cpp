#include "platform/Stage.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/KeyboardEvent.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Sprite.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/Canvas.h"
#include "platform/detail/EnterFrame.h"
#include "platform/detail/FrameDamage.h"
#include "platform/detail/Renderer.h"
#include "platform/detail/StillLayers.h"

namespace platform {

namespace {

// Changed areas beyond this many are sent to the window unjoined.
constexpr size_t kJoinedAtMost = 24;

// Once a run: a refusal that comes back would otherwise fill the log frame
// after frame.
void reportRefusal(cairo_status_t status) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::cerr << "Stage: cairo refused a paint (" << cairo_status_to_string(status) << "); the frame is drawn again"
              << std::endl;
}

} // namespace

namespace detail {

// The picture the stage composes, and the context kept for it between frames.
struct StageFrame : Canvas {
    uint32_t* outside = nullptr;    // pixels it is composed in, when not its own
    int outsideStride = 0;
    uint64_t renderedAt = 0;
    uint64_t placedAt = 0;          // and where everything stood then
    bool whole = true;              // the next render composes everything
    uint32_t color = 0;             // the background it was composed on
    std::vector<SceneItem> items;   // what it shows
    std::vector<SceneItem> spare;   // emptied, kept for the next frame's items
    std::vector<size_t> same;       // each item's place in the last frame's, kept likewise
    uint64_t walk = 0;              // the walk of the display list that collected them
    uint64_t pixelsEpoch = 0;       // the changed-pixels log begun when they were
    std::vector<const void*> changedPixels; // what that log holds, sorted
    std::vector<PixelRect> damage;  // what the last render composed
    StillLayers still;              // the items that keep still, composed alone
    std::vector<PixelRect> stillAreas; // the part of `damage` composed over them

    // Pixels of w × h (at least 1 × 1): those it has when of that size,
    // else its own.
    void ensure(int w, int h) {
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (surface && w == width && h == height) return;
        setUp(w, h, nullptr, 0);
    }
    // Composes into `pixels` from now on (its own pixels again for null);
    // what they hold is not known, so the next frame is composed whole.
    void attach(uint32_t* pixels, int stride) {
        if (pixels == outside && (!pixels || stride == outsideStride)) return;
        const int w = width, h = height;
        if (pixels && setUp(w, h, pixels, stride)) return;
        setUp(w, h, nullptr, 0);
    }

    // Nothing was refused on it: cairo puts the context of a refused paint
    // in error for good, and mostly the surface too, on which no context
    // made afterwards draws anything.
    bool sound() const {
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    // A sound surface and context in place of ones in error, holding the
    // same pixels: the window's when it is composed in them, else a copy
    // of its own.
    void renew() {
        const int w = width, h = height;
        cairo_surface_t* old = cairo_surface_reference(surface);
        if (!outside || !make(w, h, outside, outsideStride)) {
            outside = nullptr;
            outsideStride = 0;
            if (make(w, h, nullptr, 0)) copyPixels(old);
        }
        cairo_surface_destroy(old);
    }

private:
    void copyPixels(cairo_surface_t* from) {
        const unsigned char* src = cairo_image_surface_get_data(from);
        unsigned char* dst = cairo_image_surface_get_data(surface);
        if (!src || !dst || cairo_image_surface_get_width(from) != width ||
            cairo_image_surface_get_height(from) != height)
            return;
        const int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(surface);
        cairo_surface_flush(surface);
        for (int y = 0; y < height; ++y)
            std::memcpy(dst + size_t(y) * size_t(toStride), src + size_t(y) * size_t(fromStride), size_t(width) * 4);
        cairo_surface_mark_dirty(surface);
    }

    bool setUp(int w, int h, uint32_t* pixels, int stride) {
        const bool made = make(w, h, pixels, stride);
        outside = made ? pixels : nullptr;
        outsideStride = made ? stride : 0;
        renderedAt = 0;
        whole = true;
        return made;
    }
};

} // namespace detail

Stage::Stage(int stageWidth, int stageHeight)
    : stageWidth_(std::max(stageWidth, 0)), stageHeight_(std::max(stageHeight, 0)),
      frame_(std::make_unique<detail::StageFrame>()) {
    frame_->ensure(stageWidth_, stageHeight_);
}

Stage::~Stage() = default;

void Stage::setSize(int stageWidth, int stageHeight, int pixelWidth, int pixelHeight) {
    stageWidth_ = std::max(stageWidth, 0);
    stageHeight_ = std::max(stageHeight, 0);
    frame_->ensure(pixelWidth > 0 ? pixelWidth : stageWidth_, pixelHeight > 0 ? pixelHeight : stageHeight_);
    detail::markChanged();
}

void Stage::composeIn(uint32_t* pixels, int stride) { frame_->attach(pixels, stride); }

void Stage::setDisplayState(const std::string& value) {
    if (displayStateHook_) displayStateHook_(value);
    else displayState_ = value;
}

void Stage::setColor(uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    detail::markChanged();
}

InteractiveObject* Stage::focus() const {
    if (!focusRaw_) return nullptr;
    if (focusRaw_ != this && focus_.expired()) return nullptr;
    return focusRaw_;
}

void Stage::setFocus(InteractiveObject* object) {
    focusRaw_ = object;
    focus_ = object ? object->weak_from_this() : std::weak_ptr<EventDispatcher>();
}

void Stage::render() { compose(false); }

void Stage::renderAll() { compose(true); }

void Stage::compose(bool all) {
    detail::StageFrame& f = *frame_;
    if (!all && !f.whole && f.color == color_ && f.renderedAt == detail::g_changeCounter) {
        f.damage.clear(); // nothing was touched since the last frame
        f.stillAreas.clear();
        return;
    }
    Matrix toPixels;
    if (stageWidth_ > 0 && stageHeight_ > 0)
        toPixels = Matrix(double(f.width) / stageWidth_, 0, 0, double(f.height) / stageHeight_, 0, 0);
    // Made in the room the list before last had: a frame at rest asks for none.
    std::vector<detail::SceneItem> items = std::move(f.spare);
    items.clear();
    // The bitmaps with new pixels since the last frame, when the log begun
    // then is still ours: items showing none of them need no asking.
    const std::vector<const void*>* changed = nullptr;
    if (detail::g_pixelChanges.complete(f.pixelsEpoch)) {
        f.changedPixels = detail::g_pixelChanges.bitmaps;
        std::sort(f.changedPixels.begin(), f.changedPixels.end());
        changed = &f.changedPixels;
    }
    // Where only pixels of bitmaps changed (a marching outline, a buffer
    // drawn anew), the last frame's items are brought up to date instead
    // of walking the whole display list again.
    const bool samePlaces = !f.whole && f.color == color_ && f.placedAt == detail::g_placeCounter;
    if (!samePlaces || !detail::SceneCollector::refresh(f.items, items, changed)) {
        items.clear();
        items.reserve(f.items.size() + 16);
        // Branches in which nothing moved, came or went take their items
        // from the last frame.
        const bool reuse = !f.whole && f.color == color_ && detail::g_everythingChangedAt <= f.placedAt;
        const bool newPixels = detail::g_changeCounter - f.renderedAt != detail::g_placeCounter - f.placedAt;
        f.walk = detail::SceneCollector::collectFrom(*this, toPixels, f.width, f.height, reuse ? &f.items : nullptr,
                                                     f.walk, f.placedAt, newPixels, items, changed);
    }
    const detail::PixelRect frame{0, 0, f.width, f.height};
    // What changed, area by area; the window is sent these joined into a
    // few rectangles (f.damage), which may take in pixels that did not change.
    std::vector<detail::PixelRect> areas;
    if (f.whole || f.color != color_) {
        f.damage.assign(1, frame);
        f.still.reset();
    } else {
        areas = detail::FrameDamage::changed(f.items, items, f.width, f.height, &f.same);
        // A few areas are joined where that costs little; many (a level's
        // electrons) go to the window as they are, each as cheap to send as
        // the weighing of every pair would cost.
        f.damage = areas.size() > kJoinedAtMost
                       ? areas
                       : detail::FrameDamage::withWholeItems(detail::FrameDamage::simplify(areas, f.width, f.height),
                                                             items, f.width, f.height);
        f.still.age(items, f.same);
        if (all) f.damage.assign(1, frame);
    }
    f.spare = std::exchange(f.items, std::move(items));
    f.spare.clear();
    f.renderedAt = detail::g_changeCounter;
    f.pixelsEpoch = detail::g_pixelChanges.restart();
    f.placedAt = detail::g_placeCounter;
    f.whole = false;
    f.color = color_;
    f.stillAreas.clear();
    if (f.damage.empty()) return;
    long long area = 0;
    for (const auto& r : f.damage) area += r.area();
    // Past most of the frame, one rectangle clips for less.
    if (area * 4 > frame.area() * 3) f.damage.assign(1, frame);
    if (f.damage.size() == 1 && f.damage.front() == frame) areas = f.damage;

    auto paint = [&](cairo_t* cr, const std::vector<const void*>* only) {
        detail::RenderState st;
        st.cr = cr;
        st.matrix = toPixels;
        st.only = only;
        // The objects on the way to those painted: the walk takes no other branch.
        std::vector<const void*> within;
        if (only) {
            for (const void* source : *only)
                for (const DisplayObject* o = static_cast<const DisplayObject*>(source)->parent(); o && o != this;
                     o = o->parent())
                    within.push_back(o);
            std::sort(within.begin(), within.end());
            within.erase(std::unique(within.begin(), within.end()), within.end());
            st.onlyWithin = &within;
        }
        for (const auto& child : children()) detail::Renderer::renderChild(st, *child);
    };
    // A whole composition is the reference the still layers are held to:
    // it never goes through them. They take the changed areas one by one
    // (moving pictures are laid over the still ones by our own loops, which
    // many small areas cost nothing); what is left is joined again for
    // cairo, whose clipping costs by the rectangle.
    std::vector<detail::PixelRect> full = std::move(areas);
    if (!all) f.stillAreas = f.still.take(full, f.items);
    // The frame's own context: every clip set on it is undone before the
    // frame ends, and it is never transformed.
    if (!f.still.compose(f.cr, f.stillAreas, f.items, f.width, f.height, color_,
                         [&](cairo_t* cr, const std::vector<const void*>& only) { paint(cr, &only); })) {
        full.insert(full.end(), f.stillAreas.begin(), f.stillAreas.end());
        f.stillAreas.clear();
    }
    // The areas drawn afresh, from the background up.
    auto paintOver = [&](const std::vector<detail::PixelRect>& areas) {
        cairo_save(f.cr);
        detail::clipTo(f.cr, areas);
        detail::paintBackground(f.cr, color_);
        paint(f.cr, nullptr);
        cairo_restore(f.cr);
    };
    if (full.size() > 1) full = detail::FrameDamage::simplify(std::move(full), f.width, f.height);
    if (!full.empty()) paintOver(full);
    // A paint cairo refused (a picture past what it can sample that no
    // check foresaw, memory running short) left out everything painted
    // after it, and would leave out all of every frame to come. The frame
    // is drawn again, whole, on a sound surface: the pixels it held cannot
    // be trusted.
    if (!f.sound()) {
        reportRefusal(cairo_status(f.cr) != CAIRO_STATUS_SUCCESS ? cairo_status(f.cr) : cairo_surface_status(f.surface));
        f.renew();
        f.still.reset();
        f.stillAreas.clear();
        f.damage.assign(1, frame);
        paintOver(f.damage);
        // Refused again: this frame keeps what was drawn below the refusal,
        // and the next one is drawn whole on a sound surface. It is asked
        // for even if nothing changes: a frame at rest is never composed,
        // so its own check would not come until something moved.
        if (!f.sound()) {
            f.renew();
            f.whole = true;
            f.renderedAt = 0;
        }
    }
    cairo_surface_flush(f.surface);
}

std::vector<Rectangle> Stage::lastDamage() const {
    std::vector<Rectangle> out;
    for (const auto& r : frame_->damage)
        out.emplace_back(double(r.x0), double(r.y0), double(r.x1 - r.x0), double(r.y1 - r.y0));
    return out;
}

std::vector<Rectangle> Stage::lastStillAreas() const {
    std::vector<Rectangle> out;
    for (const auto& r : frame_->stillAreas)
        out.emplace_back(double(r.x0), double(r.y0), double(r.x1 - r.x0), double(r.y1 - r.y0));
    return out;
}

bool Stage::needsRender() const { return frame_->renderedAt != detail::g_changeCounter; }

const uint32_t* Stage::frameData() const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame_->surface));
}
int Stage::frameStride() const { return cairo_image_surface_get_stride(frame_->surface); }
int Stage::frameWidth() const { return frame_->width; }
int Stage::frameHeight() const { return frame_->height; }

void Stage::dispatchKey(const std::string& type, int keyCode, int charCode, bool ctrl, bool alt, bool shift,
                        int keyLocation) {
    KeyboardEvent e(type, true, true, charCode, keyCode, keyLocation, ctrl, alt, shift);
    InteractiveObject* f = focus();
    if (f && f != this && f->stage() == this) f->dispatchEvent(e);
    else dispatchEvent(e);
}

InteractiveObject* Stage::hitTarget(double x, double y) const {
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        const DisplayObject& c = **it;
        if (dynamic_cast<const InteractiveObject*>(&c)) {
            if (InteractiveObject* t = detail::HitTester::target(c, x, y)) return t;
        } else if (detail::HitTester::hitsShape(c, x, y)) {
            break; // a shape straight on the stage: the stage is the target
        }
    }
    return const_cast<Stage*>(this);
}

InteractiveObject* Stage::objectUnderPointer() const {
    InteractiveObject* t = hitTarget(mouseX_, mouseY_);
    return t == this ? nullptr : t;
}

namespace {

std::vector<InteractiveObject*> chainOf(InteractiveObject* o) {
    std::vector<InteractiveObject*> chain;
    for (DisplayObject* d = o; d; d = d->parent()) chain.push_back(static_cast<InteractiveObject*>(d));
    return chain;
}

bool overButton(InteractiveObject* o) {
    for (DisplayObject* d = o; d; d = d->parent())
        if (auto* s = dynamic_cast<Sprite*>(d); s && s->buttonMode() && s->useHandCursor()) return true;
    return false;
}

} // namespace

void Stage::updateOver(InteractiveObject* target, double x, double y, bool buttonDown) {
    InteractiveObject* old = overRaw_;
    if (old && old != this && over_.expired()) old = nullptr;
    if (old && old->stage() != this) old = nullptr;
    if (old == target) return;
    overRaw_ = target;
    over_ = target == this ? std::weak_ptr<EventDispatcher>() : target->weak_from_this();
    auto make = [&](const char* type, bool bubbles, InteractiveObject* on, InteractiveObject* related) {
        MouseEvent e(type, bubbles);
        e.stageX = x;
        e.stageY = y;
        Point l = on->globalToLocal({x, y});
        e.localX = l.x;
        e.localY = l.y;
        e.buttonDown = buttonDown;
        e.relatedObject = related;
        on->dispatchEvent(e);
    };
    std::vector<InteractiveObject*> oldChain = old ? chainOf(old) : std::vector<InteractiveObject*>();
    std::vector<InteractiveObject*> newChain = chainOf(target);
    auto in = [](const std::vector<InteractiveObject*>& v, InteractiveObject* o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    if (old) {
        make(MouseEvent::MOUSE_OUT, true, old, target);
        for (InteractiveObject* o : oldChain)
            if (!in(newChain, o)) make(MouseEvent::ROLL_OUT, false, o, target);
    }
    make(MouseEvent::MOUSE_OVER, true, target, old);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!in(oldChain, *it)) make(MouseEvent::ROLL_OVER, false, *it, old);
}

void Stage::dispatchMouse(const std::string& type, double x, double y, bool buttonDown, int delta, bool ctrl,
                          bool alt, bool shift) {
    mouseX_ = x;
    mouseY_ = y;
    InteractiveObject* target = hitTarget(x, y);
    auto keep = target == this ? nullptr : target->weak_from_this().lock();
    updateOver(target, x, y, buttonDown);
    Mouse::setOverButton(overButton(target));
    auto send = [&](const std::string& t) {
        MouseEvent e(t, true);
        e.stageX = x;
        e.stageY = y;
        Point l = target->globalToLocal({x, y});
        e.localX = l.x;
        e.localY = l.y;
        e.delta = delta;
        e.buttonDown = buttonDown;
        e.ctrlKey = ctrl;
        e.altKey = alt;
        e.shiftKey = shift;
        target->dispatchEvent(e);
    };
    send(type);
    if (type == MouseEvent::MOUSE_DOWN) {
        pressedRaw_ = target;
        pressed_ = target == this ? std::weak_ptr<EventDispatcher>() : target->weak_from_this();
    } else if (type == MouseEvent::MOUSE_UP) {
        bool same = pressedRaw_ == target && (target == this || !pressed_.expired());
        pressedRaw_ = nullptr;
        pressed_.reset();
        if (same) send(MouseEvent::CLICK);
    }
}

void Stage::dispatchStageEvent(const std::string& type) {
    Event e(type);
    dispatchEvent(e);
}

void Stage::enterFrame() { detail::broadcastEnterFrame(); }

} // namespace platform
