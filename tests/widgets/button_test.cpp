/*
 * Runs on-screen buttons inside a started game and checks their box, hint, colours, pulse and when
 * a press fires the callback. Tests place a button in a fresh world, send pointer events at it,
 * let the game update, and read the button's state. Flags shared by the whole process (touch
 * input, the editor, the last button pressed, the stage listener) decide which path a press takes,
 * so they have to be back at rest before the next test starts.
 */
#include "menus/menu_fixture.h"

#include "engine/World.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "engine/utils/MousePosition.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"

using namespace menutest;
using net::reruveruz::World;
using net::reruveruz::graphics::Image;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::MousePosition;

namespace {

class ButtonEntity : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        main = &startGame({}, 970, 600);
        advance(20);
        world = std::make_shared<World>();
        FP::set_world(world);
        update();
        Button::lastPressed = nullptr;
        Button::addedListener = false; // the listener of an earlier test's stage
    }
    void TearDown() override {
        // Both outlive the test: touch input left on would change how the next test's presses
        // fire, and the last button pressed belongs to a world that is going.
        G::touchInput = false;
        Button::lastPressed = nullptr;
        MenuTest::TearDown();
    }

    // Without padding the button covers x 100 to 140 and y 50 to 70, so a click at (110, 55) hits
    // it and one at (10, 10) misses. The update lets the world take the button in before a test
    // looks at it.
    std::shared_ptr<Button> place(Button::Callback callback, const Button::Options& options = {}) {
        auto button = std::make_shared<Button>(Image::createRect(40, 20, 0xFFFFFF), std::move(callback), options);
        button->x = 100;
        button->y = 50;
        world->add(button);
        update();
        return button;
    }

    // The pointer at a screen point, pressed down (one update), then up.
    void click(double x, double y) {
        MousePosition::x = static_cast<int32_t>(x);
        MousePosition::y = static_cast<int32_t>(y);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, false);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, x, y, true);
        MousePosition::x = static_cast<int32_t>(x); // the shell's input layer keeps it there
        MousePosition::y = static_cast<int32_t>(y);
        runUpdate();
        // No update follows the release, so the next one a test runs is the first to see the
        // pointer up.
        stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, x, y, false);
    }

    // One update without the shell's copy of the pointer.
    void runUpdate() {
        const int32_t x = MousePosition::x, y = MousePosition::y;
        const int before = main->rendered;
        // One advance need not bring an update, so this goes on until a frame has been rendered,
        // putting the pointer back before each try. The guard gives up after 100 tries if none
        // comes.
        for (int guard = 0; main->rendered == before && guard < 100; ++guard) {
            MousePosition::x = x;
            MousePosition::y = y;
            advance(1);
        }
    }

    static int32_t color(const Button& b) { return b.image->get_color(); }

    std::shared_ptr<World> world;
};

// Padding counts on both sides: 40 + 2 × 10 = 60 wide and 20 + 2 × 10 = 40 high, with the picture
// moved in by 10.
TEST_F(ButtonEntity, PaddingGrowsTheBoxAroundThePicture) {
    Button::Options options;
    options.padding = 10;
    auto button = place(nullptr, options);
    EXPECT_EQ(button->width, 60);
    EXPECT_EQ(button->height, 40);
    EXPECT_DOUBLE_EQ(button->image->x, 10);
    EXPECT_DOUBLE_EQ(button->image->y, 10);
    EXPECT_EQ(button->get_type(), std::optional<std::string>("button"));
    EXPECT_EQ(button->image->scrollX, 0) << "fixed on the screen";
}

TEST_F(ButtonEntity, OnTheDesktopOutsideTheEditorAButtonIsAPromptWithItsHint) {
    int fired = 0;
    Button::Options options;
    options.hint = "Undo";
    options.hotkey = "Z";
    auto button = place([&] { ++fired; }, options);
    ASSERT_NE(button->hint, nullptr);
    EXPECT_EQ(button->hint->get_text(), "Undo\nZ\n ");
    EXPECT_DOUBLE_EQ(button->hint->y, button->height) << "at the picture's bottom edge";

    click(110, 55);
    EXPECT_TRUE(button->hintGraphic->visible) << "shown without hovering";
    EXPECT_FALSE(button->over);
    EXPECT_EQ(color(*button), 0xA0A0A0);
    EXPECT_EQ(fired, 0);
}

