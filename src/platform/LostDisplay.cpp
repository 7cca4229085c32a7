#include "platform/detail/LostDisplay.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <tuple>
#include <vector>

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
// The game's window and its connection; whether its display went, or the
// window itself, and on which display.
Display* watched = nullptr;
Window watchedWindow = 0;
bool gone = false;
bool destroyed = false;
std::string goneName;
// The kinds of refusal said already: error code, request, minor request.
std::vector<std::tuple<int, int, int>> said;
// Set while the window is being taken down (survives).
std::jmp_buf* escape = nullptr;

// A display as the lines name it.
std::string shown(const char* name) { return name && *name ? name : "(unnamed)"; }

// The one line that says what was lost: the display `name`, or only the
// game's window on it.
std::string lineFor(const std::string& name, bool windowOnly = false) {
    const std::string display = "the display " + shown(name.c_str());
    const std::string what = windowOnly ? "the game's window on " + display + " was destroyed" : display + " went away";
    return "Application: " + what + "; the game ends as closing its window does";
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

void noteDestroyed(Display* display) {
    if (gone || destroyed)
        return;
    destroyed = true;
    const char* name = DisplayString(display);
    goneName = name ? name : "";
}

// Xlib calls this for each request the server refused, in place of its
// default, which prints the error and calls exit(). No request may be made
// from here.
int onRefused(Display* display, XErrorEvent* error) {
    // A message box's process ends quietly, as it did: the program that
    // waits for the box plays on.
    if (::getpid() != owner)
        ::_exit(1);
    const bool namesWindow = watchedWindow != 0 && error->resourceid == watchedWindow && display == watched;
    // The window no longer exists: another program destroyed it. Every
    // request about it is refused from then on, until the loop ends.
    if (namesWindow && (error->error_code == BadWindow || error->error_code == BadDrawable))
        noteDestroyed(display);
    if (namesWindow && destroyed)
        return 0;
    const auto kind = std::make_tuple(int(error->error_code), int(error->request_code), int(error->minor_code));
    for (const auto& k : said)
        if (k == kind)
            return 0;
    said.push_back(kind);
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::cerr << "Application: the display " << shown(DisplayString(display)) << " refused a request (" << text
              << "; request " << int(error->request_code) << "." << int(error->minor_code) << " on 0x" << std::hex
              << error->resourceid << std::dec << "); the game plays on" << std::endl;
    return 0;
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
    if (owner != 0)
        return;
    owner = ::getpid();
    // SDL's X11 driver puts a handler of its own in front of the one it
    // finds, and puts that back when it stops: ours, from here on.
    XSetIOErrorHandler(onBroken);
    XSetErrorHandler(onRefused);
}

void LostDisplay::watch(SDL_Window* window) {
    gone = false;
    destroyed = false;
    goneName.clear();
    watched = nullptr;
    watchedWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (owner == 0 || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watched = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    XSetIOErrorExitHandler(watched, afterBroken, nullptr);
    // The server tells the window's own connection when the window is
    // destroyed, which SDL passes on only as one of these.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void LostDisplay::unwatch() {
    // The connection closes with the window system, after the window.
    watched = nullptr;
    watchedWindow = 0;
}

bool LostDisplay::lost() { return gone || destroyed; }

void LostDisplay::noteEvent(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11 || watchedWindow == 0)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watchedWindow && watched)
        noteDestroyed(watched);
}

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
    if (lost())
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

std::string LostDisplay::line() { return lineFor(goneName, destroyed && !gone); }

} // namespace platform::detail
