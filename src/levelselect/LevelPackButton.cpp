/*
 * Paints one round picture and a short label in the constructor, then on each frame draws the
 * outline over them straight into the screen buffer. The outline is a turning border when the
 * button is highlighted and a plain ring otherwise. The border and the matrix that places it are
 * shared by all these buttons, so init() has to run before a border can show; until then
 * highlighted buttons get the ring too. The world a button sits in decides both how it is
 * highlighted and what a click does.
 */
#include "levelselect/LevelPackButton.h"

#include <cmath>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/Dynamic.h"
#include "engine/FP.h"
#include "engine/Record.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "engine/utils/Utf8.h"
#include "levelselect/Menu.h"
#include "levelselect/MetaLevelPack.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Matrix.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "shell/G.h"

using net::reruveruz::Dynamic;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::World;
using net::reruveruz::graphics::Image;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;

std::shared_ptr<platform::Matrix> LevelPackButton::matrix = std::make_shared<platform::Matrix>();

namespace {

constexpr double RADIUS = 32;

const LevelDataLevelPack* packOf(int i) {
    const auto& packs = LevelData::levelPacks;
    // The sign is tested before the cast, because -1 as size_t would be a huge index. Callers must
    // expect null.
    return i >= 0 && static_cast<size_t>(i) < packs.size() ? packs[static_cast<size_t>(i)].get() : nullptr;
}

// The first n characters (not bytes) of a UTF-8 text.
std::string firstCharacters(const std::string& text, size_t n) {
    size_t i = 0;
    // Each pass takes one lead byte, then its continuation bytes (10xxxxxx). For "épée" and n = 2,
    // i goes 0 to 2, then to 3, giving "ép". A shorter text comes back whole.
    for (size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

} // namespace

LevelPackButton::LevelPackButton(int index, double size, bool active, LevelPack* levelPack)
    : LevelButton(index, size, active, levelPack, false, true) {
    const int side = std::max(1, static_cast<int>(size));
    auto picture = std::make_shared<platform::BitmapData>(side, side, true, 0);
    platform::Graphics& g = FP::sprite->graphics();
    g.clear();
    g.lineStyle(0, 0x000000, 0.25);
    g.beginFill(active ? LevelData::getGroupColor1(index) & 0xFFFFFF : G::BG_COLOR, 1);
    // The radius ignores size, so a size below 64 cuts the circle off at the picture's edges.
    g.drawCircle(size / 2, size / 2, RADIUS);
    g.endFill();
    picture->draw(*FP::sprite, nullptr, nullptr, "", nullptr, true);
    g.clear();

    text = std::make_shared<Text>(label(index), size / 2, size / 2,
                                  Dynamic(Record::make({{"size", 18},
                                                        {"color", 0x202020},
                                                        {"font", Language::getFontMain()},
                                                        {"align", std::string("center")},
                                                        {"width", 100}})));
    text->centerOrigin();

    image = std::make_shared<Image>(picture);
    image->centerOrigin();
    image->x = size / 2;
    image->y = size / 2;
    set_graphic(image);
    addGraphic(text);
}

void LevelPackButton::init() { activeBorder = Atom::createPlayerBorder(RADIUS); }

std::string LevelPackButton::label(int i) {
    const LevelDataLevelPack* pack = packOf(i);
    // An unknown pack and an empty name share the fallback, which the cut turns into "Unnam".
    return firstCharacters(pack && !pack->name.empty() ? pack->name : "Unnamed", 5);
}

int LevelPackButton::levelsInSet(int i) {
    const LevelDataLevelPack* pack = packOf(i);
    return pack ? static_cast<int>(pack->levels.size()) : 0;
}

int LevelPackButton::completedInSet(int i) {
    const LevelDataLevelPack* pack = packOf(i);
    if (!pack) return 0;
    int done = 0;
    // A level listed twice counts twice, as in levelsInSet, so the result never exceeds that
    // total.
    for (int n : pack->levels)
        if (LevelData::isCompleted(n, G::saveData ? &G::saveData->completed : nullptr)) ++done;
    return done;
}

void LevelPackButton::callback() {
    World* world = get_world();
    if (Menu::editing) {
        if (auto* menu = dynamic_cast<Menu*>(world)) menu->levelPackClicked(id);
        return;
    }
    if (auto* meta = dynamic_cast<MetaLevelPack*>(world)) meta->setActive(id);
}

void LevelPackButton::render() {
    World* world = get_world();
    if (!world || !image || image->scale == 0) return;
    // Drawn into the screen buffer, picture and label alike: the sidebar's
    // opaque background lies over anything shown beneath the buffer.
    Entity::render();
    const double mouseX = world->get_mouseX(), mouseY = world->get_mouseY();
    bool hover = collidePoint(x, y, mouseX, mouseY);
    if (G::isMobile) hover = hover && Input::mouseDown && mouse.x >= -999;
    hover = hover && collidable && active;

    bool highlight;
    if (auto* menu = dynamic_cast<Menu*>(world)) {
        const bool shown = menu->levelPack && menu->levelPack->id == id;
        // The shown pack stays lit until the pointer is over another button at x 199 or less. With
        // pack 3 shown and the pointer on pack 5 at x = 150, only 5 lights up; at x = 300, 3 is
        // lit again.
        highlight = shown ? !(!hover && mouseX <= 199 && world->collidePoint("button", mouseX, mouseY)) : hover;
    } else {
        if (!G::isMobile && !Menu::mouseInput)
            highlight = LevelPack::keyboardSelected.get() == this;
        else
            highlight = hover;
        if (id == MetaLevelPack::activeLevelPack) highlight = true;
    }

    // Buffer coordinates: with x = 100, width 64 and camera x = 20, cx is 112.
    const double cx = x + width / 2.0 - world->camera->x, cy = y + height / 2.0 - world->camera->y;
    if (highlight && activeBorder && FP::buffer) {
        activeBorder->setRotation(activeBorder->rotation() - 0.25);
        // Clears the previous button's placement. Moving comes last, so the border turns about its
        // own origin.
        matrix->identity();
        matrix->rotate(activeBorder->rotation() * M_PI / 180);
        matrix->scale(activeBorder->scaleX(), activeBorder->scaleY());
        matrix->translate(cx, cy);
        FP::buffer->draw(*activeBorder, matrix.get(), nullptr, "", nullptr, true);
    } else {
        // No camera here, since cx and cy already have it subtracted; it is put back below for
        // whatever draws next.
        Draw::setTarget(FP::buffer, nullptr);
        Draw::circlePlus(cx, cy, RADIUS, 0x000000, 1, false, 2);
        Draw::setTarget(FP::buffer, world->camera);
    }
}
