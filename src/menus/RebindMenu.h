#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menus/MenuOptions.h"

namespace platform {
class Bitmap;
class TextField;
} // namespace platform

// The key and pad binding list. While it waits for a key or pad button
// (s_rebinding), that press belongs to it: the title screen's own keys and
// back inputs stay inert, and the shell hands pad buttons to it.
//
// One row per rebindable input shows its label and current binding (a key
// name, or a pad button picture after the label); choosing a row waits for
// the next key or pad button, with a blinking prompt, and binds it. A last
// row restores the standard bindings of the device.
class RebindMenu : public MenuOptions {
public:
    static inline bool s_rebinding = false;
    // The row that waits, -1 when none.
    static inline int s_rebindIndex = -1;
    // The list it waits in; never a list that is gone (its destructor
    // drops the wait), so a list made later at the same address cannot
    // take it for its own.
    static inline const RebindMenu* s_rebindList = nullptr;

    // Pad pictures are drawn at this fraction of their size.
    static constexpr double PAD_PICTURE_SCALE = 15.0 / 128.0;
    // The prompt blinks with this period, blank for its first half.
    static constexpr int64_t BLINK_MS = 800;

    // `mode` is "keyboard" or "gamepad".
    explicit RebindMenu(const std::string& mode);
    ~RebindMenu() override;

    void addButton(const std::string& action, double scale);
    void rebind(int index);
    void resetall();
    // Rewrites every rebind row: its label, with the binding when `show`.
    void updateButtonText(bool show = true);
    // Spaces that leave room for a pad picture after a label.
    static std::string gamepadPadString();

    void layOut() override;
    void update() override;

    // The shell's pad handling calls this for every pad button while a
    // rebinding waits, instead of sending the button's key.
    static void onGamepadButtonDown(int button);
    // Drops a waiting rebinding: the title screen calls this when it ends,
    // so that the pad and "exit" never stay held by a list that is gone.
    static void stopRebinding();

    std::string mode;
    std::vector<std::string> inputGroups;
    std::vector<std::shared_ptr<platform::TextField>> inputButtons;
    std::vector<std::shared_ptr<platform::Bitmap>> inputGamepadBitmaps;
    std::shared_ptr<platform::TextField> underscoreText;
    int64_t rebindingStartTime = 0;

private:
    bool gamepad() const { return mode == "gamepad"; }
    // Ends the labels on one line, with room for the widest, and shows the
    // bindings after them.
    void placeLabels();
    // The row's label with `binding` in place of its "$1".
    std::string label(size_t row, const std::string& binding) const;
    // The rebinding ends, bound or not: every row shows its binding again.
    void endRebinding();
    // The waiting row's prompt at time `t` of its blink period.
    void blinkPrompt(size_t row, int64_t t);
    // Where the blink period is now.
    int64_t blinkTime() const;
    // Whether a binding waits in this list.
    bool waits() const;
    static bool waitingRowIsValid(const RebindMenu& list);
};
