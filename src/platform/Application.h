#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Stage;

// What the program hands to the application when it starts: the one
// window's attributes and the command line.
struct ApplicationConfig {
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<int> x; // unset: the window system places the window
    std::optional<int> y;
    double frameRate = 60;
    bool resizable = true;
    bool borderless = false;
    bool fullscreen = false;
    bool hidden = false;
    bool vsync = true;
    uint32_t background = 0xFFFFFF; // 0xRRGGBB shown behind the stage
    // No window at all: the stage exists and renders off screen, input comes
    // only from what a test dispatches. Tests use it where no display exists.
    bool headless = false;
    // The command line after the program name; name=value arguments become
    // launch parameters.
    std::vector<std::string> arguments;
};

// The one window of the program and its event loop. A static class: the
// program has exactly one application, opened once.
class Application {
public:
    // Opens the window and the stage, calls onReady with the stage, then
    // runs the loop until quit(). An exception that escapes onReady or any
    // event handler ends the program through fail(). Returns the exit code.
    static int run(const ApplicationConfig& config, const std::function<void(Stage&)>& onReady);

    // The same in steps, for tests and tools that drive the loop themselves.
    // open() throws platform::Error when the window cannot be made. A window
    // larger than its display, or placed off it, is fitted onto it.
    static Stage& open(const ApplicationConfig& config);
    // One pass of the loop: window events into the stage, URL completions;
    // then, when a frame is due (or force is set), the due timers, sound
    // completions, "enterFrame", a render of the stage and a present. The
    // loop of run() sleeps between frames, so it passes once a frame.
    static void step(bool forceFrame = false);
    static void close();
    static bool isOpen();
    // Open with a window that frames are put on (not headless).
    static bool showsFrames();
    static Stage& stage();

    // What the program keeps when something calls exit() while the
    // application is open (a library's own ending, a thread of its own,
    // code inside a frame): run once, always on the game's thread, after
    // which the process ends with exit()'s status at once, leaving the
    // static destructors unrun, as the frames still running hold what they
    // would free. An exit() on another thread waits for the game's thread
    // to run it at its next pass of the loop (or in close()); when that
    // thread does not come to it within seconds (a message box up, a call
    // waiting on the exiting thread), the process ends with the status all
    // the same, without it.
    static void onExitCalled(std::function<void()> lastWords);

    // Ends the loop of run() after the current pass with the given code.
    static void quit(int exitCode = 0);
    static bool quitRequested();

    // Shows a message box captioned "Error" (standard error when there is no
    // display) and ends the process with exit code -1.
    [[noreturn]] static void fail(const std::string& message);
    // A message box with an OK button that waits for the player; the text
    // also goes to standard error, where it is all that shows without a
    // display.
    static void showMessage(const std::string& caption, const std::string& message);
    // A display to open a window on is named (DISPLAY or WAYLAND_DISPLAY).
    static bool hasDisplay();
    // Empty when a window can be opened where the player sees it; else why
    // not, for the player. The window opens on the display that DISPLAY or
    // WAYLAND_DISPLAY names, never on one of SDL's drivers that draw
    // nowhere, unless the player chose a driver through SDL_VIDEODRIVER.
    // Starts the window system for open(), which refuses in the same way:
    // rather than run with no window to see.
    static std::string displayProblem();
    static inline const std::string NO_DISPLAY =
        "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set. "
        "Start the game from a desktop session.";

    // name=value arguments of the command line, surrounding single or double
    // quotes removed from the value. An argument without '=' is ignored, so
    // is one starting "--window-".
    static const std::map<std::string, std::string>& parameters();
    static std::map<std::string, std::string> parseParameters(const std::vector<std::string>& arguments);
    // Arguments "--window-<attribute>=<value>" set that window attribute of
    // the config: width, height, x, y (whole numbers), fullscreen,
    // borderless, resizable, hidden ("true" or "1", "false" or "0"), title,
    // frameRate. open() applies them to its config; a value that does not
    // read is reported on standard error and leaves the attribute as it was.
    static void applyWindowArguments(ApplicationConfig& config);
    // Sets the parameters without opening a window (tests, or before open).
    static void setParameters(std::map<std::string, std::string> parameters);

    // The platform's name ("Linux") and the address the program was launched
    // from (empty for a desktop program).
    static std::string platformName();
    static std::string launchUrl();

    // Window attributes. Sizes are in the window's real pixels.
    static int windowX();
    static int windowY();
    static int windowWidth();
    static int windowHeight();
    static void moveWindow(int x, int y);
    static void resizeWindow(int width, int height);
    static bool fullscreen();
    static void setFullscreen(bool on);
    // The size of the display the window is on, as full screen would use it.
    static int displayWidth();
    static int displayHeight();

    // Listeners of the window's own move and resize events (not the stage's
    // "resize"); they receive the new position or size. Returns an id for
    // removal.
    static int onWindowMove(std::function<void(int x, int y)> listener);
    static int onWindowResize(std::function<void(int width, int height)> listener);
    // Called each time a frame has been put on the window (never headless).
    static int onFramePresented(std::function<void()> listener);
    static void removeWindowListener(int id);

    // Writes the last presented frame (the stage as shown) to a PNG file.
    // Returns false, with a line on standard error, when it cannot.
    static bool saveScreenshot(const std::string& pngPath);
};

} // namespace platform
