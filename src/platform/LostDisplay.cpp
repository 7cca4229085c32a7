#include "platform/detail/LostDisplay.h"

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <tuple>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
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
// A Wayland display that failed is known to be gone; an X connection
// that broke is not.
bool goneForSure = false;
// The kinds of refusal said already: error code, request, minor request.
std::vector<std::tuple<int, int, int>> said;
// Set while the window is being taken down (survives).
std::jmp_buf* escape = nullptr;

// A display as the lines name it.
std::string shown(const char* name) { return name && *name ? name : "(unnamed)"; }

// Whether an X server still takes connections on a display.
enum class Answers { Yes, No, Unknown };

// The display number of a display on this machine (":N", "unix:N", either
// with a screen ".S"), or -1 for one elsewhere or a name not understood.
int localNumber(const std::string& name) {
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos || (colon != 0 && name.compare(0, colon, "unix") != 0))
        return -1;
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(number);
}

// Asks the server of the display `name` to take a new connection. A broken
// connection alone cannot tell a server that ended from one that cut this
// client off (xkill) and runs on. Only a server on this machine can be
// asked without a wait nobody could bound, at the sockets Xlib itself
// tries: the abstract name first, then the file. The file stays behind
// when a server is killed outright, and a connection to it is refused. A
// server ending on SIGTERM still listens while it closes its clients, so
// being let in proves nothing: it must answer the connection setup, and
// one that ends drops the connection it never accepted instead.
Answers answers(const std::string& name) {
    const int number = localNumber(name);
    if (number < 0)
        return Answers::Unknown;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    bool refusedEverywhere = true;
    for (const size_t skip : {1, 0}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Answers::Unknown;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path + skip, path.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
            // Anything else (a full queue of connections waiting, say)
            // leaves it open whether a server is there.
            if (errno != ENOENT && errno != ECONNREFUSED)
                refusedEverywhere = false;
            ::close(fd);
            continue;
        }
        // Protocol 11.0 in this machine's byte order, without authorization:
        // any answer, a refusal included, shows a server that runs. The
        // wait is far more than a running server needs, also on a busy
        // machine: only one that hangs makes the game wait this long.
        const bool little = std::endian::native == std::endian::little;
        const char setup[12] = {little ? 'l' : 'B', 0, little ? '\x0b' : '\0', little ? '\0' : '\x0b'};
        pollfd reply{fd, POLLIN, 0};
        char first = 0;
        Answers answer = Answers::Unknown;
        if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup)) {
            if (::poll(&reply, 1, 5000) > 0)
                answer = ::recv(fd, &first, 1, 0) == 1 ? Answers::Yes : Answers::No;
        } else if (errno == EPIPE || errno == ECONNRESET) {
            answer = Answers::No;
        }
        ::close(fd);
        return answer;
    }
    return refusedEverywhere ? Answers::No : Answers::Unknown;
}

// What was lost: the game's X connection (why is asked of the server), a
// display known to be gone, or only the game's window.
enum class Loss { Connection, Display, Window };

// The one line that says what was lost, on the display `name`.
std::string lineFor(const std::string& name, Loss loss) {
    const std::string display = "the display " + shown(name.c_str());
    const std::string connection = "the game's connection to " + display;
    std::string what = display + " went away";
    if (loss == Loss::Window) {
        what = "the game's window on " + display + " was destroyed";
    } else if (loss == Loss::Connection) {
        const Answers now = answers(name);
        if (now == Answers::Yes)
            what = connection + " was cut";
        else if (now == Answers::Unknown)
            what = connection + " broke";
    }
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
    std::cerr << lineFor(name ? name : "", Loss::Connection) << std::endl;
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
    goneForSure = false;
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
    goneForSure = true;
    goneName = name && *name ? name : "wayland-0";
    return true;
}

void LostDisplay::probe() {
    // Reading the connection finds a broken one.
    if (owner != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_PumpEvents();
}

std::string LostDisplay::line() {
    return lineFor(goneName, !gone ? Loss::Window : goneForSure ? Loss::Display : Loss::Connection);
}

} // namespace platform::detail
