#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/IntMath.h"
#include "engine/Object.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "platform/SoundTransform.h"

namespace platform {
class BitmapData;
class Sprite;
class Stage;
} // namespace platform

namespace net::reruveruz {

class Engine;
class Entity;
class Screen;
class Tweener;
class World;
namespace debug {
class Console;
}
namespace tweens::misc {
class Alarm;
class MultiVarTween;
} // namespace tweens::misc

// An embedded image class: its identity (the cache key is the object's
// address) and how one of its instances yields its bitmap. A class whose
// instances carry no bitmap returns null.
struct ImageClass {
    std::string name;
    std::function<std::shared_ptr<platform::BitmapData>()> instantiate;
};

// The engine's shared state and utility functions. Everything is static:
// there is one engine, one current world and one screen per run.
struct FP {
    // ---- State ----
    static const std::string VERSION;
    static int32_t width;
    static int32_t height;
    static double halfWidth;
    static double halfHeight;
    static bool fixed;
    static bool timeInFrames;
    static double frameRate;
    static double assignedFrameRate;
    static double elapsed;
    static double rate;
    static std::shared_ptr<Screen> screen;
    static std::shared_ptr<platform::BitmapData> buffer;
    static platform::Rectangle bounds;
    // The current world's own camera point (not a copy) once a world is current.
    static std::shared_ptr<platform::Point> camera;
    static std::shared_ptr<Tweener> tweener;
    static bool focused;

    // ---- Properties ----
    static const std::shared_ptr<World>& get_world() { return _world; }
    // Requests a switch, performed at the end of the engine update in
    // progress (or of the next one). Null cancels a pending request.
    static std::shared_ptr<World> set_world(const std::shared_ptr<World>& value);
    static double get_volume() { return _volume; }
    static double set_volume(double value);
    static double get_pan() { return _pan; }
    static double set_pan(double value);
    static int32_t get_randomSeed() { return _getSeed; }
    // Clamped to 1 … 2147483646 for the generator; yields the value given.
    static int32_t set_randomSeed(int32_t value);
    static double get_random();
    // Built on first read.
    static const std::shared_ptr<debug::Console>& get_console();

    // ---- Globals ----
    static void resize(int32_t width, int32_t height);
    static void setCamera(double x = 0, double y = 0);
    static void resetCamera();
    static void log(const std::vector<Dynamic>& values);
    static void watch(const std::vector<std::string>& names);
    static std::shared_ptr<platform::BitmapData> getBitmap(const ImageClass& source);
    static void clearBitmapCache();
    static int32_t timeFlag();
    // Tweens the numeric properties named by the fields of `values` to their
    // values over `duration`. Options by name: "type" (default ONESHOT),
    // "complete", "ease", "delay", "tweener" (default: the object itself when
    // it is a Tweener, else FP.tweener).
    static std::shared_ptr<tweens::misc::MultiVarTween> tween(const std::shared_ptr<Object>& object,
                                                              const std::shared_ptr<Object>& values,
                                                              double duration,
                                                              const std::shared_ptr<Object>& options = nullptr);
    // Calls `complete` after `delay`, in `tweener` (default FP.tweener).
    static std::shared_ptr<tweens::misc::Alarm> alarm(double delay, std::function<void()> complete,
                                                      int32_t type = 2,
                                                      const std::shared_ptr<Tweener>& tweener = nullptr);

    // ---- Numbers ----
    static int32_t sign(double value);
    static double approach(double value, double target, double amount);
    static double lerp(double a, double b, double t = 1);
    static double clamp(double value, double min, double max);
    static double scale(double value, double min, double max, double min2, double max2);
    static double scaleClamp(double value, double min, double max, double min2, double max2);

