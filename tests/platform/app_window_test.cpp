#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <SDL.h>
#include <cairo.h>

#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/FullScreenEvent.h"
#include "platform/Clipboard.h"
#include "platform/clipboard_lock.h"
#include "platform/Event.h"
#include "platform/Font.h"
#include "platform/KeyboardEvent.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Shape.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "platform/Timer.h"
#include "platform/detail/WindowPresenter.h"
#include "support/OwnDisplay.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

// Last: the X11 headers define short macro names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The GL driver (Mesa's *_dri.so) keeps lists of its own from its global
// data. SDL lets the driver go when the window closes, and with it those
// globals: a sanitizer run's leak check then reads the lists as lost, at an
// address in no library it can name. Kept loaded until the test program
// ends, the driver's globals stay in view.
void keepGraphicsDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

fs::path scratch(const std::string& name) {
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    fs::path dir = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string());
    fs::create_directories(dir);
    return dir / ("app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
}

// A screenshot read back: size and 0xRRGGBB pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
};

Picture readPng(const fs::path& file) {
    Picture p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.rgb.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return p;
}

// Flat fills, a bitmap and a line of text on the stage.
void drawScene(Stage& stage) {
    auto rect = std::make_shared<Shape>();
    rect->graphics().beginFill(0xFF0000);
    rect->graphics().drawRect(10, 10, 50, 40);
    rect->graphics().endFill();
    stage.addChild(rect);

    auto circle = std::make_shared<Shape>();
    circle->graphics().beginFill(0x0000FF);
    circle->graphics().drawCircle(0, 0, 20);
    circle->setX(200);
    circle->setY(40);
    stage.addChild(circle);

    auto bitmap = std::make_shared<Bitmap>(std::make_shared<BitmapData>(30, 20, false, 0xFF00FF00));
    bitmap->setX(100);
    bitmap->setY(10);
    stage.addChild(bitmap);

    // A font of its own: with none at all there is nothing to draw the text
    // with. The game's copy, built beside the test program.
    platform::Font::registerFont("window-test-sans",
                                 (testsupport::testProgramFolder() / "fonts/DejaVuSans.ttf").string());
    auto text = std::make_shared<TextField>();
    TextFormat format;
    format.font = "window-test-sans";
    format.size = 24;
    format.color = 0x000000;
    text->setDefaultTextFormat(format);
    text->setText("Quorvane");
    text->setX(10);
    text->setY(100);
    stage.addChild(text);
}

void checkScene(const Picture& p, uint32_t background) {
    EXPECT_EQ(p.at(11, 11), 0xFF0000u);
    EXPECT_EQ(p.at(35, 30), 0xFF0000u);
    EXPECT_EQ(p.at(59, 49), 0xFF0000u);
    EXPECT_EQ(p.at(60, 50), background);
    EXPECT_EQ(p.at(200, 40), 0x0000FFu);
    EXPECT_EQ(p.at(100, 10), 0x00FF00u);
    EXPECT_EQ(p.at(129, 29), 0x00FF00u);
    EXPECT_EQ(p.at(130, 30), background);
    EXPECT_EQ(p.at(p.width - 1, p.height - 1), background);
    int dark = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 10; x < 150; ++x)
            if ((p.at(x, y) & 0xFF) < 0x40)
                ++dark;
    EXPECT_GT(dark, 50) << "the text left no ink";
}

TEST(LaunchParameters, NameValuePairsWithQuotesRemoved) {
    const auto p = Application::parseParameters({"leveldata=A1B2", "editor=", "quoted=\"a b\"", "single='x y'",
                                                 "half=\"open", "eq=a=b", "--window-width=400", "plain", "=v"});
    const std::map<std::string, std::string> expected = {{"leveldata", "A1B2"}, {"editor", ""}, {"quoted", "a b"},
                                                         {"single", "x y"},     {"half", "\"open"}, {"eq", "a=b"}};
    EXPECT_EQ(p, expected);
}

