// What the pack arranger shows: the camera that follows the pointer over
// the room and over the strip, the doors, the marked levels, the cell and
// border under the pointer, and the held levels hanging at the pointer.

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "levelselect/MetaLevelPack.h"

using net::reruveruz::FP;
using net::reruveruz::World;
using net::reruveruz::roundHalfUp;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;

namespace {

// The name of a strip or layout entry: a level, or a pack in the room of pack 0.
std::string entryName(int roomId, int entry) {
    if (roomId == 0) {
        const auto& packs = LevelData::levelPacks;
        return entry >= 0 && static_cast<size_t>(entry) < packs.size() && packs[static_cast<size_t>(entry)]
                   ? packs[static_cast<size_t>(entry)]->name
                   : "";
    }
    const auto& levels = LevelData::levels;
    return entry > 0 && static_cast<size_t>(entry) < levels.size() && levels[static_cast<size_t>(entry)]
               ? levels[static_cast<size_t>(entry)]->name
               : "";
}

} // namespace

void LevelPack::updateCameraEditing() {
    const double W = FP::width, H = FP::height, B = buttonSize;
    const double px = Input::get_mouseX(), py = Input::get_mouseY();
    const double margin = footerBorder + 100;
    if (py >= H - footerSize) {
        if (levelListWorld && levelListMaxX > -margin)
            levelListWorld->camera->x = roundHalfUp(
                FP::lerp(-margin, levelListMaxX, FP::clamp((px - margin) / (W - footerBorder - margin), 0, 1)));
        camera->y = (levelsHigh + 2) * B - (H - footerSize);
        return;
    }
    maxCamX = (levelsWide + 0.5) * B - (W - 100);
    maxCamY = (levelsHigh + 2) * B - (H - footerSize);
    camera->x = maxCamX > -100 ? roundHalfUp(FP::lerp(-100, maxCamX, FP::clamp((px - 100) / (W - 100), 0, 1))) : -100;
    camera->y = maxCamY > 0 ? roundHalfUp(FP::lerp(0, maxCamY, FP::clamp(py / (H - footerSize), 0, 1))) : 0;
}

void LevelPack::drawDoor(int x1, int y1, int x2, int y2, uint32_t color, double alpha) {
    const double B = buttonSize;
    // The border lies at the top or left edge of the right or lower cell,
    // whichever cell of the pair the record names second.
    const int rx = std::max(x1, x2), ry = std::max(y1, y2);
    const double px = roundHalfUp(rx * B + startX), py = roundHalfUp(ry * B + startY);
    const double half = roundHalfUp(0.5 * B), arm = roundHalfUp(0.15 * B), head = 0.05 * B;
    // Towards the cell of the higher group (the second cell on a tie).
    const bool towardsSecond = LevelData::getGroup(levelAt(x1, y1)) <= LevelData::getGroup(levelAt(x2, y2));
    const bool towardsLarger = towardsSecond == (x2 + y2 > x1 + y1);
    const int back = towardsLarger ? -1 : 1;
    if (x1 == x2) {
        // One above the other: a vertical stroke across the horizontal border.
        const double x = px + half;
        const double tipY = towardsLarger ? py + arm : py - arm;
        Draw::linePlus(x, py - arm, x, py + arm, color, alpha, 4);
        Draw::linePlus(x, tipY, x - head, tipY + back * head, color, alpha, 4);
        Draw::linePlus(x, tipY, x + head, tipY + back * head, color, alpha, 4);
    } else {
        const double y = py + half;
        const double tipX = towardsLarger ? px + arm : px - arm;
        Draw::linePlus(px - arm, y, px + arm, y, color, alpha, 4);
        Draw::linePlus(tipX, y, tipX + back * head, y - head, color, alpha, 4);
        Draw::linePlus(tipX, y, tipX + back * head, y + head, color, alpha, 4);
    }
}

void LevelPack::renderWalls() {
    const LevelDataLevelPack* record = pack();
    if (!record) return;
    std::vector<const LevelDataDoorInfo*> drawn;
    for (const auto& [key, door] : record->doors) {
        // Both keys of a door name one record: one arrow.
        if (door->booltype || std::find(drawn.begin(), drawn.end(), door.get()) != drawn.end()) continue;
        drawn.push_back(door.get());
        drawDoor(door->ix1, door->iy1, door->ix2, door->iy2, 0x000000, 1);
    }
}

void LevelPack::renderPicked() {
    if (!Menu::editing || !levelListWorld || !FP::buffer) return;
    if (id == 0 && MetaLevelPack::activeLevelPack != 0) return;
    const double B = buttonSize;
    Draw::setTarget(FP::buffer, camera);
    for (const auto& b : marked) {
        if (b->get_world() != this || b->ix >= levelsWide || b->iy >= levelsHigh) continue;
        Draw::rectPlus(startX + b->ix * B + 4, startY + b->iy * B + 4, B - 8, B - 8, 0x000000, 1, false, 3);
    }
    const bool border = doEdgeStuff(true);
    const double mx = get_mouseX(), my = get_mouseY();
    const int cx = roundHalfUp((mx - startX) / B), cy = roundHalfUp((my - startY) / B);
    const bool overStrip = Input::get_mouseY() >= FP::height - footerSize;
    if (!border && !overStrip && Input::get_mouseX() >= Menu::sidebarSize && mx > startX && my > startY &&
        cx <= levelsWide && cy <= levelsHigh)
        Draw::rectPlus(startX + cx * B + 1, startY + cy * B + 1, B - 2, B - 2, 0xFF0000, 1, false, 2);
    doBonusLevelsHeightStuff(true);

    Draw::setTarget(FP::buffer, nullptr);
    const int px = Input::get_mouseX(), py = Input::get_mouseY();
    for (size_t i = pickedList.size(); i-- > 0;) {
        const int offset = 4 * static_cast<int>(i + 1);
        Draw::graphic(*pickedList[i]->image, px + offset, py + offset);
    }
    if (!levelName2) return;
    if (!pickedList.empty()) {
        levelName2->set_text(entryName(id, pickedList.front()->id));
        levelName2->set_alpha(0.5);
        Draw::graphic(*levelName2, px, py);
    } else if (!border) {
        if (const auto hovered = hoveredButton()) {
            World* world = hovered->get_world();
            levelName2->set_text(entryName(id, hovered->id));
            levelName2->set_alpha(1);
            Draw::graphic(*levelName2, roundHalfUp(hovered->x - world->camera->x),
                          roundHalfUp(hovered->y - world->camera->y));
        }
    }
}
