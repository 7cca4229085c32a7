#include <algorithm>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/Stage.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/Paint.h"
#include "platform/detail/Renderer.h"

namespace platform::detail {

namespace {

bool hasChildren(const DisplayObject& o) {
    auto* c = o.asContainer();
    return c && c->numChildren() > 0;
}

bool invisibleByAlpha(const ColorTransform& ct) {
    return !(ct.alphaMultiplier > 0) && !(ct.alphaOffset > 0);
}

} // namespace

// Friend access to display objects lives in these two classes.
struct RenderWalk {
    // o's content and children with st as o's own state.
    static void contents(RenderState st, const DisplayObject& o) {
        if (o.scrollRect_) {
            const Rectangle& sr = *o.scrollRect_;
            st.matrix = multiply(Matrix(1, 0, 0, 1, -sr.x, -sr.y), st.matrix);
            cairo_save(st.cr);
            cairo_matrix_t cm = toCairo(st.matrix);
            cairo_set_matrix(st.cr, &cm);
            cairo_rectangle(st.cr, sr.x, sr.y, sr.width, sr.height);
            cairo_identity_matrix(st.cr);
            cairo_clip(st.cr);
        }
        if (picked(st, o)) o.renderContent(st);
        if (auto* c = o.asContainer()) {
            st.op = CAIRO_OPERATOR_OVER;
            for (const auto& child : c->children_) Renderer::renderChild(st, *child);
        }
        if (o.scrollRect_) cairo_restore(st.cr);
    }

    static bool picked(const RenderState& st, const DisplayObject& o) {
        return !st.only || std::binary_search(st.only->begin(), st.only->end(), static_cast<const void*>(&o));
    }

