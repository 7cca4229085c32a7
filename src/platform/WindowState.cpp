#include "platform/detail/WindowState.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/detail/LostDisplay.h"
#include "platform/detail/WindowManager.h"

// Last: the X11 headers define short macro names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {

namespace {

// How long a wish of the game's holds when the manager does not answer it.
constexpr int64_t ANSWER_WAIT_MS = 1000;
// How many passes of the loop a place waits for the manager's frame.
constexpr int FRAME_WAIT_PASSES = 120;
// How long the window is waited for to show at the start, and how often it
// is asked to meanwhile; then, while it does not, how many passes of the loop
// apart it is asked again.
constexpr int SHOW_WAIT_MS = 1000;
constexpr int SHOW_ASK_MS = 250;
constexpr int SHOW_ASK_PASSES = 60;
// How many passes of the loop the window has, after full screen ended or
// after it was placed, to come back as a window or take its place before it
// is looked at (bringOnScreen).
constexpr int SETTLE_PASSES = 120;

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Borders&) const = default;
};

bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

struct State {
    SDL_Window* window = nullptr;
    // The window's own connection and window, on X11 only.
    Display* display = nullptr;
    Window xwindow = 0;
    Window root = 0;
    Atom netWmState = None, fullscreenAtom = None, maxVert = None, maxHorz = None, wmState = None, managerCheck = None;
    bool managed = true;
    // The manager's check window: it goes when the manager ends, which may
    // leave its name on the root window behind.
    Window managerWindow = 0;
    bool managerMayHaveChanged = false;
    bool stateChanged = false;
    // Under a manager: what it shows, and a wish it has not answered yet.
    // The manager's first change of the state after the request (an event
    // the server made after it took the request) is its answer, whatever
    // it says: it may have granted the wish and undone it since.
    bool shownFull = false;
    bool shownMaximized = false;
    std::optional<bool> asked;
    int64_t askedAt = 0;
    unsigned long askedSerial = 0;
    bool answered = false;
    // Full screen as last seen; once it ends, or once the window was placed,
    // passes left to see that the window lies whole on the screen, and what
    // it looked like at the pass before.
    bool wasFull = false;
    int settlePasses = 0;
    std::optional<std::pair<SDL_Rect, Borders>> settling;
    // Without a manager: the window moved over its display, and where it was.
    bool coversDisplay = false;
    SDL_Rect windowedRect{0, 0, 0, 0};
    // That window, to give back when a manager that started meanwhile ends
    // its full screen.
    std::optional<SDL_Rect> placeBack;
    // The window's last place and size neither full screen nor maximised.
    SDL_Rect normalRect{0, 0, 0, 0};
    // The window was asked to show but has not yet; passes since.
    bool showPending = false;
    int showPasses = 0;
    // A place asked for before the manager's frame was known.
    std::optional<SDL_Point> wish;
    Borders wishBorders;
    int wishPasses = 0;
};

// Never destroyed, as the application's own state.
State& st() {
    static State* s = new State();
    return *s;
}

bool sdlFullscreen() { return st().window && (SDL_GetWindowFlags(st().window) & SDL_WINDOW_FULLSCREEN) != 0; }

Borders borders() {
    Borders b;
    if (SDL_GetWindowBordersSize(st().window, &b.top, &b.left, &b.bottom, &b.right) != 0)
        return Borders{};
    return b;
}

SDL_Rect currentRect() {
    SDL_Rect r{0, 0, 0, 0};
    SDL_GetWindowPosition(st().window, &r.x, &r.y);
    SDL_GetWindowSize(st().window, &r.w, &r.h);
    return r;
}

// The display the window is on, or the first.
int displayIndex() {
    const int index = SDL_GetWindowDisplayIndex(st().window);
    return index < 0 ? 0 : index;
}

// The manager's _NET_WM_STATE of the window, read as it is now.
void readShownState() {
    auto& s = st();
    s.shownFull = false;
    bool vert = false, horz = false;
    for (const unsigned long atom : WindowManager::propertyItems(s.display, s.xwindow, s.netWmState, XA_ATOM, 64)) {
        s.shownFull = s.shownFull || atom == s.fullscreenAtom;
        vert = vert || atom == s.maxVert;
        horz = horz || atom == s.maxHorz;
    }
    s.shownMaximized = vert && horz;
}

