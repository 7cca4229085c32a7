#pragma once

// What a window shows, read from its display list: every visible text and
// picture with its box on the stage, for tests that measure a layout
// against the window itself rather than against another picture.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/Graphics.h"
#include "platform/Rectangle.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

namespace shown {

// Below this an object is faded out, or only just beginning to show.
constexpr double SHOWN_ALPHA = 0.05;

using platform::DisplayObject;
using platform::Rectangle;

struct Item {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Picture;
    // A text's words; a picture's kind.
    std::string what;
    // On the stage: the lines a text lays out (not its field's box), what a
    // picture draws.
    Rectangle box;
    std::vector<Rectangle> lines;
    // The containers it is drawn in, the nearest last.
    std::vector<const DisplayObject*> holders;
    bool isText() const { return kind == Kind::Text; }
};

inline std::string describe(const Rectangle& r) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return s.str();
}

inline Rectangle join(const Rectangle& a, const Rectangle& b) {
    if (a.width <= 0 && a.height <= 0) return b;
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

// How far two boxes overlap along both axes at once (0: apart or touching).
inline double overlap(const Rectangle& a, const Rectangle& b) {
    const double across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return across > 0 && down > 0 ? std::min(across, down) : 0;
}

// A box of `object`'s own coordinates on the stage.
inline Rectangle onStage(const DisplayObject& object, const Rectangle& local) {
    const platform::Point corners[] = {object.localToGlobal({local.x, local.y}),
                                       object.localToGlobal({local.x + local.width, local.y}),
                                       object.localToGlobal({local.x, local.y + local.height}),
                                       object.localToGlobal({local.x + local.width, local.y + local.height})};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const platform::Point& p : corners) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// The ink of each line of `field` in `picture`, its words painted in the
// field's own coordinates: each line's box shrunk to the pixels that show,
// so that neither the room a font keeps above its letters nor blanks after
// them (room a row keeps for a picture of its own) count as text. Pixels
// above the first line and below the last belong to them; a line without
// ink is left out.
inline std::vector<Rectangle> inkOfLines(const platform::TextField& field, const platform::BitmapData& picture) {
    // Fainter than this is the edge of a letter's smoothing.
    constexpr uint32_t INK = 0x20;
    const auto& pixels = picture.pixels();
    const int width = picture.width(), height = picture.height();
    std::vector<Rectangle> out;
    double top = 2; // the field's gutter
    const int lines = field.numLines();
    for (int i = 0; i < lines; ++i) {
        const double band = field.getLineMetrics(i).height;
        const int from = i == 0 ? 0 : static_cast<int>(std::floor(top));
        const int to = i + 1 == lines ? height : std::min(height, static_cast<int>(std::floor(top + band)));
        top += band;
        int left = width, right = -1, upper = height, lower = -1;
        for (int y = std::max(0, from); y < to; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[static_cast<size_t>(y) * width + x] >> 24) > INK) {
                    left = std::min(left, x), right = std::max(right, x);
                    upper = std::min(upper, y), lower = std::max(lower, y);
                }
        if (right >= 0) out.push_back({double(left), double(upper), double(right - left + 1), double(lower - upper + 1)});
    }
    return out;
}

// Everything drawn under `root` that shows: visible, not faded out, not
// empty. `paintedTexts` names the pictures that text graphics paint their
// field into, so that such a picture counts as that text.
class Walk {
public:
    std::vector<Item> operator()(const DisplayObject& root,
                                 std::map<const DisplayObject*, const platform::TextField*> paintedTexts = {}) {
        painted_ = std::move(paintedTexts);
        items_.clear();
        holders_.clear();
        visit(root, 1);
        return items_;
    }

private:
    void visit(const DisplayObject& object, double alpha) {
        if (!object.visible()) return;
        alpha *= object.alpha();
        if (alpha < SHOWN_ALPHA) return;
        addOwn(object);
        if (const auto* container = object.asContainer()) {
            holders_.push_back(&object);
            for (const auto& child : container->children())
                if (child && child.get() != object.mask().get()) visit(*child, alpha);
            holders_.pop_back();
        }
    }

