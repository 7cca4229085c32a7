/*
 * Draws a slider row and turns held keys or a drag into its value. An update of the selected row
 * first settles whether a drag starts, then applies a key step or the pointer, clamps the value
 * and places the notch from it. Pointer, bar and notch share the row's own coordinates, so they
 * can be compared directly.
 */
#include "menus/SettingsSlider.h"

#include <cmath>

#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "platform/Stage.h"
#include "platform/TextField.h"
#include "shell/MyInput.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;

namespace {

std::shared_ptr<platform::Sprite> filledRect(double width, double height, double alpha) {
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->graphics().beginFill(0x202020, alpha);
    sprite->graphics().drawRect(0, 0, width, height);
    sprite->graphics().endFill();
    return sprite;
}

} // namespace

SettingsSlider::SettingsSlider(std::shared_ptr<platform::TextField> labelField, double startValue)
    : label(std::move(labelField)), value(startValue) {
    addChild(label);

    sliderBG = filledRect(BAR_WIDTH, BAR_HEIGHT, 0.25);
    sliderBG->setX(label->textWidth() + 30);
    // height() is read before the bar is added, so the bar has no part in its own centring; the
    // notch below is placed the same way.
    sliderBG->setY((height() - sliderBG->height()) / 2);
    addChild(sliderBG);

    sliderNotch = filledRect(NOTCH_WIDTH, NOTCH_HEIGHT, 1);
    sliderNotch->setX(sliderBG->x());
    sliderNotch->setY((height() - sliderNotch->height()) / 2);
    addChild(sliderNotch);

    dragging = false;
    positionNotch();
}

// With the bar at 300 and the notch at 12, the run is 288 * 0.99 + 0.005 = 285.125, so a value of
// 0.5 puts the notch 142.5625 from the bar's start.
void SettingsSlider::positionNotch() {
    // At 1 the notch stops just short of the bar's end.
    const double run = (sliderBG->width() - sliderNotch->width()) * 0.99 + 0.005;
    sliderNotch->setX(sliderBG->x() + run * value);
}

platform::Point SettingsSlider::pointer() const {
    const platform::Point stagePoint =
        FP::stage ? platform::Point{FP::stage->stageMouseX(), FP::stage->stageMouseY()}
                  : platform::Point{double(Input::get_mouseX()), double(Input::get_mouseY())};
    return globalToLocal(stagePoint);
}

void SettingsSlider::update(bool selected) {
    if (!selected) {
        // Losing the selection ends a drag but leaves the value as it stands.
        dragging = false;
        return;
    }
    if (!dragging) {
        bool startsDrag = false;
        if (G::touchInput && Input::mousePressed) {
            const platform::Point local = pointer();
            const double left = sliderBG->x();
            // Its own height, unscaled as the point is (a crowded list
            // sets its rows smaller).
            startsDrag = local.x >= left && local.x <= left + sliderBG->width() && local.y >= 0 &&
                         local.y <= getBounds(this).height;
        }
        if (startsDrag) {
            // The block below handles the drag in this same update, so the notch goes to the
            // pointer at once.
            dragging = true;
        } else if (MyInput::heldDX < 0) {
            value -= KEY_STEP;
        } else if (MyInput::heldDX > 0) {
            value += KEY_STEP;
        }
    }
    if (dragging) {
        if (!Input::mouseDown) {
            dragging = false;
        } else {
            const platform::Point local = pointer();
            // The pointer stands for the notch's centre: 150 along the bar gives (150 - 6) / 288 =
            // 0.5. Beyond either end the result leaves the range and is clamped below.
            value = (local.x - (sliderNotch->width() / 2 + sliderBG->x())) /
                    (sliderBG->width() - sliderNotch->width());
        }
    }
    if (value >= 1)
        value = 1;
    else if (!(value >= 0)) // below 0, or not a number
        value = 0;
    positionNotch();
}
