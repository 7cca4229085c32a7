#include "menus/MainMenu.h"

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Spritemap.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "menus/AboutMenu.h"
#include "widgets/Button.h"
#include "menus/MenuOptions.h"
#include "widgets/ValueTween.h"
#include "menus/ProgressMenu.h"
#include "menus/RebindMenu.h"
#include "menus/SettingsMenu.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"
#include "shell/Navigation.h"
#include "shell/Settings.h"
#include "shell/StoreNotice.h"

using net::reruveruz::FP;
using net::reruveruz::Tween;
using net::reruveruz::World;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;
using net::reruveruz::roundHalfUp;

namespace {

constexpr uint32_t TITLE_COLOR = 0xC0C0C0;
// Between the title's box and the trade-show credit line, in square units.
constexpr double CREDITS_ROOM = 2;
constexpr const char* BUTTONS_filename = "images/buttons.png";

void switchTo(const std::shared_ptr<World>& world) {
    if (world)
        FP::set_world(world);
}

std::shared_ptr<Tween> fadeAlpha(const std::shared_ptr<platform::DisplayObject>& object, double to, double frames,
                                 Tween::EaseFunction ease, double delay = 0) {
    return ValueTween::start(
        object->alpha(), to, frames, [object](double a) { object->setAlpha(a); }, std::move(ease), delay);
}

std::shared_ptr<platform::DisplayObject> buttonPicture(const std::shared_ptr<Button>& button) {
    return button && button->image ? button->image->_bitmap : nullptr;
}

} // namespace

MainMenu::MainMenu(const std::optional<std::string>& mode) : content(std::make_shared<platform::Sprite>()) {
    title = G::makeText(Language::getString("QUORVANE"), 100, Language::getFontTitle(), TITLE_COLOR);
    title->setX((G::LAYOUT_SIZE - title->width()) / 2);
    title->setY(120 - title->height() / 2);
    title->setAlpha(0);
    titleY_ = title->y();
    titleOffset = std::make_shared<platform::Sprite>();
    titleOffset->addChild(title);
    content->addChild(titleOffset);

    if (G::expoMode) {
        credits = G::makeText("A game by the Quorvane team\nMusic by the Quorvane team", 40,
                              Language::getFontThin(), TITLE_COLOR);
        credits->setX((G::LAYOUT_SIZE - credits->width()) / 2);
        // Below the title's box, whose foot the tail of its Q reaches: the
        // room above the line's first letters alone is too little in the
        // fonts with the least of it, once the window rounds it to pixels.
        credits->setY(title->y() + title->height() + CREDITS_ROOM);
        credits->setAlpha(0);
        content->addChild(credits);
    }
    const platform::DisplayObject& bottom = credits ? static_cast<platform::DisplayObject&>(*credits) : *title;
    contentStartY = static_cast<int>(roundHalfUp(bottom.y() + bottom.height()));

    initMenus(mode);
    layOut();
    if (G::isMobile)
        addBackButton();
}

MainMenu::~MainMenu() = default;

std::shared_ptr<MainMenu> MainMenu::self() { return shared_from_this(); }

void MainMenu::initMenus(const std::optional<std::string>& mode) {
    // Built once per title screen and shown again unchanged each time.
    auto settings = std::make_shared<SettingsMenu>();
    // Its pages (the translators' names in their own scripts among them)
    // are laid out when the player first opens them, not before the title
    // shows.
    auto about = MenuCallback::later([this] { return std::make_shared<AboutMenu>(*this); });

    auto main = std::make_shared<MenuOptions>();
    if (G::expoMode) {
        main->addOption(Language::getString("MENU_START"), [this] { expoStartGame(); });
        main->addOption(Language::getString("MENU_CONTINUE"), [this] { expoContinueGame(); });
    } else {
        main->addOption(Language::getString("MENU_START"), [this] { startGame(); });
        main->addOption(Language::getString("MENU_SETTINGS"), settings);
        if (G::isMobile)
            main->addOption(Language::getString("MENU_MOREGAMES"), [this] { openMoreGames(); });
        main->addOption(Language::getString("MENU_ABOUT"), about);
        if (G::isDesktop)
            main->addOption(Language::getString("MENU_QUIT"), [] { quit(); });
    }
    // A notice known as the title screen is built (an unreadable save set
    // aside, a folder that cannot be written) gets room of its own between
    // the title and the list; one that comes later makes do.
    if (const std::optional<std::string> notice = StoreNotice::text()) {
        const auto measure = G::makeText(*notice, NOTICE_SIZE, Language::getFontThin(), MenuOptions::TEXT_COLOR);
        main->contentStartY = contentStartY + measure->height() + 2 * MenuOptions::MARGIN;
    }

    if (mode && *mode == "language") {
        stack.push_back(main);
        options = settings;
        options->selected = 2;
        options->highlight = 2;
    } else {
        options = main;
    }
}

