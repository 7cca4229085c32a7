#include "platform/detail/WindowManager.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace platform::detail {

bool WindowManager::present() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    // A window manager that follows the desktop conventions names its
    // check window on the root window.
    bool managed = false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success)
            managed = data && count == 1;
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return managed;
}

} // namespace platform::detail
