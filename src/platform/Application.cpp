#include "platform/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <SDL.h>
#include <cairo.h>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/FullScreenEvent.h"
#include "platform/Keyboard.h"
#include "platform/KeyboardEvent.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"
#include "platform/URLLoader.h"
#include "platform/detail/ExitWatch.h"
#include "platform/detail/GamepadInternal.h"
#include "platform/detail/LostDisplay.h"
#include "platform/detail/WindowPresenter.h"
#include "platform/detail/WindowState.h"

namespace platform {

namespace {

struct WindowListener {
    enum Kind { Move, Resize, Present };
    int id;
    Kind kind;
    std::function<void(int, int)> fn;
};

struct AppState {
    ApplicationConfig config;
    std::map<std::string, std::string> parameters;
    std::shared_ptr<Stage> stage;
    SDL_Window* window = nullptr;
    detail::WindowPresenter presenter;
    bool open = false;
    bool focused = false;
    bool needsPresent = true;            // the window needs the whole frame
    bool composed = false;               // the stage has a frame to show
    std::vector<SDL_Rect> presentAreas;  // or only these areas of it
    bool quit = false;
    int exitCode = 0;
    // Frames fall on a grid of whole frame periods from frameOrigin (see
    // nextFrameAt); lastFrameAt is the clock reading of the latest frame.
    double frameOrigin = 0;
    double lastFrameAt = -std::numeric_limits<double>::infinity();
    std::optional<int64_t> fastTimerStart; // the fast timer the grid follows
    std::optional<int64_t> fastServicedAt; // when that timer was last serviced
    std::vector<WindowListener> windowListeners;
    int nextListenerId = 1;
    SDL_Cursor* cursors[3] = {nullptr, nullptr, nullptr};
    // Full screen as the stage last heard of it (FullScreenEvent).
    bool toldFullscreen = false;
    // The window moved or changed size in the events read; its listeners
    // hear of it once these are all taken (tellMoveAndSize).
    bool moved = false;
    bool resized = false;
    // The window system is started (see startVideo); close() stops it.
    bool videoStarted = false;
    // The window was lost, its display gone or the window destroyed (see
    // LostDisplay): the loop is ending.
    bool windowGone = false;
    // The finger that acts as the pointer: the first one down, until it
    // lifts. Further fingers are ignored, as one pointer is all the game reads.
    std::optional<SDL_FingerID> finger;
    // A finger was the pointer last: the system's pointer, moved by no
    // hand (a window opening under it, say), must not move the pointer away
    // from where the finger lifted, until its own button is pressed.
    bool fingerWasLast = false;
};

// Never destroyed: the display tree's objects let go of their listeners as
// they go, and static ones go after this would have, in an order nobody
// chose.
AppState& st() {
    static AppState* s = new AppState();
    return *s;
}

std::string stripQuotes(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The window's size in real pixels (what frames are drawn at).
void pixelSize(int& w, int& h) {
    auto& s = st();
    if (s.window) {
        s.presenter.pixelSize(w, h);
        return;
    }
    w = s.stage ? s.stage->stageWidth() : s.config.width;
    h = s.stage ? s.stage->stageHeight() : s.config.height;
}

// Mouse positions come in window points; the stage works in pixels.
void toStage(int x, int y, double& sx, double& sy) {
    auto& s = st();
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    pixelSize(pw, ph);
    sx = ww > 0 ? x * static_cast<double>(pw) / ww : x;
    sy = wh > 0 ? y * static_cast<double>(ph) / wh : y;
}

void notifyWindow(WindowListener::Kind kind, int a, int b) {
    // Copy: a listener may add or remove listeners.
    auto listeners = st().windowListeners;
    for (auto& l : listeners)
        if (l.kind == kind)
            l.fn(a, b);
}

void syncStageSize() {
    auto& s = st();
    int pw = 0, ph = 0;
    pixelSize(pw, ph);
    if (pw <= 0 || ph <= 0)
        return;
    if (pw == s.stage->stageWidth() && ph == s.stage->stageHeight())
        return;
    s.stage->setSize(pw, ph, pw, ph);
    s.needsPresent = true;
    s.stage->dispatchStageEvent(Event::RESIZE);
}

void setFocused(bool focused) {
    auto& s = st();
    if (s.focused == focused)
        return;
    s.focused = focused;
    s.stage->dispatchStageEvent(focused ? Event::ACTIVATE : Event::DEACTIVATE);
}

void handleKey(const SDL_KeyboardEvent& key) {
    auto& s = st();
    const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const int code = Keyboard::keyCodeFromSdl(key.keysym.sym);
    const int charCode = Keyboard::charCodeFromSdl(key.keysym.sym, shift, (mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);
    // A held key repeats as further key-downs, as the framework does.
    s.stage->dispatchKey(key.type == SDL_KEYDOWN ? KeyboardEvent::KEY_DOWN : KeyboardEvent::KEY_UP, code, charCode,
                         (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, shift,
                         Keyboard::keyLocationFromSdl(key.keysym.sym));
}

void dispatchPointer(const char* type, double sx, double sy, bool down, int delta = 0) {
    auto& s = st();
    const SDL_Keymod mod = SDL_GetModState();
    s.stage->dispatchMouse(type, sx, sy, down, delta, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
                           (mod & KMOD_SHIFT) != 0);
}

// `down`: the main button at the event's own moment. Events are read once a
// frame, so SDL's current button state may already be a later one.
void dispatchMouse(const char* type, int x, int y, bool down, int delta = 0) {
    double sx = 0, sy = 0;
    toStage(x, y, sx, sy);
    dispatchPointer(type, sx, sy, down, delta);
}

// A finger is the pointer: down, moves and up become the mouse's events at
// the finger's place (SDL gives it as a fraction of the window).
void handleFinger(const SDL_TouchFingerEvent& f) {
    auto& s = st();
    if (f.type == SDL_FINGERDOWN) {
        if (s.finger)
            return;
        s.finger = f.fingerId;
        s.fingerWasLast = true;
    } else if (!s.finger || *s.finger != f.fingerId) {
        return;
    }
    int pw = 0, ph = 0;
    pixelSize(pw, ph);
    const double sx = std::clamp(static_cast<double>(f.x), 0.0, 1.0) * pw;
    const double sy = std::clamp(static_cast<double>(f.y), 0.0, 1.0) * ph;
    if (f.type == SDL_FINGERDOWN) {
        dispatchPointer(MouseEvent::MOUSE_MOVE, sx, sy, false);
        dispatchPointer(MouseEvent::MOUSE_DOWN, sx, sy, true);
    } else if (f.type == SDL_FINGERMOTION) {
        dispatchPointer(MouseEvent::MOUSE_MOVE, sx, sy, true);
    } else {
        s.finger.reset();
        dispatchPointer(MouseEvent::MOUSE_UP, sx, sy, false);
    }
}

void handleEvent(const SDL_Event& e) {
    auto& s = st();
    switch (e.type) {
    case SDL_SYSWMEVENT:
        detail::LostDisplay::noteEvent(e.syswm.msg);
        detail::WindowState::noteEvent(e.syswm.msg);
        break;
    case SDL_QUIT:
        // A display that went away ends the loop in step().
        if (!detail::LostDisplay::quitForLoss(s.window))
            Application::quit(0);
        break;
    case SDL_WINDOWEVENT:
        detail::WindowState::noteWindowEvent(e.window);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL makes the window's pixels anew after a change of size.
            if (s.stage)
                s.stage->composeIn(nullptr, 0);
            syncStageSize();
            s.resized = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            s.moved = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            s.needsPresent = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setFocused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            setFocused(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Application::quit(0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.key);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(e.tfinger);
        break;
    case SDL_MOUSEMOTION:
        // The mouse that SDL makes up from a finger would be a second copy,
        // and while a finger rests on the screen it is the pointer: the
        // system's pointer, wherever it was left, must not pull it away.
        if (e.motion.which != SDL_TOUCH_MOUSEID && !s.finger &&
            !(s.fingerWasLast && (e.motion.state & SDL_BUTTON_LMASK) == 0))
            dispatchMouse(MouseEvent::MOUSE_MOVE, e.motion.x, e.motion.y, (e.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The framework's mouse events are those of the main button.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !s.finger) {
            if (e.type == SDL_MOUSEBUTTONDOWN)
                s.fingerWasLast = false;
            else if (s.fingerWasLast)
                break;
            dispatchMouse(e.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::MOUSE_DOWN : MouseEvent::MOUSE_UP, e.button.x,
                          e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        const bool down = (SDL_GetMouseState(&x, &y) & SDL_BUTTON_LMASK) != 0;
        int delta = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        if (delta != 0)
            dispatchMouse(MouseEvent::MOUSE_WHEEL, x, y, down, delta);
        break;
    }
    default:
        detail::handleGamepadEvent(e);
        break;
    }
}

void applyCursor(const std::string& name) {
    auto& s = st();
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    int slot = 0;
    if (name == Mouse::BUTTON || name == Mouse::HAND) {
        id = SDL_SYSTEM_CURSOR_HAND;
        slot = 1;
    } else if (name == Mouse::IBEAM) {
        id = SDL_SYSTEM_CURSOR_IBEAM;
        slot = 2;
    }
    if (!s.cursors[slot])
        s.cursors[slot] = SDL_CreateSystemCursor(id);
    if (s.cursors[slot])
        SDL_SetCursor(s.cursors[slot]);
}

// The loop wakes once a frame. Timers are serviced with the frame: one whose
// delay is shorter than a frame fires at most once per frame, and a longer one
// fires at the first frame at or after its due time, so up to one frame late.
// That is all the game needs of them: its fixed-step loop asks for a tick every
// 4 ms, but only sets its granularity by it; each tick counts the whole update
// steps of 1/60 s that have passed since the last one, and what it draws is
// seen at the next frame anyway.
//
// Such a tick counts steps by the clock, so where the frames fall within the
// step decides how many steps each frame sees. A frame that falls on a step's
// edge sees none or two as the wake-up jitters by a millisecond, and motion
// stutters. The frames therefore fall on a grid of whole periods placed a
// quarter period after the steps' edges, which the fast timer's start tells:
// a frame up to three quarters of a period late still sees exactly one step.
constexpr double kFramePhase = 0.25;
// A frame the loop comes to later than this (in periods) waits for the next
// grid point instead, so it never takes the step of the frame after it.
constexpr double kLatestFrame = 0.5;
// Stalled for longer than this many periods, a fixed-step loop drops the time
// it cannot catch up on and counts its steps from the tick that ended the
// stall (the engine carries at most five skipped steps and the one due).
constexpr double kCarriedPeriods = 6;

double framePeriod() {
    const double rate = st().stage->frameRate();
    return 1000.0 / (rate > 0 ? rate : 60.0);
}

// Follows a fast timer that started (or restarted its wait) since the grid
// was last placed.
void followFastTimer(double period) {
    auto& s = st();
    const std::optional<int64_t> start = Time::fastTimerStart(period);
    if (start == s.fastTimerStart)
        return;
    s.fastTimerStart = start;
    s.fastServicedAt.reset();
    if (start)
        s.frameOrigin = static_cast<double>(*start) + period * kFramePhase;
}

double gridPoint(double k, double period) { return st().frameOrigin + k * period; }

// The number of the last grid point at or before t.
double gridIndex(double t, double period) {
    double k = std::floor((t - st().frameOrigin) / period);
    // The division may round across a grid point; settle on the point as
    // gridPoint computes it, or a frame on it would be due again without end.
    if (gridPoint(k + 1, period) <= t)
        k += 1;
    else if (gridPoint(k, period) > t)
        k -= 1;
    return k;
}

// When the next frame is due, read at `now`.
double nextFrameAt(double period, double now) {
    auto& s = st();
    followFastTimer(period);
    if (s.lastFrameAt == -std::numeric_limits<double>::infinity())
        return s.lastFrameAt; // the first frame is due at once
    const double next = gridPoint(gridIndex(s.lastFrameAt, period) + 1, period);
    if (now < next)
        return next;
    // Behind: the frames missed are skipped rather than run in a burst, and
    // the latest one is run only while it is not too late.
    const double k = gridIndex(now, period);
    return now - gridPoint(k, period) < period * kLatestFrame ? gridPoint(k, period) : gridPoint(k + 1, period);
}

// Fires the due timers of a frame that runs at `now`.
void serviceTimers(double period, int64_t now) {
    auto& s = st();
    followFastTimer(period);
    if (s.fastTimerStart) {
        if (s.fastServicedAt) {
            // The steps' edge the last tick reached; a tick that finds more
            // than the carried periods since then restarts its steps here.
            const double phase = period * kFramePhase;
            const double serviced = static_cast<double>(*s.fastServicedAt);
            const double lastEdge = gridPoint(gridIndex(serviced + phase, period), period) - phase;
            if (static_cast<double>(now) - lastEdge > kCarriedPeriods * period)
                s.frameOrigin = static_cast<double>(now) + period * kFramePhase;
        }
        s.fastServicedAt = now;
    }
    Time::runDueTimers();
}

// The whole frame, or only `areas` of it when the window shows the rest already.
void present(const std::vector<SDL_Rect>* areas = nullptr) {
    auto& s = st();
    if (!s.window)
        return;
    // One frame pixel to one window pixel, top-left; the stage already has
    // the window's size.
    if (!s.presenter.present(s.stage->frameData(), s.stage->frameWidth(), s.stage->frameHeight(),
                             s.stage->frameStride(), s.config.background, areas)) {
        s.needsPresent = true; // the window may be behind: the next frame goes up whole
        if (s.presenter.takeLostFrame()) {
            // Composed again, whole, in the stage's own pixels.
            s.stage->composeIn(nullptr, 0);
            s.composed = false;
        }
        return;
    }
    s.needsPresent = false;
    notifyWindow(WindowListener::Present, s.stage->frameWidth(), s.stage->frameHeight());
}

// The window's display went away, or the window was destroyed, during the
// calls into it so far: said once, in a line. From then on nothing more is
// drawn, put on the window or said to the server about it.
bool windowLost() {
    auto& s = st();
    if (!s.windowGone && s.window && detail::LostDisplay::lost()) {
        s.windowGone = true;
        std::cerr << detail::LostDisplay::line() << std::endl;
    }
    return s.windowGone;
}

// A program whose display went away while it ends for an error.
[[noreturn]] void endForLostDisplay() {
    std::fflush(nullptr);
    std::_Exit(1);
}

void setFullscreenNow(bool on) {
    auto& s = st();
    if (!s.window)
        return;
    detail::WindowState::setFullscreen(on, Time::getTimer());
    syncStageSize();
}

// The window's listeners hear where it is and how large after the events
// that moved or sized it, and after the full-screen switch that came with
// them: a window that went full screen through its manager is not taken for
// a window of the display's size. Where it is now, not where an event said:
// a move asked for since (the stored place restored at start, say) may
// already have overtaken the one an event tells of, and SDL tells of no move
// to where it was asked to go.
void tellMoveAndSize() {
    auto& s = st();
    if (s.moved) {
        s.moved = false;
        int x = 0, y = 0;
        SDL_GetWindowPosition(s.window, &x, &y);
        notifyWindow(WindowListener::Move, x, y);
    }
    if (s.resized) {
        s.resized = false;
        int w = 0, h = 0;
        SDL_GetWindowSize(s.window, &w, &h);
        notifyWindow(WindowListener::Resize, w, h);
    }
}

// The stage's display state follows the window's, whoever switched it (the
// window manager's own keys and menus too), and the stage hears of each
// switch.
void followFullscreen() {
    auto& s = st();
    const bool full = Application::fullscreen();
    if (full != (s.stage->displayState() != "normal"))
        s.stage->setDisplayStateQuiet(full ? "fullScreenInteractive" : "normal");
    if (full == s.toldFullscreen)
        return;
    s.toldFullscreen = full;
    FullScreenEvent event(FullScreenEvent::FULL_SCREEN, false, false, full, true);
    s.stage->dispatchEvent(event);
    // Back in a window: where it is and how large, when the manager put it
    // there before the game heard that full screen had ended (not yet: it
    // still fills the display, and its move is told when it comes).
    if (!full && !detail::WindowState::fillsDisplay())
        s.moved = s.resized = true;
}

} // namespace

std::map<std::string, std::string> Application::parseParameters(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> result;
    for (const std::string& arg : arguments) {
        if (arg.rfind("--window-", 0) == 0)
            continue;
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        result[arg.substr(0, eq)] = stripQuotes(arg.substr(eq + 1));
    }
    return result;
}

namespace {

bool readWhole(const std::string& text, int& out) {
    try {
        size_t used = 0;
        const long v = std::stol(text, &used);
        if (used != text.size() || v < -1000000 || v > 1000000)
            return false;
        out = static_cast<int>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool readFlag(const std::string& text, bool& out) {
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

// The drivers that show a window to the player: on the display that
// DISPLAY or WAYLAND_DISPLAY names. Where neither can be reached SDL falls
// back to drivers that draw nowhere; the game would then run unseen.
bool showsWindows(const char* driver) {
    const std::string name = driver ? driver : "";
    return name == "x11" || name == "wayland";
}

// The player chose a driver through SDL's own variable: whatever it is, it
// is taken as asked.
bool driverRequested() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && *asked;
}

// Starts the window system once, on a driver that shows the window; false
// with the reason for the player when it cannot.
bool startVideo(std::string& problem) {
    auto& s = st();
    if (s.videoStarted)
        return true;
    if (!driverRequested() && !Application::hasDisplay()) {
        problem = Application::NO_DISPLAY;
        return false;
    }
    // Xlib's handlers of a broken connection and of a refused request end
    // the process from inside whichever call met them: ours are in place
    // before SDL opens its first connection.
    detail::LostDisplay::takeOver();
    // SDL would turn SIGTERM and SIGINT into a quit event, and keep doing so
    // while a message box waits; StopSignals handles them instead.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        problem = std::string("Cannot start the window system: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverRequested() && !showsWindows(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::string named;
        if (display && *display)
            named += "DISPLAY=" + std::string(display);
        if (wayland && *wayland)
            named += (named.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
        problem = "No display to open the window on: " + named +
                  " names no display that can be reached. Start the game from a desktop session.";
        return false;
    }
    s.videoStarted = true;
    return true;
}

void stopVideo() {
    auto& s = st();
    if (!s.videoStarted)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.videoStarted = false;
}

// The window, its cursors and the window system go (close()).
void takeWindowDown() {
    auto& s = st();
    for (SDL_Cursor*& c : s.cursors) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
    s.presenter.close();
    if (s.window) {
        detail::closeGamepads();
        SDL_DestroyWindow(s.window);
        stopVideo();
        detail::LostDisplay::unwatch();
    }
}

// A window asked for (by the command line, say) larger than the display, or
// placed off it, is brought onto the display it names, as a stored window
// is: the window system would refuse one too large for it outright.
void fitOnDisplay(int& width, int& height, std::optional<int>& x, std::optional<int>& y) {
    SDL_Rect bounds{0, 0, 0, 0};
    int index = 0;
    if (x && y) {
        const SDL_Point corner{*x, *y};
        index = std::max(0, SDL_GetPointDisplayIndex(&corner));
    }
    if (SDL_GetDisplayBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return;
    const int w = std::min(width, bounds.w), h = std::min(height, bounds.h);
    std::optional<int> fx = x, fy = y;
    if (fx)
        fx = std::clamp(*fx, bounds.x, bounds.x + bounds.w - w);
    if (fy)
        fy = std::clamp(*fy, bounds.y, bounds.y + bounds.h - h);
    if (w == width && h == height && fx == x && fy == y)
        return;
    const auto at = [](const std::optional<int>& px, const std::optional<int>& py) {
        return px && py ? " at " + std::to_string(*px) + "," + std::to_string(*py) : std::string();
    };
    std::cerr << "Application: a window of " << width << "x" << height << at(x, y) << " does not fit the display of "
              << bounds.w << "x" << bounds.h << "; opening it as " << w << "x" << h << at(fx, fy) << std::endl;
    width = w;
    height = h;
    x = fx;
    y = fy;
}

} // namespace

void Application::applyWindowArguments(ApplicationConfig& config) {
    static const std::string prefix = "--window-";
    for (const std::string& arg : config.arguments) {
        if (arg.rfind(prefix, 0) != 0)
            continue;
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = arg.substr(prefix.size(), eq - prefix.size());
        const std::string value = stripQuotes(arg.substr(eq + 1));
        bool ok = true;
        int number = 0;
        if (name == "width" || name == "height") {
            ok = readWhole(value, number) && number >= 1;
            if (ok)
                (name == "width" ? config.width : config.height) = number;
        } else if (name == "x" || name == "y") {
            ok = readWhole(value, number);
            if (ok)
                (name == "x" ? config.x : config.y) = number;
        } else if (name == "fullscreen") {
            ok = readFlag(value, config.fullscreen);
        } else if (name == "borderless") {
            ok = readFlag(value, config.borderless);
        } else if (name == "resizable") {
            ok = readFlag(value, config.resizable);
        } else if (name == "hidden") {
            ok = readFlag(value, config.hidden);
        } else if (name == "title") {
            config.title = value;
        } else if (name == "frameRate") {
            char* end = nullptr;
            const double rate = std::strtod(value.c_str(), &end);
            ok = !value.empty() && end && *end == '\0' && rate > 0 && rate <= 1000;
            if (ok)
                config.frameRate = rate;
        } else {
            std::cerr << "Application: unknown window attribute in \"" << arg << "\"" << std::endl;
            continue;
        }
        if (!ok)
            std::cerr << "Application: ignoring \"" << arg << "\": not a value for " << name << std::endl;
    }
}

const std::map<std::string, std::string>& Application::parameters() { return st().parameters; }

void Application::setParameters(std::map<std::string, std::string> parameters) { st().parameters = std::move(parameters); }

std::string Application::platformName() { return "Linux"; }

std::string Application::launchUrl() { return ""; }

Stage& Application::open(const ApplicationConfig& requested) {
    auto& s = st();
    if (s.open)
        throw Error("The application is already open");
    s.config = requested;
    applyWindowArguments(s.config);
    const ApplicationConfig& config = s.config;
    s.parameters = parseParameters(config.arguments);
    s.quit = false;
    s.exitCode = 0;
    s.focused = false;
    s.windowGone = false;

    int width = std::max(1, config.width), height = std::max(1, config.height);
    if (!config.headless) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The game's own full-screen keys decide; losing focus must not
        // shrink a full-screen window to an icon.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        bool renderer = detail::WindowPresenter::prefersRenderer();
        std::string problem;
        if (!startVideo(problem))
            throw Error(problem);
        fitOnDisplay(width, height, s.config.x, s.config.y);
        // Made hidden and shown once it is set up (WindowState::show).
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (config.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (config.borderless)
            flags |= SDL_WINDOW_BORDERLESS;
        flags |= detail::WindowState::creationFlags(config.fullscreen);
        const int x = config.x ? *config.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        const int y = config.y ? *config.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        s.window = SDL_CreateWindow(config.title.c_str(), x, y, width, height,
                                    flags | detail::WindowPresenter::windowFlags(renderer));
        if (!s.window && renderer) {
            // No GL for this window: present through the window surface.
            renderer = false;
            s.window = SDL_CreateWindow(config.title.c_str(), x, y, width, height, flags);
        }
        if (!s.window) {
            const std::string why = SDL_GetError();
            stopVideo();
            throw Error("Cannot open the window: " + why);
        }
        if (!s.presenter.open(s.window, renderer, config.vsync)) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(s.window);
            s.window = nullptr;
            stopVideo();
            throw Error("Cannot draw into the window: " + why);
        }
        detail::LostDisplay::watch(s.window);
        detail::WindowState::attach(s.window, config.fullscreen);
        if (!config.hidden)
            detail::WindowState::show();
        pixelSize(width, height);
        detail::openGamepads();
    }

    s.stage = std::make_shared<Stage>(width, height);
    s.stage->setSize(width, height, width, height);
    s.stage->setColor(config.background);
    s.stage->setFrameRate(config.frameRate);
    if (config.fullscreen)
        s.stage->setDisplayStateQuiet("fullScreenInteractive");
    s.toldFullscreen = config.fullscreen;
    s.stage->setDisplayStateHook([](const std::string& state) {
        setFullscreenNow(state != "normal");
        st().stage->setDisplayStateQuiet(fullscreen() ? state : "normal");
    });
    if (s.window) {
        Mouse::setHooks({[](bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); },
                         [](const std::string& cursor) { applyCursor(cursor); }});
    }
    s.open = true;
    s.needsPresent = true;
    s.composed = false;
    s.frameOrigin = static_cast<double>(Time::getTimer());
    s.lastFrameAt = -std::numeric_limits<double>::infinity();
    s.fastTimerStart.reset();
    s.fastServicedAt.reset();
    // From here an exit() on any thread (a library's, a frame's) keeps the
    // program's save and ends the process with its status, without the
    // static destructors (see ExitWatch).
    detail::ExitWatch::arm();
    return *s.stage;
}

void Application::step(bool forceFrame) {
    auto& s = st();
    if (!s.open)
        return;
    // An exit() on another thread waits for us to say the last words: here,
    // between two frames, nothing of the game is half done. run() sleeps
    // no more than 100 ms before the next pass.
    detail::ExitWatch::answer();
    if (s.window) {
        // Reading some events, SDL asks the server for more (a change of
        // focus reads the keyboard's state) and uses the replies unchecked:
        // a display lost between two of them left it reading a reply never
        // given, and the game ended by SIGSEGV. A loss found while it reads
        // leaves SDL at once instead, as taking the window down does.
        if (!detail::LostDisplay::lost())
            detail::LostDisplay::survives([] { SDL_PumpEvents(); });
        SDL_Event e;
        // Once the display is lost, none of the events read is acted on,
        // not even those read before the loss: a full-screen switch, say,
        // would wait for the server for ever. The loop ends below.
        while (!detail::LostDisplay::lost() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handleEvent(e);
        // The loop ends as closing the window does, with exit code 1.
        if (windowLost()) {
            Application::quit(1);
            return;
        }
        detail::WindowState::update(Time::getTimer());
        followFullscreen();
        tellMoveAndSize();
    }
    URLLoader::pump();

    const double period = framePeriod();
    const int64_t now = Time::getTimer();
    if (forceFrame || static_cast<double>(now) >= nextFrameAt(period, static_cast<double>(now))) {
        s.lastFrameAt = static_cast<double>(now);
        serviceTimers(period, now);
        AudioDevice::pump();
        s.stage->enterFrame();
        if (s.stage->needsRender() || !s.composed) {
            if (s.window) {
                // Straight into the window's pixels where it keeps them for
                // us. They only change with the window's size, which
                // already calls for a render.
                int stride = 0;
                uint32_t* pixels = s.presenter.framePixels(s.stage->frameWidth(), s.stage->frameHeight(), stride);
                s.stage->composeIn(pixels, stride);
            }
            s.stage->render();
            s.composed = s.stage->frameData() != nullptr;
            if (!s.needsPresent) {
                // Only the areas composed again need to reach the window.
                for (const Rectangle& r : s.stage->lastDamage())
                    s.presentAreas.push_back({int(r.x), int(r.y), int(r.width), int(r.height)});
            }
        }
        if (s.needsPresent)
            present();
        else if (!s.presentAreas.empty())
            present(&s.presentAreas);
        s.presentAreas.clear();
    }
}

void Application::close() {
    auto& s = st();
    if (!s.open)
        return;
    Mouse::setHooks({});
    if (s.stage)
        s.stage->setDisplayStateHook(nullptr);
    if (s.stage)
        s.stage->composeIn(nullptr, 0); // the window's pixels go with it
    // Gone already (found as the last frame went up, the loop ending for
    // another reason), or found while the window is taken down.
    if (!windowLost() && !detail::LostDisplay::survives(takeWindowDown))
        windowLost();
    if (s.windowGone) {
        // Not a word more about a window that is gone: SDL taking it down
        // would wait for ever for the server to say it is unmapped, which a
        // display that went away, or a window already destroyed, never
        // does. The window, its cursors and the window system's state go
        // with the process.
        for (SDL_Cursor*& c : s.cursors)
            c = nullptr;
        s.presenter.abandon();
        detail::closeGamepads();
    }
    s.window = nullptr;
    s.moved = s.resized = false;
    detail::WindowState::detach();
    s.stage.reset();
    s.windowListeners.clear();
    s.finger.reset();
    s.fingerWasLast = false;
    // Without a window the display's size is guessed from the configured
    // one (displayWidth): a closed window's size is no guess for the next.
    s.config.width = ApplicationConfig{}.width;
    s.config.height = ApplicationConfig{}.height;
    s.open = false;
    // An exit() waiting on another thread is answered here, as no pass of
    // the loop will come to answer it.
    detail::ExitWatch::disarm();
}

bool Application::isOpen() { return st().open; }

bool Application::showsFrames() { return st().open && !st().config.headless; }

Stage& Application::stage() {
    auto& s = st();
    if (!s.stage)
        throw Error("The application is not open");
    return *s.stage;
}

int Application::run(const ApplicationConfig& config, const std::function<void(Stage&)>& onReady) {
    int code = 0;
    // A signal to stop ends the loop as closing the window does, with the
    // shell's code for it (128 + the signal).
    StopSignals::Catching catching;
    try {
        Stage& stage = open(config);
        if (onReady)
            onReady(stage);
        auto& s = st();
        while (!s.quit) {
            step();
            if (const int sig = StopSignals::received())
                quit(128 + sig);
            if (s.quit)
                break;
            // Sleep until the next frame. Input waits for it too: whatever it
            // changes is only drawn at that frame, so reading it earlier would
            // show nothing sooner, and the step reads everything that came in
            // the meantime in order, before the frame's timers run.
            const double now = static_cast<double>(Time::getTimer());
            int64_t wait = static_cast<int64_t>(std::ceil(nextFrameAt(framePeriod(), now) - now));
            if (URLLoader::pending() > 0)
                wait = std::min<int64_t>(wait, 5);
            if (wait > 0)
                Time::clock().sleep(std::min<int64_t>(wait, 100));
        }
        code = s.exitCode;
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("Unknown error");
    }
    close();
    AudioDevice::close();
    return code;
}

void Application::quit(int exitCode) {
    st().quit = true;
    st().exitCode = exitCode;
}

bool Application::quitRequested() { return st().quit; }

std::string Application::displayProblem() {
    std::string problem;
    return startVideo(problem) ? std::string() : problem;
}

bool Application::hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

void Application::showMessage(const std::string& caption, const std::string& message) {
    std::cerr << caption << ": " << message << std::endl;
    StopSignals::Immediate endsWhenAsked;
    if (hasDisplay() && !st().config.headless &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), message.c_str(), st().window) != 0)
        detail::LostDisplay::probe();
}

void Application::fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "Error: " << message << std::endl;
    auto& s = st();
    // Leave full screen first so the box is seen over the desktop; not a
    // word to a display that went away, though (see close()).
    const bool window = s.window && !windowLost();
    if (window)
        detail::WindowState::setFullscreen(false, Time::getTimer());
    StopSignals::Immediate endsWhenAsked;
    if (hasDisplay() && !s.config.headless &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), nullptr) != 0) {
        // The box failed: its display may have gone away under it, in
        // which case the program ends as that loss ends it anywhere.
        detail::LostDisplay::probe();
        if (windowLost())
            endForLostDisplay();
    }
    if (window && !detail::LostDisplay::survives([] { SDL_DestroyWindow(st().window); })) {
        windowLost();
        endForLostDisplay();
    }
    std::fflush(nullptr);
    // Static objects may be in any state after an unexpected error: leave
    // without running their destructors.
    std::_Exit(-1);
}

int Application::windowX() {
    int x = 0, y = 0;
    if (st().window)
        SDL_GetWindowPosition(st().window, &x, &y);
    return x;
}

int Application::windowY() {
    int x = 0, y = 0;
    if (st().window)
        SDL_GetWindowPosition(st().window, &x, &y);
    return y;
}

int Application::windowWidth() {
    int w = 0, h = 0;
    pixelSize(w, h);
    return w;
}

int Application::windowHeight() {
    int w = 0, h = 0;
    pixelSize(w, h);
    return h;
}

void Application::moveWindow(int x, int y) { detail::WindowState::moveTo(x, y); }

void Application::resizeWindow(int width, int height) {
    auto& s = st();
    if (width < 1 || height < 1)
        return;
    if (s.window) {
        SDL_SetWindowSize(s.window, width, height);
        syncStageSize();
    } else if (s.stage && (width != s.stage->stageWidth() || height != s.stage->stageHeight())) {
        s.stage->setSize(width, height, width, height);
        s.stage->dispatchStageEvent(Event::RESIZE);
        notifyWindow(WindowListener::Resize, width, height);
    }
}

bool Application::fullscreen() {
    auto& s = st();
    if (!s.window)
        return s.stage && s.stage->displayState() != "normal";
    return detail::WindowState::fullscreen();
}

void Application::setFullscreen(bool on) {
    auto& s = st();
    if (!s.stage)
        return;
    if (s.window) {
        setFullscreenNow(on);
        s.stage->setDisplayStateQuiet(fullscreen() ? "fullScreenInteractive" : "normal");
    } else {
        s.stage->setDisplayStateQuiet(on ? "fullScreenInteractive" : "normal");
    }
}

int Application::displayWidth() {
    auto& s = st();
    SDL_DisplayMode mode;
    const int index = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0)
        return mode.w;
    return s.stage ? s.stage->stageWidth() : s.config.width;
}

int Application::displayHeight() {
    auto& s = st();
    SDL_DisplayMode mode;
    const int index = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0)
        return mode.h;
    return s.stage ? s.stage->stageHeight() : s.config.height;
}

int Application::onWindowMove(std::function<void(int, int)> listener) {
    auto& s = st();
    s.windowListeners.push_back({s.nextListenerId, WindowListener::Move, std::move(listener)});
    return s.nextListenerId++;
}

int Application::onWindowResize(std::function<void(int, int)> listener) {
    auto& s = st();
    s.windowListeners.push_back({s.nextListenerId, WindowListener::Resize, std::move(listener)});
    return s.nextListenerId++;
}

int Application::onFramePresented(std::function<void()> listener) {
    auto& s = st();
    s.windowListeners.push_back(
        {s.nextListenerId, WindowListener::Present, [listener = std::move(listener)](int, int) { listener(); }});
    return s.nextListenerId++;
}

void Application::onExitCalled(std::function<void()> lastWords) {
    detail::ExitWatch::setLastWords(std::move(lastWords));
}

void Application::removeWindowListener(int id) {
    auto& l = st().windowListeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const WindowListener& w) { return w.id == id; }), l.end());
}

bool Application::saveScreenshot(const std::string& pngPath) {
    auto& s = st();
    if (!s.stage) {
        std::cerr << "Application: no stage to take a screenshot of" << std::endl;
        return false;
    }
    if (!s.stage->frameData())
        s.stage->render();
    int w = s.stage->frameWidth(), h = s.stage->frameHeight();
    const uint32_t* pixels = s.stage->frameData();
    int stride = s.stage->frameStride();
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    // Read back what the window shows rather than what the stage drew, so
    // the picture also proves the present.
    if (s.window && s.presenter.readBack(shown, sw, sh)) {
        w = sw;
        h = sh;
        stride = sw * 4;
        pixels = shown.data();
    }
    if (!pixels || w <= 0 || h <= 0) {
        std::cerr << "Application: no frame to take a screenshot of" << std::endl;
        return false;
    }
    // The frame is opaque, so the picture is saved without alpha.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, w, h, stride);
    const cairo_status_t status = cairo_surface_write_to_png(surface, pngPath.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "Application: cannot write " << pngPath << ": " << cairo_status_to_string(status) << std::endl;
        return false;
    }
    return true;
}

} // namespace platform