    // o with st as its own state, laid down with `blend`.
    static void withBlend(RenderState st, const DisplayObject& o, const std::string& blend) {
        if (invisibleByAlpha(st.colorTransform)) return;
        cairo_operator_t op = blendOperator(blend);
        bool layered = hasChildren(o) && (blend == "layer" || !isNormalBlend(blend) || st.op != CAIRO_OPERATOR_OVER);
        if (!isNormalBlend(blend) && blend != "layer") st.op = op;
        if (!layered && !o.mask_) {
            contents(st, o);
            return;
        }
        // A layer is one scene item: painted whole or not at all.
        if (!picked(st, o)) return;
        st.only = nullptr;
        st.onlyWithin = nullptr;
        cairo_t* cr = st.cr;
        cairo_save(cr);
        // Keep the layer as small as the object.
        Rectangle b;
        if (o.boundsIncludingChildren(st.matrix, true, b)) {
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, std::floor(b.x) - 1, std::floor(b.y) - 1, std::ceil(b.width) + 3, std::ceil(b.height) + 3);
            cairo_clip(cr);
        }
        double alpha = 1;
        RenderState inner = st;
        inner.op = CAIRO_OPERATOR_OVER;
        if (inner.colorTransform.alphaOffset == 0) {
            alpha = inner.colorTransform.alphaMultiplier;
            inner.colorTransform.alphaMultiplier = 1;
        }
        cairo_push_group(cr);
        contents(inner, o);
        cairo_pattern_t* picture = cairo_pop_group(cr);
        cairo_pattern_t* maskPicture = nullptr;
        if (o.mask_) {
            // The mask sits where its own place on the display list puts it.
            const DisplayObject& m = *o.mask_;
            Matrix toMask = o.concatenatedMatrix();
            toMask.invert();
            RenderState ms;
            ms.cr = cr;
            ms.matrix = multiply(multiply(m.concatenatedMatrix(), toMask), st.matrix);
            ms.useCaches = st.useCaches;
            ms.target = st.target;
            cairo_push_group(cr);
            if (paintable(ms.matrix)) contents(ms, m);
            maskPicture = cairo_pop_group(cr);
        }
        cairo_identity_matrix(cr);
        cairo_set_source(cr, picture);
        cairo_set_operator(cr, st.op);
        if (maskPicture) {
            if (alpha < 1) {
                cairo_push_group(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                cairo_set_source(cr, picture);
                cairo_mask(cr, maskPicture);
                cairo_pop_group_to_source(cr);
                cairo_set_operator(cr, st.op);
                cairo_paint_with_alpha(cr, alpha);
            } else {
                cairo_mask(cr, maskPicture);
            }
            cairo_pattern_destroy(maskPicture);
        } else if (alpha >= 1) {
            cairo_paint(cr);
        } else {
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_pattern_destroy(picture);
        cairo_restore(cr);
    }

    static void child(const RenderState& parent, const DisplayObject& o) {
        // The branch test needs only the object's address: a walk that
        // paints one or two items passes the many others without reading
        // them, which would each be a trip to memory.
        if (parent.only && parent.onlyWithin && !picked(parent, o) &&
            !std::binary_search(parent.onlyWithin->begin(), parent.onlyWithin->end(), static_cast<const void*>(&o)))
            return; // nothing to paint in this branch
        if (!o.visible_ || o.maskUsers_ > 0) return;
        RenderState st = parent;
        st.matrix = multiply(o.matrix_, parent.matrix);
        st.colorTransform = parent.colorTransform;
        st.colorTransform.concat(o.colorTransform_);
        st.op = parent.op;
        if (!paintable(st.matrix)) return;
        withBlend(st, o, o.blendMode_);
    }

    static bool localPoint(const DisplayObject& o, double sx, double sy, Point& out) {
        Matrix inv = o.concatenatedMatrix();
        inv.invert();
        out = inv.transformPoint({sx, sy});
        return std::isfinite(out.x) && std::isfinite(out.y);
    }

    // Whether scroll rectangles and masks let the point through to o's drawing.
    static bool clipsAllow(const DisplayObject& o, double sx, double sy, const Point& local) {
        if (o.scrollRect_ && !o.scrollRect_->contains(local.x + o.scrollRect_->x, local.y + o.scrollRect_->y))
            return false;
        if (o.mask_ && !shape(*o.mask_, sx, sy, true)) return false;
        return true;
    }

    static bool shape(const DisplayObject& o, double sx, double sy, bool asMask = false) {
        if (!o.visible_ && !asMask) return false;
        Point p;
        if (!localPoint(o, sx, sy, p)) return false;
        if (!clipsAllow(o, sx, sy, p)) return false;
        if (o.contentHit(p.x, p.y, true)) return true;
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it)
                if ((*it)->maskUsers_ == 0 && shape(**it, sx, sy)) return true;
        return false;
    }

    static InteractiveObject* target(const DisplayObject& o, double sx, double sy) {
        if (!o.visible_ || o.maskUsers_ > 0) return nullptr;
        Point p;
        if (!localPoint(o, sx, sy, p)) return nullptr;
        if (!clipsAllow(o, sx, sy, p)) return nullptr;
        auto* io = dynamic_cast<const InteractiveObject*>(&o);
        auto* self = const_cast<InteractiveObject*>(io);
        auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
        if (c) {
            if (!c->mouseChildren()) {
                // Children count as part of the container's own shape.
                return (c->mouseEnabled() && shape(o, sx, sy)) ? self : nullptr;
            }
            for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) {
                const DisplayObject& k = **it;
                if (dynamic_cast<const InteractiveObject*>(&k)) {
                    if (InteractiveObject* t = target(k, sx, sy)) return t;
                } else if (shape(k, sx, sy) && k.maskUsers_ == 0) {
                    // Shapes and bitmaps are hit as part of their parent.
                    if (c->mouseEnabled()) return self;
                }
            }
        }
        if (io && io->mouseEnabled() && o.contentHit(p.x, p.y, true)) return self;
        return nullptr;
    }

    // ---- What a frame paints, as items (see FrameDamage) ----