// A manager marks each window it manages with WM_STATE.
bool windowIsManaged() {
    auto& s = st();
    return !WindowManager::propertyItems(s.display, s.xwindow, s.wmState, s.wmState, 2).empty();
}

// The window is on the screen: mapped, as are the frames round it.
bool viewable() {
    auto& s = st();
    XWindowAttributes attributes;
    return XGetWindowAttributes(s.display, s.xwindow, &attributes) && attributes.map_state == IsViewable;
}

void askToShow() {
    auto& s = st();
    XMapRaised(s.display, s.xwindow);
    XFlush(s.display);
}

// From now on the window shows `full` until the manager answers.
void expect(bool full, int64_t now, unsigned long serial) {
    auto& s = st();
    s.asked = full;
    s.askedAt = now;
    s.askedSerial = serial;
    s.answered = false;
}

// Asks the manager to add or remove full screen, as a pager or its own key
// would.
void askManager(bool full, int64_t now) {
    auto& s = st();
    expect(full, now, NextRequest(s.display));
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = s.xwindow;
    e.xclient.message_type = s.netWmState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = full ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(s.fullscreenAtom);
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 1; // from an application
    XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(s.display);
}

// Full screen where nobody manages the windows: the window itself is moved
// over its display, and back to where it was.
void coverDisplay(bool on) {
    auto& s = st();
    if (on == s.coversDisplay)
        return;
    if (on) {
        s.windowedRect = currentRect();
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(displayIndex(), &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
            std::cerr << "Application: cannot change full screen: " << SDL_GetError() << std::endl;
            return;
        }
        SDL_SetWindowPosition(s.window, bounds.x, bounds.y);
        SDL_SetWindowSize(s.window, bounds.w, bounds.h);
    } else if (s.windowedRect.w > 0) {
        SDL_SetWindowSize(s.window, s.windowedRect.w, s.windowedRect.h);
        SDL_SetWindowPosition(s.window, s.windowedRect.x, s.windowedRect.y);
    }
    s.coversDisplay = on;
}

// Whether a manager runs and has taken the window; its check window is
// watched, so that its end is heard of.
bool managedNow() {
    auto& s = st();
    const Window check = WindowManager::checkWindow(s.display);
    if (check != 0 && check != s.managerWindow)
        XSelectInput(s.display, check, StructureNotifyMask);
    s.managerWindow = check;
    return check != 0 && windowIsManaged();
}

// A manager started or ended (or took the window over) since the window was
// made: full screen passes to whoever keeps it now.
void followManager(int64_t now) {
    auto& s = st();
    const bool managed = managedNow();
    if (managed == s.managed)
        return;
    s.managed = managed;
    s.wish.reset();
    s.settlePasses = 0;
    if (managed) {
        readShownState();
        s.wasFull = s.shownFull;
        if (s.coversDisplay) {
            // The manager keeps the window as it found it, over the whole
            // display, to give back when full screen ends: the window the
            // player had is put back then (bringOnScreen).
            s.coversDisplay = false;
            if (s.windowedRect.w > 0)
                s.placeBack = s.windowedRect;
            askManager(true, now);
            s.wasFull = true;
        }
        return;
    }
    const bool wasFull = s.asked.value_or(s.shownFull);
    s.asked.reset();
    s.shownFull = false;
    s.shownMaximized = false;
    s.placeBack.reset();
    // SDL's own word of full screen would hold the window's place and size.
    if (sdlFullscreen())
        SDL_SetWindowFullscreen(s.window, 0);
    if (wasFull) {
        s.coversDisplay = false;
        const SDL_Rect back = s.normalRect;
        coverDisplay(true);
        if (back.w > 0)
            s.windowedRect = back;
    }
}

