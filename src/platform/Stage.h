#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DisplayObjectContainer.h"
#include "platform/Rectangle.h"

namespace platform {

namespace detail {
struct StageFrame;
}

// The root of the display list: one per window. The window layer creates it
// (with std::make_shared), feeds it input through the dispatch entry points,
// calls enterFrame() once per displayed frame and render() to get the
// picture, then copies the frame (ARGB32, premultiplied and fully opaque,
// 0xAARRGGBB words in native byte order) to the screen.
class Stage : public DisplayObjectContainer {
public:
    Stage(int stageWidth = 970, int stageHeight = 600);
    ~Stage() override;

    int stageWidth() const { return stageWidth_; }
    int stageHeight() const { return stageHeight_; }
    // The stage size and the real pixel size of the frame (0 = the stage
    // size). A larger pixel size draws the stage scaled up, sharp. Does not
    // dispatch "resize"; the window layer does that with dispatchStageEvent.
    void setSize(int stageWidth, int stageHeight, int pixelWidth = 0, int pixelHeight = 0);

    double frameRate() const { return frameRate_; }
    void setFrameRate(double value) { frameRate_ = value; }
    const std::string& align() const { return align_; }
    void setAlign(const std::string& value) { align_ = value; }
    const std::string& quality() const { return quality_; }
    void setQuality(const std::string& value) { quality_ = value; }
    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(const std::string& value) { scaleMode_ = value; }
    // "normal", "fullScreen" or "fullScreenInteractive"; setting it asks the
    // window layer through the hook, which reports back with setDisplayStateQuiet.
    const std::string& displayState() const { return displayState_; }
    void setDisplayState(const std::string& value);
    void setDisplayStateHook(std::function<void(const std::string&)> hook) { displayStateHook_ = std::move(hook); }
    void setDisplayStateQuiet(const std::string& value) { displayState_ = value; }
    // Background painted under the display list (0xRRGGBB).
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb);
    // Keyboard events go to the focus (and bubble to the stage) when it is on this stage.
    InteractiveObject* focus() const;
    void setFocus(InteractiveObject* object);

    // Brings the frame up to date with the display list, composing only the
    // areas whose picture changed (nothing at all when none did).
    void render();
    // Composes the whole frame, as if nothing had been drawn before.
    void renderAll();
    // True when something may have changed since the last render().
    bool needsRender() const;
    // The frame's areas the last render() composed again, in frame pixels
    // (empty: the frame stayed as it was).
    std::vector<Rectangle> lastDamage() const;
    // Composes the frame straight into `pixels` (frameWidth() × frameHeight()
    // words, `stride` bytes a row, left alone by everyone else until the
    // next call) instead of its own, sparing a copy to the window; null
    // goes back to its own. A change of size goes back to its own too.
    void composeIn(uint32_t* pixels, int stride);
    // The part of lastDamage() laid down from the kept composition of the
    // objects that stood still, with only the moving ones painted over it.
    std::vector<Rectangle> lastStillAreas() const;
    const uint32_t* frameData() const;
    int frameStride() const;  // in bytes
    int frameWidth() const;
    int frameHeight() const;

    // Input, as the window layer reports it.
    void dispatchKey(const std::string& type, int keyCode, int charCode, bool ctrl = false, bool alt = false,
                     bool shift = false, int keyLocation = 0);
    // type: "mouseMove", "mouseDown", "mouseUp" or "mouseWheel"; the event
    // goes to the topmost mouse-enabled object under the point and bubbles
    // to the stage. Over/out, rollOver/rollOut and click follow from these.
    void dispatchMouse(const std::string& type, double stageX, double stageY, bool buttonDown, int delta = 0,
                       bool ctrl = false, bool alt = false, bool shift = false);
    // "activate", "deactivate" or "resize", dispatched on the stage.
    void dispatchStageEvent(const std::string& type);
    // Sends "enterFrame" to every display object listening for it, on a stage or not.
    void enterFrame();

    double stageMouseX() const { return mouseX_; }
    double stageMouseY() const { return mouseY_; }
    // The object the pointer is over (nullptr: the stage itself or nothing).
    InteractiveObject* objectUnderPointer() const;

protected:
    EventDispatcher* eventParent() const override { return nullptr; }

private:
    void compose(bool all);
    InteractiveObject* hitTarget(double stageX, double stageY) const;
    void updateOver(InteractiveObject* target, double stageX, double stageY, bool buttonDown);

    int stageWidth_;
    int stageHeight_;
    double frameRate_ = 60;
    std::string align_;
    std::string quality_ = "high";
    std::string scaleMode_ = "showAll";
    std::string displayState_ = "normal";
    std::function<void(const std::string&)> displayStateHook_;
    uint32_t color_ = 0xFFFFFF;
    // Raw pointers with a weak_ptr that tells whether the object still
    // lives (the stage itself may live outside a shared_ptr).
    std::weak_ptr<EventDispatcher> focus_;
    InteractiveObject* focusRaw_ = nullptr;
    std::weak_ptr<EventDispatcher> over_;
    InteractiveObject* overRaw_ = nullptr;
    std::weak_ptr<EventDispatcher> pressed_;
    InteractiveObject* pressedRaw_ = nullptr;
    double mouseX_ = 0;
    double mouseY_ = 0;
    std::unique_ptr<detail::StageFrame> frame_;
};

} // namespace platform
