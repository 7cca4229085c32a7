#pragma once

// What a window shows, read from its display list: every object that shows,
// with where it stands on the stage, for tests that measure a layout
// against the window itself, or one window's layout against another's,
// rather than against a picture.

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
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

namespace shown {

using platform::DisplayObject;
using platform::Rectangle;

// Below this an object is faded out, or only just beginning to show.
constexpr double SHOWN_ALPHA = 0.05;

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

inline bool isEmpty(const Rectangle& r) { return r.width <= 0 || r.height <= 0; }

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

// One object that shows: visible, and not faded out with its holders.
struct Shown {
    enum class Kind { Text, Picture, Drawing, Container };
    Kind kind = Kind::Container;
    const DisplayObject* object = nullptr;
    // A text's words, drawn by the field itself or painted into a picture.
    const platform::TextField* field = nullptr;
    const platform::BitmapData* paintedIn = nullptr;
    // Where its origin stands on the stage, and how large a unit of its
    // own is there.
    platform::Point origin;
    double scaleX = 0, scaleY = 0;
    // On the stage: a text field's box, the ink of the words a picture is
    // painted with (it may keep room for an earlier, longer text), a
    // picture's pixels, a drawing's ink; empty for what draws nothing.
    Rectangle box;
    // The containers it is drawn in, the nearest last.
    std::vector<const DisplayObject*> holders;