TEST(LaunchParameters, WindowArgumentsSetWindowAttributes) {
    ApplicationConfig config;
    config.width = 970;
    config.height = 600;
    config.arguments = {"--window-width=1280", "--window-height=720", "--window-x=-20", "--window-y='40'",
                        "--window-fullscreen=true", "--window-borderless=1", "--window-resizable=false",
                        "--window-title=\"Quorvane test\"", "--window-frameRate=30", "leveldata=A1"};
    Application::applyWindowArguments(config);
    EXPECT_EQ(config.width, 1280);
    EXPECT_EQ(config.height, 720);
    EXPECT_EQ(config.x, -20);
    EXPECT_EQ(config.y, 40);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_TRUE(config.borderless);
    EXPECT_FALSE(config.resizable);
    EXPECT_EQ(config.title, "Quorvane test");
    EXPECT_EQ(config.frameRate, 30);

    // Values that do not read leave the attribute alone.
    ApplicationConfig bad;
    bad.arguments = {"--window-width=0", "--window-height=tall", "--window-x=12px", "--window-fullscreen=yes",
                     "--window-frameRate=-5", "--window-colour=red", "--window-hidden"};
    const ApplicationConfig before = bad;
    Application::applyWindowArguments(bad);
    EXPECT_EQ(bad.width, before.width);
    EXPECT_EQ(bad.height, before.height);
    EXPECT_FALSE(bad.x.has_value());
    EXPECT_EQ(bad.fullscreen, before.fullscreen);
    EXPECT_EQ(bad.frameRate, before.frameRate);
    EXPECT_EQ(bad.hidden, before.hidden);
}

// Areas go to the window as few requests: a small outline's four bands as
// its box, areas far apart (or one large box with little in it) as they are.
TEST(WindowPresenter, SmallAreasCloseTogetherGoAsOne) {
    using platform::detail::WindowPresenter;
    const struct {
        const char* what;
        std::vector<SDL_Rect> areas;
        std::vector<SDL_Rect> sent;
    } cases[] = {
        {"an outline's bands",
         {{217, 152, 91, 11}, {217, 232, 91, 11}, {217, 157, 9, 81}, {299, 157, 9, 81}},
         {{217, 152, 91, 91}}},
        {"one area", {{5, 6, 7, 8}}, {{5, 6, 7, 8}}},
        {"two far corners", {{0, 0, 10, 10}, {1900, 1000, 10, 10}}, {{0, 0, 10, 10}, {1900, 1000, 10, 10}}},
        {"an empty one left out of the box", {{0, 0, 0, 0}, {50, 50, 10, 10}, {70, 50, 10, 10}},
         {{50, 50, 30, 10}}},
    };
    for (const auto& c : cases) {
        std::vector<SDL_Rect> areas = c.areas;
        WindowPresenter::joinSmall(areas);
        ASSERT_EQ(areas.size(), c.sent.size()) << c.what;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].x, c.sent[i].x) << c.what;
            EXPECT_EQ(areas[i].y, c.sent[i].y) << c.what;
            EXPECT_EQ(areas[i].w, c.sent[i].w) << c.what;
            EXPECT_EQ(areas[i].h, c.sent[i].h) << c.what;
        }
    }
}

TEST(Failure, ShowsErrorAndExitsWithMinusOne) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY"); // the box would wait for a click
            Application::fail("the level file is broken");
        },
        ::testing::ExitedWithCode(255), "Error: the level file is broken");
}

TEST(Headless, RendersResizesAndTakesScreenshots) {
    ApplicationConfig config;
    config.headless = true;
    config.width = 320;
    config.height = 200;
    config.background = 0x336699;
    config.arguments = {"editor=1", "--window-height=200"};
    config.height = 100;
    Stage& stage = Application::open(config);
    EXPECT_EQ(Application::parameters().at("editor"), "1");
    EXPECT_EQ(stage.stageWidth(), 320);
    EXPECT_EQ(stage.stageHeight(), 200);
    drawScene(stage);
    Application::step(true);
    const fs::path shot = scratch("headless.png");
    ASSERT_TRUE(Application::saveScreenshot(shot.string()));
    const Picture p = readPng(shot);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    checkScene(p, 0x336699);

    int resizes = 0, windowResizes = 0;
    stage.addEventListener(Event::RESIZE, [&](Event&) { ++resizes; });
    Application::onWindowResize([&](int w, int h) {
        ++windowResizes;
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 300);
    });
    Application::resizeWindow(400, 300);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(windowResizes, 1);
    EXPECT_EQ(stage.stageWidth(), 400);
    Application::close();
    fs::remove(shot);
    EXPECT_FALSE(Application::saveScreenshot(shot.string()));
}

