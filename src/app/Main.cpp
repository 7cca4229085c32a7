#include "app/Main.h"

#include <cmath>
#include <utility>

#include "shell/Language.h"
#include "shell/Logger.h"
#include "engine/FP.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/utils/Input.h"
#include "platform/Application.h"
#include "platform/Font.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Event.h"
#include "platform/FullScreenEvent.h"
#include "platform/KeyboardEvent.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "shell/Audio.h"
#include "shell/FPS.h"
#include "shell/G.h"
#include "shell/GameScreen.h"
#include "shell/InputBinding.h"
#include "shell/Navigation.h"
#include "levelselect/LevelPack.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelSelect.h"
#include "levelselect/Menu.h"
#include "levelselect/ResultsScreen.h"
#include "menus/MainMenu.h"
#include "puzzle/Editor.h"
#include "puzzle/Level.h"
#include "shell/MyInput.h"
#include "app/QuorvanePreloader.h"
#include "shell/Settings.h"
#include "shell/Trace.h"
#include "widgets/Button.h"

using net::reruveruz::FP;
using net::reruveruz::World;
using net::reruveruz::utils::Input;

namespace {

constexpr const char* FULL_SCREEN = "fullScreenInteractive";

std::shared_ptr<platform::Sprite> makeLayer() {
    auto layer = std::make_shared<platform::Sprite>();
    layer->setMouseEnabled(false);
    layer->setMouseChildren(false);
    return layer;
}

void alignRight(platform::DisplayObject& object) { object.setX(FP::width - object.width()); }

constexpr int KEY_V = 86;
constexpr int KEY_F5 = 116;

// A name being typed takes every key.
bool screenTakesEveryKey() {
    const GameScreen* screen = GameScreen::current();
    return screen && screen->takesEveryKey();
}

// The hooks by which the screens, the widgets and the services reach what
// stands above them: filled in once, before the first world.
void connectScreens() {
    // What a solved level shows over itself.
    Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    // Where a button stands.
    Button::arrangerOn = [] { return Menu::editing; };
    // What the screens ask of the game as a whole.
    Navigation::hooks.back = &Main::back;
    Navigation::hooks.toggleFullscreen = &Main::toggleFullscreen;
    Navigation::hooks.toggleFPSCounter = &Main::toggleFPSCounter;
    Navigation::hooks.fpsCounterShown = [] { return Main::fpsCounter != nullptr; };
    Navigation::hooks.initSO = &Main::initSO;
    Navigation::hooks.resetSO = &Main::resetSO;
    Navigation::hooks.title = [] { return std::make_shared<MainMenu>(); };
    Navigation::hooks.campaign = []() -> std::shared_ptr<World> {
        if (G::isMobile)
            return LevelSelect::create();
        return std::make_shared<Menu>();
    };
    Navigation::hooks.factViewer = [] { return std::make_shared<ResultsScreen>(nullptr); };
    Navigation::hooks.credits = [] { return std::make_shared<CongratsScreen>(false); };
    Navigation::hooks.openPackArranger = [] {
        Menu::editing = true;
        Menu::hasEdited = true;
        FP::set_world(std::make_shared<Menu>());
    };
    Navigation::hooks.openEditor = [] {
        if (Level::openEditor)
            Level::openEditor(Level::editorLevel);
    };
    Navigation::hooks.leaveLevel = [](const std::shared_ptr<World>& level) {
        // A level the pack arranger opened goes back to it.
        if (auto arranger = std::exchange(Menu::arrangerWorld, nullptr)) {
            FP::set_world(arranger);
            return;
        }
        // The services name no screen, so the level comes as a world.
        LevelSelect::open(std::dynamic_pointer_cast<Level>(level));
    };
    Navigation::hooks.openMap = [] { LevelSelect::open(nullptr); };
    Navigation::hooks.mapContext = &LevelPack::mapContext;
    Navigation::hooks.forgetMapCursor = &LevelPack::resetKeyboard;
}

} // namespace

