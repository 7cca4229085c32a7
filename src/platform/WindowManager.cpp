#include "platform/detail/WindowManager.h"

#include <cstring>

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {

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
    const std::vector<unsigned long> named = propertyItems(display, root, checkAtom(display), XA_WINDOW, 1);
    if (named.size() != 1 || named[0] == None)
        return 0;
    const Window check = named[0];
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

std::vector<unsigned long> WindowManager::propertyItems(_XDisplay* display, unsigned long window,
                                                        unsigned long property, unsigned long type, long most) {
    Atom typeFound = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &typeFound, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && typeFound == type) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

} // namespace platform::detail
