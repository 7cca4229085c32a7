// The developer's pack arranger inside the campaign room: the strip of
// levels not on the layout, picking levels up and putting them down,
// marking and moving groups of levels, growing and shifting the grid,
// doors between groups, the bonus-strip height and renaming. Every change
// puts the whole level-pack text on the clipboard.
//
// Held buttons belong to no world; a button on the layout always has its
// own cell, and a cell holds the level of the button standing on it. Every
// operation here keeps that true, so the text that reaches the clipboard
// is always a whole layout.

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"
#include "platform/Clipboard.h"
#include "shell/MyInput.h"
#include "shell/G.h"

using net::reruveruz::Dynamic;
using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::World;
using net::reruveruz::roundHalfUp;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Input;

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CTRL = 17;
constexpr int KEY_SPACE = 32;
constexpr int KEY_DELETE = 46;
constexpr int KEY_A = 65;

// The door map has no erase of its own: it is rebuilt without the keys.
void eraseDoor(LevelDataLevelPack& pack, const LevelDataDoorInfo* door) {
    decltype(pack.doors) kept;
    for (const auto& [key, record] : pack.doors)
        if (record.get() != door) kept.set(key, record);
    pack.doors = std::move(kept);
}

bool contains(const std::vector<std::shared_ptr<LevelButton>>& list, const LevelButton* b) {
    return std::any_of(list.begin(), list.end(), [b](const auto& e) { return e.get() == b; });
}

void eraseButton(std::vector<std::shared_ptr<LevelButton>>& list, const LevelButton* b) {
    list.erase(std::remove_if(list.begin(), list.end(), [b](const auto& e) { return e.get() == b; }), list.end());
}

// The first level button of a world under the point (other buttons, such
// as "[Rename]", are not levels).
std::shared_ptr<LevelButton> levelButtonAt(World& world, double x, double y) {
    World::EntityList found;
    world.collidePointInto("button", x, y, found);
    for (const auto& e : found)
        if (auto b = std::dynamic_pointer_cast<LevelButton>(e)) return b;
    return nullptr;
}

std::string packName(int p) {
    const auto& packs = LevelData::levelPacks;
    if (p < 0 || static_cast<size_t>(p) >= packs.size() || !packs[static_cast<size_t>(p)]) return "";
    return packs[static_cast<size_t>(p)]->name;
}

} // namespace

void LevelPack::changed() {
    copyText = LevelData::writeLevelPack();
    platform::Clipboard::setText(copyText);
}

bool LevelPack::placed(int entry) const {
    return entry > 0 && static_cast<size_t>(entry) < buttons.size() && buttons[static_cast<size_t>(entry)];
}

void LevelPack::buildLevelList() {
    const int size = roundHalfUp(buttonSize);
    levelsHigh = std::max(levelsHigh, id == 0 ? 4 : 5);
    levelListWorld = std::make_shared<World>();

    std::vector<int> entries;
    const auto& levels = LevelData::levels;
    const auto& packs = LevelData::levelPacks;
    if (id == 0) {
        for (size_t p = 1; p < packs.size(); ++p) entries.push_back(static_cast<int>(p));
    } else if (Menu::activeLevelPackID < 2) {
        // Levels of the coloured packs are shown with their pack.
        for (size_t n = 1; n < levels.size(); ++n)
            if (LevelData::getGroup(static_cast<int>(n)) < 2) entries.push_back(static_cast<int>(n));
    } else if (static_cast<size_t>(Menu::activeLevelPackID) < packs.size() && packs[Menu::activeLevelPackID]) {
        entries = packs[static_cast<size_t>(Menu::activeLevelPackID)]->levels;
    }

    int slot = 0;
    for (int entry : entries) {
        // A number naming nothing, or listed twice, gets no second button.
        const size_t limit = id == 0 ? packs.size() : levels.size();
        if (entry <= 0 || static_cast<size_t>(entry) >= limit || placed(entry)) continue;
        std::shared_ptr<LevelButton> b = id == 0 ? std::make_shared<LevelPackButton>(entry, size, true, this)
                                                 : std::make_shared<LevelButton>(entry, size, true, this);
        b->x = slot * size;
        b->y = 0;
        b->ix = slot;
        b->iy = 0;
        if (static_cast<size_t>(entry) >= buttons.size()) buttons.resize(static_cast<size_t>(entry) + 1);
        buttons[static_cast<size_t>(entry)] = b;
        levelListWorld->add(b);
        levelListMaxX = std::max(levelListMaxX, roundHalfUp(1.5 * buttonSize + b->x - FP::width));
        ++slot;
    }

    // The strip holds a row of buttons under the name line, however large
    // the buttons are on this screen.
    footerSize = std::max(footerSize, size + 2 * footerBorder);
    if (id != 0) {
        const int textSize = roundHalfUp(0.4 * size);
        levelName = std::make_shared<Text>(
            packName(Menu::activeLevelPackID), 0, 0,
            Dynamic(Record::make({{"size", textSize}, {"color", 0}, {"font", Language::getFontMain()}})));
        levelName->x = 107;
        levelName->y = FP::height - footerSize - levelName->get_height();
        levelName->scrollX = levelName->scrollY = 0;
        levelListWorld->addGraphic(levelName);
        Button::Options options;
        options.normalColor = G::BG_COLOR;
        options.absolute = true;
        renameButton = std::make_shared<Button>(Button::TextPicture{"[Rename]", double(textSize), std::nullopt},
                                                [this] { beginRename(); }, options);
        renameButton->x = levelName->x + levelName->get_textWidth() + 10;
        renameButton->y = levelName->y;
        levelListWorld->add(renameButton);
        footerSize += levelName->get_height();
    }
    levelListWorld->updateLists();
}

