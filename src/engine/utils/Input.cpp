/*
 * Stage listeners turn keyboard and mouse events into static state that game code polls. A key
 * event updates the held table and its count, and appends the code to a press or release list; the
 * queries read these directly or through key lists stored under a name. update() then wipes the
 * one-step facts while held keys and buttons stay, so it must run after the game has polled. It
 * also applies the requested cursor to the platform. No key or mouse event arrives until enable()
 * has run with a stage present.
 */
#include "engine/utils/Input.h"

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/utils/MousePosition.h"
#include "engine/utils/Utf8.h"
#include "platform/KeyboardEvent.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"

namespace net::reruveruz::utils {

std::string Input::keyString;
int32_t Input::lastKey = 0;
int32_t Input::lastKeyCharCode = 0;
std::optional<std::string> Input::mouseCursor;
bool Input::mouseDown = false;
bool Input::mouseUp = true;
bool Input::mousePressed = false;
bool Input::mouseReleased = false;
bool Input::mouseWheel = false;
bool Input::_enabled = false;
// Held state by key code. _keyNum must equal the number of true entries, because a query for any
// key looks at the count alone.
std::array<bool, 256> Input::_key{};
int32_t Input::_keyNum = 0;
// The two lists keep their length between updates and reuse their slots. The counts say how many
// entries are current; the slots past them hold -1.
std::vector<int32_t> Input::_press;
std::vector<int32_t> Input::_release;
int32_t Input::_pressNum = 0;
int32_t Input::_releaseNum = 0;
std::map<std::string, std::shared_ptr<Input::KeyList>> Input::_control;
int32_t Input::_mouseWheelDelta = 0;
bool Input::_mouseVisible = true;
int Input::_mouseMoveListener = 0;

namespace {
// keyString holds UTF-8; its limits count characters, not bytes.
size_t characterCount(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts characters,
    // so a two-byte letter adds one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
void dropFirstCharacter(std::string& s) {
    size_t i = 1;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    // On an empty string i is still 1, and the minimum brings it down to 0.
    s.erase(0, std::min(i, s.size()));
}
void dropLastCharacter(std::string& s) {
    // Pops continuation bytes until the character's lead byte has gone too.
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
bool validCode(int32_t code) { return code >= 0 && code <= 255; }
} // namespace

// Defining a name again replaces its list. As the list is shared, later changes to it by the
// caller take effect here.
void Input::define(const std::string& name, std::shared_ptr<KeyList> keys) { _control[name] = std::move(keys); }

std::shared_ptr<Input::KeyList> Input::keys(const std::string& name) {
    auto it = _control.find(name);
    return it == _control.end() ? nullptr : it->second;
}

bool Input::check(int32_t code) {
    if (code < 0) return _keyNum > 0;
    return validCode(code) && _key[static_cast<size_t>(code)];
}

bool Input::check(const std::string& name) {
    if (_keyNum <= 0) return false; // no key is down: no need to look the name up
    auto list = keys(name);
    if (!list) return false;
    // A negative entry in the list counts as any key, since each entry goes through the check by
    // code.
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (check(*it)) return true;
    return false;
}

bool Input::matches(const std::vector<int32_t>& list, int32_t count, int32_t code) {
    if (code < 0) return count > 0;
    // Scans the whole list rather than the first count entries. Used slots are reset to -1, and a
    // code that gets here is not negative, so an old slot cannot match.
    for (int32_t c : list)
        if (c == code) return true;
    return false;
}

bool Input::pressed(int32_t code) { return matches(_press, _pressNum, code); }
bool Input::released(int32_t code) { return matches(_release, _releaseNum, code); }

bool Input::pressed(const std::string& name) {
    if (_pressNum <= 0) return false;
    auto list = keys(name);
    if (!list) return false;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (pressed(*it)) return true;
    return false;
}

bool Input::released(const std::string& name) {
    if (_releaseNum <= 0) return false;
    auto list = keys(name);
    if (!list) return false;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (released(*it)) return true;
    return false;
}

// A key still physically down counts as up from here on: its next key-down event registers as a
// new press, and its key-up is ignored if none came before.
void Input::clear() {
    _press = {};
    _release = {};
    _pressNum = 0;
    _releaseNum = 0;
    _key.fill(false);
    _keyNum = 0;
}

int32_t Input::get_mouseX() { return MousePosition::x; }
int32_t Input::get_mouseY() { return MousePosition::y; }

int32_t Input::get_mouseFlashX() { return FP::stage ? detail::round(FP::stage->stageMouseX()) : 0; }
int32_t Input::get_mouseFlashY() { return FP::stage ? detail::round(FP::stage->stageMouseY()) : 0; }

int32_t Input::get_mouseWheelDelta() {
    // The flag, not the delta, marks an unread wheel event. update() leaves it set, so a turn of
    // the wheel waits until it is read.
    if (!mouseWheel) return 0;
    mouseWheel = false;
    return _mouseWheelDelta;
}

void Input::enable() {
    // Without a stage nothing is marked as enabled, so a later call can still attach; once
    // attached, further calls do nothing and no listener is doubled.
    if (_enabled || !FP::stage) return;
    platform::Stage& stage = *FP::stage;
    stage.addEventListener(platform::KeyboardEvent::KEY_DOWN, onKeyDown);
    stage.addEventListener(platform::KeyboardEvent::KEY_UP, onKeyUp);
    stage.addEventListener(platform::MouseEvent::MOUSE_DOWN, onMouseDown);
    stage.addEventListener(platform::MouseEvent::MOUSE_UP, onMouseUp);
    stage.addEventListener(platform::MouseEvent::MOUSE_WHEEL, onMouseWheel);
    _mouseMoveListener = stage.addEventListener(platform::MouseEvent::MOUSE_MOVE, onMouseMove);
    _enabled = true;
}

void Input::update() {
    while (_pressNum > 0) _press[static_cast<size_t>(--_pressNum)] = -1;
    while (_releaseNum > 0) _release[static_cast<size_t>(--_releaseNum)] = -1;
    mousePressed = false;
    mouseReleased = false;
    // With no cursor requested the platform is left as it is, so a pointer hidden earlier stays
    // hidden.
    if (!mouseCursor) return;
    if (*mouseCursor == "hide") {
        if (_mouseVisible) platform::Mouse::hide();
        _mouseVisible = false;
    } else {
        if (!_mouseVisible) platform::Mouse::show();
        // Set only when it differs from the current cursor, as this runs on every update.
        if (platform::Mouse::cursor() != *mouseCursor) platform::Mouse::setCursor(*mouseCursor);
        _mouseVisible = true;
    }
}

void Input::onKeyDown(platform::Event& event) {
    auto* key = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (!key) return;
    int32_t code = key->keyCode;
    int32_t ch = key->charCode;
    lastKey = code;
    lastKeyCharCode = ch;
    // 8 is Key::BACKSPACE; control characters below 32 and delete (127) add no text.
    if (code == 8) {
        dropLastCharacter(keyString);
    } else if (ch >= 32 && ch != 127) {
        // Trimmed before the append, so the text can reach one more than the maximum.
        if (characterCount(keyString) > static_cast<size_t>(KEYSTRING_MAX)) dropFirstCharacter(keyString);
        appendUtf8(keyString, static_cast<char32_t>(ch));
    }
    // Comes after the text handling, so a repeated key-down of a held key still types but is not a
    // second press. Codes outside 0..255 have no place in the table and stop here.
    if (!validCode(code) || _key[static_cast<size_t>(code)]) return;
    _key[static_cast<size_t>(code)] = true;
    ++_keyNum;
    if (static_cast<size_t>(_pressNum) < _press.size()) _press[static_cast<size_t>(_pressNum)] = code;
    else _press.push_back(code);
    ++_pressNum;
}

void Input::onKeyUp(platform::Event& event) {
    auto* key = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (!key) return;
    int32_t code = key->keyCode;
    // A release without a recorded press is dropped, which keeps _keyNum from falling below the
    // keys held. A key that goes down and up between two updates is reported as both pressed and
    // released, though not as held.
    if (!validCode(code) || !_key[static_cast<size_t>(code)]) return;
    _key[static_cast<size_t>(code)] = false;
    --_keyNum;
    if (static_cast<size_t>(_releaseNum) < _release.size()) _release[static_cast<size_t>(_releaseNum)] = code;
    else _release.push_back(code);
    ++_releaseNum;
}

void Input::onMouseDown(platform::Event&) {
    // A second button-down before a release does not count as a new press.
    if (mouseDown) return;
    mouseDown = true;
    mouseUp = false;
    mousePressed = true;
}

void Input::onMouseUp(platform::Event&) {
    mouseDown = false;
    mouseUp = true;
    mouseReleased = true;
}

void Input::onMouseWheel(platform::Event& event) {
    mouseWheel = true;
    // Several wheel events before a read are not summed: the last delta wins.
    if (auto* mouse = dynamic_cast<platform::MouseEvent*>(&event)) _mouseWheelDelta = mouse->delta;
}

void Input::onMouseMove(platform::Event& event) {
    // Runs for the first move only: the platform may show the pointer when it
    // first enters the window, so a hidden cursor is hidden again.
    if (mouseCursor && *mouseCursor == "hide") {
        platform::Mouse::show();
        platform::Mouse::hide();
    }
    // Removing the listener by the id kept in enable() is what limits this handler to one run.
    if (auto* target = event.currentTarget) target->removeEventListener(platform::MouseEvent::MOUSE_MOVE, _mouseMoveListener);
}

} // namespace net::reruveruz::utils
