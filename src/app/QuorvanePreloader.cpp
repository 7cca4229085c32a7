/*
 * Lays out and draws a centred progress bar, then lets a frame listener on the stage drive the
 * rest until the hand-over. The order is fixed: create() adds the object to its container first,
 * because setUp() needs a stage, and setUp() stores that stage in s_stage for the later steps. A
 * separate static half ties the desktop window to the "windowSize" entry in the store: it reads
 * the entry once at set-up, then rewrites it from the window callbacks, which need no instance.
 */
#include "app/QuorvanePreloader.h"

#include <cmath>
#include <string>

#include "shell/Language.h"
#include "engine/IntMath.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/MouseEvent.h"
#include "platform/Rectangle.h"
#include "platform/Shape.h"
#include "platform/SharedObject.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "shell/Gamepad.h"
#include "app/Main.h"
#include "shell/Settings.h"
#include "shell/Trace.h"
#include "shell/WindowPlacement.h"

using net::reruveruz::roundHalfUp;

namespace {

// Writes all four numbers together, so each handler has to supply the half its own event does not
// carry.
void storeWindow(int x, int y, int width, int height) {
    if (!G::so)
        return;
    nlohmann::json& size = G::so->data["windowSize"];
    // A missing key arrives here as null. Null or a value of another type is replaced by an
    // object, since indexing a string or number by key would throw.
    if (!size.is_object())
        size = nlohmann::json::object();
    size["x"] = x;
    size["y"] = y;
    size["width"] = width;
    size["height"] = height;
    G::commitSave();
}

} // namespace

std::shared_ptr<QuorvanePreloader> QuorvanePreloader::create(platform::DisplayObjectContainer& container) {
    auto preloader = std::make_shared<QuorvanePreloader>();
    container.addChild(preloader);
    preloader->setUp();
    return preloader;
}

void QuorvanePreloader::setUp() {
    platform::Stage* stage = this->stage();
    if (!stage)
        throw platform::Error("The loading screen is not on the stage.");
    Language::loadFonts();
    s_stage = stage;
    stage->setScaleMode("noScale");
    G::init(*stage);
    // Has to come before the drawing and the text format below, which both read FG_COLOR.
    FG_COLOR = G::isOnline ? FG_COLOR : BG_COLOR;

    sw = stage->stageWidth();
    sh = stage->stageHeight();
    // The bar takes 80% of the width and is centred: a stage of 800 by 600 gives w = 640, px = 80
    // and py = 290.
    w = roundHalfUp(0.8 * sw);
    h = 20;
    px = roundHalfUp((sw - w) / 2.0);
    py = roundHalfUp((sh - h) / 2.0);

    graphics().beginFill(BG_COLOR, 1);
    graphics().drawRect(0, 0, sw, sh);
    graphics().endFill();
    graphics().beginFill(FG_COLOR, 1);
    // Two pixels larger than the bar on each side. onEnterFrame() paints the background colour
    // over it from the left, so progress hollows out this block and leaves a border.
    graphics().drawRect(px - 2, py - 2, w + 4, h + 4);
    graphics().endFill();

    progressBar = std::make_shared<platform::Shape>();
    addChild(progressBar);

    text = std::make_shared<platform::TextField>();
    text->setTextColor(FG_COLOR);
    text->setSelectable(false);
    text->setMouseEnabled(false);
    platform::TextFormat format;
    format.font = Language::getFontMain();
    format.size = 32;
    format.color = FG_COLOR;
    text->setDefaultTextFormat(format);
    text->setEmbedFonts(true);
    text->setAutoSize(platform::TextField::AUTO_SIZE_LEFT);
    text->setText("0%");
    text->setX((sw - text->width()) / 2);
    text->setY(sh / 2.0 + h);
    addChild(text);

    // The stage keeps the callbacks, so they hold a weak pointer and do not keep the screen alive.
    // shared_from_this() works only because create() made the object with make_shared.
    std::weak_ptr<QuorvanePreloader> self = std::static_pointer_cast<QuorvanePreloader>(shared_from_this());
    enterFrameListener_ = stage->addEventListener(platform::Event::ENTER_FRAME, [self](platform::Event&) {
        if (auto p = self.lock())
            p->onEnterFrame();
    });
    if (mustClick) {
        mouseDownListener_ = stage->addEventListener(platform::MouseEvent::MOUSE_DOWN, [self](platform::Event&) {
            if (auto p = self.lock())
                p->onMouseDown();
        });
    }
    Gamepad::init(*this);
    rememberScreenSize();
}