void MainMenu::layOut() {
    // Placed once per screen size: nothing else moves these.
    if (laidOutFor_ == std::pair{FP::width, FP::height})
        return;
    laidOutFor_ = std::pair{FP::width, FP::height};
    const double scale = G::layoutScale();
    content->setScaleX(scale);
    content->setScaleY(scale);
    content->setX(G::layoutX());
    content->setY(G::layoutY());
    if (FP::width > FP::height) {
        title->setScaleX(1);
        title->setScaleY(1);
        titleOffset->setY(0);
    } else {
        // Tall screens: a smaller title, lifted towards the top.
        title->setScaleX(0.9);
        title->setScaleY(0.9);
        titleOffset->setY((FP::height - FP::width) * -0.2 / scale);
    }
    title->setX((G::LAYOUT_SIZE - title->width()) / 2);
    // The list on show is laid out again for this window, as a list made in
    // it would be; the lists under it are when they show again.
    if (options && options->ready)
        options->layOut();
    // A notification on show keeps its place between the title, which a
    // tall window sets smaller, and the list.
    if (const auto shown = notification_.lock(); shown && shown->parent())
        shown->setY(noticeY(*shown, firstRow()));
}

// ---- Entry actions ----

void MainMenu::startGame() { fadeOutToWorldClass(&Navigation::campaign, true); }

void MainMenu::expoStartGame() {
    G::saveData = std::make_shared<SaveData>();
    Navigation::resetSO();
    G::saveData->unlockall = false;
    startGame();
}

void MainMenu::expoContinueGame() {
    G::saveData = std::make_shared<SaveData>();
    Navigation::resetSO();
    G::saveData->unlockall = true;
    startGame();
}

void MainMenu::openMoreGames() {
    // Touch devices only; the desktop build has no store page to open.
    auto menu = self();
    FP::alarm(3, [menu] { menu->unhighlight(); });
}

void MainMenu::unhighlight() {
    if (options)
        options->highlight = -1;
}

void MainMenu::quit() {
    // The store may hold changes not yet on disk (a slider moved on the
    // main list's settings, a binding): the program must not end without them.
    G::commitSave();
    platform::Application::quit(0);
}

// ---- Switching lists and worlds ----

void MainMenu::fadeOut(const std::shared_ptr<MenuOptions>& target, bool fadeTitle) {
    nextMenu = target;
    auto menu = self();
    leave([menu] { menu->switchMenu(); }, fadeTitle);
}

void MainMenu::fadeOutToWorldClass(WorldClass target, bool fadeTitle) {
    nextWorldClass = std::move(target);
    auto menu = self();
    leave([menu] { menu->switchWorld(); }, fadeTitle);
}

void MainMenu::fadeOutToWorld(const std::shared_ptr<World>& target, bool fadeTitle) {
    nextWorld = target;
    auto menu = self();
    leave([menu] { menu->switchWorld(); }, fadeTitle);
}

void MainMenu::fadeOutThen(std::function<void()> target, bool fadeTitle) { leave(std::move(target), fadeTitle); }

void MainMenu::leave(std::function<void()> callback, bool fadeTitle) {
    // The intro's title fade-in (the first entry) goes on unless the title
    // leaves too.
    for (size_t i = fadeTitle ? 0 : 1; i < activeTweens.size(); ++i)
        if (activeTweens[i])
            activeTweens[i]->cancel();
    activeTweens.clear();

    int delay = 0;
    if (fadeTitle) {
        fadeAlpha(title, 0, 20, Ease::quadOut);
        delay = 10;
    }
    if (credits) {
        fadeAlpha(credits, 0, 12, Ease::quadOut, delay);
        delay += 6;
    }
    options->fadeOut(std::move(callback), delay);
}