    // ---- Angles, positions, distances ----
    // Angles are screen degrees: 0 along +x, growing anticlockwise as seen.
    static double angle(double x1, double y1, double x2, double y2);
    static double angleDiff(double a, double b);
    template <class T>
    static void angleXY(T& object, double angle, double length = 1, double x = 0, double y = 0) {
        object.x = std::cos(angle * RAD) * length + x;
        object.y = std::sin(angle * RAD) * length + y;
    }
    template <class T, class A>
    static void anchorTo(T& object, const A& anchor, double distance = 0) {
        point.x = object.x - anchor.x;
        point.y = object.y - anchor.y;
        if (point.length() > distance) point.normalize(distance);
        object.x = anchor.x + point.x;
        object.y = anchor.y + point.y;
    }
    template <class T, class A>
    static void rotateAround(T& object, const A& anchor, double angle = 0, bool relative = true) {
        if (relative) angle += FP::angle(anchor.x, anchor.y, object.x, object.y);
        FP::angleXY(object, angle, FP::distance(anchor.x, anchor.y, object.x, object.y), anchor.x, anchor.y);
    }
    template <class T>
    static void stepTowards(T& object, double x, double y, double distance = 1) {
        point.x = x - object.x;
        point.y = y - object.y;
        if (point.length() <= distance) {
            object.x = x;
            object.y = y;
            return;
        }
        point.normalize(distance);
        object.x += point.x;
        object.y += point.y;
    }
    template <class T>
    static void clampInRect(T& object, double x, double y, double width, double height, double inset = 0) {
        object.x = clamp(object.x, x + inset, x + width - inset);
        object.y = clamp(object.y, y + inset, y + height - inset);
    }
    static double distance(double x1, double y1, double x2 = 0, double y2 = 0);
    static double distanceRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                                double h2);
    static double distanceRectPoint(double px, double py, double rx, double ry, double rw, double rh);

    // ---- Random numbers ----
    static void randomizeSeed();
    // 0 … amount inclusive: both ends half as likely as the values between.
    static int32_t rand(int32_t amount);
    // Nothing when the draw lands one past the end (rand can return the length).
    template <class T>
    static std::optional<T> choose(const std::vector<T>& values) {
        int32_t i = rand(static_cast<int32_t>(values.size()));
        if (i < 0 || static_cast<size_t>(i) >= values.size()) return std::nullopt;
        return values[static_cast<size_t>(i)];
    }
    template <class T>
    static std::optional<T> choose(std::initializer_list<T> values) {
        return choose(std::vector<T>(values));
    }
    template <class T>
    static void shuffle(std::vector<T>& array) {
        for (int64_t i = static_cast<int64_t>(array.size()) - 1; i > 0; --i) {
            step();
            auto j = static_cast<size_t>(std::floor(_seed / 2147483647.0 * static_cast<double>(i + 1)));
            std::swap(array[static_cast<size_t>(i)], array[j]);
        }
    }

    // ---- Lists ----
    template <class T>
    static T next(const T& current, const std::vector<T>& options, bool loop = true) {
        auto [i, n] = indexIn(current, options);
        if (loop) return options[static_cast<size_t>(detail::mod(i + 1, n))];
        if (n == 0) throw platform::Error("Cannot pick from an empty list.");
        return options[static_cast<size_t>(std::min(i + 1, n - 1))];
    }
    template <class T>
    static T prev(const T& current, const std::vector<T>& options, bool loop = true) {
        auto [i, n] = indexIn(current, options);
        if (loop) return options[static_cast<size_t>(detail::mod(i + n - 1, n))];
        if (n == 0) throw platform::Error("Cannot pick from an empty list.");
        return options[static_cast<size_t>(std::max(i - 1, 0))];
    }
    template <class T>
    static T swap(const T& current, const T& a, const T& b) {
        return current == a ? b : a;
    }
    // from … to in steps of skip + 1, both ends included when reached.
    static std::vector<int32_t> frames(int32_t from, int32_t to, int32_t skip = 0);
    template <class T, class V>
    static bool remove(std::vector<T>& array, const V& toRemove) {
        auto it = std::find(array.begin(), array.end(), toRemove);
        if (it == array.end()) return false;
        array.erase(it);
        return true;
    }
    template <class T>
    static void sort(std::vector<T>& object, bool ascending = true) {
        quicksort(object, 0, static_cast<int32_t>(object.size()) - 1, ascending);
    }
    // Sorts by a numeric property read by name. The order of equal keys is
    // whatever the quicksort leaves: callers rely on it being this one.
    template <class T>
    static void sortBy(std::vector<T>& object, std::string_view property, bool ascending = true) {
        quicksortBy(object, 0, static_cast<int32_t>(object.size()) - 1, ascending, property);
    }
    template <class T>
    static void quicksort(std::vector<T>& a, int32_t left, int32_t right, bool ascending) {
        quicksortWith(a, left, right, ascending, [](const T& v) { return v; });
    }
    template <class T>
    static void quicksortBy(std::vector<T>& a, int32_t left, int32_t right, bool ascending,
                            std::string_view property) {
        quicksortWith(a, left, right, ascending, [property](const T& v) { return numericProperty(v, property); });
    }

