#pragma once

#include <vector>

// Include this last: the X11 headers define short macro names.
#include <X11/Xlib.h>

namespace testsupport {

// A test's own connection to the X server, to look at or close the windows
// of a game it started. Other tests open and close windows on the same
// display: a window gone between listing it and reading its properties is
// no fault of the game's, but Xlib's own error handler would end the test
// program for it. While a connection is open, such errors only make the
// request fail (its result reads as empty), and the handler that was there
// comes back when it closes.
class WindowSystemConnection {
public:
    // The display named (by DISPLAY when no name is given); none when it
    // cannot be reached.
    explicit WindowSystemConnection(const char* name = nullptr) : display(XOpenDisplay(name)) {
        if (display) previousHandler = XSetErrorHandler(ignore);
    }
    ~WindowSystemConnection() {
        if (!display) return;
        XCloseDisplay(display);
        XSetErrorHandler(previousHandler);
    }
    WindowSystemConnection(const WindowSystemConnection&) = delete;
    WindowSystemConnection& operator=(const WindowSystemConnection&) = delete;

    explicit operator bool() const { return display != nullptr; }
    operator Display*() const { return display; }

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }

    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
};

// The 32-bit items of a window's property of that type (atoms, windows,
// cardinals); none when it is not there or cannot be read.
inline std::vector<unsigned long> propertyItems(Display* x, Window window, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    std::vector<unsigned long> result;
    if (XGetWindowProperty(x, window, property, 0, 64, False, type, &actual, &format, &items, &left, &value) ==
            Success &&
        value && format == 32)
        result.assign(reinterpret_cast<unsigned long*>(value), reinterpret_cast<unsigned long*>(value) + items);
    if (value) XFree(value);
    return result;
}

} // namespace testsupport