// Full screen ended under a manager, or the window was placed: once the
// manager shows the window (framed, or no longer over the whole display)
// and it keeps still for a pass, it is made to lie whole on the screen, the
// window the player had before a manager took it over put back where there
// is one. A manager gives back the window it kept, which is whole on the
// screen but for such a one. A place stored from a maximised window is the
// usable screen's own area, which the frame of a window no longer maximised
// does not fit into.
void bringOnScreen() {
    auto& s = st();
    if (WindowState::fullscreen() || s.shownMaximized || --s.settlePasses <= 0) {
        s.settlePasses = 0;
        s.settling.reset();
        return;
    }
    const Borders b = borders();
    const SDL_Rect now = currentRect();
    if (b == Borders{} && WindowState::fillsDisplay())
        return;
    const bool still = s.settling && s.settling->first == now && s.settling->second == b;
    s.settling = std::make_pair(now, b);
    if (!still)
        return;
    s.settlePasses = 0;
    s.settling.reset();
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayIndex(), &area) != 0 || area.w <= 0 || area.h <= 0)
        return;
    SDL_Rect want = s.placeBack.value_or(now);
    s.placeBack.reset();
    want.w = std::max(1, std::min(want.w, area.w - b.left - b.right));
    want.h = std::max(1, std::min(want.h, area.h - b.top - b.bottom));
    want.x = std::clamp(want.x, area.x + b.left, area.x + area.w - b.right - want.w);
    want.y = std::clamp(want.y, area.y + b.top, area.y + area.h - b.bottom - want.h);
    if (want == now)
        return;
    SDL_SetWindowSize(s.window, want.w, want.h);
    SDL_SetWindowPosition(s.window, want.x, want.y);
}

} // namespace

uint32_t WindowState::creationFlags(bool fullscreen) {
    auto& s = st();
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    s.managed = !x11 || WindowManager::present();
    // Asked at once, the window opens full screen without first showing
    // small; where nobody manages it, it is moved over the display instead.
    return fullscreen && s.managed ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
}

void WindowState::attach(SDL_Window* window, bool fullscreen) {
    auto& s = st();
    const bool managed = s.managed;
    s = State{};
    s.managed = managed;
    s.window = window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        s.display = info.info.x11.display;
        s.xwindow = info.info.x11.window;
        s.root = DefaultRootWindow(s.display);
        s.netWmState = XInternAtom(s.display, "_NET_WM_STATE", False);
        s.fullscreenAtom = XInternAtom(s.display, "_NET_WM_STATE_FULLSCREEN", False);
        s.maxVert = XInternAtom(s.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        s.maxHorz = XInternAtom(s.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        s.wmState = XInternAtom(s.display, "WM_STATE", False);
        s.managerCheck = WindowManager::checkAtom(s.display);
        // The manager's changes come as property changes, which SDL passes
        // on only as these.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        if (s.managed) {
            managedNow();
            readShownState();
            s.wasFull = s.shownFull;
        } else if (fullscreen) {
            coverDisplay(true);
        }
    }
    if (!fullscreen)
        s.normalRect = currentRect();
}

void WindowState::detach() {
    auto& s = st();
    const bool managed = s.managed;
    s = State{};
    s.managed = managed;
}

void WindowState::show() {
    auto& s = st();
    if (!s.window)
        return;
    if (!s.display) {
        SDL_ShowWindow(s.window);
        return;
    }
    for (int waited = 0; waited < SHOW_WAIT_MS && !viewable(); waited += 10) {
        if (waited % SHOW_ASK_MS == 0)
            askToShow();
        SDL_Delay(10);
    }
    // Shown: SDL only takes note (and gives the window the keyboard where
    // no manager does).
    if (viewable()) {
        SDL_ShowWindow(s.window);
        return;
    }
    s.showPending = true;
    s.showPasses = 0;
}

void WindowState::noteEvent(const SDL_SysWMmsg* message) {
    auto& s = st();
    if (!message || message->subsystem != SDL_SYSWM_X11 || !s.display)
        return;
    const XEvent& e = message->msg.x11.event;
    if (e.type == PropertyNotify) {
        if (e.xproperty.window == s.xwindow && e.xproperty.atom == s.netWmState) {
            s.stateChanged = true;
            // Serials grow with every request: an event made after the
            // server took the request carries its serial or a later one.
            if (s.asked && e.xproperty.serial >= s.askedSerial)
                s.answered = true;
        } else if (e.xproperty.window == s.xwindow && e.xproperty.atom == s.wmState) {
            s.managerMayHaveChanged = true;
        } else if (e.xproperty.window == s.root && e.xproperty.atom == s.managerCheck) {
            s.managerMayHaveChanged = true;
        }
    } else if ((e.type == ReparentNotify && e.xreparent.window == s.xwindow) ||
               (e.type == DestroyNotify && s.managerWindow != 0 && e.xdestroywindow.window == s.managerWindow)) {
        s.managerMayHaveChanged = true;
    }
}

