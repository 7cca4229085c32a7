#include "platform/detail/LostDisplay.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <dlfcn.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_syswm.h>

// Last: the X11 headers define short macro names.
#include <X11/Xlib.h>

namespace platform::detail {

namespace {

// The process that took the handling over. A message box is shown from a
// process SDL forks for it, which inherits the handler.
pid_t owner = 0;
// The connection of the game's window, and whether and which display went.
Display* watched = nullptr;
bool gone = false;
std::string goneName;
// Set while the window is being taken down (survives).
std::jmp_buf* escape = nullptr;

std::string lineFor(const std::string& name) {
    return "Application: the display " + (name.empty() ? std::string("(unnamed)") : name) +
           " went away; the game ends as closing its window does";
}

// Xlib calls this first when a connection breaks, then the connection's
// exit handler (exit() unless set otherwise).
int onBroken(Display* display) {
    // A message box's own process ends quietly: the program waiting for
    // its box finds out for itself (probe).
    if (::getpid() != owner)
        ::_exit(1);
    const char* name = DisplayString(display);
    if (display == watched || escape) {
        if (!gone) {
            gone = true;
            goneName = name ? name : "";
        }
        // While the window is taken down, on any of the window system's
        // connections (SDL keeps a second one): SDL would wait for ever
        // for the server to say the window is gone, which a dead
        // connection never does. Those calls are left at once for
        // survives(); they are C all the way down, with nothing that needs
        // destroying.
        if (std::jmp_buf* to = escape) {
            escape = nullptr;
            std::longjmp(*to, 1);
        }
        return 0;
    }
    // No window yet, or one of Xlib's other connections: nothing of the
    // player's to keep, and nothing on the way out may run (the static
    // destructors would free what the interrupted call still uses).
    std::fflush(stdout);
    std::cerr << lineFor(name ? name : "") << std::endl;
    ::_exit(1);
}

// The watched connection's exit handler: returning leaves the connection
// marked dead, so that Xlib's later calls on it return at once, and the
// call that found the loss returns to the game.
void afterBroken(Display*, void*) {}

// The Wayland client library's own answer to whether a display failed.
// SDL loads the library itself, privately: it is looked up, not linked.
bool waylandFailed(wl_display* display) {
    void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    using GetError = int (*)(wl_display*);
    const auto getError = reinterpret_cast<GetError>(::dlsym(library, "wl_display_get_error"));
    const bool failed = getError && getError(display) != 0;
    ::dlclose(library);
    return failed;
}

} // namespace

void LostDisplay::takeOver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (owner != 0 || !driver || std::strcmp(driver, "x11") != 0)
        return;
    owner = ::getpid();
    XSetIOErrorHandler(onBroken);
}

void LostDisplay::watch(SDL_Window* window) {
    gone = false;
    goneName.clear();
    watched = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (owner == 0 || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watched = info.info.x11.display;
    XSetIOErrorExitHandler(watched, afterBroken, nullptr);
}

void LostDisplay::unwatch() {
    // The connection closes with the window system, after the window.
    watched = nullptr;
}

bool LostDisplay::lost() { return gone; }

bool LostDisplay::survives(void (*calls)()) {
    std::jmp_buf here;
    if (setjmp(here) != 0)
        return false;
    escape = &here;
    calls();
    escape = nullptr;
    return true;
}

bool LostDisplay::quitForLoss(SDL_Window* window) {
    if (gone)
        return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
        !waylandFailed(info.info.wl.display))
        return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    gone = true;
    goneName = name && *name ? name : "wayland-0";
    return true;
}

void LostDisplay::probe() {
    // Reading the connection finds a broken one.
    if (owner != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_PumpEvents();
}

std::string LostDisplay::line() { return lineFor(goneName); }

} // namespace platform::detail
