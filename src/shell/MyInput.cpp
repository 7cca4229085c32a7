/*
 * Reduces keyboard, pointer and touch input to one pressed and one held direction per update.
 * update() copies the pointer, drops a click that only focused the window, gives the keyboard and
 * then tapPath their turn, and converts the DX and DY pairs to direction codes last. The held pair
 * carries over between updates, because the next key state is compared with it.
 */
#include "shell/MyInput.h"

#include "engine/Engine.h"
#include "engine/FP.h"
#include "engine/Screen.h"
#include "engine/utils/Input.h"
#include "platform/MouseEvent.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"
#include "rules/Direction.h"
#include "shell/G.h"
#include "shell/InputBinding.h"
#include "shell/Settings.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;

namespace {

// Gives 0 or 1, so right minus left is -1, 0 or 1 and opposite keys cancel out.
int pressedInput(const char* name) { return Input::pressed(std::string(name)) ? 1 : 0; }
int heldInput(const char* name) { return Input::check(std::string(name)) ? 1 : 0; }

void copyPointer() {
    if (!FP::screen) return;
    const auto mouse = FP::screen->get_mouse();
    G::mouseX = mouse[0];
    G::mouseY = mouse[1];
}

} // namespace

void MyInput::init() {
    InputBinding::init();
    if (FP::stage) {
        FP::stage->addEventListener(platform::MouseEvent::MOUSE_DOWN, mouseClickListener);
        FP::stage->addEventListener(platform::MouseEvent::MOUSE_UP, mouseUpListener);
    }
    touchActive = false;
}

void MyInput::mouseClickListener(platform::Event&) {
    copyPointer();
    G::mouseClickX = G::mouseX;
    G::mouseClickY = G::mouseY;
}

void MyInput::mouseUpListener(platform::Event&) { copyPointer(); }

int MyInput::opposite(int keyCode) { return rules::oppositeDirection(keyCode); }

// Horizontal wins when both are set: (1, -1) gives 39. Zero means no direction.
int MyInput::toDirection(int dx, int dy) {
    if (dx == -1) return 37;
    if (dx == 1) return 39;
    if (dy == -1) return 38;
    if (dy == 1) return 40;
    return 0;
}

void MyInput::update() {
    // With touch input the position is copied only during a touch and on its release, so the last
    // touched point stays in between.
    if (!G::touchInput || Input::mouseDown || Input::mouseReleased) copyPointer();

    // A click into an unfocused window only gives it the focus.
    if (!G::focused && Input::mousePressed) {
        if (FP::engine) FP::engine->focusGained();
        Input::mousePressed = false;
        Input::mouseDown = false;
    }

    const bool touchBlocks = G::touchInput && (touchActive || Input::mouseDown);
    if (!G::isMobile && !touchBlocks) keyboardDirections();
    if (G::touchInput && !Settings::flag("useSwipes") && tapPath) tapPath();

    pressedDirection = toDirection(pressedDX, pressedDY);
    heldDirection = toDirection(heldDX, heldDY);
}

void MyInput::keyboardDirections() {
    const bool map = onCampaignMap && onCampaignMap();
    if (!G::touchUIHasPriority) snapping = false;

    pressedDX = pressedInput("right") - pressedInput("left");
    pressedDY = pressedInput("down") - pressedInput("up");
    if (pressedDX != 0) {
        if (pressedDY == 0 || map) {
            heldDX = pressedDX;
            heldDY = pressedDY;
        } else {
            // A horizontal and a vertical press in one update: neither.
            pressedDX = pressedDY = heldDX = heldDY = 0;
        }
        return;
    }
    if (pressedDY != 0) {
        heldDX = 0;
        heldDY = pressedDY;
        return;
    }

    const int hx = heldInput("right") - heldInput("left");
    const int hy = heldInput("down") - heldInput("up");
    const bool singleVertical = heldInput("down") + heldInput("up") == 1;
    if (!map) {
        int nx = hx, ny = hy;
        // A held diagonal holds nothing.
        if (hx != 0 && singleVertical) nx = ny = 0;
        // With right and up held, nx and ny are 0. Letting go of up makes nx 1 against a held 0,
        // so right counts as pressed in this update.
        if (nx != heldDX || ny != heldDY) {
            // Releasing one of two held keys presses the one still held.
            pressedDX = nx;
            pressedDY = ny;
        }
        heldDX = nx;
        heldDY = ny;
        return;
    }
    // On the map the axis that differs from the held pair takes over. With right and down both
    // kept held, the pair therefore alternates between (1, 0) and (0, 1) from one update to the
    // next.
    if (hx != heldDX) {
        heldDX = hx;
        heldDY = 0;
    } else if (hy != heldDY) {
        heldDX = 0;
        heldDY = hy;
    } else {
        heldDX = hx;
        heldDY = hx != 0 && singleVertical ? 0 : hy;
    }
}

// Clears the directions along with the pairs they come from, so no old direction remains readable
// until the next update().
void MyInput::reset() {
    pressedDX = pressedDY = heldDX = heldDY = 0;
    pressedDirection = heldDirection = 0;
    touchActive = snapping = false;
}
