#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "shell/GameScreen.h"

namespace platform {
class DisplayObject;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

class Button;
class MenuOptions;

// The title screen: the game's name over one option list at a time, laid
// out on the layout square and scaled to the window. It plays the intro
// (title, then the main list; a key press runs it eight times faster),
// keeps the stack of lists the player opened and switches between them
// with fades, and leaves for the game. On the main list, "exit" quits.
// It draws with display objects only, under the shell's content layer.
class MainMenu : public net::reruveruz::World, public GameScreen, public std::enable_shared_from_this<MainMenu> {
public:
    // A world to create when a fade-out ends, as a class would be.
    using WorldClass = std::function<std::shared_ptr<net::reruveruz::World>()>;

    // "language" opens on the settings list with its language row chosen;
    // anything else on the main list.
    explicit MainMenu(const std::optional<std::string>& mode = std::nullopt);
    ~MainMenu() override;

    void update() override;
    void begin() override;
    void end() override;
    void render() override;

    // One closing step; false on the main list.
    bool back();
    // The foot of the title at rest as a window wider than high shows it (a
    // tall window sets it smaller and higher), on the layout square: pages
    // that start just below it start at the same place in every window.
    double titleFoot() const;

    // ---- As a screen of the game ----
    // Back closes a list; the title draws itself; the settings list's full
    // screen row names the new state; a trade-show visitor gets 20 seconds
    // on the title, with no countdown.
    Back goBack() override;
    bool drawsThroughEngineScreen() const override { return false; }
    void fullscreenChanged() override;
    Idle idle() const override { return {.limit = 20 * 60, .warning = 0}; }
    // Leaves the current list towards another list (pushed on the stack),
    // a world to create, a world, or a function to call. The title fades
    // too only when asked.
    void fadeOut(const std::shared_ptr<MenuOptions>& target, bool fadeTitle = false);
    void fadeOutToWorldClass(WorldClass target, bool fadeTitle = false);
    void fadeOutToWorld(const std::shared_ptr<net::reruveruz::World>& target, bool fadeTitle = false);
    void fadeOutThen(std::function<void()> target, bool fadeTitle = false);
    void switchMenu();
    void switchWorld();
    void lastMenu();
    void beginTweens();
    void endTweens();
    void stopSpeedup();
    void initMenus(const std::optional<std::string>& mode);

    // ---- Entry actions ----
    void startGame();
    void gotoGame() { startGame(); }
    void expoStartGame();
    void expoContinueGame();
    void openMoreGames();
    // Writes the store, then ends the program with exit code 0.
    static void quit();
    void addBackButton();
    void doBackButton();
    void unhighlight();

    // An alarm on the global tweener that takes the object off its parent.
    static std::shared_ptr<net::reruveruz::Tween> delayedRemove(std::shared_ptr<platform::DisplayObject> object,
                                                                double frames);

    std::vector<std::shared_ptr<MenuOptions>> stack;
    std::shared_ptr<MenuOptions> options;
    std::shared_ptr<platform::TextField> title;
    std::shared_ptr<platform::Sprite> titleOffset;
    std::shared_ptr<platform::TextField> credits;
    int contentStartY = 0;
    std::shared_ptr<MenuOptions> nextMenu;
    WorldClass nextWorldClass;
    std::shared_ptr<net::reruveruz::World> nextWorld;
    bool startedTween = false;
    bool endedTween = false;
    std::vector<std::shared_ptr<net::reruveruz::Tween>> activeTweens;
    bool doImmediately = false;
    std::shared_ptr<platform::Sprite> content;
    std::optional<std::string> hackMessage;
    // The store's standing notice (StoreNotice) on the notice line; it comes
    // and goes with the main list.
    std::shared_ptr<platform::TextField> storeNotice;
    std::shared_ptr<Button> backButton;
    int goingBack = 0;

    // The most recent title screen that became current: the one to return
    // to. Held here so it survives the worlds in between.
    static inline std::shared_ptr<MainMenu> mainMenu;
    // The title screen, when it is the current world: the lists shown in
    // it reach it here.
    static MainMenu* current();
    static inline bool firstTime = true;

    // The speed of the intro after a key press.
    static constexpr double SPEEDUP = 8;
    // The text size of the notice line.
    static constexpr double NOTICE_SIZE = 25;
    // The smallest size the notice is set at to fit a long line across;
    // below it the line is broken instead.
    static constexpr double READABLE_NOTICE_SIZE = 12;

private:
    void leave(std::function<void()> callback, bool fadeTitle);
    // The square scaled and centred in the window, the title fitted to its
    // shape, and the list on show laid out again (its own layOut), once
    // per window size.
    void layOut();
    // The screen size the content was last placed for.
    std::optional<std::pair<int32_t, int32_t>> laidOutFor_;
    // Leaving by "exit" (or the pad's undo and reset): cancels or redirects
    // a pending switch, else closes a list or quits.
    void exitPressed(bool exitInput);
    // The title screen's own keys; true when one acted and the update ends.
    bool hotkeys();
    void showNotification();
    void updateStoreNotice();
    // The current list's first row; none in an empty list.
    const platform::DisplayObject* firstRow() const;
    // Where the notice line is: centred between the title and `row`, a
    // list's first row (none: the square's foot).
    double noticeY(const platform::TextField& text, const platform::DisplayObject* row) const;
    std::shared_ptr<MainMenu> self();

    // The title's y on the layout square, where the intro's slide ends.
    double titleY_ = 0;
    // The room, in layout units, the store notice was last fitted to.
    double noticeRoom_ = 0;
    // The one-shot notification on screen, which the store notice yields to.
    std::weak_ptr<platform::TextField> notification_;
};
