// Trade-show mode: the captions, the inactivity timer and its warning.
#include <algorithm>
#include <cmath>
#include <string>

#include "shell/Language.h"
#include "engine/Dynamic.h"
#include "engine/FP.h"
#include "engine/Record.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "levelselect/AttractMode.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "app/Main.h"
#include "shell/G.h"
#include "shell/WebAddresses.h"

using net::reruveruz::Dynamic;
using net::reruveruz::FP;
using net::reruveruz::Record;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

constexpr int UPDATES_PER_SECOND = 60;

// Laid out, as the title screen is, in the layout square.
double designScale() { return G::layoutScale(); }

void removeFromParent(const std::shared_ptr<platform::DisplayObject>& object) {
    if (object && object->parent()) object->parent()->removeChild(object);
}

std::string warningText(int seconds) {
    return "Inactivity detected\n\nWill reset in " + std::to_string(seconds) + " seconds\n\nPress any key to continue";
}

std::shared_ptr<Text> captionLine(const std::string& text, int color, double size) {
    auto line = std::make_shared<Text>(
        text, 0, 0, Dynamic(Record::make({{"size", size}, {"color", color}, {"font", Language::getFontThin()}})));
    return line;
}

} // namespace

GameScreen::Idle Main::expoIdle() {
    const GameScreen* screen = GameScreen::current();
    return screen ? screen->idle() : GameScreen::Idle{};
}

void Main::layOutExpo() {
    if (!alwaysOver) return;
    const double g = designScale();
    const int m = static_cast<int>(std::ceil(5 * g));

    // Made again for each size: a text keeps the size it was made at.
    removeFromParent(expoAddress ? expoAddress->_bitmap : nullptr);
    removeFromParent(expoAvailable ? expoAvailable->_bitmap : nullptr);
    expoAddress = captionLine("www." + std::string(WebAddresses::hostOf(WebAddresses::PRODUCT_URL)), 0x000000, 40 * g);
    expoAddress->_bitmap->setX(FP::width - m - expoAddress->get_width());
    expoAddress->_bitmap->setY(FP::height - m - expoAddress->get_height());

    // Stands just above the address, overlapping it by m.
    expoAvailable = captionLine("Available now:", 0xC0C0C0, 30 * g);
    expoAvailable->_bitmap->setX(FP::width - m - expoAvailable->get_width());
    expoAvailable->_bitmap->setY(expoAddress->_bitmap->y() - expoAvailable->get_height() + m);

    const double left = std::min(expoAddress->_bitmap->x(), expoAvailable->_bitmap->x());
    const double top = expoAvailable->_bitmap->y();
    G::expoCaptions = platform::Rectangle(left, top, FP::width - left, FP::height - top);

    // Under the warning, when there is one.
    alwaysOver->addChildAt(expoAddress->_bitmap, 0);
    alwaysOver->addChildAt(expoAvailable->_bitmap, 1);

    if (expoTimer) {
        // A warning on show is made again for the size, as it stood.
        const bool shown = expoTimer->visible();
        const std::string text = expoTimerText->get_text();
        removeFromParent(expoTimer);
        makeWarning();
        expoTimerText->set_text(text);
        expoTimer->setVisible(shown);
    }
}

void Main::makeWarning() {
    const double g = designScale();
    expoTimer = std::make_shared<platform::Sprite>();
    expoTimerText = std::make_shared<Text>(
        warningText(10), 0, 0,
        Dynamic(Record::make({{"align", "center"}, {"font", Language::getFontThin()}, {"size", 32 * g}})));
    // As much room above and below the text as beside it.
    const int p = static_cast<int>(std::ceil(15 * g));
    const int panelWidth = expoTimerText->get_width() + 2 * p;
    const int panelHeight = expoTimerText->get_height() + 2 * p;
    auto panel = std::make_shared<platform::Bitmap>(
        std::make_shared<platform::BitmapData>(panelWidth, panelHeight, true, 0xC0000000u));
    const double x = (FP::width - panelWidth) / 2.0;
    const double y = (FP::height - panelHeight) / 2.0;
    panel->setX(x);
    panel->setY(y);
    expoTimerText->_bitmap->setX(x + p);
    expoTimerText->_bitmap->setY(y + p);
    expoTimer->addChild(panel);
    expoTimer->addChild(expoTimerText->_bitmap);
    if (alwaysOver) alwaysOver->addChild(expoTimer);
}

void Main::doExpoTimer() {
    const GameScreen::Idle idle = expoIdle();
    // Mouse input does not count: a visitor must press a key or a pad button.
    if (!idle.counted || Input::pressed(Key::ANY))
        inactiveTimer = 0;
    else
        ++inactiveTimer;

    const int limit = idle.limit;
    if (inactiveTimer > limit) {
        // The last world request of this update: it takes effect at the end
        // of the next one.
        FP::set_world(std::make_shared<AttractMode>());
        inactiveTimer = 0;
    }

    const int warn = idle.warning;
    if (warn == 0) return; // the title screen has no warning
    const int threshold = limit - warn;
    if (inactiveTimer <= threshold) {
        if (expoTimer) expoTimer->setVisible(false);
        return;
    }
    if (!expoTimer) makeWarning();
    expoTimer->setVisible(true);
    // 15 (or 10) when the warning appears, one less every second, 0 on the
    // last idle update before the switch.
    const int seconds = static_cast<int>(std::ceil(static_cast<double>(threshold - inactiveTimer) / UPDATES_PER_SECOND)) +
                        warn / UPDATES_PER_SECOND;
    const std::string text = warningText(seconds);
    if (expoTimerText->get_text() != text) expoTimerText->set_text(text);
}
