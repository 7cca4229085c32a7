/*
 * Decides which part of the level grid the map shows and fills it with buttons and arrows.
 * calculateVisibleLevels marks the visible groups and their bounding range, addLevels makes a
 * button for each visible level in that range and counts the open ones, and addArrows uses both
 * results to point at levels that have no button yet. They depend on each other in that order.
 * getLevelAt goes the opposite way, from a point on the map to a level id, and must use the same
 * layout as addLevels.
 */
#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "data/UnlockTester.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelSelect.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/Level.h"
#include "shell/G.h"

using net::reruveruz::roundHalfUp;

namespace {

constexpr int GROUPS = 20;

int bonusRowsOf(const LevelDataLevelPack* pack) { return pack ? pack->bonusLevelsHeight : 0; }

// The picture a button shows on the map: its image's displayed copy.
std::shared_ptr<platform::BitmapData> shownData(const LevelButton& b) {
    return b.image ? b.image->_buffer : nullptr;
}

} // namespace

int LevelSelect::fromLevelId() const {
    auto level = std::dynamic_pointer_cast<Level>(fromWorld);
    return level ? level->id : 0;
}

void LevelSelect::calculateVisibleLevels() {
    const MapContext context = mapContext();
    bool all = LevelData::bonusLevelsVisible(context);
    const bool unlockall = G::saveData && G::saveData->unlockall;
    // With unlockall set, everything is visible without a final solve, so that case never leads to
    // the congratulations.
    if (all && !unlockall && LevelPack::levelJustCompleted) {
        // Only a solve shown on the way back from its own button completes
        // the campaign; a map built fresh after it just shows everything.
        auto left = button(fromLevelId());
        if (left && !left->isBonusLevel) {
            // Clearing all sends the code on to the normal range below, so the map first appears
            // without its bonus rows.
            goingToCongrats = true;
            all = false;
        }
    }
    if (groupVisible.size() < GROUPS) groupVisible.resize(GROUPS, false);
    const int width = levelGrid.width();
    const int height = levelGrid.height();
    if (all) {
        std::fill(groupVisible.begin(), groupVisible.end(), true);
        firstVisibleLevelIX = firstVisibleLevelIY = 0;
        lastVisibleLevelIX = levelsWide = width;
        lastVisibleLevelIY = levelsHigh = height;
        return;
    }
    // The bonus rows are the last ones of the grid: with 14 rows and 3 of them bonus, the campaign
    // covers rows 0 to 10.
    const int campaignRows = height - bonusRowsOf(campaign());
    auto visible = [this](int g) { return g >= 0 && static_cast<size_t>(g) < groupVisible.size() && groupVisible[static_cast<size_t>(g)]; };
    {
        // The level just solved counts as solved here.
        const bool kept = LevelPack::levelJustCompleted;
        // The flag has to be down before mapContext() is called. It is put back after the loop
        // because addLevels and comeFrom still read it.
        LevelPack::levelJustCompleted = false;
        const MapContext plain = mapContext();
        for (int c = 0; c < width; ++c)
            for (int r = 0; r < campaignRows; ++r) {
                const int n = levelGrid.get(c, r);
                if (n == 0) continue;
                const int g = LevelData::getGroup(n);
                // One unlocked level is enough to show its whole group, so levels of a group
                // already shown need no test. Marks from earlier calls stay set.
                if (g < 0 || visible(g)) continue;
                if (UnlockTester::testUnlocked(c, r, plain)) {
                    if (static_cast<size_t>(g) >= groupVisible.size()) groupVisible.resize(static_cast<size_t>(g) + 1, false);
                    groupVisible[static_cast<size_t>(g)] = true;
                }
            }
        LevelPack::levelJustCompleted = kept;
    }
    // Starts as an inverted range that each visible level widens. If none is visible, first stays
    // above last and the loops in addLevels do nothing.
    int fx = width, fy = height, lx = 0, ly = 0;
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < campaignRows; ++r) {
            const int n = levelGrid.get(c, r);
            if (n == 0 || !visible(LevelData::getGroup(n))) continue;
            fx = std::min(fx, c), fy = std::min(fy, r);
            lx = std::max(lx, c), ly = std::max(ly, r);
        }
    firstVisibleLevelIX = fx, firstVisibleLevelIY = fy;
    lastVisibleLevelIX = lx, lastVisibleLevelIY = ly;
    levelsWide = lx - fx + 1;
    levelsHigh = ly - fy + 1;
}

