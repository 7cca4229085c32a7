#pragma once

#include <memory>

#include "platform/Sprite.h"

namespace platform {
class TextField;
}

// A slider row of an option list: the label, a thin bar to its right and a
// tall notch on the bar showing a value from 0 to 1. While its row is
// selected, "left" and "right" move the value; with touch input the notch
// can be dragged. The list that owns it reads `value` and stores it.
class SettingsSlider : public platform::Sprite {
public:
    static constexpr double BAR_WIDTH = 300;
    static constexpr double BAR_HEIGHT = 3;
    static constexpr double NOTCH_WIDTH = 12;
    static constexpr double NOTCH_HEIGHT = 36;
    // One hundredth of the range per update: a full sweep takes 100 updates.
    static constexpr double KEY_STEP = 0.01;

    // The value is kept as given; the first update while selected clamps it.
    SettingsSlider(std::shared_ptr<platform::TextField> label, double value);

    // Once per update; only the selected row takes keys or drags.
    void update(bool selected);
    void positionNotch();

    std::shared_ptr<platform::TextField> label;
    std::shared_ptr<platform::Sprite> sliderBG;
    std::shared_ptr<platform::Sprite> sliderNotch;
    double value = 0;
    bool dragging = false;

private:
    // The pointer in the row's own coordinates.
    platform::Point pointer() const;
};