bool QuorvanePreloader::hasLoaded() const { return loadProgress() >= 1.0; }

void QuorvanePreloader::onEnterFrame() {
    // startup() takes this object out of its container, which may drop the last other reference,
    // and text is still used after that call.
    auto keep = shared_from_this();
    if (!hasLoaded()) {
        const double p = loadProgress();
        progressBar->graphics().clear();
        progressBar->graphics().beginFill(BG_COLOR, 1);
        // With w = 640 and p = 0.5 this fills 320 pixels and the label reads "50%".
        progressBar->graphics().drawRect(px, py, w * p, h);
        progressBar->graphics().endFill();
        text->setText(std::to_string(roundHalfUp(p * 100)) + "%");
    } else {
        graphics().clear();
        graphics().beginFill(BG_COLOR, 1);
        graphics().drawRect(0, 0, sw, sh);
        graphics().endFill();
        // When a click is required, this branch runs again on each frame until onMouseDown() calls
        // startup(). The scale is set before the height is read for centring.
        if (mustClick) {
            text->setScaleX(2);
            text->setScaleY(2);
            text->setText("Click to start");
            text->setY((sh - text->height()) / 2);
        } else {
            startup();
        }
    }
    // The width changes with the wording, so the label is centred again after each update.
    text->setX((sw - text->width()) / 2);
}

void QuorvanePreloader::onMouseDown() {
    if (!hasLoaded())
        return;
    // Removed before the hand-over so that a second press cannot start it again.
    if (s_stage)
        s_stage->removeEventListener(platform::MouseEvent::MOUSE_DOWN, mouseDownListener_);
    startup();
}

void QuorvanePreloader::startup() {
    auto keep = std::static_pointer_cast<QuorvanePreloader>(shared_from_this());
    // Without this, a later frame could call startup() again and add another Main.
    if (s_stage)
        s_stage->removeEventListener(platform::Event::ENTER_FRAME, enterFrameListener_);
    platform::DisplayObjectContainer* container = parent();
    if (!container)
        return;
    // The parent was fetched beforehand because removal ends that link. The local keep holds the
    // object until the function returns.
    container->addChild(std::make_shared<Main>());
    container->removeChild(keep);
}

void QuorvanePreloader::restoreWindow() {
    if (!G::isDesktop || !Settings::flag("windowed"))
        return;
    if (auto stored = Settings::windowSize()) {
        const int displayWidth = platform::Application::displayWidth();
        const int displayHeight = platform::Application::displayHeight();
        const WindowPlacement p = WindowPlacement::fit(stored->x, stored->y, stored->width, stored->height,
                                                       {platform::Rectangle(0, 0, displayWidth, displayHeight)});
        // Logged only when fitting changed at least one of the four numbers.
        if (p.x != stored->x || p.y != stored->y || p.width != stored->width || p.height != stored->height)
            Trace::line("QuorvanePreloader.rememberScreenSize",
                        "stored window " + std::to_string(stored->x) + "," + std::to_string(stored->y) + " " +
                            std::to_string(stored->width) + "x" + std::to_string(stored->height) + " placed at " +
                            std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
                            std::to_string(p.height));
        platform::Application::moveWindow(p.x, p.y);
        platform::Application::resizeWindow(p.width, p.height);
    }
}

void QuorvanePreloader::rememberScreenSize() {
    if (!G::isDesktop)
        return;
    // Runs before the handlers are registered, so the stored placement is read before they can
    // overwrite it.
    restoreWindow();
    // The listeners outlive the loading screen: they touch nothing of it.
    platform::Application::onWindowMove(onWindowMove);
    platform::Application::onWindowResize(onWindowResize);
    if (s_stage)
        s_stage->setScaleMode("noScale");
}

void QuorvanePreloader::onWindowMove(int x, int y) {
    // Outside windowed mode nothing is stored, so the last windowed placement survives for the
    // next start.
    if (!Settings::flag("windowed"))
        return;
    storeWindow(x, y, platform::Application::windowWidth(), platform::Application::windowHeight());
}

void QuorvanePreloader::onWindowResize(int width, int height) {
    if (!Settings::flag("windowed"))
        return;
    storeWindow(platform::Application::windowX(), platform::Application::windowY(), width, height);
}