TEST(Loop, DrivesTimersAndFramesUntilQuit) {
    // Counts, not wall time: a busy machine may run the loop late, so the
    // loop quits once it has fired enough ticks and frames (or gives up
    // after far longer than that should ever take).
    ApplicationConfig config;
    config.headless = true;
    int ticks = 0, frames = 0;
    std::shared_ptr<Timer> tick, giveUp;
    const auto quitWhenDone = [&] {
        if (ticks >= 10 && frames >= 2)
            Application::quit(3);
    };
    const int code = Application::run(config, [&](Stage& stage) {
        stage.addEventListener(Event::ENTER_FRAME, [&](Event&) {
            ++frames;
            quitWhenDone();
        });
        tick = std::make_shared<Timer>(4);
        tick->addEventListener(Timer::TIMER, [&](Event&) {
            ++ticks;
            quitWhenDone();
        });
        tick->start();
        giveUp = std::make_shared<Timer>(20000, 1);
        giveUp->addEventListener(Timer::TIMER_COMPLETE, [&](Event&) { Application::quit(99); });
        giveUp->start();
    });
    tick->stop();
    giveUp->stop();
    EXPECT_EQ(code, 3);
    EXPECT_GE(ticks, 10);
    EXPECT_GE(frames, 2);
    EXPECT_FALSE(Application::isOpen());
}

TEST(Loop, AnEscapingErrorEndsTheProgramThroughFail) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            ApplicationConfig config;
            config.headless = true;
            Application::run(config, [](Stage&) { throw std::runtime_error("no levels found"); });
        },
        ::testing::ExitedWithCode(255), "Error: no levels found");
}

// Each test runs with the way of presenting the machine chooses (the window
// surface where there is no graphics device, as under Xvfb) and again with
// an OpenGL renderer asked for by name.
class RealWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no display";
        if (const char* driver = GetParam(); *driver)
            setenv("SDL_RENDER_DRIVER", driver, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        ApplicationConfig config;
        config.width = 320;
        config.height = 240;
        config.background = 0xFDFDFD;
        config.vsync = false;
        stage = &Application::open(config);
    }
    void TearDown() override {
        keepGraphicsDriversLoaded();
        Application::close();
        unsetenv("SDL_RENDER_DRIVER");
    }

    // Runs the loop for a while so the window system catches up.
    void settle(int ms = 200) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            Application::step(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Steps the window until the condition holds: a display server under
    // load answers when it can, so the wait is generous and ends early.
    template <class Condition>
    void settleUntil(Condition done, int ms = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Application::step(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The window as the X server has it, whatever SDL believes: position on
    // the screen and size. Zero when the display is not X11.
    static SDL_Rect serverGeometry() {
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 1000 && !window; ++id)
            window = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return SDL_Rect{0, 0, 0, 0};
        ::Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates(info.info.x11.display, info.info.x11.window, root, 0, 0, &x, &y, &child);
        return SDL_Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
    }

    Stage* stage = nullptr;
};

TEST_P(RealWindow, PresentsTheStageAtTheWindowsPixelSize) {
    int presented = 0;
    const int listener = Application::onFramePresented([&] { ++presented; });
    drawScene(*stage);
    settleUntil([&] { return presented > 0; });
    settle();
    EXPECT_GT(presented, 0);
    Application::removeWindowListener(listener);
    const int before = presented;
    stage->setColor(0xFDFDFE); // a change, so a frame is put on the window
    settle(50);
    stage->setColor(0xFDFDFD);
    settle(50);
    EXPECT_EQ(presented, before) << "not told once removed";
    EXPECT_EQ(Application::windowWidth(), 320);
    EXPECT_EQ(Application::windowHeight(), 240);
    EXPECT_GE(Application::displayWidth(), 320);
    EXPECT_GE(Application::displayHeight(), 240);
    if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
    const fs::path shot = scratch("window.png");
    ASSERT_TRUE(Application::saveScreenshot(shot.string()));
    const Picture p = readPng(shot);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 240);
    checkScene(p, 0xFDFDFD);
    // Kept for a look by eye when a folder for screenshots is given.
    if (const char* out = std::getenv("QUORVANE_SCREENSHOT_DIR"); out && *out) {
        fs::create_directories(out);
        fs::copy_file(shot, fs::path(out) / "platform-smoke-window.png", fs::copy_options::overwrite_existing);
    }
    fs::remove(shot);
}