    void add(Item::Kind kind, std::string what, std::vector<Rectangle> lines, Rectangle box) {
        items_.push_back(Item{kind, std::move(what), box, std::move(lines), holders_});
    }

    // A text painted by the walk itself: a field draws itself on the
    // stage, and is painted alone here to find its ink. Kept while the field
    // shows the same words in the same box (a rolling screen moves them).
    const std::vector<Rectangle>& inkOf(const platform::TextField& field) {
        Painted& painted = paintedFields_[&field];
        const double w = std::ceil(field.width() / std::abs(field.scaleX()));
        const double h = std::ceil(field.height() / std::abs(field.scaleY()));
        const std::vector<double> look{w, h, field.textWidth(), field.textHeight(), double(field.numLines())};
        if (painted.text != field.text() || painted.look != look) {
            platform::BitmapData picture(static_cast<int>(w), static_cast<int>(h), true, 0);
            picture.draw(field);
            painted = {field.text(), look, inkOfLines(field, picture)};
        }
        return painted.lines;
    }

    void addText(const platform::TextField& field, const DisplayObject& space, const platform::BitmapData* painted) {
        std::vector<Rectangle> lines;
        for (const Rectangle& ink : painted ? inkOfLines(field, *painted) : inkOf(field))
            lines.push_back(onStage(space, ink));
        if (lines.empty()) return;
        Rectangle box;
        for (const Rectangle& line : lines) box = join(box, line);
        add(Item::Kind::Text, field.text(), std::move(lines), box);
    }

    void addOwn(const DisplayObject& object) {
        if (const auto* field = dynamic_cast<const platform::TextField*>(&object)) {
            addText(*field, object, nullptr);
        } else if (const auto* bitmap = object.asBitmap()) {
            const auto text = painted_.find(&object);
            if (text != painted_.end()) {
                addText(*text->second, object, bitmap->bitmapData().get());
            } else if (bitmap->bitmapData() && bitmap->bitmapData()->width() > 0 &&
                       bitmap->bitmapData()->height() > 0) {
                add(Item::Kind::Picture, "picture", {}, object.getBounds(object.stage()));
            }
        } else if (const auto* shape = dynamic_cast<const platform::Shape*>(&object)) {
            addDrawing(object, shape->graphics());
        } else if (const auto* sprite = dynamic_cast<const platform::Sprite*>(&object)) {
            addDrawing(object, sprite->graphics());
        }
    }

    void addDrawing(const DisplayObject& object, const platform::Graphics& graphics) {
        const Rectangle local = graphics.bounds(true);
        if (local.width <= 0 || local.height <= 0) return;
        add(Item::Kind::Picture, "drawing", {}, onStage(object, local));
    }

    struct Painted {
        std::string text;
        std::vector<double> look;
        std::vector<Rectangle> lines;
    };
    std::map<const platform::TextField*, Painted> paintedFields_;
    std::map<const DisplayObject*, const platform::TextField*> painted_;
    std::vector<const DisplayObject*> holders_;
    std::vector<Item> items_;
};

// Where everything under a root stands that shows in a window of the
// stage's size: each object that is visible and not faded out, in drawing
// order, with its origin, scale and drawn box on the stage and its words
// (what draws wholly outside the window is left out, not its children).
// Two screens that show alike give equal lists.
struct Placed {
    std::string what;
    platform::Point origin;
    double scaleX = 0, scaleY = 0;
    // A text's field, a picture's pixels, a drawing's ink; empty for a
    // container that draws nothing of its own.
    Rectangle box;
};

