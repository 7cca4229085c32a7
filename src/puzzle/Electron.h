#pragma once

#include <memory>
#include <vector>

namespace platform {
class Bitmap;
class BitmapData;
class Sprite;
} // namespace platform

class Atom;

// Where a free-electron marker is heading or coming from during a move: a
// direction in radians, the partner of a bond it enters or leaves, or (for
// a marker just brought back, before its direction is chosen) nothing yet.
struct ElectronAim {
    enum class Kind { Angle, Partner, Unset };
    Kind kind = Kind::Angle;
    double angle = 0;
    Atom* partner = nullptr;

    static ElectronAim toAngle(double a) { return {Kind::Angle, a, nullptr}; }
    static ElectronAim toPartner(Atom* p) { return {Kind::Partner, 0, p}; }
    static ElectronAim unset() { return {Kind::Unset, 0, nullptr}; }
    bool isPartner() const { return kind == Kind::Partner; }
    bool isAngle() const { return kind == Kind::Angle; }
};

// The marker of one free electron: a white dot on a black disc circling
// its atom. The atom places it, the bond logic chooses where it goes, the
// level animates it; hidden markers stay in the list (alpha exactly 0).
class Electron {
public:
    Electron();

    std::shared_ptr<platform::Sprite> inner;
    std::shared_ptr<platform::Bitmap> innerBitmap;
    std::shared_ptr<platform::Sprite> outer;
    std::shared_ptr<platform::Bitmap> outerBitmap;
    // The disc and its dot as one picture, shown instead of the two while
    // the marker is whole and clear of the others (see place()); placed
    // by its corner, with no sprite of its own to walk through.
    std::shared_ptr<platform::Bitmap> whole;
    double angle = 0;
    double alpha = 0;
    ElectronAim angleTo;
    ElectronAim angleFrom;

    // The marker at its direction, sized by its alpha. `asOne`: it is whole
    // and overlaps no other marker of its atom, so the disc and its dot are
    // shown as one picture, which costs a frame half as much to move.
    void place(bool asOne = false);
    // Whether place() may show each of these markers as one picture: every
    // one shown is whole (growing or shrinking, the dot and the disc have
    // sizes of their own) and no two overlap (where they do, every dot
    // lies above every disc).
    static bool showableAsOne(const std::vector<std::unique_ptr<Electron>>& markers);

    // The two pictures every marker shares, drawn at twice the size they
    // are shown at so that they stay crisp when the level is scaled up.
    static constexpr int cacheScale = 2;
    static std::shared_ptr<platform::BitmapData> innerBD;
    static std::shared_ptr<platform::BitmapData> outerBD;
    static std::shared_ptr<platform::BitmapData> wholeBD;

    // Distance of a marker from its atom's centre, in level pixels.
    static constexpr double RADIUS = 22.5;
};
