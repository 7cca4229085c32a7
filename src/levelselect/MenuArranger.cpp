// The pack arranger around the room: the sidebar of pack buttons with the
// "+" (new pack) and close (levels of no pack) buttons, the label beside the
// entry under the pointer, choosing the pack the room shows and making new
// packs.

#include <cmath>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "engine/Dynamic.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/Menu.h"
#include "levelselect/MetaLevelPack.h"
#include "widgets/Button.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "puzzle/History.h"
#include "shell/Trace.h"

using net::reruveruz::Dynamic;
using net::reruveruz::Entity;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::roundHalfUp;
using net::reruveruz::graphics::Image;
using net::reruveruz::graphics::Spritemap;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;

// Stacks the sidebar downwards with y as the running height: if packs 2 to 4 had buttons 100 high,
// they would sit at 0, 100 and 200, with the plus button at 300 and the close button below it.
// createLevelPack relies on this order.
void Menu::buildArranger() {
    double y = 0;
    // Slots are indexed by pack number and the loop starts at 2, so slots 0 and 1 stay null and a
    // lookup has to check for that.
    levelPackButtons.assign(LevelData::levelPacks.size(), nullptr);
    for (size_t p = 2; p < LevelData::levelPacks.size(); ++p) {
        auto b = std::make_shared<LevelPackButton>(static_cast<int>(p), 100, true, nullptr);
        b->x = 0;
        b->y = y;
        y += b->height;
        add(b);
        levelPackButtons[p] = b;
    }

    auto plus = std::make_shared<Text>(
        "+", 0, 0,
        Dynamic(Record::make(
            {{"width", 100}, {"align", std::string("center")}, {"font", Language::getFontMain()}, {"size", 100}})));
    Button::Options plain;
    plain.absolute = false;
    newLevelPackButton = std::make_shared<Button>(plus, [this] { createLevelPack(); }, plain);
    newLevelPackButton->y = y;
    plus->scrollY = 1;
    add(newLevelPackButton);

    std::shared_ptr<Image> close;
    try {
        auto sheet = platform::Assets::getBitmapData(History::ButtonsGfx_filename);
        auto frames = std::make_shared<Spritemap>(sheet, sheet->height(), sheet->height());
        frames->setFrame(0, 0);
        frames->smooth = true;
        // Frames are squares as high as the sheet, brought to 60 pixels: a sheet 120 high gets a
        // scale of 0.5. The fallback square has the same size, so the layout does not depend on
        // the picture.
        frames->scale = 60.0 / sheet->height();
        close = frames;
    } catch (const platform::Error& e) {
        // Without its picture the button is a plain square: the arranger
        // still works.
        Trace::line("Menu.buildArranger", e.what());
        close = Image::createRect(60, 60, 0x808080);
    }
    Button::Options padded = plain;
    padded.padding = 20;
    closeLevelPackButton = std::make_shared<Button>(close, [this] { closeLevelPack(); }, padded);
    closeLevelPackButton->y = newLevelPackButton->y + newLevelPackButton->height;
    close->scrollY = 1;
    closeLevelPackButton->visible = false;
    add(closeLevelPackButton);

    hoverText = std::make_shared<Text>(
        "", 0, 0,
        Dynamic(Record::make({{"font", Language::getFontMain()}, {"color", 0x000000}, {"size", 40}})));

    // Has to follow the creation of the close button: the call sets that button's visibility and
    // scrolls by its position, and skips both while the pointer is null.
    levelPackClicked(activeLevelPackID);

    // The sidebar's background, fixed on the screen and drawn under its
    // buttons; it covers the room's left edge.
    auto background = Image::createRect(sidebarSize, FP::height, 0xD0D0D0);
    background->scrollX = background->scrollY = 0;
    addGraphic(background, 500);
    updateLists();
}

void Menu::levelPackClicked(int id) {
    // The held levels belong to the room that is replaced below, so they are moved while that room
    // still exists.
    if (levelPack && levelPack->picked && levelPack->id != 0 && levelPack->id != id) levelPack->movePickedTo(id);
    activeLevelPackID = id;
    levelPack = std::make_shared<LevelPack>(1);
    if (closeLevelPackButton) closeLevelPackButton->visible = id > 0;
    updateCamera();
}