void MainMenu::switchMenu() {
    // Without a target (cancelled by "exit") the current list comes back.
    if (nextMenu) {
        stack.push_back(options);
        options = nextMenu;
        nextMenu = nullptr;
    }
    options->fadeIn(*this);
    if (auto picture = buttonPicture(backButton))
        fadeAlpha(picture, 1, 20, Ease::quadIn);
}

void MainMenu::switchWorld() {
    // Carried out, the switch is no longer pending: this world can become
    // current again (after the credits roll) and its "exit" must act then.
    const WorldClass worldClass = std::move(nextWorldClass);
    const std::shared_ptr<World> world = std::move(nextWorld);
    nextWorldClass = nullptr;
    nextWorld = nullptr;
    if (worldClass)
        switchTo(worldClass());
    else
        switchTo(world);
}

bool MainMenu::back() {
    if (stack.empty())
        return false;
    ++goingBack;
    // Further requests before the fade ends fade the list once more each and
    // are carried out by the first one's lastMenu.
    std::function<void()> callback;
    if (goingBack == 1) {
        auto menu = self();
        callback = [menu] { menu->lastMenu(); };
    }
    options->fadeOut(std::move(callback));
    return true;
}

double MainMenu::titleFoot() const { return titleY_ + title->height() / title->scaleY(); }

MainMenu* MainMenu::current() { return dynamic_cast<MainMenu*>(FP::get_world().get()); }

GameScreen::Back MainMenu::goBack() { return back() ? Back::Taken : Back::Nowhere; }

void MainMenu::fullscreenChanged() {
    // The settings list's full-screen row names the new state, whichever
    // list shows: the settings list is the main list's second entry.
    const std::shared_ptr<MenuOptions>& mainList = stack.empty() ? options : stack.front();
    if (!mainList || mainList->callbacks.size() < 2)
        return;
    auto settings = std::dynamic_pointer_cast<SettingsMenu>(mainList->callbacks[1].menu);
    if (settings && settings->fullscreenText) {
        SettingsMenu::doOnOff(*settings->fullscreenText, Settings::flag("windowed"),
                              Language::getString("SETTINGS_FULLSCREENOFF"), Language::getString("SETTINGS_FULLSCREENON"));
        // The new word may be longer: the row is fitted as a list made now.
        if (settings->ready)
            settings->layOut();
    }
}

void MainMenu::lastMenu() {
    options->selected = 0;
    options->highlight = G::isMobile ? -1 : 0;
    for (int i = 0; i < goingBack && !stack.empty(); ++i) {
        options = stack.back();
        stack.pop_back();
    }
    goingBack = 0;
    // The progress list describes the active slot as it is now, which the
    // lists above it may have changed.
    if (std::dynamic_pointer_cast<ProgressMenu>(options))
        options = std::make_shared<ProgressMenu>();
    options->fadeIn(*this);
    if (hackMessage)
        showNotification();
    if (stack.empty()) {
        if (auto picture = buttonPicture(backButton))
            fadeAlpha(picture, 0, 20, Ease::quadOut);
    }
}

const platform::DisplayObject* MainMenu::firstRow() const {
    for (const auto& row : options->items)
        if (row)
            return row.get();
    return nullptr;
}

double MainMenu::noticeY(const platform::TextField& text, const platform::DisplayObject* row) const {
    const double firstRowTop = row ? row->y() : G::LAYOUT_SIZE;
    const double titleBottom = title->y() + title->height();
    return (titleBottom + firstRowTop) / 2 - text.height() / 2;
}

void MainMenu::showNotification() {
    if (StoreNotice::progressUnsaved()) {
        // The change is not on disk: the notice line already says progress
        // is not being saved, and must not claim otherwise.
        hackMessage.reset();
        return;
    }
    auto text = G::makeText(*hackMessage, NOTICE_SIZE, Language::getFontThin(), MenuOptions::TEXT_COLOR);
    text->setX((G::LAYOUT_SIZE - text->width()) / 2);
    text->setY(noticeY(*text, firstRow()));
    notification_ = text;
    content->addChild(text);
    text->setAlpha(0);
    ValueTween::start(0, 1, 20, [text](double a) { text->setAlpha(a); }, nullptr, 10);
    ValueTween::start(1, 0, 20, [text](double a) { text->setAlpha(a); }, nullptr, 50);
    delayedRemove(text, 100);
    hackMessage.reset();
}

