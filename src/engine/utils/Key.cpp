/*
 * Turns a key code into a label: letters, function keys and numpad digits are computed from their
 * ranges, and the remaining named keys come from a switch.
 */
#include "engine/utils/Key.h"

namespace net::reruveruz::utils {

int32_t Key::ANY = -1;

std::optional<std::string> Key::name(int32_t code) {
    // Letter codes equal their ASCII capitals, so 65 becomes "A".
    if (code >= A && code <= Z) return std::string(1, static_cast<char>(code));
    // F1 is 112, so subtracting 111 gives its number; 126 becomes "F15".
    if (code >= F1 && code <= F15) return "F" + std::to_string(code - 111);
    // Numpad digits start at 96, so 101 becomes "NUMPAD 5".
    if (code >= NUMPAD_0 && code <= NUMPAD_9) return "NUMPAD " + std::to_string(code - 96);
    switch (code) {
    case BACKSPACE: return "BACKSPACE";
    case TAB: return "TAB";
    case ENTER: return "ENTER";
    // The label differs from the constant's name here.
    case COMMAND: return "WINDOWS";
    case SHIFT: return "SHIFT";
    case CONTROL: return "CONTROL";
    case ALT: return "ALT";
    case CAPS_LOCK: return "CAPS LOCK";
    case ESCAPE: return "ESCAPE";
    case SPACE: return "SPACE";
    case PAGE_UP: return "PAGE UP";
    case PAGE_DOWN: return "PAGE DOWN";
    case END: return "END";
    case HOME: return "HOME";
    case LEFT: return "LEFT";
    case UP: return "UP";
    case RIGHT: return "RIGHT";
    case DOWN: return "DOWN";
    case INSERT: return "INSERT";
    case DELETE: return "DELETE";
    case NUMPAD_MULTIPLY: return "NUMPAD MULTIPLY";
    case NUMPAD_ADD: return "NUMPAD ADD";
    case NUMPAD_ENTER: return "NUMPAD ENTER";
    case NUMPAD_SUBTRACT: return "NUMPAD SUBTRACT";
    case NUMPAD_DECIMAL: return "NUMPAD DECIMAL";
    case NUMPAD_DIVIDE: return "NUMPAD DIVIDE";
    case NUM_LOCK: return "NUM LOCK";
    case SCROLL_LOCK: return "SCROLL LOCK";
    // ANY (-1) also ends here and has no label.
    default: return std::nullopt;
    }
}

} // namespace net::reruveruz::utils
