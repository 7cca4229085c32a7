/*
 * The level's touch side: which layout is in use, how a previewed step is taken back, and the tap
 * regions that light up under a held direction. takeBackStep runs movementT down to 0 and its
 * completion reaches afterTakeBack, which drops the pending step and brings the view back in line
 * with the rules. addTapRegions builds the four regions with their arrows, invisible at first, and
 * updateTapRegions sets their alpha from MyInput::heldDirection.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/FP.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Graphics.h"
#include "platform/Matrix.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelInput.h"
#include "shell/MyInput.h"
#include "widgets/ValueTween.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

bool Level::touchLayout() { return G::touchInput && G::touchUIHasPriority; }

bool Level::swipeLayout() { return touchLayout() && Settings::flag("useSwipes"); }

void Level::forgetDirection() { input.clearDirection(); }

// Starts from the present movementT, so the atoms go back from where the finger left them. canMove
// stays false until the tween completes.
void Level::takeBackStep(int updates) {
    Level* self = this;
    LevelInput::activeTween = ValueTween::start(
        *this, movementT, 0, updates, [self](double v) { self->movementT = v; }, Ease::quadOut,
        [] { LevelInput::afterUndo(); });
}

void Level::afterTakeBack() {
    canMove = true;
    bonds->transitioning = false;
    // The atoms return to their saved start positions while `motion` still holds them; clearing it
    // first would leave them partway.
    movementT = 0;
    updatePositions();
    motion.clear();
    movingDirection = 0;
    input.clearMovingDirection();
    // The rules never made the step: positions, bonds, players and order
    // are those from before it, and so are the electrons.
    puzzle.takeBack();
    syncFromRules(true);
    for (const auto& atom : atoms) {
        placeSprite(*atom);
        atom->checkElectronCounts(freeElectrons(*atom));
    }
    // getAngle turns its offset round for pairs in doubledBonds, so pairs from the dropped step
    // must not stay listed.
    bonds->formedBonds.clear();
    bonds->doubledBonds.clear();
    bonds->killedBonds.clear();
}

namespace {

// Black at its outer edge fading out towards the centre of the screen: the
// region reads as "this side" without hiding the board.
constexpr double REGION_ALPHA = 32.0 / 255.0;

// Fills the outline with a gradient that is darkest at the from point and clear at the to point.
// The outline needs at least one point; the last is joined back to the first.
std::shared_ptr<platform::Sprite> regionOf(const std::vector<platform::Point>& outline, double fromX, double fromY,
                                           double toX, double toY) {
    auto region = std::make_shared<platform::Sprite>();
    platform::Graphics& g = region->graphics();
    const double dx = toX - fromX, dy = toY - fromY;
    const double length = std::max(std::hypot(dx, dy), 1.0);
    platform::Matrix box;
    // The gradient box is a square centred on the middle of the from-to line, so turning it keeps
    // the line inside. From (400, 0) to (400, 300) the box is 300 wide at (250, 0), turned by a
    // quarter.
    box.createGradientBox(length, length, std::atan2(dy, dx), fromX - (length - dx) * 0.5, fromY - (length - dy) * 0.5);
    g.beginGradientFill("linear", {0x000000, 0x000000}, {REGION_ALPHA, 0}, {0, 255}, &box);
    g.moveTo(outline.front().x, outline.front().y);
    for (size_t i = 1; i < outline.size(); ++i) g.lineTo(outline[i].x, outline[i].y);
    g.lineTo(outline.front().x, outline.front().y);
    g.endFill();
    region->setAlpha(0);
    // The region lies over the board and must not take presses meant for what is under it.
    region->setMouseEnabled(false);
    return region;
}

} // namespace

void Level::addTapRegions() {
    const double w = FP::width, h = FP::height;
    if (G::squareScreenRegions) {
        auto strip = [](double x, double y, double rw, double rh) {
            auto region = std::make_shared<platform::Sprite>();
            region->graphics().beginFill(0x000000, REGION_ALPHA);
            region->graphics().drawRect(x, y, rw, rh);
            region->graphics().endFill();
            region->setAlpha(0);
            region->setMouseEnabled(false);
            return region;
        };
        // The same borders as the square layout in tapDirections: a quarter of the height at top
        // and bottom, and two halves between.
        upRegion = strip(0, 0, w, h * 0.25);
        downRegion = strip(0, h * 0.75, w, h * 0.25);
        leftRegion = strip(0, h * 0.25, w * 0.5, h * 0.5);
        rightRegion = strip(w * 0.5, h * 0.25, w * 0.5, h * 0.5);
    } else {
        // The same split as the taps themselves (LevelInput::tapDirections):
        // the sides meet the top and bottom along lines through the centre
        // whose slope is the height over the (widened) width.
        const double wide = G::triangleScreenRegionOffset ? w * 1.5 : w;
        // On 800 by 600 with the widening, the slope is 0.5 and side is 200, so the left region is
        // the triangle (400, 300), (0, 100), (0, 500). Without it, side is 300 and the lines run
        // into the corners.
        const double slope = h / wide;
        const double cx = w * 0.5, cy = h * 0.5;
        const double side = std::min(slope * cx, cy); // half the height where a side meets its edge
        upRegion = regionOf({{cx, cy}, {0, cy - side}, {0, 0}, {w, 0}, {w, cy - side}}, cx, 0, cx, cy);
        downRegion = regionOf({{cx, cy}, {w, cy + side}, {w, h}, {0, h}, {0, cy + side}}, cx, h, cx, cy);
        leftRegion = regionOf({{cx, cy}, {0, cy - side}, {0, cy + side}}, 0, cy, cx, cy);
        rightRegion = regionOf({{cx, cy}, {w, cy + side}, {w, cy - side}}, w, cy, cx, cy);
    }
    // The arrows become children of the regions, so the regions must exist by now; they also fade
    // along with them.
    addTapArrows();
    for (const auto& region : {upRegion, leftRegion, rightRegion, downRegion}) overlay->addChild(region);
}

void Level::addTapArrows() {
    std::shared_ptr<platform::BitmapData> picture;
    try {
        picture = platform::Assets::getBitmapData(ArrowGfx_filename);
    } catch (const platform::Error&) {
        return; // the regions still show without their arrows
    }
    const double w = FP::width, h = FP::height;
    struct Place {
        std::shared_ptr<platform::Sprite> region;
        double rotation;
    };
    for (const Place& p : {Place{rightRegion, 0}, Place{leftRegion, 180}, Place{upRegion, 270}, Place{downRegion, 90}}) {
        auto bitmap = std::make_shared<platform::Bitmap>(picture, "auto", true);
        // Centred on the sprite's origin, so the rotation turns the arrow in place.
        bitmap->setX(-picture->width() * 0.5);
        bitmap->setY(-picture->height() * 0.5);
        auto arrow = std::make_shared<platform::Sprite>();
        arrow->addChild(bitmap);
        arrow->setScaleX(0.15);
        arrow->setScaleY(0.2);
        arrow->setRotation(p.rotation);
        // Length along the way the arrow points, whatever its rotation. A picture 400 wide gives
        // 60 and an inset of 72, which leaves 42 between the arrow and the screen's edge.
        const double length = picture->width() * 0.15;
        const double inset = length * 1.2;
        if (p.rotation == 0) { arrow->setX(w - inset); arrow->setY(h * 0.5); }
        if (p.rotation == 180) { arrow->setX(inset); arrow->setY(h * 0.5); }
        if (p.rotation == 270) { arrow->setX(w * 0.5); arrow->setY(inset); }
        if (p.rotation == 90) { arrow->setX(w * 0.5); arrow->setY(h - inset); }
        p.region->addChild(arrow);
    }
}

void Level::updateTapRegions() {
    // No regions were added to this level.
    if (!leftRegion) return;
    // Each call keeps 80% of the alpha, so a released region fades through 0.8, 0.64 and 0.51 and
    // is near 0.1 after ten calls.
    for (const auto& region : {upRegion, leftRegion, rightRegion, downRegion})
        region->setAlpha(region->alpha() * 0.8);
    // The region of the direction held shows fully.
    const int held = MyInput::heldDirection;
    const auto& lit = held == 37 ? leftRegion : held == 39 ? rightRegion : held == 38 ? upRegion : held == 40 ? downRegion : nullptr;
    // Done after the fading, so the held region stays at 1.
    if (lit) lit->setAlpha(1);
}