void MainMenu::updateStoreNotice() {
    const std::optional<std::string> notice = StoreNotice::text();
    if (!notice) {
        if (storeNotice && storeNotice->parent())
            storeNotice->parent()->removeChild(storeNotice);
        storeNotice = nullptr;
        return;
    }
    // It shows with the main list alone, and is fitted against its rows
    // when that list is current.
    if (!stack.empty() || !options->ready) {
        if (storeNotice)
            storeNotice->setAlpha(0);
        return;
    }
    // Where the list left it too little room, it is set smaller, to stay a
    // margin clear of the title at rest and of the list; a long line (a
    // file's whole path) is set smaller to fit the width, and where that
    // would make it hard to read, it is broken over lines at the width
    // instead (at a slash or a space where it can). Fitted again whenever
    // its text or its room changes (a new language, a taller window).
    const platform::DisplayObject* row = firstRow();
    const double room = (row ? row->y() : G::LAYOUT_SIZE) - (titleY_ + title->height()) - 2 * MenuOptions::MARGIN;
    if (!storeNotice || storeNotice->text() != *notice || noticeRoom_ != room) {
        if (storeNotice && storeNotice->parent())
            storeNotice->parent()->removeChild(storeNotice);
        noticeRoom_ = room;
        const double width = G::LAYOUT_SIZE - 2 * MenuOptions::MARGIN;
        const auto make = [&](double size, bool wrap) {
            auto text = G::makeText(*notice, size, Language::getFontThin(), MenuOptions::TEXT_COLOR);
            if (wrap) {
                text->setWordWrap(true);
                text->setWidth(width);
            }
            return text;
        };
        double size = NOTICE_SIZE;
        storeNotice = make(size, false);
        for (;;) {
            const bool wrapped = storeNotice->wordWrap();
            const double byHeight = room > 0 ? room / storeNotice->height() : 1;
            // The field's box, gutters and all, is what must fit the width.
            const double byWidth = wrapped ? 1 : width / storeNotice->width();
            if (std::min(byHeight, byWidth) >= 1 || size <= 8)
                break;
            // Line heights round, so the first guess may still be too large.
            double next = std::max(8.0, std::min(size - 1, std::floor(size * std::min(byHeight, byWidth))));
            const bool wrap = wrapped || (byWidth < 1 && next < READABLE_NOTICE_SIZE);
            // Broken over lines it need not be set smaller for the width.
            if (wrap && !wrapped) next = std::min(size, std::max(next, READABLE_NOTICE_SIZE));
            size = next;
            storeNotice = make(size, wrap);
        }
        storeNotice->setAlpha(0);
        content->addChild(storeNotice);
    }
    storeNotice->setX((G::LAYOUT_SIZE - storeNotice->width()) / 2);
    storeNotice->setY(noticeY(*storeNotice, row));
    // It fades with the main list's first row, and steps back while a
    // one-shot notification has the line.
    const auto notification = notification_.lock();
    const bool shown = !(notification && notification->parent()) && startedTween && row;
    storeNotice->setAlpha(shown ? row->alpha() : 0);
}

std::shared_ptr<Tween> MainMenu::delayedRemove(std::shared_ptr<platform::DisplayObject> object, double frames) {
    return FP::alarm(frames, [object] {
        if (auto* holder = object->parent())
            holder->removeChild(object);
    });
}

// ---- Intro ----

void MainMenu::beginTweens() {
    const bool first = firstTime;
    const double u = first ? 30 : 15;
    double d = first ? 30 : 1;

    title->setAlpha(0);
    activeTweens.push_back(fadeAlpha(title, 1, 4 * u, Ease::quadIn, d));
    d += u;
    if (first) {
        // The first time, the title rises from the middle of the square.
        title->setY((G::LAYOUT_SIZE - title->height()) / 2);
        auto field = title;
        ValueTween::start(title->y(), titleY_, 3 * u, [field](double y) { field->setY(y); }, Ease::quadIn, 5 * u);
        d = 9 * u;
    }
    if (credits) {
        credits->setAlpha(0);
        activeTweens.push_back(fadeAlpha(credits, 1, u, Ease::quadIn, d));
        d += u;
    }
    auto menu = self();
    FP::alarm(d, [menu] { menu->endTweens(); });
    options->fadeIn(*this, [menu] { menu->stopSpeedup(); }, d, first ? 3 : 1);
}

