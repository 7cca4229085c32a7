#pragma once

// What a window shows, read from its display list: every visible text and
// picture with its box on the stage, for tests that measure a layout
// against the window itself rather than against another picture.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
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
    // Below this an object is faded out, or only just beginning to show.
    static constexpr double SHOWN_ALPHA = 0.05;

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

} // namespace shown
