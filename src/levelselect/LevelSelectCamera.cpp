/*
 * Places the level map on the screen, moves it under the pointer and draws the dotted marker
 * around one level. initCamera derives the start position and the pan limits; it needs the visible
 * range from calculateVisibleLevels and a button made by addLevels, so both come first.
 * updateInput then moves sprite by drag or glide and pulls it back towards those limits, and a
 * press that stays on a level ends in openLevel. render reads the same selectedLevel to place the
 * marker.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Input.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelSelect.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Rectangle.h"
#include "platform/Sprite.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;
using net::reruveruz::utils::Input;

namespace {

// Glide speeds below this (pixels per millisecond) stop.
constexpr double STOP_SPEED = 0.016;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

} // namespace

void LevelSelect::initCamera() {
    const int S = buttonSize;
    const int P = G::LEVELPACK_BORDER_SIZE;
    double w = static_cast<double>(S) * levelsWide;
    double h = static_cast<double>(S) * levelsHigh;
    if (!goingToCongrats && LevelData::bonusLevelsVisible(mapContext())) h += roundHalfUp(S * 0.5 + P * 0.5);
    double left = static_cast<double>(S) * firstVisibleLevelIX;
    double top = static_cast<double>(S) * firstVisibleLevelIY;
    const double e = std::ceil(S * 0.3);
    if (firstVisibleLevelIX == 6) left -= e, w += e;
    if (lastVisibleLevelIX == 12) w += e;

    // Reserves room for the back button only where the map would leave too little on both axes. On
    // an 800 by 600 screen with a button of 60, a map of 700 by 500 gets it above: h becomes 560
    // and top moves up by 60.
    if (backButton && button(levelAt(firstVisibleLevelIX, firstVisibleLevelIY))) {
        const double bw = backButton->width;
        if (h + 2 * bw >= FP::height && w + 2 * bw >= FP::width) {
            if (h + bw < FP::height || w + bw >= FP::width)
                h += bw, top -= bw;
            else
                w += bw, left -= bw;
        }
    }

    sprite->setX((FP::width - w) * 0.5 - left);
    sprite->setY((FP::height - h) * 0.5 - top);
    // At maxCamX the map's left edge lies on the screen's left edge, at minCamX its right edge
    // lies on the right one. On a screen 800 wide with left 0, a map of 1000 gives -200 to 0; a
    // map of 600 gives min 200 and max 0, and that reversed order means it fits.
    maxCamX = -left;
    maxCamY = -top;
    minCamX = FP::width - left - w;
    minCamY = FP::height - top - h;

    const bool fitsX = minCamX > maxCamX, fitsY = minCamY > maxCamY;
    double mx = P, my = P;
    if (fitsX && fitsY) {
        minCamX = maxCamX = sprite->x();
        minCamY = maxCamY = sprite->y();
        mx = my = 0;
    } else if (fitsX) {
        // The sideways slack must be read before the next line overwrites it: half of it becomes
        // the margin above and below as well.
        my = roundHalfUp((minCamX - maxCamX) * 0.5);
        minCamX = maxCamX = sprite->x();
        mx = 0;
    } else if (fitsY) {
        mx = roundHalfUp((minCamY - maxCamY) * 0.5);
        minCamY = maxCamY = sprite->y();
        my = 0;
    }
    mx = std::min(mx, 3.0 * P);
    my = std::min(my, 3.0 * P);
    // Only an axis that can pan is widened. One that fits keeps min equal to max, which
    // updateInput takes as fixed.
    minCamX -= mx, maxCamX += mx;
    minCamY -= my, maxCamY += my;

    // Without save data the map stays centred, as set above.
    if (!G::saveData) return;
    int cx = roundHalfUp(G::saveData->levelx), cy = roundHalfUp(G::saveData->levely);
    // The range test below uses the saved pair 8, 9, while the panning aims at 12, 10.
    if (dynamic_cast<const CongratsScreen*>(fromWorld.get())) {
        G::saveData->levelx = 8;
        G::saveData->levely = 9;
        cx = 12, cy = 10;
    }
    const double lx = G::saveData->levelx, ly = G::saveData->levely;
    if (lx < firstVisibleLevelIX || lx > lastVisibleLevelIX || ly < firstVisibleLevelIY || ly > lastVisibleLevelIY)
        return;
    // Fewer than four columns (or two rows) leave nothing to pan between:
    // the first position stands for all of them.
    const double tx = levelsWide > 3 ? clamp01(double(cx - firstVisibleLevelIX - 1) / (levelsWide - 3)) : 0;
    // With more than three columns, tx is 0 on the second visible column and 1 on the last but
    // one. For 7 columns starting at 0, column 1 gives 0 / 4 and column 5 gives 4 / 4.
    sprite->setX(lerp(maxCamX, minCamX, tx));
    // From row 9 on this replaces the x just set. Column 9 or lower gives k, 16 or higher gives q,
    // and column 12 lies 3/7 of the way between.
    if (cy >= 9) {
        const double q = S + minCamX - P, k = 2.0 * P - 8.0 * S;
        if (q > k)
            sprite->setX(std::clamp((q + k) * 0.5, minCamX, maxCamX));
        else
            sprite->setX(lerp(k, q, clamp01((cx - 9) / 7.0)));
    }
    // Two or three rows spread evenly, so the middle one of three gives 0.5; four or more follow
    // the column rule.
    double ty = 0;
    if (levelsHigh > 3)
        ty = clamp01(double(cy - firstVisibleLevelIY - 1) / (levelsHigh - 3));
    else if (levelsHigh > 1)
        ty = double(cy - firstVisibleLevelIY) / (levelsHigh - 1);
    sprite->setY(lerp(maxCamY, minCamY, ty));
}

void LevelSelect::updateInput(int64_t dt) {
    const int S = buttonSize;
    if (Button::lastPressed) {
        selectedLevel = nullptr;
        canDrag = false;
    } else if (Input::mousePressed) {
        // Stored relative to the map, so the later difference is the move still needed to bring
        // the grabbed spot back under the pointer. With the map at 100 and a press at 150 this is
        // 50; a pointer at 170 then gives dx 20.
        dragPoint = platform::Point(G::mouseClickX - sprite->x(), G::mouseClickY - sprite->y());
        selectedLevel = button(getLevelAt(dragPoint.x, dragPoint.y));
        if (selectedLevel && (goingToCongrats || sprite->alpha() < 0.95 || !selectedLevel->active ||
                              selectedLevel->bitmap->scaleX() < 0.3))
            selectedLevel = nullptr;
        canDrag = !selectedLevel;
    }

    if (Input::mouseDown || Input::mouseReleased) {
        const double dx = roundHalfUp(G::mouseX - sprite->x() - dragPoint.x);
        const double dy = roundHalfUp(G::mouseY - sprite->y() - dragPoint.y);
        if (canDrag) {
            sprite->setX(sprite->x() + dx);
            sprite->setY(sprite->y() + dy);
            // The history is a ring: the newest move overwrites the oldest, so the release speed
            // reflects only the last DRAG_SLOTS frames.
            frameIndex = (frameIndex + 1) % DRAG_SLOTS;
            frameTimes[static_cast<size_t>(frameIndex)] = dt;
            dxHistory[static_cast<size_t>(frameIndex)] = static_cast<int64_t>(dx);
            dyHistory[static_cast<size_t>(frameIndex)] = static_cast<int64_t>(dy);
        } else if (selectedLevel && Input::mouseReleased) {
            openLevel(selectedLevel->id);
        } else if (selectedLevel) {
            // On a fixed map, sliding off the button drops the selection. On one that pans, moving
            // over a tenth of an inch, 16 pixels at 160 DPI, turns the press into a drag.
            if (minCamX == maxCamX && minCamY == maxCamY) {
                if (getLevelAt(G::mouseX - sprite->x(), G::mouseY - sprite->y()) != selectedLevel->id)
                    selectedLevel = nullptr;
            } else {
                const double limit = 0.1 * G::screenDPI;
                if (dx * dx + dy * dy > limit * limit) {
                    canDrag = true;
                    selectedLevel = nullptr;
                    // Grabs the map anew here, or it would jump by the distance already moved.
                    dragPoint = platform::Point(G::mouseX - sprite->x(), G::mouseY - sprite->y());
                }
            }
        }
        if (Input::mouseReleased) {
            // Moves of 12, 8 and 4 pixels in 16 ms each give 24 / 48 = 0.5 pixels per millisecond.
            // A press that never dragged has time 0, which also ends an earlier glide.
            const int64_t time = std::accumulate(frameTimes.begin(), frameTimes.end(), int64_t{0});
            const int64_t sx = std::accumulate(dxHistory.begin(), dxHistory.end(), int64_t{0});
            const int64_t sy = std::accumulate(dyHistory.begin(), dyHistory.end(), int64_t{0});
            vx = time != 0 ? double(sx) / double(time) : 0;
            vy = time != 0 ? double(sy) / double(time) : 0;
            std::fill(frameTimes.begin(), frameTimes.end(), 0);
            std::fill(dxHistory.begin(), dxHistory.end(), 0);
            std::fill(dyHistory.begin(), dyHistory.end(), 0);
        }
    } else if (dt != 0) {
        // Scales the friction by elapsed time: 0.85 for a sixtieth of a second, 0.7225 for two.
        const double k = std::pow(0.85, double(dt) * 0.001 * 60);
        vx *= k, vy *= k;
        sprite->setX(sprite->x() + double(dt) * vx);
        sprite->setY(sprite->y() + double(dt) * vy);
        if (vx > -STOP_SPEED && vx < STOP_SPEED) vx = 0;
        if (vy > -STOP_SPEED && vy < STOP_SPEED) vy = 0;
    }

    // Leaves a quarter of any overshoot on each call, 40 pixels becoming 10, and ends the glide on
    // that axis. It runs during a drag too, so past a limit the map follows the pointer only in
    // part.
    auto spring = [](double pos, double lo, double hi, double& v) {
        if (lo == hi) {
            v = 0;
            return lo;
        }
        if (pos < lo) {
            v = 0;
            return lo - (lo - pos) * 0.25;
        }
        if (pos > hi) {
            v = 0;
            return hi + (pos - hi) * 0.25;
        }
        return pos;
    };
    sprite->setX(spring(sprite->x(), minCamX, maxCamX, vx));
    sprite->setY(spring(sprite->y(), minCamY, maxCamY, vy));
    (void)S;
}

void LevelSelect::render() {
    const int64_t t = now();
    const int64_t dt = t - lastRenderTime;
    lastRenderTime = t;
    const int S = buttonSize;

    std::shared_ptr<LevelButton> marked = selectedLevel;
    bool hint = false;
    if (selectedLevel) {
        // Selecting a level discards the hint. Otherwise the hint waits until its button has
        // almost reached full height.
        nextLevelHint = nullptr;
    } else if (nextLevelHint && nextLevelHint->bitmap && nextLevelHint->bitmap->scaleY() > 0.99) {
        marked = nextLevelHint;
        hint = true;
    }
    if (!marked || S <= 0) {
        dottedSquareParent->setBitmapData(nullptr);
        return;
    }
    if (levelSnapshot && !hint) return; // the marker keeps its last picture during the zoom
    if (!dottedSquare || dottedSquare->width() != S)
        dottedSquare = std::make_shared<platform::BitmapData>(S, S, true, 0);
    dottedSquare->fillRect(platform::Rectangle(0, 0, S, S), 0);
    dottedSquareParent->setBitmapData(dottedSquare);
    dottedSquareParent->setX(marked->ix * S);
    dottedSquareParent->setY(marked->iy * S + (marked->isBonusLevel ? S * 0.5 : 0));

    double th = std::max(std::floor(S / 25.0), double(G::COMPLETED_BORDER_SIZE));
    if (th < 3) th = 3;
    const double u = G::LEVEL_SPACING * 0.5 + G::LEVELPACK_BORDER_SIZE * 0.5 + G::COMPLETED_BORDER_SIZE + th * 0.5;
    // For S = 100 and th = 4 this is ceil(50 / 4) = 13.
    const int n = static_cast<int>(std::ceil(S * 0.5 / th));
    // The phase wraps to the range from 0 up to 1 and advances with elapsed time, at half speed
    // for a hint.
    LevelButton::linePos += double(dt) * n * 0.005 * 0.05 * (hint ? 0.5 : 1);
    LevelButton::linePos -= std::floor(LevelButton::linePos);
    // The drawing call takes no bitmap, so FP::buffer points at the marker's for its duration and
    // is then put back for later drawing.
    auto kept = FP::buffer;
    FP::buffer = dottedSquare;
    LevelButton::dottedSquare(u, u, S - 2 * u, n, th, hint ? 0xA0A0A0 : 0x000000, LevelButton::linePos);
    FP::buffer = kept;
}