// Frames after the first put only their changed areas on the window; what
// the window shows is still the whole frame.
TEST_P(RealWindow, ChangedAreasReachTheWindowAndTheRestStays) {
    drawScene(*stage);
    auto dot = std::make_shared<Shape>();
    dot->graphics().beginFill(0x2040C0);
    dot->graphics().drawCircle(0, 0, 12);
    dot->graphics().endFill();
    stage->addChild(dot);
    int presented = 0;
    const int listener = Application::onFramePresented([&] { ++presented; });
    settleUntil([&] { return presented > 0; });
    for (int step = 0; step < 12; ++step) {
        dot->setX(30 + step * 21.5);
        dot->setY(200 - step * 13);
        Application::step(true);
        double area = 0;
        for (const Rectangle& r : stage->lastDamage()) area += r.width * r.height;
        EXPECT_GT(area, 0) << "a move composes its area";
        EXPECT_LT(area, 320 * 240 / 4) << "only around the dot";
        settle(20);
    }
    settle(50);
    Application::removeWindowListener(listener);
    if (!testsupport::displayShowsEveryColour()) GTEST_SKIP() << testsupport::ROUNDS_COLOURS;
    auto windowShowsTheWholeFrame = [&](const std::string& when) {
        const fs::path shot = scratch("areas.png");
        ASSERT_TRUE(Application::saveScreenshot(shot.string()));
        const Picture p = readPng(shot);
        fs::remove(shot);
        ASSERT_EQ(p.width, stage->frameWidth());
        ASSERT_EQ(p.height, stage->frameHeight());
        stage->renderAll();
        const int stride = stage->frameStride() / 4;
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y) != (stage->frameData()[static_cast<size_t>(y) * stride + x] & 0xFFFFFF)) ++wrong;
        EXPECT_EQ(wrong, 0) << when << ": pixels of the window that differ from the whole frame";
    };
    windowShowsTheWholeFrame("after the moves");

    // Without a renderer the frame is composed in the window's own pixels,
    // which SDL makes anew when the window changes size: there and back
    // again (the same size, perhaps the same place), then more moves.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    if (!SDL_GetRenderer(window)) {
        EXPECT_EQ(static_cast<const void*>(SDL_GetWindowSurface(window)->pixels),
                  static_cast<const void*>(stage->frameData()));
    }
    Application::resizeWindow(360, 260);
    settleUntil([&] { return stage->frameWidth() == 360; });
    Application::resizeWindow(320, 240);
    settleUntil([&] { return stage->frameWidth() == 320; });
    for (int step = 0; step < 4; ++step) {
        dot->setX(40 + step * 30.5);
        settle(20);
    }
    settle(50);
    windowShowsTheWholeFrame("after a change of size and back");

    // The size changed under a frame composed in the window's pixels before
    // the loop read of it, as a window manager's change read early does:
    // SDL made the pixels anew at once and freed the old ones, which must
    // not be shown from; the frame is composed again.
    if (!SDL_GetRenderer(window)) {
        bool changed = false;
        const int listener = stage->addEventListener(Event::ENTER_FRAME, [&](Event&) {
            if (!changed) SDL_SetWindowSize(window, 300, 220);
            changed = true;
        });
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        exposed.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&exposed); // the frame must go up again, unchanged
        Application::step(true);
        stage->removeEventListener(Event::ENTER_FRAME, listener);
        ASSERT_TRUE(changed);
        settleUntil([&] { return stage->frameWidth() == 300; });
        settle(50);
        windowShowsTheWholeFrame("after a change of size under a composed frame");
    }
}

TEST_P(RealWindow, ClipboardAndPointer) {
    ClipboardLock clipboard;
    ASSERT_TRUE(Clipboard::setText("https://example.invalid/editor.php?level=A1"));
    EXPECT_EQ(Clipboard::getText(), "https://example.invalid/editor.php?level=A1");

    Mouse::hide();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Mouse::setCursor(Mouse::BUTTON);
    Mouse::show();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    Mouse::setCursor(Mouse::AUTO);
}