    struct Collect {
        Matrix matrix;
        ColorTransform colorTransform;
        cairo_operator_t op = CAIRO_OPERATOR_OVER;
        PixelRect clip;       // the scroll rectangles so far, in whole pixels
        uint64_t clipKey = 0; // and exactly
        bool scrolled = false; // under a scroll rectangle
    };

    static uint64_t stateKey(const Collect& st) {
        KeyHash h;
        const Matrix& m = st.matrix;
        const ColorTransform& c = st.colorTransform;
        h.add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty);
        if (c.redMultiplier == 1 && c.greenMultiplier == 1 && c.blueMultiplier == 1 && c.alphaMultiplier == 1 &&
            c.redOffset == 0 && c.greenOffset == 0 && c.blueOffset == 0 && c.alphaOffset == 0) {
            h.add(uint64_t(0x1D)); // most objects keep their colours
        } else {
            h.add(c);
        }
        return h.add(uint64_t(st.op)).add(st.clipKey).value();
    }

    // The same for the state `o` is collected in, kept with `o` while it holds.
    static uint64_t stateKey(const Collect& st, const DisplayObject& o) {
        DisplayObject::StateMemo& memo = o.stateMemo_;
        if (memo.op == int(st.op) && memo.clipKey == st.clipKey && memo.matrix == st.matrix &&
            memo.colorTransform == st.colorTransform)
            return memo.key;
        memo = {st.matrix, st.colorTransform, int(st.op), st.clipKey, stateKey(st)};
        return memo.key;
    }

    // Operators that also change what lies outside the source, up to the clip.
    static bool unbounded(cairo_operator_t op) {
        return op == CAIRO_OPERATOR_CLEAR || op == CAIRO_OPERATOR_SOURCE || op == CAIRO_OPERATOR_IN ||
               op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_DEST_ATOP;
    }

    static PixelRect clipped(const PixelRect& r, const PixelRect& clip) {
        return {std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1), std::min(r.y1, clip.y1)};
    }

    // Every pixel a drawing inside `b` can touch, smoothing and snapping included.
    static PixelRect areaOf(const Rectangle& b, const PixelRect& clip) {
        if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height)))
            return clip;
        auto lo = [](double v) { return int(std::max(std::floor(v) - 2, -1e9)); };
        auto hi = [](double v) { return int(std::min(std::ceil(v) + 2, 1e9)); };
        return clipped({lo(b.x), lo(b.y), hi(b.right()), hi(b.bottom())}, clip);
    }

    static constexpr size_t unknown = static_cast<size_t>(-1);

    // The stage's last frame, from which branches in which nothing changed
    // take their items.
    struct Reuse {
        const std::vector<SceneItem>* last = nullptr;
        uint64_t placedAt = 0;  // the place counter when `last` was collected
        bool newPixels = false; // bitmaps may show other pixels since
        const std::vector<const void*>* changed = nullptr; // which ones, sorted, when known
    };

    static uint64_t walkOf(const DisplayObject& o) { return o.walkMemo_.walk; }

    static uint64_t nextWalk() {
        static uint64_t walks = 0;
        return ++walks;
    }

    static void collectChildren(const Collect& st, const DisplayObjectContainer& c, std::vector<SceneItem>& out) {
        for (const auto& child : c.children_) collectChild(st, *child, out);
    }

    // Whether the items `o` adds can be taken over whole next frame: none is
    // a layer, whose key follows everything inside it and its mask.
    static bool collectChild(const Collect& parent, const DisplayObject& o, std::vector<SceneItem>& out,
                             const Reuse* reuse = nullptr, size_t lastAt = unknown) {
        if (!o.visible_ || o.maskUsers_ > 0) return true;
        Collect st = parent;
        st.matrix = multiply(o.matrix_, parent.matrix);
        st.colorTransform.concat(o.colorTransform_);
        if (!paintable(st.matrix)) return true;
        return collectBlend(st, o, o.blendMode_, out, reuse, lastAt);
    }

    static bool sameState(const DisplayObject::WalkMemo& w, const Collect& st) {
        return w.op == int(st.op) && w.clipKey == st.clipKey && w.clip[0] == st.clip.x0 && w.clip[1] == st.clip.y0 &&
               w.clip[2] == st.clip.x1 && w.clip[3] == st.clip.y1 && w.matrix == st.matrix &&
               w.colorTransform == st.colorTransform;
    }

    // The children of `o`, collected in `st`, on the stage's walk. `o`'s
    // items start at `begin` of `out`, and stood at `lastAt` of the last
    // frame's (unknown: not there, or not as its last walk left them). A
    // child whose branch did not change since, collected in the same state,
    // takes its items from there.
    static bool collectBranch(const Collect& st, const DisplayObject& o, const DisplayObjectContainer& c,
                              std::vector<SceneItem>& out, const Reuse& reuse, size_t lastAt, size_t begin) {
        DisplayObject::WalkMemo& w = o.walkMemo_;
        const uint64_t previous = w.walk;
        const bool same = lastAt != unknown && sameState(w, st);
        w.walk = nextWalk();
        if (!same) {
            w.matrix = st.matrix;
            w.colorTransform = st.colorTransform;
            w.op = int(st.op);
            w.clip[0] = st.clip.x0;
            w.clip[1] = st.clip.y0;
            w.clip[2] = st.clip.x1;
            w.clip[3] = st.clip.y1;
            w.clipKey = st.clipKey;
        }
        bool takeable = true;
        for (const auto& child : c.children_) {
            const DisplayObject& k = *child;
            DisplayObject::WalkMemo& m = k.walkMemo_;
            const size_t at = out.size();
            const size_t kLast = lastAt != unknown && m.placedBy == previous ? lastAt + m.offset : unknown;
            bool kTakeable;
            if (same && kLast != unknown && m.takeable && m.changedAt <= reuse.placedAt &&
                takeOver(reuse, kLast, m.count, out)) {
                kTakeable = true;
            } else {
                const uint64_t kWalk = m.walk;
                kTakeable = collectChild(st, k, out, &reuse, kLast);
                // Not walked (hidden, or one layer): what its children knew
                // of their items no longer holds.
                if (m.walk == kWalk) m.walk = nextWalk();
            }
            m.placedBy = w.walk;
            m.offset = uint32_t(at - begin);
            m.count = uint32_t(out.size() - at);
            m.takeable = kTakeable;
            takeable = takeable && kTakeable;
        }
        return takeable;
    }

    // `count` items of the last frame from `from`, brought up to date.
    static bool takeOver(const Reuse& reuse, size_t from, size_t count, std::vector<SceneItem>& out) {
        const std::vector<SceneItem>& last = *reuse.last;
        if (from > last.size() || count > last.size() - from) return false;
        const size_t at = out.size();
        out.insert(out.end(), last.begin() + std::ptrdiff_t(from), last.begin() + std::ptrdiff_t(from + count));
        if (!reuse.newPixels) return true;
        for (size_t i = at; i < out.size(); ++i) {
            if (!showsNewPixels(out[i], reuse.changed)) continue;
            if (!refreshItem(out[i])) {
                out.erase(out.begin() + std::ptrdiff_t(at), out.end());
                return false;
            }
        }
        return true;
    }

    // `st` is the object's own state, changed on the way.
    static bool collectBlend(Collect& st, const DisplayObject& o, const std::string& blend, std::vector<SceneItem>& out,
                             const Reuse* reuse = nullptr, size_t lastAt = unknown) {
        if (invisibleByAlpha(st.colorTransform)) return true;
        cairo_operator_t op = blendOperator(blend);
        bool layered = hasChildren(o) && (blend == "layer" || !isNormalBlend(blend) || st.op != CAIRO_OPERATOR_OVER);
        if (!isNormalBlend(blend) && blend != "layer") st.op = op;
        if (!layered && !o.mask_) return collectContents(st, o, out, reuse, lastAt);
        // A layer is one item: whatever changes inside it, all of it is laid down again.
        std::vector<SceneItem> inner;
        Collect in = st;
        in.op = CAIRO_OPERATOR_OVER;
        collectContents(in, o, inner);
        KeyHash h;
        h.add(stateKey(st, o)).add(blend).add(uint64_t(inner.size()));
        bool stepped = false;
        for (const SceneItem& i : inner) stepped = stepped || i.wholeFrame;
        for (const SceneItem& i : inner)
            h.add(i.key).add(uint64_t(uint32_t(i.area.x0))).add(uint64_t(uint32_t(i.area.y0)))
                .add(uint64_t(uint32_t(i.area.x1))).add(uint64_t(uint32_t(i.area.y1)));
        if (o.mask_) {
            const DisplayObject& m = *o.mask_;
            Matrix toMask = o.concatenatedMatrix();
            toMask.invert();
            Collect ms;
            ms.matrix = multiply(multiply(m.concatenatedMatrix(), toMask), st.matrix);
            ms.clip = st.clip;
            std::vector<SceneItem> maskItems;
            if (paintable(ms.matrix)) collectContents(ms, m, maskItems);
            h.add(uint64_t(maskItems.size()) + 1);
            for (const SceneItem& i : maskItems) {
                h.add(i.key);
                stepped = stepped || i.wholeFrame;
            }
        }
        Rectangle b;
        PixelRect area = st.clip;
        if (!unbounded(st.op) && o.boundsIncludingChildren(st.matrix, true, b)) area = areaOf(b, st.clip);
        SceneItem item;
        item.key = h.value();
        item.area = area;
        item.wholeFrame = stepped;
        item.source = &o;
        out.push_back(std::move(item));
        return false;
    }

    static bool collectContents(Collect& st, const DisplayObject& o, std::vector<SceneItem>& out,
                                const Reuse* reuse = nullptr, size_t lastAt = unknown) {
        const size_t begin = out.size();
        bool takeable = true;
        if (o.scrollRect_) {
            const Rectangle& sr = *o.scrollRect_;
            st.matrix = multiply(Matrix(1, 0, 0, 1, -sr.x, -sr.y), st.matrix);
            Rectangle b = transformBounds(st.matrix, sr);
            if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))
                st.clip = clipped({int(std::max(std::floor(b.x), -1e9)), int(std::max(std::floor(b.y), -1e9)),
                                   int(std::min(std::ceil(b.right()), 1e9)), int(std::min(std::ceil(b.bottom()), 1e9))},
                                  st.clip);
            const Matrix& m = st.matrix;
            st.scrolled = true;
            st.clipKey = KeyHash().add(st.clipKey).add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty)
                             .add(sr.x).add(sr.y).add(sr.width).add(sr.height).value();
        }
        if (uint64_t content = o.contentKey()) {
            PixelRect area = unbounded(st.op) ? st.clip : areaOf(transformBounds(st.matrix, o.contentPaintBounds(st.matrix)), st.clip);
            const Matrix& m = st.matrix;
            // A scaled or turned bitmap is resampled into a picture of its own,
            // unless the picture would be too large to keep (see paintCached).
            const double w = area.x1 - area.x0, h = area.y1 - area.y0;
            const Bitmap* bitmap = o.asBitmap();
            const bool stepped = bitmap && !(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) &&
                                 (w > 4090 || h > 4090 || w * h > 4.0e6);
            // A turned bitmap touches only round the pixels that show (a
            // colour offset could show the transparent ones too).
            SceneItem item;
            Rectangle shown;
            item.turned = bitmap && !stepped && !unbounded(st.op) && (m.b != 0 || m.c != 0) &&
                          st.colorTransform.alphaOffset <= 0;
            if (item.turned) {
                // Until the pixels' outline is known the area is all of the
                // bitmap, and the next walk makes it smaller.
                if (bitmap->turnedPaintBounds(m, shown)) area = areaOf(shown, area);
                else takeable = false;
            }
            const uint64_t state = stateKey(st, o);
            item.state = state;
            item.key = KeyHash().add(state).add(content).value();
            item.area = area;
            item.wholeFrame = stepped;
            item.source = &o;
            item.mayBeBlank = bitmap && bitmap->bitmapData() && st.op == CAIRO_OPERATOR_OVER &&
                              st.colorTransform.alphaOffset <= 0;
            item.blank = item.mayBeBlank && BitmapAccess::blank(*bitmap->bitmapData());
            item.pixels = bitmap ? bitmap->bitmapData().get() : nullptr;
            // Laid straight over the pixels beneath, with no clip of its own:
            // it can be painted again without the walk.
            item.overAt = !stepped && st.op == CAIRO_OPERATOR_OVER && !st.scrolled && o.laysOver(m, st.colorTransform);
            if (item.overAt) {
                item.toFrame = m;
                item.overAlpha = st.colorTransform.alphaMultiplier;
            }
            // Drawn anew in place, a bitmap that logs its drawing counts as
            // changed only where the drawing changed: a marching outline
            // composes its bands, not the square they go round. A tiny one
            // costs little to compose whole.
            item.mayLog = bitmap && !stepped && bitmap->bitmapData() && area.area() >= 32 * 32;
            if (item.mayLog) {
                const BitmapData& data = *bitmap->bitmapData();
                item.placeKey = KeyHash()
                                    .add(state)
                                    .add(uint64_t(bitmap->smoothing()))
                                    .add(bitmap->pixelSnapping())
                                    .add(uint64_t(uint32_t(data.width())) << 32 | uint32_t(data.height()))
                                    .add(uint64_t(data.transparent()))
                                    .value();
                item.toFrame = m;
                item.log = BitmapAccess::log(data);
            }
            out.push_back(std::move(item));
        }
        if (auto* c = o.asContainer()) {
            st.op = CAIRO_OPERATOR_OVER;
            if (reuse) return collectBranch(st, o, *c, out, *reuse, lastAt, begin) && takeable;
            for (const auto& child : c->children_) collectChild(st, *child, out);
        }
        return takeable;
    }

    // The item made again for the pixels its object shows now; false when
    // that takes a walk (a turned bitmap's area follows its pixels).
    static bool refreshItem(SceneItem& item) {
        if (item.state == 0) return false;
        const auto& o = *static_cast<const DisplayObject*>(item.source);
        const uint64_t content = o.contentKey();
        if (content == 0) return false;
        const uint64_t key = KeyHash().add(item.state).add(content).value();
        if (item.turned && key != item.key) return false;
        item.key = key;
        if (!item.mayBeBlank && !item.mayLog) return true;
        const BitmapData& data = *o.asBitmap()->bitmapData();
        item.blank = item.mayBeBlank && BitmapAccess::blank(data);
        if (item.mayLog) item.log = BitmapAccess::log(data);
        return true;
    }

    // Whether the item may show other pixels than when it was made, given
    // the bitmap data whose pixels changed since (sorted; null: not known).
    static bool showsNewPixels(const SceneItem& item, const std::vector<const void*>* changed) {
        return !changed || !item.pixels || std::binary_search(changed->begin(), changed->end(), item.pixels);
    }

    static bool refresh(std::vector<SceneItem>& last, std::vector<SceneItem>& items,
                        const std::vector<const void*>* changed) {
        for (const SceneItem& item : last)
            if (item.state == 0 || item.turned) return false;
        // The drawing logs are handed over rather than shared: a frame at
        // rest would otherwise count a reference up and down on every one,
        // each counter far from the rest in memory. Only the items with new
        // pixels share theirs, which the frame's damage is read from.
        thread_local std::vector<std::shared_ptr<const DrawLog>> logs;
        logs.resize(last.size());
        for (size_t i = 0; i < last.size(); ++i) logs[i] = std::move(last[i].log);
        items = last;
        for (size_t i = 0; i < items.size(); ++i) {
            if (showsNewPixels(items[i], changed)) last[i].log = logs[i];
            items[i].log = std::move(logs[i]);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            if (!showsNewPixels(items[i], changed) || refreshItem(items[i])) continue;
            // Back to the items that handed theirs on, and to no other: an
            // item refreshed already holds its bitmap's newer log.
            for (size_t k = 0; k < items.size(); ++k)
                if (!showsNewPixels(last[k], changed)) last[k].log = std::move(items[k].log);
            return false;
        }
        return true;
    }
};