void LevelPack::updateArranger() {
    mouseInput = true;
    if (renaming != 0) {
        // While a name is typed every key belongs to the name: Shift+A,
        // Backspace and the letters that double as directions do nothing else.
        updateRename();
    } else {
        if ((Input::pressed(KEY_SPACE) || Input::pressed(KEY_ENTER)) && pickedList.size() == 1 && id != 0) {
            Menu::arrangerWorld = FP::get_world();
            FP::set_world(std::make_shared<Level>(nullptr, pickedList.front()->id));
            return;
        }
        bool selectedAll = false;
        if (Input::check(KEY_SHIFT) && Input::pressed(KEY_A)) {
            marked.clear();
            for (const auto& b : buttons)
                if (b && b->get_world() == this) marked.push_back(b);
            selectedAll = true;
        }
        if (!marked.empty() && (Input::pressed(KEY_DELETE) || Input::pressed(KEY_BACKSPACE))) {
            const auto deleting = marked;
            for (const auto& b : deleting) doPickUp(b);
            updateLists();
            doDrop();
            checkConnections();
            marked.clear();
            updateLevelGridSize();
            changed();
        }
        // Directions are read as pressed, without repeat; the A of Shift+A
        // is also "left" and must not move what it just marked.
        const int dx = MyInput::pressedDX, dy = MyInput::pressedDY;
        if (!marked.empty() && !selectedAll && (dx != 0 || dy != 0)) moveMarked(dx, dy);
    }
    if (renameButton)
        renameButton->visible =
            renaming == 0 && (pickedList.size() == 1 || (pickedList.empty() && Menu::activeLevelPackID != 0));

    updateCamera();
    World::update();
    if (levelListWorld) {
        levelListWorld->updateLists();
        levelListWorld->update();
    }
    if (renaming == 0) pick();
}

void LevelPack::moveMarked(int dx, int dy) {
    doDrop();
    auto anyAt = [this](bool column) {
        return std::any_of(marked.begin(), marked.end(), [column](const auto& b) { return (column ? b->ix : b->iy) == 0; });
    };
    if (dx < 0 && anyAt(true)) shiftAll(1, 0);
    if (dy < 0 && anyAt(false)) shiftAll(0, 1);
    const double B = buttonSize;
    for (const auto& b : marked) {
        if (levelAt(b->ix, b->iy) == b->id) setCell(b->ix, b->iy, 0);
        b->ix += dx;
        b->iy += dy;
        b->x += dx * B;
        b->y += dy * B;
        if (b->ix >= levelGrid.width() || b->iy >= levelGrid.height()) {
            levelsWide = std::max(levelsWide, b->ix + 1);
            levelsHigh = std::max(levelsHigh, b->iy + 1);
            growGrid(levelsWide, levelsHigh);
        }
    }
    // What stood on the new cells goes to the strip.
    for (const auto& b : marked) {
        const auto displaced = buttonAt(b->ix, b->iy);
        if (displaced && !contains(marked, displaced.get())) doPickUp(displaced);
        setCell(b->ix, b->iy, 0);
    }
    checkConnections();
    for (const auto& b : marked) setCell(b->ix, b->iy, b->id);
    updateLists();
    doDrop();
    updateLevelGridSize();
    changed();
}

