// The program tests look at the windows of games they started while other
// tests open and close windows on the same display.
#include <gtest/gtest.h>

#include <cstdlib>

// Last: the X11 headers define short macro names.
#include <X11/Xutil.h>

#include "support/WindowSystemConnection.h"

namespace {

// Stands for Xlib's own handler, which would end the program.
bool errorReachedTheOtherHandler = false;
int otherHandler(Display*, XErrorEvent*) {
    errorReachedTheOtherHandler = true;
    return 0;
}

// A window closed before the test reads its name makes the reading fail,
// not the test program end: the error handler that was there before the
// connection never hears of it, and is there again after it.
TEST(WindowSystemConnection, AWindowClosedBeforeItIsReadEndsNoTestProgram) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    const XErrorHandler before = XSetErrorHandler(otherHandler);
    {
        testsupport::WindowSystemConnection connection;
        ASSERT_TRUE(connection);
        Display* const x = connection;
        const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(x, window);
        XSync(x, False);
        XTextProperty name{};
        EXPECT_FALSE(XGetWMName(x, window, &name));
        EXPECT_EQ(name.value, nullptr);
        XSync(x, False);
        EXPECT_FALSE(errorReachedTheOtherHandler);
    }
    EXPECT_EQ(XSetErrorHandler(before), otherHandler);
}

} // namespace