void SceneCollector::collect(const DisplayObjectContainer& root, const Matrix& toPixels, int width, int height,
                             std::vector<SceneItem>& out) {
    out.clear();
    RenderWalk::Collect st;
    st.matrix = toPixels;
    st.clip = {0, 0, width, height};
    RenderWalk::collectChildren(st, root, out);
}

uint64_t SceneCollector::collectFrom(const DisplayObjectContainer& root, const Matrix& toPixels, int width,
                                     int height, const std::vector<SceneItem>* last, uint64_t lastWalk,
                                     uint64_t placedAt, bool newPixels, std::vector<SceneItem>& out,
                                     const std::vector<const void*>* changed) {
    out.clear();
    RenderWalk::Collect st;
    st.matrix = toPixels;
    st.clip = {0, 0, width, height};
    // Only the items of the root's last walk match what its branches know.
    if (RenderWalk::walkOf(root) != lastWalk) last = nullptr;
    RenderWalk::Reuse reuse;
    static const std::vector<SceneItem> none;
    reuse.last = last ? last : &none;
    reuse.placedAt = placedAt;
    reuse.newPixels = newPixels;
    reuse.changed = changed;
    RenderWalk::collectBranch(st, root, root, out, reuse, last ? 0 : RenderWalk::unknown, 0);
    return RenderWalk::walkOf(root);
}

