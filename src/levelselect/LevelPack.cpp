/*
 * Builds and measures one pack's room. The constructor sets up the texts, decides whether the
 * bonus rows show, makes the buttons from the layout grid, and only then measures the map and
 * places the cursor and camera, which depend on those results. Outside the arranger, the extent
 * found by buildButtons is replaced with that of the groups that are or will become visible. Cell
 * lookups go through the grid to a level number and from there to the button list. Cursor cells
 * and the selected button are static, so they outlive a room and feed the unlock tests of the next
 * one.
 */
#include "levelselect/LevelPack.h"

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "data/UnlockTester.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/graphics/Text.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/Menu.h"
#include "platform/Bitmap.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"

using net::reruveruz::Dynamic;
using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::graphics::Text;
using net::reruveruz::roundHalfUp;

namespace {

// An entity that only draws, through a function of the room.
class RoomHook : public Entity {
public:
    explicit RoomHook(std::function<void()> draw) : draw_(std::move(draw)) {}
    void render() override {
        // An empty function is accepted and draws nothing.
        if (draw_) draw_();
    }

private:
    std::function<void()> draw_;
};

} // namespace

LevelPack::LevelPack(int id, LevelPack* parent) : buttonSize(G::LEVEL_BUTTON_SIZE), id(id), parent(parent) {
    levelName = std::make_shared<Text>(
        "blah blah", 0, 0,
        Dynamic(Record::make(
            {{"size", FP::height / 18}, {"color", 0}, {"font", Language::getFontThin()}})));
    // A sample letter gives the line a text height to measure, because footer is taken from the
    // fitted y. The text is cleared again once that is done.
    levelName->set_text("H");
    fitLevelName();
    levelName->scrollX = levelName->scrollY = 0;
    footer = roundHalfUp(levelName->y);
    levelName->set_text("");
    if (G::trailerMode2) levelName->visible = false;

    levelPackName = std::make_shared<Text>(
        "hello", 0, 0,
        Dynamic(Record::make({{"size", levelName->get_size()}, {"color", 0}, {"font", Language::getFontMain()}})));
    levelPackName->set_text("");
    levelPackName->y = FP::height - levelPackName->get_height() - 5;
    levelPackName->scrollX = levelPackName->scrollY = 0;

    if (Menu::editing) {
        levelName2 = std::make_shared<Text>(
            "", 0, 0,
            Dynamic(Record::make({{"size", 15}, {"color", 0}, {"font", Language::getFontMain()}})));
    } else {
        if (G::overlay) G::overlay->addChild(levelName->_bitmap);
        if (G::isMobile) {
            levelName->set_alpha(0);
            levelPackName->set_alpha(0);
        }
    }

    startX = startY = Menu::editing ? buttonSize * 0.5 : 0;
    // A child room starts below its parent in fixed steps of 100, not of buttonSize: a parent 4
    // levels high moves it down by 300.
    if (parent) startY += parent->levelsHigh * 100 - 100;

    bool bonusVisible = false;
    // A negative id has no pack record, so the grid stays as constructed and no bonus rows are
    // considered.
    if (id >= 0) {
        if (const LevelDataLevelPack* record = pack(); record && record->layout) levelGrid = *record->layout;
        bonusVisible = bonusLevelsVisible();
        if (G::trailerMode2) {
            bonusVisible = false;
        } else if (bonusVisible && !(G::saveData && G::saveData->unlockall) && levelJustCompleted &&
                   !(keyboardSelected && keyboardSelected->isBonusLevel)) {
            // This return completes the campaign: the bonus strip waits
            // until the credits have been shown.
            goingToCongrats = true;
            // Must be cleared before buildButtons, which copies this flag into the context of its
            // unlock tests. The flag is shared with Level, so the level world sees the change too.
            levelJustCompleted = false;
            bonusVisible = false;
        }
    }
    buildButtons(bonusVisible);

    if (Menu::editing) {
        levelsHigh = std::max(levelsHigh, id == 0 ? 4 : 5);
    } else {
        measureVisibleGroups();
    }
    // Nothing is visible, so a width is derived from the screen: with a width of 640 and buttons
    // of 100, 5.4 rounds to 5 and gives 4 columns.
    if (levelsWide == 0) levelsWide = roundHalfUp((FP::width - 100.0) / roundHalfUp(buttonSize)) - 1;
    if (Menu::editing) buildLevelList();

    mouseInput = Menu::editing;
    updateKeyboardButton();
    initCamera();
    // Still true while the constructor places the cursor and camera, but already false when
    // begin() repeats those steps.
    starting = false;

    addHook(-1, [](LevelPack& room) { room.renderExtra(); }, nullptr);
    updateLists();
}