void Menu::createLevelPack() {
    // The size before the push is the new pack's number: with packs 0 to 6 registered, n is 7. The
    // pack is registered before its button is built, so the button's number already has an entry.
    const int n = static_cast<int>(LevelData::levelPacks.size());
    const uint32_t color = FP::getColorHSV(FP::get_random(), 0.8, 0.8) | 0xFF000000u;
    auto pack = std::make_shared<LevelDataLevelPack>();
    pack->name = "Unnamed group";
    pack->color1 = color & 0xFFFFFF;
    pack->color2 = LevelData::guessColor2(color) & 0xFFFFFF;
    LevelData::levelPacks.push_back(pack);

    auto b = std::make_shared<LevelPackButton>(n, 100, true, nullptr);
    b->x = 0;
    // The new button takes the plus button's place and pushes plus and close down by its own
    // height: with plus at 300 and a height of 100, plus moves to 400.
    b->y = newLevelPackButton->y;
    add(b);
    if (levelPackButtons.size() <= static_cast<size_t>(n)) levelPackButtons.resize(static_cast<size_t>(n) + 1);
    levelPackButtons[static_cast<size_t>(n)] = b;
    newLevelPackButton->y += b->height;
    closeLevelPackButton->y += b->height;
    updateLists();

    // An overview sizes its list of rooms from the registry when it is constructed, so one built
    // earlier has no room for pack n and is built again.
    if (std::dynamic_pointer_cast<MetaLevelPack>(levelPack)) levelPack = std::make_shared<MetaLevelPack>();
    LevelPack::changed();
    updateCamera();
    if (levelPack && levelPack->picked && levelPack->id != 0) levelPackClicked(n);
}

void Menu::updateCamera() {
    if (!editing || !closeLevelPackButton) return;
    // While the pointer is over the room the sidebar keeps its scroll.
    if (levelPack && Input::get_mouseX() >= sidebarSize) return;
    // The close button is the lowest entry and counts even while hidden. The pointer's height maps
    // straight to the scroll: with a total of 1000 on a screen 600 high, a pointer at 300 puts the
    // camera at 200.
    const int total = roundHalfUp(closeLevelPackButton->y + closeLevelPackButton->height);
    camera->y = total <= FP::height ? 0 : FP::lerp(0, total - FP::height, double(Input::get_mouseY()) / FP::height);
}

void Menu::showPackName(int p) {
    if (p >= 0 && static_cast<size_t>(p) < levelPackButtons.size() && levelPackButtons[static_cast<size_t>(p)])
        levelPackButtons[static_cast<size_t>(p)]->text->set_text(LevelPackButton::label(p));
}

void Menu::toggleArranger() {
    editing = !editing;
    hasEdited = true;
    // The active pack is static and outlives the old world, so an empty one is cleared before the
    // new level select is built; otherwise a room without levels could stay active.
    if (MetaLevelPack::activeLevelPack != 0 && LevelPackButton::levelsInSet(MetaLevelPack::activeLevelPack) == 0)
        MetaLevelPack::activeLevelPack = 0;
    FP::set_world(std::make_shared<Menu>());
}

void Menu::renderArranger() {
    // A level select built before the arranger was switched on has no sidebar.
    if (!hoverText) return;
    Entity* e = collidePoint("button", get_mouseX(), get_mouseY());
    if (e && !e->visible) e = nullptr;
    const bool holding = levelPack && levelPack->picked;
    if (auto* packButton = dynamic_cast<LevelPackButton*>(e)) {
        const auto& packs = LevelData::levelPacks;
        const int p = packButton->id;
        const std::string name =
            p >= 0 && static_cast<size_t>(p) < packs.size() && packs[static_cast<size_t>(p)] ? packs[p]->name : "";
        hoverText->set_text(holding ? "Move to " + name : name);
    } else if (e && e == newLevelPackButton.get()) {
        hoverText->set_text("New levelpack");
    } else if (e && e == closeLevelPackButton.get()) {
        hoverText->set_text(holding && levelPack->id != 0 ? "Remove from levelpack" : "Unassigned levels");
    }
    if (e) {
        hoverText->x = e->x + e->width;
        hoverText->y = e->y + e->height * 0.5 - hoverText->get_height() * 0.5;
        // The label is not added to the world but drawn by hand, through the camera, so that it
        // stays beside its entry when the sidebar is scrolled. The rectangle comes first as
        // backing for the text.
        Draw::setTarget(FP::buffer, camera);
        Draw::rect(hoverText->x, hoverText->y, hoverText->get_textWidth(), hoverText->get_height(), 0xD0D0D0, 1);
        Draw::graphic(*hoverText);
    }
    if (levelPack) levelPack->renderPicked();
}
