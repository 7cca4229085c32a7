#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/HistorySnapshot.h"
#include "widgets/Button.h"
#include "rules/ResetSchedule.h"

namespace platform {
class Bitmap;
class Sprite;
class TextField;
} // namespace platform

class Button;
class Level;

namespace net::reruveruz::graphics {
class Text;
}

// Undo and reset of the level being played, as the player sees them: the
// queue of undo, redo and reset requests, the animation of each undone step
// (8 updates; while resetting 4, 3, 2 or 1 by the history's length, with
// some steps applied instantly beyond 90), the repeat of a held undo key,
// and the hints for leaving, resetting and undoing. The records themselves
// are kept by the rules' history; this class only plays them back.
class History {
public:
    enum class Action { Undo, Redo, Reset };

    explicit History(Level& level);
    ~History();

    // Once per update while the level is played.
    void update();
    void queueUndo();
    void queueRedo();
    void queueReset();

    void undo();
    void afterUndo();
    void redo();
    void reset();

    // Something to undo: a recorded step, or one being made.
    bool hasUndo() const;

    // ---- The saved undo stack of touch devices (HistorySaved.cpp) ----
    // The store's "savedUndoStack" mirrors the undo stack, so a level
    // reopened after the program closed resumes where it was.
    static nlohmann::json snapshot_toData(const rules::HistorySnapshot& snapshot);
    // Null when the record names an atom the level does not have.
    std::optional<rules::HistorySnapshot> snapshot_fromData(const nlohmann::json& record) const;
    // Rebuilds the undo stack from the store and puts the atoms after its
    // last step. False (and nothing changed) when the records do not fit
    // this level.
    bool restoreState();
    // Whether the level being built should resume from the store.
    static bool hasSavedState();
    // The mirror's changes at the end of a step, an undo and a reset.
    static void saveMove(const rules::HistorySnapshot& snapshot);
    static void saveUndo();
    static void saveReset();
    // The store's lists are plain values here; nothing is pooled, so there
    // is nothing to give back.
    static void reclaimVectors() {}

    // ---- Prompts and touch buttons (HistoryPrompts.cpp) ----
    void dispose();
    void updatePromptSizes();
    void updateVisibleIcons();
    void makeTouchButtons();
    void dimPrompts();
    // Shows the editor's notice (a copied link) in the level: on the row
    // of the touch buttons, between the leave button and the ones beside
    // Share, in front of everything the level shows.
    void placeNotice(net::reruveruz::graphics::Text& notice);

    Level& level;
    // Undo, redo and reset requests in the order made, each after the
    // direction presses made before it: a request waits until the level
    // has acted on those.
    struct Queued {
        Action action;
        uint64_t afterPresses = 0;
    };
    std::vector<Queued> actions;
    // The reset under way: updates per animated step, steps applied
    // instantly between animated ones, and the steps done so far; the plan
    // of which step animates is the rules' own.
    int resetSpeed = 0;
    int resetSkip = 0;
    int resetSkipCounter = 0;
    bool resetting = false;
    int repeatUndo = 0;
    bool hasTouchIcons = false;
    bool hasKBGamepadIcons = false;
    // Leave, reset and undo, and in an editor-only run the Share button.
    std::vector<std::shared_ptr<Button>> buttons;
    static constexpr size_t LEAVE_BUTTON = 0;
    static constexpr size_t RESET_BUTTON = 1;
    static constexpr size_t UNDO_BUTTON = 2;
    std::vector<std::shared_ptr<platform::TextField>> promptsKeyboard;
    std::vector<std::shared_ptr<platform::Sprite>> promptsGamepad;
    std::vector<std::shared_ptr<platform::Bitmap>> promptsGamepadImages;
    std::vector<std::shared_ptr<platform::TextField>> promptsGamepadText;
    std::shared_ptr<platform::Sprite> promptsKeyboardLayer;
    std::shared_ptr<platform::Sprite> promptsGamepadLayer;
    std::shared_ptr<platform::Sprite> promptsTouchLayer;

    static inline const std::string& ButtonsGfx_filename = Button::SHEET_filename;

    // The prompt colours: normal, and dimmed while there is nothing to undo.
    static constexpr uint32_t PROMPT_COLOR = 0xA0A0A0;
    static constexpr uint32_t DIMMED_COLOR = 0xD8D8D8;

private:
    void makePrompts();
    void removeTouchButtons();
    // The middle line of the touch buttons' pictures.
    double iconMiddle() const;
    void run(Action action);
    void request(Action action);
    bool titleIs(const char* a, const char* b = nullptr) const;

    int resizeListener_ = 0;
    // The labels of leave, reset and undo and the names of their keys.
    std::string labels_[3];
    std::string keys_[3];
    rules::ResetSchedule resetSchedule_;
    std::size_t resetStep_ = 0;
};