platform::Stage* Main::mainStage() {
    if (QuorvanePreloader::s_stage)
        return QuorvanePreloader::s_stage;
    return FP::engine ? FP::engine->stage() : nullptr;
}

bool Main::startsFullscreen() {
    return (G::isMobile && !G::devMode) || (G::isDesktop && !Settings::flag("windowed"));
}

std::pair<int, int> Main::gameSize() {
    int width = 970, height = 600;
    if (platform::Stage* s = mainStage()) {
        width = s->stageWidth();
        height = s->stageHeight();
    }
    if (startsFullscreen()) {
        width = platform::Application::displayWidth();
        height = platform::Application::displayHeight();
    }
    return {width, height};
}

Main::Main() : Main(gameSize()) {}

Main::Main(std::pair<int, int> size) : Engine(size.first, size.second, 60, true) {
    inactiveTimer = 0;
    background = std::make_shared<platform::Bitmap>(
        std::make_shared<platform::BitmapData>(1, 1, false, 0xFF000000u | G::BG_COLOR));
    background->setWidth(size.first);
    background->setHeight(size.second);
    addChildAt(background, 0);
    FP::screen->set_color(G::BG_COLOR);
    // Shown by render() once a world draws through it; until then the
    // stage need not composite its empty full-size buffers.
    FP::screen->_sprite->setVisible(false);
    G::content = makeLayer();
    G::overlay = makeLayer();
    addChild(G::content);
    addChild(G::overlay);
    alwaysOver = nullptr;
    if (G::expoMode) {
        alwaysOver = makeLayer();
        addChild(alwaysOver);
    }
}

Main::~Main() {
    if (presentListener_ >= 0) platform::Application::removeWindowListener(presentListener_);
    if (listened_) {
        listened_->removeEventListener(platform::Event::RESIZE, resizeListener_);
        listened_->removeEventListener(platform::KeyboardEvent::KEY_DOWN, keyListener_);
        listened_->removeEventListener(platform::FullScreenEvent::FULL_SCREEN, fullScreenListener_);
    }
}

void Main::init() {
    platform::Stage* s = mainStage();
    if (!s)
        throw platform::Error("The game started without a stage.");
    G::init(*s);
    G::resizeConstants(FP::width, FP::height);
    if (G::isMobile)
        toggleFPSCounter();
    if (G::justEditor)
        FP::resize(s->stageWidth(), s->stageHeight());
    LevelPackButton::init();
    Language::init();
    initSO();
    MyInput::init(); // the bindings, then the pointer listeners
    Editor::init();
    Logger::init();
    // The map's developer keys (and a level's auto-play key).
    if (G::devMode)
        Menu::hasEdited = true;
    connectScreens();
    // Ahead of the first world's own resize listeners, which lay out for the
    // game's size once this one has set it.
    listened_ = s;
    resizeListener_ = s->addEventListener(platform::Event::RESIZE, [this](platform::Event&) { onResize(); });
    FP::set_world(chooseFirstWorld());
    if (platform::Application::showsFrames()) {
        presentListener_ = platform::Application::onFramePresented([this] {
            if (rendered > 0 && !firstFrameShown)
                onFirstFrameShown();
        });
    }
    // After the first world is chosen: that is when the level pack is read.
    Logger::initCheckAchievements();

    if (G::isDesktop) {
        // Ahead of the engine's own key handling, so the full-screen keys
        // never reach the game.
        keyListener_ = s->addEventListener(
            platform::KeyboardEvent::KEY_DOWN,
            [this](platform::Event& event) {
                if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&event))
                    desktopKeyDown(*key);
            },
            false, 100);
        fullScreenListener_ = s->addEventListener(platform::FullScreenEvent::FULL_SCREEN, [](platform::Event& event) {
            if (auto* full = dynamic_cast<platform::FullScreenEvent*>(&event))
                fullScreenChanged(full->fullScreen);
        });
    }
    if (G::expoMode)
        layOutExpo();
    // The game was sized for the display it expected to fill. When the
    // stage has another size (full screen refused, or the window changed
    // before the listener was in place), the game follows the stage: all of
    // it, the first world's own listeners too (a resumed level's touch
    // buttons), so the stage tells of the size as it would of a change.
    if (s->stageWidth() != FP::width || s->stageHeight() != FP::height)
        s->dispatchStageEvent(platform::Event::RESIZE);
    if (G::devMode)
        reloadData(true);
}

