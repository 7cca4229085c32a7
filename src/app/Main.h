#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Engine.h"
#include "shell/GameScreen.h"

class AMF3Document;
class LevelData;

namespace platform {
class Bitmap;
class Sprite;
class Event;
class KeyboardEvent;
class Stage;
class TextField;
} // namespace platform

namespace net::reruveruz {
class World;
namespace graphics {
class Text;
}
} // namespace net::reruveruz

// The game's engine object: the one display object the loading screen puts
// on the stage. It chooses the first screen, runs the game's part of every
// update and frame, follows the window's focus and size, switches full
// screen, and owns the road by which level packs and save slots enter the
// game. Its operations are spread over five files: Main.cpp (the engine
// hooks and the window), MainLevels.cpp (level packs and migrations),
// MainStore.cpp (store defaults and save slots), MainImport.cpp (the older
// version's save, taken over once) and MainExpo.cpp (the trade-show
// captions and inactivity timer).
class Main : public net::reruveruz::Engine {
public:
    Main();
    ~Main() override;

    void init() override;
    void update() override;
    void render() override;
    void focusGained() override;
    void focusLost() override;
    void setStageProperties() override;

    // The global back action: false only on the title's root list.
    static bool back();
    static void toggleFullscreen();
    // The window went full screen or left it, by the game's switch or the
    // window manager's: the stored choice and the settings row follow.
    static void fullScreenChanged(bool fullScreen);
    static void toggleFPSCounter();
    void onResize();
    void desktopKeyDown(platform::KeyboardEvent& event);

    // The lowest child: the background colour stretched over the game.
    std::shared_ptr<platform::Bitmap> background;
    // Frames drawn so far; the start-up timing waits for the first.
    int rendered = 0;
    // The first frame is on the window (or drawn, where no window shows
    // frames): what can wait for it, the music and the fonts of other
    // languages, starts loading then.
    bool firstFrameShown = false;

    static inline std::shared_ptr<platform::Bitmap> fpsIndicator;
    static inline std::shared_ptr<platform::TextField> fpsCounter;

    // ---- Level packs and migrations (MainLevels.cpp) ----
    static inline const std::string LEVELS_filename = "levels/all.lvls";
    static inline const std::string LEVEL_CHANGES_filename = "levels/CHANGES.txt";
    static inline const std::string HYDROGEN_LEVELS_filename = "levels/HYDROGEN.lvls";
    static inline bool loadingData = false;

    // Loads a level-pack text into the registry, or else one level string,
    // and opens what it loaded (the map only when openMap). Text that is
    // neither is refused with a trace; the game keeps what it had.
    static void parseLevelPack(const std::string& text, bool openMap = true);
    static void parseLevelPackCallback(const std::string& text);
    // Loads the system clipboard's text as parseLevelPack does.
    static void pasteHandler();
    // Developer mode: reads "all.lvls" from the working folder again, as
    // parseLevelPack does; with keepWorld the current world stays.
    static void reloadData(bool keepWorld = false);
    static void cancelLoad();
    // Puts the level being played (elsewhere the editor's level) on the
    // system clipboard.
    static void copyHandler();
    // Restarts the level being played, or clears the editor's level.
    static void clearHandler();
    // Carries completion marks from former to current versions of levels in
    // every slot.
    static void checkChangedLevels();
    // Rebuilds the list of hydrogen variants and marks the completed ones
    // in the active slot.
    static void checkHydrogenLevels();
    // A level string read into a new level, or nothing (with a trace naming
    // `source`) when it cannot be read.
    static std::shared_ptr<LevelData> readLevelString(const std::string& text, const std::string& source);

    // ---- Store defaults and save slots (MainStore.cpp) ----
    static void initSO();
    // Erases the active slot's progress, keeping its user id.
    static void resetSO();

    // ---- The older version's save (MainImport.cpp) ----
    // Where the older version kept its save, under the folder named by
    // APPDATA (a Windows path, also looked for with '/' for each '\').
    static inline const std::string AIR_SO_PATH = "\\com.quorvane\\Local Store\\#SharedObjects\\quorvane.sol";
    // An older save is a few kilobytes; a file beyond this is not one.
    static constexpr std::size_t AIR_SO_MAX_BYTES = 256 * 1024;
    // The older save file read and decoded, or nothing (one trace line
    // says why: no APPDATA, no file, an unreadable or malformed file).
    static std::optional<AMF3Document> retrieveAirSO();

    // The screen the run starts on (launch parameters, then the level pack).
    static std::shared_ptr<net::reruveruz::World> chooseFirstWorld();

    // ---- Trade-show mode (MainExpo.cpp) ----
    // The topmost layer, made only in trade-show mode: the two caption lines
    // and the inactivity warning.
    static inline std::shared_ptr<platform::Sprite> alwaysOver;
    // Updates in a row without a key press.
    int inactiveTimer = 0;
    // The warning panel and its text; made at the first warning.
    std::shared_ptr<platform::Sprite> expoTimer;
    std::shared_ptr<net::reruveruz::graphics::Text> expoTimerText;
    void makeWarning();
    // Counts idle updates, warns before the limit and goes back to the
    // attract mode after it. Once per update, after the world's own update.
    void doExpoTimer();
    // The current screen's idle limit in updates, and how long before it
    // the warning shows (0: never).
    static GameScreen::Idle expoIdle();
    // The web address and "Available now:" in the bottom-right corner, and
    // the warning when it has been made, laid out for the window's size (at
    // start-up and after every change of size).
    void layOutExpo();
    std::shared_ptr<net::reruveruz::graphics::Text> expoAddress;
    std::shared_ptr<net::reruveruz::graphics::Text> expoAvailable;

private:
    static std::pair<int, int> gameSize();
    explicit Main(std::pair<int, int> size);
    static platform::Stage* mainStage();
    static bool startsFullscreen();
    // Copies the older save into a new store's data; false when there is
    // none to copy.
    static bool importAirSO(nlohmann::json& data);
    // After an import that chose a window: the stage leaves full screen.
    static void showImportedWindow();

    platform::Stage* listened_ = nullptr;
    int resizeListener_ = 0;
    int keyListener_ = 0;
    int fullScreenListener_ = 0;
    int presentListener_ = -1;
    void onFirstFrameShown();
};