void WindowState::noteWindowEvent(const SDL_WindowEvent& event) {
    auto& s = st();
    if (!s.window || (event.event != SDL_WINDOWEVENT_MOVED && event.event != SDL_WINDOWEVENT_SIZE_CHANGED))
        return;
    if (!fullscreen() && !s.shownMaximized && !s.coversDisplay && !sdlFullscreen())
        s.normalRect = currentRect();
}

void WindowState::update(int64_t now) {
    auto& s = st();
    if (!s.window)
        return;
    if (s.display) {
        if (s.showPending) {
            if (viewable()) {
                s.showPending = false;
                SDL_ShowWindow(s.window);
            } else if (++s.showPasses % SHOW_ASK_PASSES == 0) {
                askToShow();
            }
        }
        if (s.managerMayHaveChanged) {
            s.managerMayHaveChanged = false;
            followManager(now);
        }
        if (s.managed && s.stateChanged) {
            s.stateChanged = false;
            readShownState();
            if (s.asked && (s.answered || *s.asked == s.shownFull))
                s.asked.reset();
        }
        if (s.asked && now - s.askedAt >= ANSWER_WAIT_MS)
            s.asked.reset();
        if (s.managed) {
            // The manager ended full screen on its own: SDL, which still
            // counts the window as full screen from its start, would keep
            // its place and size from then on.
            if (!s.asked && !s.shownFull && sdlFullscreen())
                SDL_SetWindowFullscreen(s.window, 0);
            const bool full = fullscreen();
            if (s.wasFull && !full) {
                s.settlePasses = SETTLE_PASSES;
                s.settling.reset();
            }
            s.wasFull = full;
            // A place still waiting for the frame is looked at once taken.
            if (s.settlePasses > 0 && !s.wish)
                bringOnScreen();
        }
    }
    if (s.wish) {
        if (borders() != s.wishBorders) {
            SDL_SetWindowPosition(s.window, s.wish->x, s.wish->y);
            s.wish.reset();
        } else if (--s.wishPasses <= 0) {
            s.wish.reset();
        }
    }
}

bool WindowState::fullscreen() {
    auto& s = st();
    if (!s.window)
        return false;
    if (!s.display)
        return sdlFullscreen();
    if (!s.managed)
        return s.coversDisplay;
    return s.asked.value_or(s.shownFull);
}

void WindowState::setFullscreen(bool on, int64_t now) {
    auto& s = st();
    if (!s.window || on == fullscreen())
        return;
    if (s.display && !s.managed) {
        coverDisplay(on);
        return;
    }
    if (s.display && (on || !sdlFullscreen())) {
        // Straight to the manager: it keeps the window's size, place and
        // maximised state while full screen, and gives them back after.
        askManager(on, now);
        return;
    }
    // SDL's own call: on other window systems, and on X11 to end the full
    // screen the window was opened with, which SDL counts as its own.
    const unsigned long serial = s.display ? NextRequest(s.display) : 0;
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::cerr << "Application: cannot change full screen: " << SDL_GetError() << std::endl;
        return;
    }
    if (s.display)
        expect(on, now, serial);
}

void WindowState::moveTo(int x, int y) {
    auto& s = st();
    if (!s.window)
        return;
    s.wish.reset();
    if (s.display && s.managed) {
        // SDL puts the window's corner at x, y by moving the manager's frame
        // by its size, which SDL learns from events it has not read yet
        // right after the window opened: read them now (they stay queued
        // for the loop).
        if (!LostDisplay::lost())
            LostDisplay::survives([] { SDL_PumpEvents(); });
        if (borders() == Borders{}) {
            // No frame yet: placed again once the manager puts one round it.
            s.wish = SDL_Point{x, y};
            s.wishBorders = Borders{};
            s.wishPasses = FRAME_WAIT_PASSES;
        }
        s.settlePasses = SETTLE_PASSES;
        s.settling.reset();
    }
    SDL_SetWindowPosition(s.window, x, y);
}

bool WindowState::fillsDisplay() {
    auto& s = st();
    if (!s.window)
        return false;
    SDL_Rect bounds{0, 0, 0, 0};
    const SDL_Rect r = currentRect();
    return SDL_GetDisplayBounds(displayIndex(), &bounds) == 0 && r.x == bounds.x && r.y == bounds.y &&
           r.w == bounds.w && r.h == bounds.h;
}

} // namespace platform::detail