// A room replaced before it ever became current (two switches requested in
// one update) never ends: its name line must not stay on the overlay.
LevelPack::~LevelPack() { removeLevelNameFromOverlay(); }

// Null for a negative id, an id past the end of the registry or an empty registry slot, so callers
// test the result before reading it.
const LevelDataLevelPack* LevelPack::pack() const {
    if (id < 0 || static_cast<size_t>(id) >= LevelData::levelPacks.size()) return nullptr;
    return LevelData::levelPacks[static_cast<size_t>(id)].get();
}

LevelDataLevelPack* LevelPack::packRecord() {
    if (id < 0 || static_cast<size_t>(id) >= LevelData::levelPacks.size()) return nullptr;
    return LevelData::levelPacks[static_cast<size_t>(id)].get();
}

// Walks the layout column by column. Needs levelGrid filled and the bonus decision made, since
// skipped cells get no button and count towards neither the extent nor the totals.
void LevelPack::buildButtons(bool bonusVisible) {
    const int size = roundHalfUp(buttonSize);
    const LevelDataLevelPack* record = pack();
    const int bonusRows = record ? record->bonusLevelsHeight : 0;
    levelsWide = levelsHigh = 0;
    // The start values begin at the grid size so that the first button lowers them, while
    // levelsWide and levelsHigh are exclusive ends growing from 0.
    levelsStartX = levelGrid.width();
    levelsStartY = levelGrid.height();
    const MapContext context = mapContext();
    for (int ix = 0; ix < levelGrid.width(); ++ix) {
        for (int iy = 0; iy < levelGrid.height(); ++iy) {
            // The bonus rows are the last ones of the grid: with 8 rows and a bonus height of 2,
            // rows 6 and 7. The arranger treats no row as bonus, so it shows them all in place.
            const bool bonus = !Menu::editing && iy >= levelGrid.height() - bonusRows;
            if (bonus && !bonusVisible) continue;
            const int level = levelGrid.get(ix, iy);
            if (level == 0) continue;
            levelsWide = std::max(levelsWide, ix + 1);
            levelsHigh = std::max(levelsHigh, iy + 1);
            levelsStartX = std::min(levelsStartX, ix);
            levelsStartY = std::min(levelsStartY, iy);

            bool unlocked = UnlockTester::testUnlocked(ix, iy, context);
            // This static belongs to the test just made, so it is read before the next cell's test
            // can change it.
            const bool temporarilyLocked = UnlockTester::onlyTemporarilyLocked;
            if (bonus) {
                unlocked = true;
                if (firstBonusLevelIX == 0) firstBonusLevelIX = ix;
                if (firstBonusLevelIY == 0) firstBonusLevelIY = iy;
            }
            if (bonus || unlocked) ++unlockedCount;

            // The room of pack 0 lays out packs, not levels.
            std::shared_ptr<LevelButton> button =
                id == 0 ? std::make_shared<LevelPackButton>(level, size, unlocked, this)
                        : std::make_shared<LevelButton>(level, size, unlocked, this, bonus);
            button->x = startX + ix * size;
            // Bonus rows sit half a button lower, which leaves a gap under the campaign: with size
            // 80 and startY 0, row 6 lands at 520 instead of 480.
            button->y = startY + iy * size + (bonus ? size * 0.5 : 0);
            button->ix = ix;
            button->iy = iy;
            // The button is still locked but due to be revealed; measureVisibleGroups counts its
            // group as visible because of this.
            if (temporarilyLocked) button->appearing = true;
            add(button);
            // The index is the level number itself, so level 7 needs 8 slots and slot 0 stays
            // empty. If a level stands in two cells, the later one in the walk takes the slot.
            if (static_cast<size_t>(level) >= buttons.size()) buttons.resize(static_cast<size_t>(level) + 1);
            buttons[static_cast<size_t>(level)] = button;

            // Lets the camera scroll one button width past the button's right edge: column 9 at
            // size 80 on a width of 640 gives 80 * 11 - 640 = 240. On mobile, locked buttons
            // extend the range as well.
            if (unlocked || G::isMobile) maxCamX = std::max(maxCamX, size * (ix + 2.0) - FP::width);
            ++totalLevels;
            if (unlocked) ++totalLevelsUnlocked;
        }
    }
    // Group borders belong to level pictures; a pack button draws its own.
    for (size_t i = 1; i < buttons.size(); ++i)
        if (buttons[i] && id != 0) buttons[i]->reviseImage();
    // Without buttons the start values would still hold the grid size and lie beyond the zero
    // extent.
    if (totalLevels == 0) levelsStartX = levelsStartY = 0;
}