void LevelPack::setCell(int x, int y, int level) {
    levelGrid.set(x, y, level);
    if (LevelDataLevelPack* record = packRecord()) {
        if (record->layout && record->layout->width() == levelGrid.width() &&
            record->layout->height() == levelGrid.height())
            record->layout->set(x, y, level);
        else
            record->layout = levelGrid;
    }
}

void LevelPack::growGrid(int w, int h) {
    w = std::max(w, levelGrid.width());
    h = std::max(h, levelGrid.height());
    if (w == levelGrid.width() && h == levelGrid.height()) return;
    CellGrid grown(w, h);
    for (int x = 0; x < levelGrid.width(); ++x)
        for (int y = 0; y < levelGrid.height(); ++y) grown.set(x, y, levelGrid.get(x, y));
    levelGrid = grown;
    if (LevelDataLevelPack* record = packRecord()) record->layout = levelGrid;
}

std::shared_ptr<LevelButton> LevelPack::hoveredButton() {
    // The sidebar of the level select covers the room's left edge.
    if (Input::get_mouseX() < Menu::sidebarSize) return nullptr;
    if (auto b = levelButtonAt(*this, get_mouseX(), get_mouseY())) return b;
    if (levelListWorld) return levelButtonAt(*levelListWorld, levelListWorld->get_mouseX(), levelListWorld->get_mouseY());
    return nullptr;
}

void LevelPack::pick() {
    if (doBonusLevelsHeightStuff(false) || doEdgeStuff(false)) return;
    const auto hovered = hoveredButton();
    if (hovered) Input::mouseCursor = "hand";
    const bool shift = Input::check(KEY_SHIFT), ctrl = Input::check(KEY_CTRL);

    if (Input::mousePressed) {
        markedAdding = markedRemoving = false;
        if (!(ctrl && hovered)) marked.clear();
    }
    if (!Input::mousePressed && !(Input::mouseDown && (shift || ctrl))) return;
    // Only levels on the layout can be marked: marking moves layout cells.
    const bool markable = hovered && hovered->get_world() == this;
    if (ctrl && markable && !markedAdding && !markedRemoving) {
        markedAdding = !contains(marked, hovered.get());
        markedRemoving = !markedAdding;
    }
    if (markedAdding && hovered) {
        if (markable && !contains(marked, hovered.get())) marked.push_back(hovered);
        return;
    }
    if (markedRemoving && hovered) {
        eraseButton(marked, hovered.get());
        return;
    }

    // The cell whose top-left corner is nearest the pointer: held buttons
    // hang with their top-left corner at the pointer.
    const double B = buttonSize;
    const double mx = get_mouseX(), my = get_mouseY();
    const int cx = roundHalfUp((mx - startX) / B), cy = roundHalfUp((my - startY) / B);
    const bool onGrid = id >= 0 && mx > startX && my > startY && cx <= levelsWide && cy <= levelsHigh;
    if (!onGrid && !hovered && !Input::mousePressed) return;
    if (!hovered && pickedList.empty()) return;

    if (onGrid) {
        if (!shift && !ctrl && !pickedList.empty()) {
            // The first held level goes into the cell; the level that stood
            // there is picked up in its place.
            doPlace();
        } else if (hovered) {
            doPickUp(hovered);
            checkConnections();
        }
    } else if (hovered) {
        doPickUp(hovered);
        checkConnections();
    } else {
        doDrop();
    }
    updateLevelGridSize();
    changed();
}

void LevelPack::doPickUp(const std::shared_ptr<LevelButton>& b) {
    if (!b || contains(pickedList, b.get())) return;
    if (World* world = b->get_world()) {
        // A button leaves the layout with its own cell, never another's.
        if (world == this && levelAt(b->ix, b->iy) == b->id) setCell(b->ix, b->iy, 0);
        world->remove(b);
        world->updateLists();
    }
    eraseButton(marked, b.get());
    b->image->set_alpha(0.75);
    b->set_layer(-5);
    pickedList.push_back(b);
    picked = b;
}

