#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GConstants.h"
#include "platform/Rectangle.h"

namespace platform {
class BitmapData;
class SharedObject;
class Sprite;
class Stage;
class TextField;
} // namespace platform

class SaveData;

// The game's global state: run-mode and platform flags, the layout sizes of
// the campaign map, the open store with its save slots, and the two top
// display layers. The constant tables come from GConstants. No instances.
struct G : GConstants {
    // ---- Start-up and mode flags ----
    static inline bool inited = false;
    static inline bool isLocal = false;
    static inline bool isOnline = false;
    static inline bool devMode = false;
    // A "leveldata" or "editor" launch parameter was given.
    static inline bool justEditor = false;
    // The level string of the "leveldata" launch parameter.
    static inline std::optional<std::string> linkedLevel;
    static inline bool fromEditor = false;
    static inline bool focused = false;
    static inline bool expoMode = false;
    static inline bool trailerMode = false;
    static inline bool trailerMode2 = false;
    static inline bool screenShotMode = false;
    static inline bool repeatMove = true;
    static inline bool liveAudio = false;

    // ---- Platform flags (set by init only) ----
    static inline bool isIOS = false;
    static inline bool isAndroid = false;
    static inline bool isPlaybook = false;
    static inline bool isMobile = false;
    static inline bool touchInput = false;
    static inline bool legacyTouchscreenFlag = false;
    static inline bool touchUIHasPriority = false;
    static inline bool isDesktop = false;

    // ---- Touch regions ----
    static inline bool tapScreenRegions = true;
    static inline bool squareScreenRegions = false;
    static inline bool showExactScreenRegion = true;
    static inline bool triangleScreenRegionOffset = true;

    // ---- Pointer ----
    // The engine's stored mouse position itself, so the engine and the game
    // never disagree about where the pointer is.
    static int32_t& mouseX;
    static int32_t& mouseY;
    static inline int32_t mouseClickX = 0;
    static inline int32_t mouseClickY = 0;
    // The screen's density: 72 per point of the window's scale (1 here).
    static inline double screenDPI = 72;

    // ---- Sizes ----
    static inline double SCALE = 1.0;
    static inline int LEVEL_BUTTON_SIZE = 70;
    static inline int LEVEL_SPACING = 0;
    static inline int THUMBNAIL_TILE_SIZE = 6;
    static inline int THUMBNAIL_TILE_SPACING = 1;
    static inline int LEVELPACK_BORDER_SIZE = 4;
    static inline int COMPLETED_BORDER_SIZE = 3;
    // The title, the menus, the cards, the credits and the attract pages are
    // laid out in a square of LAYOUT_SIZE units (ten tiles), scaled to fill
    // the window's height, or its width in a window narrower than it is
    // high: layoutScale() window pixels to a unit.
    static constexpr double LAYOUT_SIZE = 600;
    static double layoutScale();
    // The window's width in those units: the square stands centred across
    // it, so it is never less than LAYOUT_SIZE.
    static double layoutWidth();
    // The x of the window's left edge in those units, the square's own left
    // edge being 0: what lies left of the square, as a negative number.
    static double layoutLeft();
    // Where the square's left and top edges stand in the window, in pixels,
    // the square centred across and down it.
    static double layoutX();
    static double layoutY();

    // ---- Trade-show mode ----
    // The window's corner that the captions take, in window pixels (empty
    // outside the mode): a screen keeps its own words clear of it.
    static inline platform::Rectangle expoCaptions;

    // ---- Look of the campaign map ----
    static inline bool accelerateLevelSelectRendering = true;
    static inline bool SHOW_QUESTION_MARK = false;
    static inline bool INVERT_LOCKED_COLORS = true;
    static inline bool ARROWS_ARE_ARROWS = true;
    static inline bool SWAP_THUMBNAIL_COLORS = true;

    // ---- Shared objects ----
    // The key-value store "quorvane". Read settings through Settings, which
    // copes with values of the wrong kind.
    static inline std::shared_ptr<platform::SharedObject> so;
    // The save slots of the store's "saveFiles", loaded by Main::initSO.
    // They live here as objects; commitSave writes them back under
    // "saveFiles", so no other code needs to touch that key.
    static inline std::vector<std::shared_ptr<SaveData>> saveFiles;
    // The active slot: one of saveFiles.
    static inline std::shared_ptr<SaveData> saveData;
    static inline std::shared_ptr<platform::Sprite> content;
    static inline std::shared_ptr<platform::Sprite> overlay;
    static inline std::shared_ptr<platform::BitmapData> tilesGfx;
    static inline std::shared_ptr<platform::BitmapData> tilesGfxSmall;

    // Once per run: flags, launch parameters, the store and the achievement
    // service. Later calls do nothing.
    static void init(platform::Stage& stage);
    // Lays out 19 columns of level buttons for a screen of w × h pixels.
    static void resizeConstants(int w, int h);
    // The fifth argument is accepted and has no effect.
    static std::shared_ptr<platform::TextField> makeText(const std::string& text, double size, const std::string& font,
                                                         uint32_t color,
                                                         const std::optional<std::string>& unused = std::nullopt,
                                                         const std::string& align = "center");
    // Writes the store (with the save slots) to disk. The only road to it.
    static void commitSave();
    // Puts the save slots into the store's data under "saveFiles". Does
    // nothing before the slots are loaded, so an early commit (a window
    // move during start-up) cannot replace the stored slots with none.
    static void writeSlotsToStore();
    static void achieveAchievement(const std::string& id);
    static bool hasAchievement(const std::string& id);
};