    bool isText() const { return kind == Kind::Text; }
    bool drawsNothing() const { return isEmpty(box); }
    // Its kind and its words, which a comparison holds alike.
    std::string name() const {
        std::string out = typeid(*object).name();
        if (field) out += " \"" + field->text() + "\"";
        return out;
    }
};

// Everything under `root` that shows, in drawing order. `paintedTexts`
// names the pictures that text graphics paint their field into, so that
// such a picture counts as that text.
inline std::vector<Shown> walk(const DisplayObject& root,
                               const std::map<const DisplayObject*, const platform::TextField*>& paintedTexts = {}) {
    std::vector<Shown> out;
    std::vector<const DisplayObject*> holders;
    auto visit = [&](auto& self, const DisplayObject& object, double alpha) -> void {
        alpha *= object.alpha();
        if (!object.visible() || alpha < SHOWN_ALPHA) return;
        Shown s;
        s.object = &object;
        s.holders = holders;
        s.origin = object.localToGlobal({0, 0});
        const platform::Point right = object.localToGlobal({1, 0}), down = object.localToGlobal({0, 1});
        s.scaleX = std::hypot(right.x - s.origin.x, right.y - s.origin.y);
        s.scaleY = std::hypot(down.x - s.origin.x, down.y - s.origin.y);
        if (const auto* field = dynamic_cast<const platform::TextField*>(&object)) {
            s.kind = Shown::Kind::Text;
            s.field = field;
            s.box = onStage(object, {0, 0, field->width() / std::abs(field->scaleX()),
                                     field->height() / std::abs(field->scaleY())});
        } else if (const auto* bitmap = object.asBitmap()) {
            const auto& data = bitmap->bitmapData();
            if (const auto text = paintedTexts.find(&object); text != paintedTexts.end()) {
                s.kind = Shown::Kind::Text;
                s.field = text->second;
                s.paintedIn = data.get();
                Rectangle ink;
                if (data)
                    for (const Rectangle& line : inkOfLines(*s.field, *data)) ink = join(ink, line);
                if (!isEmpty(ink)) s.box = onStage(object, ink);
            } else if (data && data->width() > 0 && data->height() > 0) {
                s.kind = Shown::Kind::Picture;
                s.box = onStage(object, {0, 0, double(data->width()), double(data->height())});
            }
        } else if (const auto* shape = dynamic_cast<const platform::Shape*>(&object)) {
            s.kind = Shown::Kind::Drawing;
            if (const Rectangle own = shape->graphics().bounds(true); !isEmpty(own)) s.box = onStage(object, own);
        } else if (const auto* sprite = dynamic_cast<const platform::Sprite*>(&object)) {
            s.kind = Shown::Kind::Drawing;
            if (const Rectangle own = sprite->graphics().bounds(true); !isEmpty(own)) s.box = onStage(object, own);
        }
        out.push_back(std::move(s));
        if (const auto* container = object.asContainer()) {
            holders.push_back(&object);
            for (const auto& child : container->children())
                if (child && child.get() != object.mask().get()) self(self, *child, alpha);
            holders.pop_back();
        }
    };
    visit(visit, root, 1);
    return out;
}

// The ink of each line of a text that shows, on the stage. A field draws
// itself on the stage, and is painted alone here to find its ink; that is
// kept while the field shows the same words in the same box (a rolling
// screen moves them).
class Ink {
public:
    std::vector<Rectangle> linesOf(const Shown& text) {
        std::vector<Rectangle> lines;
        const std::vector<Rectangle> own =
            text.paintedIn ? inkOfLines(*text.field, *text.paintedIn) : ofField(*text.field);
        for (const Rectangle& ink : own) lines.push_back(onStage(*text.object, ink));
        return lines;
    }

private:
    const std::vector<Rectangle>& ofField(const platform::TextField& field) {
        Painted& painted = painted_[&field];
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

    struct Painted {
        std::string text;
        std::vector<double> look;
        std::vector<Rectangle> lines;
    };
    std::map<const platform::TextField*, Painted> painted_;
};

// Where an object that shows stands, as a comparison of two windows' screens
// holds it: its kind and words, its origin, its scale and its box.
struct Placed {
    std::string what;
    platform::Point origin;
    double scaleX = 0, scaleY = 0;
    Rectangle box;
};

// Where everything stands that shows in `window`, in drawing order (what
// draws wholly outside it is left out, not its children). Two screens that
// show alike give equal lists.
inline std::vector<Placed> placements(const std::vector<Shown>& all, const Rectangle& window) {
    std::vector<Placed> out;
    for (const Shown& s : all) {
        const Rectangle& r = s.box;
        const bool outside = !isEmpty(r) && (r.x + r.width <= window.x || r.x >= window.x + window.width ||
                                             r.y + r.height <= window.y || r.y >= window.y + window.height);
        if (!outside) out.push_back({s.name(), s.origin, s.scaleX, s.scaleY, s.box});
    }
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
    if (a.size() != b.size())
        say(std::to_string(a.size()) + " objects against " + std::to_string(b.size()));
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const Placed& p = a[i];
        const Placed& q = b[i];
        const std::string name = "object " + std::to_string(i) + " (" + p.what + ")";
        if (p.what != q.what) {
            say(name + " at " + describe(p.box) + " stands where " + q.what + " at " + describe(q.box) + " should");
            continue;
        }
        // A scale is held to what it does to the object's box.
        const double extent =
            std::max({1.0, p.box.width / std::max(p.scaleX, 1e-9), p.box.height / std::max(p.scaleY, 1e-9)});
        const bool placedAlike = near(p.origin.x, q.origin.x) && near(p.origin.y, q.origin.y) &&
                                 std::abs(p.scaleX - q.scaleX) * extent <= tolerance &&
                                 std::abs(p.scaleY - q.scaleY) * extent <= tolerance;
        const bool boxAlike = near(p.box.x, q.box.x) && near(p.box.y, q.box.y) && near(p.box.width, q.box.width) &&
                              near(p.box.height, q.box.height);
        if (!placedAlike || !boxAlike) {
            std::ostringstream line;
            line.precision(3);
            line << name << " at " << describe(p.box) << " scale " << p.scaleX << "x" << p.scaleY << " origin "
                 << p.origin.x << "," << p.origin.y << ", should be at " << describe(q.box) << " scale " << q.scaleX
                 << "x" << q.scaleY << " origin " << q.origin.x << "," << q.origin.y;
            say(line.str());
        }
    }
    return out;
}

} // namespace shown