void LevelPack::doDrop() {
    if (!picked) return;
    const int size = roundHalfUp(buttonSize);
    for (const auto& b : pickedList) {
        // Levels of another pack are let go: they are back in their pack's strip
        // once that pack is shown.
        if (b->group != Menu::activeLevelPackID || !levelListWorld) continue;
        int a = 0;
        while (levelButtonAt(*levelListWorld, a * size + 10, 10)) ++a;
        b->x = a * size;
        b->y = 0;
        b->ix = a;
        b->iy = 0;
        levelListMaxX = std::max(levelListMaxX, roundHalfUp(1.5 * buttonSize + b->x - FP::width));
        b->image->set_alpha(1);
        b->set_layer(0);
        levelListWorld->add(b);
        levelListWorld->updateLists();
    }
    pickedList.clear();
    picked = nullptr;
}

void LevelPack::doPlace() {
    // Nothing held, nothing to put down.
    if (pickedList.empty()) return;
    const std::shared_ptr<LevelButton> b = pickedList.front();
    const double B = buttonSize;
    const int cx = roundHalfUp((get_mouseX() - startX) / B), cy = roundHalfUp((get_mouseY() - startY) / B);
    if (cx < 0 || cy < 0) return;
    if (const auto displaced = buttonAt(cx, cy); displaced && displaced->get_world() == this) doPickUp(displaced);
    if (cx >= levelGrid.width() || cy >= levelGrid.height()) {
        levelsWide = std::max(levelsWide, cx + 1);
        levelsHigh = std::max(levelsHigh, cy + 1);
        growGrid(levelsWide, levelsHigh);
    }
    b->image->set_alpha(1);
    b->set_layer(0);
    b->x = cx * B + startX;
    b->y = cy * B + startY;
    b->ix = cx;
    b->iy = cy;
    setCell(cx, cy, b->id);
    add(b);
    updateLists();
    eraseButton(pickedList, b.get());
    picked = pickedList.empty() ? nullptr : pickedList.back();
}

void LevelPack::movePickedTo(int p) {
    if (!picked) return;
    auto& packs = LevelData::levelPacks;
    auto packAt = [&packs](int i) -> LevelDataLevelPack* {
        return i >= 0 && static_cast<size_t>(i) < packs.size() ? packs[static_cast<size_t>(i)].get() : nullptr;
    };
    for (const auto& b : pickedList) {
        if (b->group != 0)
            if (LevelDataLevelPack* from = packAt(b->group))
                from->levels.erase(std::remove(from->levels.begin(), from->levels.end(), b->id), from->levels.end());
        if (p > 0)
            if (LevelDataLevelPack* to = packAt(p)) to->levels.push_back(b->id);
        b->group = std::max(p, 0);
        if (b->id > 0 && static_cast<size_t>(b->id) < LevelData::levels.size() && LevelData::levels[b->id])
            LevelData::levels[static_cast<size_t>(b->id)]->group = std::max(p, 0);
        LevelButton::clearSnapshot(b->id);
        if (b->get_world() == this) remove(b);
    }
    picked = nullptr;
    pickedList.clear();
    changed();
}

void LevelPack::shiftAll(int dx, int dy) {
    levelsWide += dx;
    levelsHigh += dy;
    growGrid(std::max(levelsWide, levelGrid.width() + dx), std::max(levelsHigh, levelGrid.height() + dy));
    std::vector<std::shared_ptr<LevelButton>> onGrid;
    for (const auto& b : buttons)
        if (b && b->get_world() == this && levelAt(b->ix, b->iy) == b->id) onGrid.push_back(b);
    for (const auto& b : onGrid) setCell(b->ix, b->iy, 0);
    // The doors move with the levels: a shift that dropped them would lose
    // every door of the layout.
    if (LevelDataLevelPack* record = packRecord()) {
        decltype(record->doors) moved;
        std::vector<const LevelDataDoorInfo*> done;
        for (const auto& [key, door] : record->doors) {
            // Both keys of a door name one record: it moves once.
            if (std::find(done.begin(), done.end(), door.get()) != done.end()) continue;
            done.push_back(door.get());
            door->ix1 += dx;
            door->iy1 += dy;
            door->ix2 += dx;
            door->iy2 += dy;
            moved.set(doorKey(door->ix1, door->iy1, door->ix2, door->iy2), door);
            moved.set(doorKey(door->ix2, door->iy2, door->ix1, door->iy1), door);
        }
        record->doors = std::move(moved);
    }
    const double B = buttonSize;
    for (const auto& b : onGrid) {
        b->ix += dx;
        b->iy += dy;
        b->x += dx * B;
        b->y += dy * B;
        setCell(b->ix, b->iy, b->id);
    }
    checkConnections();
}

