#include "platform/detail/WindowManager.h"

#include <cstring>

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {

namespace {

// The window that a root property names, or None.
Window namedWindow(Display* display, Window on, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return named;
}

} // namespace

bool WindowManager::present() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    const bool managed = checkWindow(display) != 0;
    XCloseDisplay(display);
    return managed;
}

unsigned long WindowManager::checkWindow(_XDisplay* display) {
    // A window manager that follows the desktop conventions names a check
    // window of its own, a child of the root window, on the root window. A
    // manager that was killed leaves the name behind, but not the window:
    // the root's children are asked rather than the window itself, which
    // would be refused.
    const Window root = DefaultRootWindow(display);
    const Window check = namedWindow(display, root, checkAtom(display));
    if (check == None)
        return 0;
    Window parent = None, rootReturn = None;
    Window* children = nullptr;
    unsigned int count = 0;
    bool alive = false;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !alive; ++i)
            alive = children[i] == check;
    }
    if (children)
        XFree(children);
    return alive ? check : 0;
}

unsigned long WindowManager::checkAtom(_XDisplay* display) {
    return XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
}

} // namespace platform::detail
