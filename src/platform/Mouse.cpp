/*
 * Keeps the pointer's state in one function-local static and forwards changes to the installed
 * hooks. Cursor requests and button hovering both go through refresh, which reports the effective
 * shape only when it differs from the last one.
 */
#include "platform/Mouse.h"

namespace platform {

namespace {

struct MouseState {
    bool visible = true;
    std::string cursor = Mouse::AUTO;
    bool overButton = false;
    std::string shown = Mouse::ARROW;
    Mouse::Hooks hooks;
};

MouseState& state() {
    static MouseState s;
    return s;
}

void refresh() {
    MouseState& s = state();
    std::string next = Mouse::effectiveCursor();
    if (next == s.shown) return;
    // Stored before the call, so a hook that re-enters with the same shape stops at the test
    // above.
    s.shown = next;
    if (s.hooks.setCursor) s.hooks.setCursor(next);
}

} // namespace

void Mouse::show() {
    state().visible = true;
    if (state().hooks.setVisible) state().hooks.setVisible(true);
}

void Mouse::hide() {
    state().visible = false;
    if (state().hooks.setVisible) state().hooks.setVisible(false);
}

bool Mouse::visible() { return state().visible; }

const std::string& Mouse::cursor() { return state().cursor; }

void Mouse::setCursor(const std::string& name) {
    state().cursor = name;
    refresh();
}

std::string Mouse::effectiveCursor() {
    const MouseState& s = state();
    if (s.cursor == ARROW || s.cursor == BUTTON || s.cursor == HAND || s.cursor == IBEAM) return s.cursor;
    // Any unrecognised name behaves like "auto".
    return s.overButton ? BUTTON : ARROW;
}

void Mouse::setHooks(Hooks hooks) {
    state().hooks = std::move(hooks);
    // Empty matches no effective cursor, so refresh hands the current shape to a new hook at once.
    state().shown.clear();
    refresh();
}

void Mouse::setOverButton(bool over) {
    if (state().overButton == over) return;
    state().overButton = over;
    refresh();
}

} // namespace platform