inline std::vector<Placed> placements(const DisplayObject& root,
                                      const std::map<const DisplayObject*, const platform::TextField*>& paintedTexts,
                                      const Rectangle& window) {
    std::vector<Placed> out;
    auto visit = [&](auto& self, const DisplayObject& object, double alpha) -> void {
        alpha *= object.alpha();
        if (!object.visible() || alpha < SHOWN_ALPHA) return;
        Placed placed;
        placed.what = typeid(object).name();
        placed.origin = object.localToGlobal({0, 0});
        const platform::Point right = object.localToGlobal({1, 0}), down = object.localToGlobal({0, 1});
        placed.scaleX = std::hypot(right.x - placed.origin.x, right.y - placed.origin.y);
        placed.scaleY = std::hypot(down.x - placed.origin.x, down.y - placed.origin.y);
        if (const auto* field = dynamic_cast<const platform::TextField*>(&object)) {
            placed.what += " \"" + field->text() + "\"";
            placed.box = onStage(object, {0, 0, field->width() / std::abs(field->scaleX()),
                                          field->height() / std::abs(field->scaleY())});
        } else if (const auto* bitmap = object.asBitmap()) {
            if (const auto text = paintedTexts.find(&object); text != paintedTexts.end()) {
                // Held to its words' ink: the picture they are painted in
                // may keep room for an earlier, longer text.
                const platform::TextField& field = *text->second;
                placed.what += " \"" + field.text() + "\"";
                if (const auto& data = bitmap->bitmapData())
                    for (const Rectangle& line : inkOfLines(field, *data)) placed.box = join(placed.box, line);
                placed.box = onStage(object, placed.box);
            } else if (const auto& data = bitmap->bitmapData()) {
                placed.box = onStage(object, {0, 0, double(data->width()), double(data->height())});
            }
        } else if (const auto* shape = dynamic_cast<const platform::Shape*>(&object)) {
            placed.box = onStage(object, shape->graphics().bounds(true));
        } else if (const auto* sprite = dynamic_cast<const platform::Sprite*>(&object)) {
            const Rectangle own = sprite->graphics().bounds(true);
            if (own.width > 0 && own.height > 0) placed.box = onStage(object, own);
        }
        const Rectangle& r = placed.box;
        const bool outside = r.width > 0 && r.height > 0 &&
                             (r.x + r.width <= window.x || r.x >= window.x + window.width ||
                              r.y + r.height <= window.y || r.y >= window.y + window.height);
        if (!outside) out.push_back(std::move(placed));
        if (const auto* container = object.asContainer())
            for (const auto& child : container->children())
                if (child && child.get() != object.mask().get()) self(self, *child, alpha);
    };
    visit(visit, root, 1);
    return out;
}

// What differs between two lists of placements, a line each, at most
// `most` lines: objects that show in one and not the other, other words,
// or a place, scale or box more than `tolerance` pixels apart.
inline std::vector<std::string> differences(const std::vector<Placed>& a, const std::vector<Placed>& b,
                                            double tolerance, size_t most = 12) {
    std::vector<std::string> out;
    auto say = [&](const std::string& line) {
        if (out.size() < most) out.push_back(line);
    };
    auto near = [&](double x, double y) { return std::abs(x - y) <= tolerance; };
    auto describeBox = [](const Rectangle& r) { return describe(r); };
    if (a.size() != b.size())
        say(std::to_string(a.size()) + " objects against " + std::to_string(b.size()));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const Placed& p = a[i];
        const Placed& q = b[i];
        const std::string name = "object " + std::to_string(i) + " (" + p.what + ")";
        if (p.what != q.what) {
            say(name + " at " + describeBox(p.box) + " stands where " + q.what + " at " + describeBox(q.box) +
                " should");
            continue;
        }
        // A scale is held to what it does to the object's box.
        const double extent = std::max({1.0, p.box.width / std::max(p.scaleX, 1e-9), p.box.height / std::max(p.scaleY, 1e-9)});
        const bool placedAlike = near(p.origin.x, q.origin.x) && near(p.origin.y, q.origin.y) &&
                                 std::abs(p.scaleX - q.scaleX) * extent <= tolerance &&
                                 std::abs(p.scaleY - q.scaleY) * extent <= tolerance;
        const bool boxAlike = near(p.box.x, q.box.x) && near(p.box.y, q.box.y) && near(p.box.width, q.box.width) &&
                              near(p.box.height, q.box.height);
        if (!placedAlike || !boxAlike) {
            std::ostringstream line;
            line.precision(3);
            line << name << " at " << describeBox(p.box) << " scale " << p.scaleX << "x" << p.scaleY << " origin "
                 << p.origin.x << "," << p.origin.y << ", should be at " << describeBox(q.box) << " scale "
                 << q.scaleX << "x" << q.scaleY << " origin " << q.origin.x << "," << q.origin.y;
            say(line.str());
        }
    }
    return out;
}

} // namespace shown