TEST_F(ButtonEntity, InThePackArrangerTheDesktopPointerHoversAndFires) {
    Menu::editing = true;
    int fired = 0;
    Button::Options options;
    options.hint = "Undo";
    auto button = place([&] { ++fired; }, options);
    click(110, 55);
    EXPECT_TRUE(button->over);
    EXPECT_EQ(color(*button), 0x202020);
    EXPECT_EQ(fired, 1) << "on the update of the press";
    EXPECT_TRUE(button->hintGraphic->visible);

    // Not absolute: hovered where it is drawn, with the camera moved.
    world->remove(button);
    int movingFired = 0;
    Button::Options scrolled;
    scrolled.absolute = false;
    auto moving = place([&] { ++movingFired; }, scrolled);
    // With the camera at -200, the button at world x 100 shows at 100 - (-200) = 300 to 340, so
    // the click at 110 misses and the one at 310 hits.
    world->camera->x = -200;
    click(110, 55);
    EXPECT_FALSE(moving->over) << "its place in the world is not where it shows";
    EXPECT_EQ(movingFired, 0);
    click(310, 55);
    EXPECT_TRUE(moving->over);
    EXPECT_EQ(movingFired, 1);
    Menu::editing = false;
}

TEST_F(ButtonEntity, APulseRisesToItsColourAndFadesWhenSwitchedOff) {
    // The test calls update itself, with no frames in between, so its counts are exact steps of
    // the pulse: the top after 31, the bottom after 63, then 15 into the next rise.
    auto button = place(nullptr);
    button->bouncing = true;
    for (int i = 0; i < 31; ++i) button->update();
    EXPECT_NEAR(button->bounceState, 1, 0.001);
    EXPECT_EQ(color(*button), 0x202020);
    for (int i = 0; i < 32; ++i) button->update();
    EXPECT_NEAR(button->bounceState, 0, 0.001);
    for (int i = 0; i < 15; ++i) button->update();
    button->bouncing = false;
    button->update();
    EXPECT_EQ(button->t, 0);
    // Switched off, the state halves with each update, and nine halvings divide it by 512. That
    // share of the 0x80 between 0xA0 and 0x20 is less than one step of a colour channel, so the
    // resting colour is back.
    const double from = button->bounceState;
    for (int i = 0; i < 9; ++i) button->update();
    EXPECT_DOUBLE_EQ(button->bounceState, from / 512);
    EXPECT_EQ(color(*button), 0xA0A0A0);
}

TEST_F(ButtonEntity, WithTouchInputAPressFiresUnlessTheButtonIsDisabled) {
    G::touchInput = true;
    int fired = 0;
    auto button = place([&] { ++fired; });
    click(110, 55);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Button::lastPressed, button.get());
    runUpdate();
    EXPECT_EQ(Button::lastPressed, button.get()) << "kept in the update that sees the release";
    runUpdate();
    EXPECT_EQ(Button::lastPressed, nullptr) << "forgotten once the pointer is up";

    button->disabled = true;
    click(110, 55);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(color(*button), 0xD8D8D8);
    EXPECT_EQ(Button::lastPressed, button.get()) << "a disabled button swallows the touch";
    EXPECT_FALSE(button->over);

    click(300, 300);
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonEntity, AButtonThatNeedsTheMouseEventFiresFromTheStageListenerOnce) {
    int fired = 0;
    Button::Options options;
    options.needsMouseEvent = true;
    auto button = place([&] { ++fired; }, options);
    EXPECT_TRUE(Button::addedListener);
    // The callback runs while the press is dispatched; the update that click runs afterwards must
    // not fire it a second time.
    click(110, 55);
    EXPECT_EQ(fired, 1) << "inside the event, even on the desktop";
    runUpdate();
    EXPECT_EQ(fired, 1);
    click(10, 10);
    EXPECT_EQ(fired, 1);

    G::touchInput = true;
    Button touch(Image::createRect(10, 10), nullptr, options);
    EXPECT_FALSE(touch.needsMouseEvent) << "touch devices fire from the update";
}

TEST_F(ButtonEntity, ATextPictureIsTintedAndANullPictureIsRefused) {
    Button text(Button::TextPicture{"Go", 20, std::nullopt}, nullptr);
    EXPECT_NE(dynamic_cast<net::reruveruz::graphics::Text*>(text.image.get()), nullptr);
    EXPECT_EQ(text.image->get_color(), 0xA0A0A0);
    // The null is given a pointer type so that it reaches the constructor for pictures and not the
    // one for text.
    EXPECT_THROW(Button(std::shared_ptr<Image>(), nullptr), platform::Error);
}

} // namespace