TEST_P(RealWindow, WindowEventsReachTheStage) {
    std::vector<std::string> seen;
    for (const char* type : {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP}) {
        stage->addEventListener(type, [&](Event& e) {
            auto& k = static_cast<KeyboardEvent&>(e);
            seen.push_back(e.type + " " + std::to_string(k.keyCode) + " " + std::to_string(k.charCode) +
                           (k.shiftKey ? " shift" : ""));
        });
    }
    for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::MOUSE_WHEEL}) {
        stage->addEventListener(type, [&](Event& e) {
            auto& m = static_cast<MouseEvent&>(e);
            seen.push_back(e.type + " " + std::to_string(static_cast<int>(m.stageX)) + "," +
                           std::to_string(static_cast<int>(m.stageY)) + " " + std::to_string(m.delta));
        });
    }
    for (const char* type : {Event::ACTIVATE, Event::DEACTIVATE})
        stage->addEventListener(type, [&](Event& e) { seen.push_back(e.type); });
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    settle(100);
    // Start unfocused, whatever the window system did so far.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Application::step();
    seen.clear();

    auto key = [](Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 0);
    key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1); // auto-repeat
    key(SDL_KEYUP, SDLK_LEFT, KMOD_NONE, 0);
    key(SDL_KEYDOWN, SDLK_w, KMOD_LSHIFT, 0);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.x = 30;
    button.button.y = 20;
    SDL_PushEvent(&button);
    button.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&button);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); // told twice, reported once
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Application::step();

    const std::vector<std::string> expected = {
        "keyDown 37 0", "keyDown 37 0", "keyUp 37 0", "keyDown 87 87 shift",
        "mouseDown 30,20 0", "mouseUp 30,20 0", "activate", "deactivate",
    };
    EXPECT_EQ(seen, expected);
}

// A finger is the pointer from the moment it touches: the system's pointer,
// moved by no hand (a window opening under it), leaves the place where the
// finger lifted alone until its own button is pressed.
TEST_P(RealWindow, AFingerLiftedKeepsThePointerUntilTheMouseIsPressed) {
    settle(100);
    // The display is shared with the tests running beside this one: a
    // window of theirs opening or closing can bring the system's pointer
    // over this window at any moment. The window system's own mouse events
    // (device 0) are kept out from here on (what is queued already goes),
    // so only the ones made here, by device 1, are seen.
    constexpr Uint32 HAND = 1;
    struct OwnMouseOnly {
        OwnMouseOnly() {
            SDL_SetEventFilter(
                [](void*, SDL_Event* e) -> int {
                    if (e->type == SDL_MOUSEMOTION) return e->motion.which == HAND;
                    if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) return e->button.which == HAND;
                    return 1;
                },
                nullptr);
        }
        ~OwnMouseOnly() { SDL_SetEventFilter(nullptr, nullptr); }
    } ownMouseOnly;
    std::vector<std::string> seen;
    for (const char* type : {MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP})
        stage->addEventListener(type, [&](Event& e) {
            auto& m = static_cast<MouseEvent&>(e);
            seen.push_back(e.type + " " + std::to_string(static_cast<int>(m.stageX)) + "," +
                           std::to_string(static_cast<int>(m.stageY)));
        });
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 3;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    auto motion = [&](int x, int y, Uint32 state) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = HAND;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        push(e);
    };
    auto button = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = HAND;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    finger(SDL_FINGERDOWN, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 0.25f, 0.5f);
    motion(300, 10, 0); // the system's pointer, moved by the window system
    Application::step();
    EXPECT_DOUBLE_EQ(stage->mouseX(), 80) << "the pointer stays where the finger lifted";
    button(SDL_MOUSEBUTTONDOWN, 300, 10);
    motion(310, 12, SDL_BUTTON_LMASK);
    button(SDL_MOUSEBUTTONUP, 310, 12);
    motion(200, 30, 0);
    Application::step();
    EXPECT_DOUBLE_EQ(stage->mouseX(), 200) << "a pressed mouse is the pointer again";
    const std::vector<std::string> expected = {"mouseMove 80,120", "mouseDown 80,120", "mouseUp 80,120",
                                               "mouseDown 300,10", "mouseMove 310,12", "mouseUp 310,12",
                                               "mouseMove 200,30"};
    EXPECT_EQ(seen, expected);
}