void LevelPack::updateLevelGridSize() {
    levelsWide = levelsHigh = 0;
    for (int x = 0; x < levelGrid.width(); ++x)
        for (int y = 0; y < levelGrid.height(); ++y)
            if (levelGrid.get(x, y) != 0) {
                levelsWide = std::max(levelsWide, x + 1);
                levelsHigh = std::max(levelsHigh, y + 1);
            }
}

void LevelPack::checkConnections() {
    LevelDataLevelPack* record = packRecord();
    if (!record) return;
    std::vector<const LevelDataDoorInfo*> gone;
    for (const auto& [key, door] : record->doors) {
        if (door->booltype) continue;
        const int a = levelAt(door->ix1, door->iy1), b = levelAt(door->ix2, door->iy2);
        if (a == 0 || b == 0 || LevelData::getGroup(a) == LevelData::getGroup(b)) gone.push_back(door.get());
    }
    for (const LevelDataDoorInfo* door : gone) eraseDoor(*record, door);
    record->hasDoors = !record->doors.empty();
}

bool LevelPack::doEdgeStuff(bool draw) {
    if (!pickedList.empty()) return false;
    const double B = buttonSize;
    const double mx = get_mouseX() - startX, my = get_mouseY() - startY;
    if (mx < 0 || my < 0 || Input::get_mouseY() >= FP::height - footerSize) return false;
    const double fx = std::fmod(mx, B), fy = std::fmod(my, B);
    const int bandEnd = roundHalfUp(B - 10);
    auto inBand = [bandEnd](double f) { return f > 10 && f < bandEnd; };
    const bool vertical = inBand(fy) && !inBand(fx);
    const bool horizontal = inBand(fx) && !inBand(fy);
    if (!vertical && !horizontal) return false;
    // Across the border the nearest grid line; along it, the cell the
    // pointer is in (not the nearest corner, which is half a cell off).
    int x1, y1, x2, y2;
    if (vertical) {
        x2 = roundHalfUp(mx / B);
        x1 = x2 - 1;
        y1 = y2 = static_cast<int>(std::floor(my / B));
    } else {
        x1 = x2 = static_cast<int>(std::floor(mx / B));
        y2 = roundHalfUp(my / B);
        y1 = y2 - 1;
    }
    if (x1 < 0 || y1 < 0 || x2 >= levelsWide || y2 >= levelsHigh) return false;
    const int a = levelAt(x1, y1), b = levelAt(x2, y2);
    if (a == 0 || b == 0 || LevelData::getGroup(a) == LevelData::getGroup(b)) return false;
    if (draw) {
        drawDoor(x1, y1, x2, y2, 0x808080, 0.75);
        return true;
    }
    Input::mouseCursor = "button";
    if (Input::mousePressed) {
        LevelDataLevelPack* record = packRecord();
        if (!record) return true;
        const std::string k12 = doorKey(x1, y1, x2, y2), k21 = doorKey(x2, y2, x1, y1);
        const auto* d12 = record->doors.find(k12);
        const auto* d21 = record->doors.find(k21);
        if (!d12 && !d21) {
            // Kept as a fresh start reads it from the text: under both keys,
            // the cell of the higher group first.
            auto door = std::make_shared<LevelDataDoorInfo>();
            const bool higherFirst = LevelData::getGroup(a) > LevelData::getGroup(b);
            door->ix1 = higherFirst ? x1 : x2;
            door->iy1 = higherFirst ? y1 : y2;
            door->ix2 = higherFirst ? x2 : x1;
            door->iy2 = higherFirst ? y2 : y1;
            record->doors.set(k12, door);
            record->doors.set(k21, door);
        } else {
            const LevelDataDoorInfo* door = d12 ? d12->get() : d21->get();
            eraseDoor(*record, door);
            // A map read with only one key of a pair loses the other too.
            if (const auto* rest = record->doors.find(k12)) eraseDoor(*record, rest->get());
            if (const auto* rest = record->doors.find(k21)) eraseDoor(*record, rest->get());
        }
        record->hasDoors = !record->doors.empty();
        changed();
    }
    return true;
}

