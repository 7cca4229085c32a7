#pragma once

#include <vector>

struct _XDisplay;

namespace platform::detail {

// Whether someone manages the windows of this display. On X11 a window
// manager carries out a program's wishes for full screen, size and
// position; without one (a bare X server, a kiosk, a virtual frame buffer)
// those wishes go unheard while SDL believes they were granted, so the
// window is moved and sized by hand (WindowState). Other video drivers
// always count as managed.
class WindowManager {
public:
    // Asked on a connection of its own, before the window is made.
    static bool present();
    // Asked on the window's own connection (X11): the manager's check window
    // (which goes when the manager ends), or 0 when none runs.
    static unsigned long checkWindow(_XDisplay* display);
    // The root window's property that names the manager's check window: it
    // changes when a manager starts or ends.
    static unsigned long checkAtom(_XDisplay* display);
    // The items of a window's property of the given type, in 32-bit format
    // (atoms, windows, cardinals), at most `most` of them; none when the
    // window lacks it or it is of another type.
    static std::vector<unsigned long> propertyItems(_XDisplay* display, unsigned long window, unsigned long property,
                                                    unsigned long type, long most);
};

} // namespace platform::detail