TEST_P(RealWindow, FullScreenFillsTheDisplay) {
    int resizes = 0;
    stage->addEventListener(Event::RESIZE, [&](Event&) { ++resizes; });
    std::vector<bool> told;
    stage->addEventListener(FullScreenEvent::FULL_SCREEN, [&](Event& e) {
        told.push_back(dynamic_cast<FullScreenEvent&>(e).fullScreen);
    });
    stage->setDisplayState("fullScreenInteractive");
    settleUntil([&] { return resizes > 0 && stage->stageWidth() == Application::displayWidth() && !told.empty(); });
    EXPECT_TRUE(Application::fullscreen());
    EXPECT_EQ(stage->stageWidth(), Application::displayWidth());
    EXPECT_EQ(stage->stageHeight(), Application::displayHeight());
    EXPECT_GE(resizes, 1);
    // Really over the whole display, also where no window manager carries
    // out SDL's request (as under the tests' own Xvfb).
    const SDL_Rect server = serverGeometry();
    if (server.w > 0) {
        EXPECT_EQ(server.w, Application::displayWidth());
        EXPECT_EQ(server.h, Application::displayHeight());
        EXPECT_EQ(server.x, 0);
        EXPECT_EQ(server.y, 0);
    }
    stage->setDisplayState("normal");
    settleUntil([&] { return !Application::fullscreen() && stage->stageWidth() == 320 && told.size() > 1; });
    EXPECT_FALSE(Application::fullscreen());
    EXPECT_EQ(stage->displayState(), "normal");
    EXPECT_EQ(stage->stageWidth(), 320);
    if (const SDL_Rect back = serverGeometry(); back.w > 0) {
        EXPECT_EQ(back.w, 320);
        EXPECT_EQ(back.h, 240);
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "the stage heard of each switch once";
}

// A window manager in its first moments takes the requests to show a window
// and drops them (openbox does, between naming itself and its first look at
// the windows). SDL asks once and waits for ever: the game hung at start,
// its window never seen. Here a manager of the test's own drops the first
// request; the window must show all the same, and open() return.
TEST(WindowShown, AManagerThatDropsTheFirstRequestToShowTheWindowStillShowsIt) {
    testsupport::OwnDisplay server;
    if (!server) GTEST_SKIP() << "no X server of the test's own";
    std::atomic<bool> ready{false}, stop{false};
    std::atomic<int> asked{0};
    std::thread manager([&] {
        Display* d = XOpenDisplay(server.name.c_str());
        if (!d) return;
        XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(d, False);
        ready = true;
        while (!stop) {
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == MapRequest && ++asked > 1) {
                    XMapWindow(d, e.xmaprequest.window);
                } else if (e.type == ConfigureRequest) {
                    XWindowChanges c{};
                    c.x = e.xconfigurerequest.x;
                    c.y = e.xconfigurerequest.y;
                    c.width = e.xconfigurerequest.width;
                    c.height = e.xconfigurerequest.height;
                    XConfigureWindow(d, e.xconfigurerequest.window,
                                     static_cast<unsigned>(e.xconfigurerequest.value_mask) &
                                         (CWX | CWY | CWWidth | CWHeight),
                                     &c);
                }
            }
            XFlush(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XCloseDisplay(d);
    });
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string before = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.name.c_str(), 1);
    // A window that never shows would hold open() for ever: the test ends
    // with a word rather than at the test run's deadline.
    std::atomic<bool> opened{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!opened) {
            std::fputs("the window never showed: open() still waits for it\n", stderr);
            std::_Exit(1);
        }
    });
    ApplicationConfig config;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    Application::open(config);
    opened = true;
    watchdog.join();
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(asked.load(), 2) << "asked again after the first request was dropped";
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) << "SDL knows it shows";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    Application::close();
    stop = true;
    manager.join();
    if (before.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", before.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Presenting, RealWindow, ::testing::Values("", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "chosen");
                         });

} // namespace