void MainMenu::endTweens() {
    firstTime = false;
    endedTween = true;
}

void MainMenu::stopSpeedup() {
    Tween::globalRate = 1;
    firstTime = false;
}

// ---- Per update ----

bool MainMenu::hotkeys() {
    // A waiting key rebinding takes the next key for itself.
    if (RebindMenu::s_rebinding)
        return false;
    if (Input::pressed(Key::T)) {
        switchTo(Navigation::factViewer());
        return true;
    }
    if (G::devMode) {
        if (Input::pressed(Key::E)) {
            Navigation::openEditor();
            return true;
        }
        if (Input::pressed(Key::TAB)) {
            Navigation::openPackArranger();
            return true;
        }
    }
    return false;
}

void MainMenu::exitPressed(bool exitInput) {
    if (nextMenu) {
        nextMenu = nullptr;
    } else if (nextWorldClass) {
        nextWorldClass = []() -> std::shared_ptr<World> { return std::make_shared<MainMenu>(); };
    } else if (nextWorld) {
        nextWorld = std::make_shared<MainMenu>();
    } else if (!back() && G::isDesktop && !G::expoMode && exitInput) {
        quit();
    }
}

void MainMenu::update() {
    if (backButton && backButton->image && backButton->image->_bitmap->stage())
        backButton->update();
    layOut();
    updateStoreNotice();

    if (hotkeys())
        return;

    const bool exitInput = Input::pressed(std::string("exit"));
    const bool padBack =
        Gamepad::active && (Input::pressed(std::string("undo")) || Input::pressed(std::string("reset")));
    if ((exitInput || padBack) && !RebindMenu::s_rebinding)
        exitPressed(exitInput);

    if (G::focused && !startedTween) {
        startedTween = true;
        beginTweens();
    }

    if (!endedTween) {
        if ((Tween::globalRate == SPEEDUP || !firstTime) && Input::pressed(std::string("select")))
            doImmediately = true;
        if (Input::pressed(Key::ANY) || (G::touchInput && Input::mousePressed))
            Tween::globalRate = SPEEDUP;
        return;
    }

    if (doImmediately) {
        options->doCallback(options->selected);
        Audio::play("x");
        doImmediately = false;
        return;
    }
    World::update();
    options->updateTweens();
    options->update();
}

void MainMenu::render() {
    if (!startedTween)
        return;
    World::render();
    options->render();
}

void MainMenu::begin() {
    mainMenu = self();
    if (G::isMobile && G::so)
        G::so->data["currentScreen"] = "menu";
    if (auto picture = buttonPicture(backButton)) {
        picture->setAlpha(0);
        if (G::overlay)
            G::overlay->addChild(picture);
    }
    if (G::content)
        G::content->addChild(content);
}

void MainMenu::end() {
    if (G::content && content->parent() == G::content.get())
        G::content->removeChild(content);
    if (auto picture = buttonPicture(backButton); picture && G::overlay && picture->parent() == G::overlay.get())
        G::overlay->removeChild(picture);
    Tween::globalRate = 1;
    firstTime = false;
    // A rebinding that still waits belonged to a list that is gone now.
    RebindMenu::stopRebinding();
}

// ---- Touch back button ----

void MainMenu::addBackButton() {
    auto sheet = platform::Assets::getBitmapData(BUTTONS_filename);
    auto picture = std::make_shared<net::reruveruz::graphics::Spritemap>(sheet, sheet->height(), sheet->height());
    picture->set_frame(0);
    const double s = roundHalfUp(FP::height / 15.0);
    picture->scale = s / sheet->height();

    Button::Options settings;
    settings.hint = Language::getString("MENU_HINT_BACK");
    settings.padding = s / 2;
    settings.hotkey = InputBinding::getMappedKeyName("exit");
    backButton = std::make_shared<Button>(picture, [this] { doBackButton(); }, settings);

    auto bitmap = picture->_bitmap;
    bitmap->setX(s / 2);
    bitmap->setY(s / 2);
    bitmap->setScaleX(picture->scale);
    bitmap->setScaleY(picture->scale);
    bitmap->setSmoothing(true);
}

void MainMenu::doBackButton() {
    if (Navigation::back())
        Audio::play("y");
}
