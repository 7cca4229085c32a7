#include "levelselect/Menu.h"

#include <typeinfo>

#include <nlohmann/json.hpp>

#include "shell/Logger.h"
#include "engine/FP.h"
#include "engine/utils/Draw.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Input.h"
#include "levelselect/AttractMode.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelSelect.h"
#include "widgets/Button.h"
#include "menus/MainMenu.h"
#include "puzzle/Level.h"
#include "shell/MyInput.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Gamepad.h"

using net::reruveruz::FP;
using net::reruveruz::World;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;

namespace {

constexpr int KEY_TAB = 9;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_E = 69;
constexpr int KEY_F1 = 112;

bool pressed(const char* input) { return Input::pressed(std::string(input)); }

} // namespace

Menu::Menu(const std::shared_ptr<Level>& from) {
    install();
    if (editing) {
        buildArranger();
        return;
    }
    // Only the way back from a level shows a solve; a map rebuilt before its
    // return animation ended (a window resize) shows the opened levels as
    // they are, rather than keeping them locked until some later return.
    if (!from) LevelPack::levelJustCompleted = false;
    levelPack = std::make_shared<LevelPack>(1);
    if (from) levelPack->comeFrom(from);
    // The world still current is the one the map opens from: the title and
    // the credits roll each bring the player in their own way.
    const World* current = FP::get_world().get();
    const bool fromCredits = dynamic_cast<const CongratsScreen*>(current) != nullptr;
    if (fromCredits || dynamic_cast<const MainMenu*>(current)) {
        if (fromCredits) {
            LevelPack::keyboardPosition(1) = platform::Point(levelPack->firstBonusLevelIX, levelPack->firstBonusLevelIY);
            levelPack->updateKeyboardButton();
        }
        levelPack->comeFromMainMenu();
    }
    if (G::isMobile) addBackButton();
    levelPack->begin();
}

Menu::~Menu() = default;

void Menu::install() {
    // Asked every frame: with no class below Menu its type alone says it,
    // and comparing types costs less than a cast through two bases.
    MyInput::onCampaignMap = [] {
        const net::reruveruz::World* world = FP::get_world().get();
        return world && typeid(*world) == typeid(Menu);
    };
}

void Menu::update() {
    Input::mouseCursor = "arrow";
    G::fromEditor = false;
    if (levelPack && levelPack->renaming != 0) {
        // While a name is typed only the renaming runs: Escape cancels it,
        // every other key belongs to the name, and the sidebar waits.
        if (Input::pressed(KEY_ESCAPE)) {
            levelPack->cancelRename();
            return;
        }
        levelPack->updateLists();
        levelPack->update();
        return;
    }
    if (G::devMode) {
        if (Input::pressed(KEY_E)) {
            if (Level::openEditor) Level::openEditor(Level::editorLevel);
            return;
        }
        if (Input::pressed(KEY_F1) && (stats.is_null() || stats == false)) {
            stats = true;
            Logger::magic(nlohmann::json{{"get_admin_level_stats", 1}}, true);
            return;
        }
        if (Input::pressed(KEY_TAB) || (editing && Input::pressed(KEY_ESCAPE))) {
            toggleArranger();
            return;
        }
    }
    if (backButton) backButton->active = backButton->visible = G::touchUIHasPriority;
    if (pressed("exit") || (Gamepad::active && !G::expoMode && (pressed("undo") || pressed("reset")))) {
        gotoMainMenu();
        return;
    }
    updateCamera();
    World::update();
    if (levelPack) {
        levelPack->updateLists();
        levelPack->update();
        // The touch back button fades as the map does when it is left (and
        // not when leaving only turned a zoom into a level back).
        if (backButton && levelPack->leaving) backButton->image->set_alpha(1 - levelPack->fadeAlpha);
    }
}

void Menu::render() {
    if (levelPack) {
        levelPack->render();
        Draw::setTarget(FP::buffer, camera);
    }
    World::render();
    if (editing) renderArranger();
}

// The pack arranger offers the level-pack text on the clipboard; the
// playable map leaves a player's clipboard alone.
void Menu::begin() {
    if (editing) LevelPack::changed();
}

void Menu::end() {
    if (levelPack && !editing) levelPack->end();
    // A menu button of this world must not be named after the world is gone.
    Button::lastPressed = nullptr;
}

MusicScene Menu::musicScene() const {
    MusicScene scene;
    scene.screen = MusicScene::Screen::CampaignMap;
    scene.mapEditing = editing;
    if (LevelPack::keyboardSelected) scene.hoveredLevel = LevelPack::keyboardSelected->id;
    return scene;
}

GameScreen::Back Menu::goBack() {
    gotoMainMenu();
    return Back::Taken;
}

void Menu::resized() { FP::set_world(std::make_shared<Menu>()); }

bool Menu::takesEveryKey() const { return levelPack && levelPack->renaming != 0; }

void Menu::gotoMainMenu() {
    if (levelPack) levelPack->fadeOut(&Menu::actuallyGotoMainMenu);
}

void Menu::actuallyGotoMainMenu() {
    if (G::expoMode) FP::set_world(std::make_shared<AttractMode>());
    else FP::set_world(Navigation::title());
}

void Menu::setAdminLevelStats(const nlohmann::json&) {
    hasEdited = true;
    LevelButton::resetSnapshots();
    FP::set_world(std::make_shared<Menu>());
}

// What the statistics server said of each level (never asked on this build).
nlohmann::json Menu::stats;