// Works in two passes, because one button decides for its whole group. A group with an active
// button is shown; one with only an appearing button stays at scale 0 but already counts in the
// extent, so there is room for its reveal. The door arrows come last, as they depend on the
// finished group flags.
void LevelPack::measureVisibleGroups() {
    std::vector<bool> hasUnlocked;
    auto mark = [](std::vector<bool>& flags, int group) {
        if (group < 0) return;
        if (static_cast<size_t>(group) >= flags.size()) flags.resize(static_cast<size_t>(group) + 1, false);
        flags[static_cast<size_t>(group)] = true;
    };
    // The flag lists reach only to the highest group marked, so a group past the end counts as
    // unmarked. Negative groups are never marked and their buttons stay hidden.
    auto marked = [](const std::vector<bool>& flags, int group) {
        return group >= 0 && static_cast<size_t>(group) < flags.size() && flags[static_cast<size_t>(group)];
    };
    for (const auto& b : buttons) {
        if (!b) continue;
        if (b->active) {
            mark(groupWillBeVisible, b->group);
            mark(hasUnlocked, b->group);
        } else if (b->appearing) {
            mark(groupWillBeVisible, b->group);
        }
    }
    // The old extent is read before it is zeroed: no button lies beyond it, so it serves as the
    // upper bound for the minimum search.
    levelsStartX = levelsWide;
    levelsStartY = levelsHigh;
    levelsWide = levelsHigh = 0;
    for (const auto& b : buttons) {
        if (!b) continue;
        // Hidden until a reveal shows the group.
        if (!marked(hasUnlocked, b->group)) b->image->scale = 0;
        if (marked(groupWillBeVisible, b->group)) {
            levelsWide = std::max(levelsWide, b->ix + 1);
            levelsHigh = std::max(levelsHigh, b->iy + 1);
            levelsStartX = std::min(levelsStartX, b->ix);
            levelsStartY = std::min(levelsStartY, b->iy);
        }
    }
    measureDoorArrows();
}

// Repeats steps of the constructor because mouseInput and the remembered cursor cells are shared
// between rooms and may have changed since this one was built.
void LevelPack::begin() {
    mouseInput = Menu::editing;
    updateKeyboardButton();
    initCamera();
    starting = false;
}

void LevelPack::end() { removeLevelNameFromOverlay(); }

void LevelPack::removeLevelNameFromOverlay() {
    // The parent check makes this harmless to repeat, as when end() is followed by the destructor,
    // or when the line was never put on the overlay.
    if (levelName && levelName->_bitmap->parent()) levelName->_bitmap->parent()->removeChild(levelName->_bitmap);
}

bool LevelPack::isLevelCompleted(int level) const {
    return LevelData::isCompleted(level, G::saveData ? &G::saveData->completed : nullptr);
}

// Null also for a level that is in the layout but got no button, such as one in a hidden bonus
// row; its number may even lie past the end of the list.
std::shared_ptr<LevelButton> LevelPack::buttonAt(int x, int y) const {
    const int level = levelAt(x, y);
    if (level <= 0 || static_cast<size_t>(level) >= buttons.size()) return nullptr;
    return buttons[static_cast<size_t>(level)];
}