void LevelSelect::addLevels() {
    unlockedCount = 0;
    const int S = buttonSize;
    const int height = levelGrid.height();
    const int bonusTop = height - bonusRowsOf(campaign());
    const MapContext context = mapContext();
    auto visible = [this](int g) { return g >= 0 && static_cast<size_t>(g) < groupVisible.size() && groupVisible[static_cast<size_t>(g)]; };
    for (int c = firstVisibleLevelIX; c <= lastVisibleLevelIX; ++c)
        for (int r = firstVisibleLevelIY; r <= lastVisibleLevelIY; ++r) {
            const int n = levelGrid.get(c, r);
            if (n == 0 || !visible(LevelData::getGroup(n))) continue;
            // testUnlocked reports through this shared flag as well as its result, so it is
            // cleared before each test to keep one cell's answer out of the next.
            UnlockTester::onlyTemporarilyLocked = false;
            const bool t = UnlockTester::testUnlocked(c, r, context);
            const bool open = t || UnlockTester::onlyTemporarilyLocked;
            // Counted before the check for an existing button, so a repeated call gives the full
            // number again without making buttons twice.
            if (open) ++unlockedCount;
            const bool bonus = r >= bonusTop;
            if (button(n)) continue;
            // Bonus levels are active from the start, whatever the unlock test says.
            auto b = std::make_shared<LevelButton>(n, S, open || bonus, nullptr, bonus);
            buttons[n] = b;
            b->ix = c;
            b->iy = r;
            // The image is revised before the bitmap takes its picture; comeFrom and unlockLevel
            // keep the same order.
            b->reviseImage();
            b->bitmap = std::make_shared<platform::Bitmap>(shownData(*b), "auto", true);
            b->bitmap->setX(c * S);
            // Bonus rows sit half a button lower: with S = 60, row 11 is at 660 + 30 = 690.
            b->bitmap->setY(r * S + (bonus ? S * 0.5 : 0));
            // After a solve, new buttons start at scale 0. afterCompletionTestLevelUnlock reads
            // that scale to tell a level to reveal from one to unlock.
            if (LevelPack::levelJustCompleted) {
                b->bitmap->setScaleX(0);
                b->bitmap->setScaleY(0);
            }
            sprite->addChild(b->bitmap);
        }
    UnlockTester::onlyTemporarilyLocked = false;
    if (dottedSquareParent->parent()) dottedSquareParent->parent()->removeChild(dottedSquareParent);
    sprite->addChild(dottedSquareParent);
}