bool LevelPack::doBonusLevelsHeightStuff(bool draw) {
    if (!pickedList.empty()) return false;
    const double B = buttonSize;
    const double mouseX = get_mouseX(), my = get_mouseY() - startY;
    if (mouseX < 0 || mouseX >= startX || my < 0) return false;
    if (Input::get_mouseX() < Menu::sidebarSize || Input::get_mouseY() >= FP::height - footerSize) return false;
    const double fy = std::fmod(my, B);
    if (fy > 10 && fy < roundHalfUp(B - 10)) return false;
    const int h = roundHalfUp(my / B);
    if (h <= 0 || h > levelsHigh) return false;
    if (draw) {
        const int y = roundHalfUp(h * B + startY);
        net::reruveruz::utils::Draw::linePlus(roundHalfUp(startX - 15), y, roundHalfUp(startX + 15), y, 0x808080,
                                              0.75, 4);
        return true;
    }
    Input::mouseCursor = "button";
    if (Input::mousePressed) {
        if (LevelDataLevelPack* record = packRecord()) record->bonusLevelsHeight = levelsHigh - h;
        changed();
    }
    return true;
}

void LevelPack::beginRename() {
    if (picked) {
        const std::shared_ptr<LevelButton> b = picked;
        renaming = b->id;
        b->image->set_alpha(1);
        b->set_layer(0);
        add(b);
        updateLists();
        picked = nullptr;
        pickedList.clear();
    } else {
        renaming = -1;
    }
    Input::keyString.clear();
    levelName->set_text("");
    if (renameButton) renameButton->visible = false;
}

void LevelPack::updateRename() {
    levelName->set_text((renaming > 0 ? "[level] " : "") + Input::keyString);
    if (renaming > 0 && static_cast<size_t>(renaming) < buttons.size() && buttons[static_cast<size_t>(renaming)]) {
        // Beside the name line on the screen, wherever the room has scrolled.
        LevelButton& b = *buttons[static_cast<size_t>(renaming)];
        b.x = levelName->x - b.width + camera->x;
        b.y = levelName->y + (levelName->get_height() - b.height) * 0.5 + camera->y;
    }
    if (!Input::pressed(KEY_ENTER)) return;
    const std::string name = LevelData::trim(Input::keyString);
    if (renaming == -1) {
        auto& packs = LevelData::levelPacks;
        const int p = Menu::activeLevelPackID;
        // A pack without a name would leave a blank line where the text
        // needs its name line: the whole text after it would read wrongly.
        if (!name.empty() && p >= 0 && static_cast<size_t>(p) < packs.size() && packs[static_cast<size_t>(p)]) {
            packs[static_cast<size_t>(p)]->name = name;
            // The room shows the new name at once; the arranger runs only
            // inside the campaign map.
            if (auto* menu = dynamic_cast<Menu*>(FP::get_world().get())) menu->showPackName(p);
        }
    } else if (renaming > 0 && static_cast<size_t>(renaming) < LevelData::levels.size() &&
               LevelData::levels[static_cast<size_t>(renaming)]) {
        LevelData::levels[static_cast<size_t>(renaming)]->name = name;
    }
    changed();
    cancelRename();
}

void LevelPack::cancelRename() {
    if (renaming > 0 && static_cast<size_t>(renaming) < buttons.size()) {
        if (const auto b = buttons[static_cast<size_t>(renaming)]) doPickUp(b);
    }
    renaming = 0;
    Input::keyString.clear();
    levelName->set_text(packName(Menu::activeLevelPackID));
    if (renameButton) {
        renameButton->visible = true;
        renameButton->x = levelName->x + levelName->get_textWidth() + 10;
    }
}