// The room keeps ownership, so the pointer must not be held beyond the button's place in the list.
LevelButton* LevelPack::buttonIn(int x, int y) const {
    const int level = levelAt(x, y);
    if (level <= 0 || static_cast<size_t>(level) >= buttons.size()) return nullptr;
    return buttons[static_cast<size_t>(level)].get();
}

bool LevelPack::hasDoor(int ax, int ay, int bx, int by) const {
    const LevelDataLevelPack* record = pack();
    if (!record) return false;
    return record->doors.contains(doorKey(ax, ay, bx, by));
}

// The context points into the save data's completed list instead of copying it, so it is meant for
// immediate use and not for keeping.
MapContext LevelPack::mapContext() {
    MapContext context;
    if (G::saveData) {
        context.completed = &G::saveData->completed;
        context.unlockall = G::saveData->unlockall;
    }
    context.editing = Menu::editing;
    context.levelJustCompleted = levelJustCompleted;
    // The slot is that of pack 1, whichever room asks. Until that cursor has been remembered, the
    // context carries no cell.
    if (keyboardPositions.size() > 1 && keyboardPositions[1])
        context.cursorCell = std::make_pair(keyboardPositions[1]->x, keyboardPositions[1]->y);
    context.expoMode = G::expoMode;
    context.justEditor = G::justEditor;
    return context;
}

bool LevelPack::bonusLevelsVisible() { return LevelData::bonusLevelsVisible(mapContext()); }

// A negative pack number shares slot 0, and a new cell starts at (0, 0). The reference points into
// a vector: a later call that grows it, or resetKeyboard(), leaves the reference dangling.
platform::Point& LevelPack::keyboardPosition(int packNumber) {
    const auto i = static_cast<size_t>(std::max(packNumber, 0));
    if (keyboardPositions.size() <= i) keyboardPositions.resize(i + 1);
    if (!keyboardPositions[i]) keyboardPositions[i] = platform::Point();
    return *keyboardPositions[i];
}

void LevelPack::resetKeyboard() {
    keyboardPositions.clear();
    keyboardSelected = nullptr;
}

void LevelPack::fitLevelName() {
    Text& text = *levelName;
    // The margin is half of what the text leaves free in a band a twelfth of the screen high: with
    // height 480 and text height 28, (40 - 28) / 2 = 6, so x is 12 and y is 446.
    int m = roundHalfUp((FP::height / 12.0 - text.get_textHeight()) * 0.5);
    if (FP::width < text.get_textWidth() + 4 * m) {
        // Too wide a name first gives up half its margin and only then shrinks. With m now 3,
        // width 640, text width 700 and size 26, the new size is 26 * 628 / 700, rounded to 23.
        // The size is not restored here for a later, shorter name.
        m = roundHalfUp(m * 0.5);
        if (FP::width < text.get_textWidth() + 4 * m)
            text.set_size(roundHalfUp(text.get_size() * double(FP::width - 4 * m) / text.get_textWidth()));
    }
    text.x = 2 * m;
    // The height is read again here, so a shrunken text still keeps m pixels to the bottom edge.
    text.y = FP::height - text.get_textHeight() - m;
    text._bitmap->setX(text.x);
    text._bitmap->setY(text.y);
}

// Capturing the plain pointer lets the constructor use this, where weak_from_this() is still
// empty. Pass null for out when no handle to the hook is needed.
void LevelPack::addHook(int layer, std::function<void(LevelPack&)> draw, std::shared_ptr<Entity>* out) {
    // The hook is the room's own entity: it never draws once the room is gone.
    auto hook = std::make_shared<RoomHook>([this, draw]() { draw(*this); });
    hook->set_layer(layer);
    add(hook);
    if (out) *out = hook;
}

// Only set is guarded by the weak pointer. The complete callback is handed on as given and can run
// after the room has gone, so one that touches the room should be wrapped in guarded().
LevelPack::TweenPtr LevelPack::tweenValue(double from, double to, double frames,
                                          std::function<void(LevelPack&, double)> set,
                                          std::function<double(double)> ease, std::function<void()> complete) {
    return ValueTween::start(
        *FP::tweener, from, to, frames,
        [weak = weak_from_this(), set](double v) {
            if (auto self = weak.lock()) set(*self, v);
        },
        std::move(ease), std::move(complete));
}