void LevelSelect::addArrows() {
    if (unlockedCount < 3) return;
    const LevelDataLevelPack* pack = campaign();
    if (!pack) return;
    // Only arrowsTo starts afresh. arrowsFrom keeps its bitmaps, so a level that already has an
    // arrow gets the same one back.
    arrowsTo.clear();
    const int S = buttonSize;
    const bool fromMenu = dynamic_cast<MainMenu*>(fromWorld.get()) != nullptr;
    // Each door is stored under both of its keys; one record, one visit.
    std::vector<const LevelDataDoorInfo*> seen;
    for (const auto& entry : pack->doors) {
        const LevelDataDoorInfo* d = entry.second.get();
        if (!d || std::find(seen.begin(), seen.end(), d) != seen.end()) continue;
        seen.push_back(d);
        const int m = levelAt(d->ix1, d->iy1);
        if (m == 0) continue;
        auto handled = arrowsTo.find(m);
        // A null entry means this level is settled as having no arrow; a level with a button needs
        // none.
        if ((handled != arrowsTo.end() && !handled->second) || button(m)) continue;
        const int n = levelAt(d->ix2, d->iy2);
        if (auto bn = button(n)) {
            // The arrow of a button not yet revealed starts transparent, and revealLevel fades it
            // in.
            const bool hidden = bn->bitmap->scaleX() < 0.01;
            auto it = arrowsFrom.find(n);
            if (it != arrowsFrom.end()) {
                if (!it->second->parent()) sprite->addChild(it->second);
                arrowsTo[m] = it->second;
                it->second->setAlpha(hidden ? 0 : 1);
                continue;
            }
            const uint32_t color = LevelData::getGroupColor1(LevelData::getGroup(m)) & 0xFFFFFF;
            // The step from the visible level to the hidden one, such as 1, 0 for a neighbour on
            // the right.
            const int dx = d->ix1 - d->ix2, dy = d->iy1 - d->iy2;
            const double a = roundHalfUp(S / 60.0 * 10);
            const double w = roundHalfUp(S / 60.0 * 3);
            const double v = S * 0.25;
            // For S = 60 and a step of 1, 0: a = 10, w = 3, v = 15, so px = 3 and py = 15. The
            // corners are (3, 5), (3, 25) and (13, 15), a triangle pointing right.
            const double px = roundHalfUp(v - (v - w) * dx);
            const double py = roundHalfUp(v - (v - w) * dy);
            platform::Shape shape;
            auto& g = shape.graphics();
            g.beginFill(color, 1);
            g.moveTo(px - a * dy, py - a * dx);
            g.lineTo(px + a * dy, py + a * dx);
            g.lineTo(px + a * dx, py + a * dy);
            g.endFill();
            const int side = std::max(1, roundHalfUp(S * 0.5));
            auto data = std::make_shared<platform::BitmapData>(side, side, true, 0);
            data->draw(shape);
            auto arrow = std::make_shared<platform::Bitmap>(data, "auto", true);
            // With S = 60 and a step to the right this is 15 + 45 = 60 past the cell's left edge,
            // so the arrow begins at the shared border.
            arrow->setX(S * d->ix2 + S * 0.25 + S * dx * 0.75);
            arrow->setY(S * d->iy2 + S * 0.25 + S * dy * 0.75);
            arrow->setAlpha(hidden || fromMenu ? 0 : 1);
            sprite->addChild(arrow);
            arrowsTo[m] = arrow;
            arrowsFrom[n] = arrow;
            continue;
        }
        // A single door from a level without a button takes the arrow away, and the null below
        // keeps later doors from adding another.
        if (handled != arrowsTo.end() && handled->second && handled->second->parent())
            handled->second->parent()->removeChild(handled->second);
        arrowsTo[m] = nullptr;
    }
    // The selection marker stays on top of every arrow.
    if (dottedSquareParent->parent()) dottedSquareParent->parent()->removeChild(dottedSquareParent);
    sprite->addChild(dottedSquareParent);
}

int LevelSelect::getLevelAt(double x, double y) const {
    const int S = buttonSize;
    const int c = roundHalfUp(static_cast<double>(levelGrid.height() - bonusRowsOf(campaign())) * S);
    // Undoes the half-button gap above the bonus rows. With S = 60 and 11 campaign rows, c is 660:
    // y = 700 becomes 670, row 11, while y = 680 becomes 650, which lies in the gap and is sent to
    // a negative row.
    if (y >= c) {
        y -= S * 0.5;
        if (y < c) y = -1000;
    }
    if (S <= 0) return 0;
    // floor keeps points left of or above the map negative; a plain cast would turn -0.5 into cell
    // 0.
    return levelGrid.get(static_cast<int>(std::floor(x / S)), static_cast<int>(std::floor(y / S)));
}