bool SceneCollector::refresh(std::vector<SceneItem>& last, std::vector<SceneItem>& items,
                             const std::vector<const void*>* changed) {
    return RenderWalk::refresh(last, items, changed);
}

uint64_t SceneCollector::drawKey(const DisplayObject& o, const Matrix& matrix, const ColorTransform& colorTransform,
                                 cairo_operator_t op, const PixelRect& clip) {
    RenderWalk::Collect st;
    st.matrix = matrix;
    st.colorTransform = colorTransform;
    st.op = op;
    st.clip = clip;
    std::vector<SceneItem> items;
    if (paintable(matrix)) RenderWalk::collectBlend(st, o, "", items);
    KeyHash h;
    h.add(uint64_t(items.size()));
    for (const SceneItem& i : items)
        h.add(i.key).add(uint64_t(uint32_t(i.area.x0)) << 32 | uint32_t(i.area.y0))
            .add(uint64_t(uint32_t(i.area.x1)) << 32 | uint32_t(i.area.y1));
    return h.value();
}

void Renderer::renderChild(const RenderState& parent, const DisplayObject& o) { RenderWalk::child(parent, o); }

void Renderer::renderRoot(const RenderState& st, const DisplayObject& o) {
    // A drawn object leaves out its own placement, colour and blend mode;
    // the blend mode of the draw call applies to the whole of it.
    if (!paintable(st.matrix)) return;
    RenderWalk::withBlend(st, o, "");
}

bool HitTester::hitsShape(const DisplayObject& o, double sx, double sy) { return RenderWalk::shape(o, sx, sy); }

InteractiveObject* HitTester::target(const DisplayObject& o, double sx, double sy) {
    return RenderWalk::target(o, sx, sy);
}

} // namespace platform::detail