void Main::update() {
    if (G::isMobile && !G::focused) {
        Audio::update();
        return;
    }
    MyInput::update();
    Engine::update();
    // The mixer loads the music on its first run: the first frame of the
    // first screen is on the window before that, not after.
    if (firstFrameShown)
        Audio::update();
    if (G::devMode && Input::pressed(KEY_F5) && !screenTakesEveryKey())
        reloadData();
    // The pack arranger is worked with the pointer: it stays visible there.
    if (G::expoMode)
        doExpoTimer();
    if (Menu::editing)
        return;
    const GameScreen* screen = GameScreen::current();
    const bool hide = (G::isDesktop && !G::touchInput) ||
                      (!G::touchInput && G::focused && !(screen && screen->worksWithPointer()));
    if (hide && Input::mouseCursor != "hide")
        Input::mouseCursor = "hide";
}

void Main::render() {
    if (G::isMobile && !G::focused)
        return;
    std::shared_ptr<World> world = FP::get_world();
    const GameScreen* screen = GameScreen::of(world.get());
    if (world && screen && !screen->drawsThroughEngineScreen()) {
        FP::screen->_sprite->setVisible(false);
        // Nobody sees the screen's buffer meanwhile: what its entities
        // would draw into it (a level's buttons, every frame) is not drawn.
        struct Unseen {
            std::shared_ptr<platform::BitmapData> buffer = std::exchange(FP::buffer, nullptr);
            ~Unseen() { FP::buffer = std::move(buffer); }
        } unseen;
        world->render();
    } else {
        Engine::render();
        FP::screen->_sprite->setVisible(true);
    }
    if (fpsIndicator && fpsIndicator->bitmapData()) {
        const uint32_t color = FPS::fps < 30 ? 0xFF0000 : FPS::fps < 50 ? 0xFFFF00 : 0x00FF00;
        fpsIndicator->bitmapData()->setPixel(0, 0, color);
    }
    if (fpsCounter)
        fpsCounter->setText(std::to_string(static_cast<long long>(std::floor(FPS::fps + 0.5))) + "FPS");
    ++rendered;
    if (!firstFrameShown && !platform::Application::showsFrames())
        onFirstFrameShown();
}

void Main::onFirstFrameShown() {
    firstFrameShown = true;
    // Read while the first screen shows, so that a text needing them (the
    // language list, a translator's name) need hardly wait.
    platform::Font::readLaterFontsAhead();
}

void Main::focusGained() {
    if (G::focused)
        return;
    Input::clear();
    G::focused = true;
    Audio::focusGained();
    if (GameScreen* screen = GameScreen::current())
        screen->focusGained();
}

void Main::focusLost() {
    // Written even when the focus was already gone: leaving the window is
    // the moment a player may end the program from outside.
    G::commitSave();
    if (G::focused) {
        G::focused = false;
        Audio::focusLost();
    }
}

void Main::setStageProperties() {
    Engine::setStageProperties();
    platform::Stage* s = stage();
    if (!s)
        return;
    const bool full = startsFullscreen();
    if (full)
        G::focused = true;
    s->setDisplayState(full ? FULL_SCREEN : "normal");
}

bool Main::back() {
    GameScreen* screen = GameScreen::current();
    switch (screen ? screen->goBack() : GameScreen::Back::ToTitle) {
    case GameScreen::Back::Taken:
        return true;
    case GameScreen::Back::Nowhere:
        return false;
    case GameScreen::Back::ToTitle:
        break;
    }
    FP::set_world(std::make_shared<MainMenu>());
    return true;
}