    // ---- Colours ----
    static uint32_t getColorRGB(int32_t r = 0, int32_t g = 0, int32_t b = 0);
    static uint32_t getColorHSV(double h, double s, double v);
    static double getColorHue(uint32_t color);
    static double getColorSaturation(uint32_t color);
    static double getColorValue(uint32_t color);
    static int32_t getRed(uint32_t color) { return static_cast<int32_t>((color >> 16) & 0xFF); }
    static int32_t getGreen(uint32_t color) { return static_cast<int32_t>((color >> 8) & 0xFF); }
    static int32_t getBlue(uint32_t color) { return static_cast<int32_t>(color & 0xFF); }
    static uint32_t colorLerp(uint32_t fromColor, uint32_t toColor, double t = 1);

    // ---- Engine internals and scratch objects ----
    static std::shared_ptr<World> _world;
    static std::shared_ptr<World> _goto;
    static std::shared_ptr<debug::Console> _console;
    static int32_t _time;
    static int32_t _updateTime;
    static int32_t _renderTime;
    static int32_t _gameTime;
    static int32_t _flashTime;
    static std::map<const ImageClass*, std::shared_ptr<platform::BitmapData>> _bitmap;
    static int32_t _seed;
    static int32_t _getSeed;
    static double _volume;
    static double _pan;
    static platform::SoundTransform _soundTransform;
    static const double DEG;
    static const double RAD;
    static platform::Stage* stage;
    static Engine* engine;
    // Scratch objects: their contents mean something only during the call
    // that filled them.
    static platform::Point point;
    static platform::Point point2;
    static const platform::Point zero;
    static platform::Rectangle rect;
    static platform::Matrix matrix;
    static std::shared_ptr<platform::Sprite> sprite;
    static std::shared_ptr<Entity> entity;

    // The platform's millisecond clock as the engine reads it: a 32-bit count.
    static int32_t clockMs();

private:
    // One step of the generator (Park and Miller's minimal standard).
    static void step();

    template <class T>
    static std::pair<int32_t, int32_t> indexIn(const T& current, const std::vector<T>& options) {
        auto it = std::find(options.begin(), options.end(), current);
        int32_t i = it == options.end() ? -1 : static_cast<int32_t>(it - options.begin());
        return {i, static_cast<int32_t>(options.size())};
    }

    static double numericProperty(Object& o, std::string_view property);
    template <class T>
    static double numericProperty(const std::shared_ptr<T>& o, std::string_view property) {
        if (!o) throw platform::Error("Cannot sort by \"" + std::string(property) + "\": an element is null.");
        return numericProperty(static_cast<Object&>(*o), property);
    }
    template <class T>
    static double numericProperty(T* o, std::string_view property) {
        if (!o) throw platform::Error("Cannot sort by \"" + std::string(property) + "\": an element is null.");
        return numericProperty(static_cast<Object&>(*o), property);
    }

    template <class T, class Key>
    static void quicksortWith(std::vector<T>& a, int32_t left, int32_t right, bool ascending, const Key& key) {
        if (left < 0 || right >= static_cast<int32_t>(a.size()) || left >= right) return;
        auto at = [&a](int32_t k) -> T& { return a[static_cast<size_t>(k)]; };
        // The bounds checks never fire for keys that compare consistently; they
        // keep a getter that answers differently on each read inside the array.
        auto pivot = key(at(static_cast<int32_t>(std::floor((double(left) + right) * 0.5 + 0.5))));
        int32_t i = left, j = right;
        while (i <= j) {
            if (ascending) {
                while (i <= right && key(at(i)) < pivot) ++i;
                while (j >= left && key(at(j)) > pivot) --j;
            } else {
                while (i <= right && key(at(i)) > pivot) ++i;
                while (j >= left && key(at(j)) < pivot) --j;
            }
            if (i <= j) {
                std::swap(at(i), at(j));
                ++i;
                --j;
            }
        }
        if (left < j) quicksortWith(a, left, j, ascending, key);
        if (i < right) quicksortWith(a, i, right, ascending, key);
    }
};

} // namespace net::reruveruz