void Main::toggleFullscreen() {
    platform::Stage* s = mainStage();
    if (!s || !G::so)
        return;
    if (s->displayState() == FULL_SCREEN) {
        s->setDisplayState("normal");
        G::so->data["windowed"] = true;
    } else {
        s->setDisplayState(FULL_SCREEN);
        G::so->data["windowed"] = false;
    }
    G::commitSave();
    if (GameScreen* screen = GameScreen::current())
        screen->fullscreenChanged();
}

void Main::fullScreenChanged(bool fullScreen) {
    // The game's own switch stored its choice already; one made through the
    // window manager is the player's choice all the same, and the next
    // start opens as the game was left.
    if (!G::so || Settings::flag("windowed") == !fullScreen)
        return;
    G::so->data["windowed"] = !fullScreen;
    G::commitSave();
    if (GameScreen* screen = GameScreen::current())
        screen->fullscreenChanged();
}

void Main::toggleFPSCounter() {
    if (platform::Stage* s = mainStage())
        FPS::init(*s);
    auto* main = dynamic_cast<Main*>(FP::engine);
    if (fpsIndicator) {
        fpsIndicator->setVisible(!fpsIndicator->visible());
    } else {
        fpsIndicator = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(1, 1, false, 0xFF000000));
        fpsIndicator->setHeight(20);
        fpsIndicator->setWidth(fpsIndicator->height());
        alignRight(*fpsIndicator);
        if (main)
            main->addChild(fpsIndicator);
    }
    if (G::isMobile)
        return;
    if (fpsCounter) {
        if (fpsCounter->parent())
            fpsCounter->parent()->removeChild(fpsCounter);
        fpsCounter = nullptr;
        return;
    }
    fpsCounter = std::make_shared<platform::TextField>();
    fpsCounter->setSelectable(false);
    fpsCounter->setMouseEnabled(false);
    fpsCounter->setEmbedFonts(true);
    fpsCounter->setAutoSize(platform::TextField::AUTO_SIZE_RIGHT);
    fpsCounter->setTextColor(0xDDDDDD);
    platform::TextFormat format;
    format.font = Language::getFontDebugModenine();
    format.size = 20;
    format.align = platform::TextFormat::RIGHT;
    format.color = 0xDDDDDD;
    fpsCounter->setDefaultTextFormat(format);
    alignRight(*fpsCounter);
    if (fpsIndicator)
        fpsCounter->setY(fpsIndicator->height());
    if (main)
        main->addChild(fpsCounter);
}

void Main::onResize() {
    platform::Stage* s = mainStage();
    if (!s)
        return;
    const int w = s->stageWidth(), h = s->stageHeight();
    Trace::line("Main.onResize", "onResize " + std::to_string(w) + " " + std::to_string(h));
    background->setWidth(w);
    background->setHeight(h);
    FP::resize(w, h);
    G::resizeConstants(w, h);
    // The captions first: a screen laid out again keeps clear of them.
    if (G::expoMode)
        layOutExpo();
    if (GameScreen* screen = GameScreen::current())
        screen->resized();
    if (fpsIndicator)
        alignRight(*fpsIndicator);
    if (fpsCounter)
        alignRight(*fpsCounter);
}

void Main::desktopKeyDown(platform::KeyboardEvent& event) {
    event.preventDefault();
    const bool toggle = event.keyCode == 122 || (event.keyCode == 70 && event.ctrlKey) ||
                        (event.keyCode == 13 && event.altKey);
    if (toggle) {
        toggleFullscreen();
        event.stopImmediatePropagation();
        return;
    }
    // The staff's way out at a trade show.
    if (G::expoMode && event.keyCode == 81 && event.ctrlKey && event.altKey) {
        G::commitSave();
        platform::Application::quit(0);
    }
    // Developer mode: Ctrl+V reads a level-pack text (or a level) from the
    // clipboard.
    if (G::devMode && event.ctrlKey && event.keyCode == KEY_V && !screenTakesEveryKey())
        pasteHandler();
}
