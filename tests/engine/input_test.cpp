/*
 * Drives the static Input class by sending key and mouse events through a Stage, then reads back
 * what it recorded. Events change the state at once; Input::update() marks the end of a frame,
 * dropping the pressed and released marks while held keys stay held, and applying the requested
 * mouse cursor. Typed text builds up separately in Input::keyString, from the character code and
 * not the key code. The last test checks the table of key names by itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/KeyboardEvent.h"
#include "platform/Mouse.h"
#include "platform/MouseEvent.h"
#include "platform/Stage.h"

using namespace net::reruveruz;
using utils::Input;
using utils::Key;

namespace {

class InputTest : public ::testing::Test {
protected:
    enginetest::EngineState state;
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(100, 100);

    InputTest() {
        // Input::enable() takes no argument, so the stage is put in FP first. FP::stage is a raw
        // pointer; the fixture's shared_ptr keeps the stage alive for the whole test.
        FP::stage = stage.get();
        Input::enable();
    }
    // The pointer's visibility and shape belong to the platform, not to the fixture, and this runs
    // even when an assertion has ended the test early.
    ~InputTest() override {
        platform::Mouse::show();
        platform::Mouse::setCursor("auto");
    }
    void down(int code, int ch = 0) { stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, code, ch); }
    void up(int code) { stage->dispatchKey(platform::KeyboardEvent::KEY_UP, code, 0); }
    // Each character goes out under the same key code, since the text depends on the character
    // code alone. It steps through bytes, so it suits ASCII only; an accented letter needs down()
    // with its full code.
    void type(const std::string& text) {
        for (char c : text) {
            down(Key::A, c);
            up(Key::A);
        }
    }
};

} // namespace

TEST_F(InputTest, APressIsSeenByExactlyOneUpdate) {
    down(Key::LEFT);
    EXPECT_TRUE(Input::pressed(Key::LEFT));
    EXPECT_TRUE(Input::check(Key::LEFT));
    Input::update();
    EXPECT_FALSE(Input::pressed(Key::LEFT));
    EXPECT_TRUE(Input::check(Key::LEFT)) << "held until it goes up";
    down(Key::LEFT); // auto-repeat: no new press
    EXPECT_FALSE(Input::pressed(Key::LEFT));
    Input::update();
    up(Key::LEFT);
    EXPECT_TRUE(Input::released(Key::LEFT));
    EXPECT_FALSE(Input::check(Key::LEFT));
    Input::update();
    EXPECT_FALSE(Input::released(Key::LEFT));
    up(Key::LEFT); // not held: ignored
    EXPECT_FALSE(Input::released(Key::LEFT));

    // Down and up between two updates: pressed and released, never held.
    down(Key::A);
    up(Key::A);
    // Pressed and released are kept apart from the held state, so a tap that starts and ends
    // between two updates is still noticed.
    EXPECT_TRUE(Input::pressed(Key::A));
    EXPECT_TRUE(Input::released(Key::A));
    EXPECT_FALSE(Input::check(Key::A));
}

TEST_F(InputTest, AnyKeyAndNamedInputs) {
    EXPECT_FALSE(Input::check(Key::ANY));
    down(Key::SPACE);
    EXPECT_TRUE(Input::check(Key::ANY));
    EXPECT_TRUE(Input::pressed(Key::ANY));
    EXPECT_FALSE(Input::released(Key::ANY));
    Input::update();
    EXPECT_FALSE(Input::pressed(Key::ANY));
    up(Key::SPACE);
    // Asking for -7 matches the release of SPACE, and the name defined as -1 below answers for
    // whatever key is held.
    EXPECT_TRUE(Input::released(-7));

    Input::define("left", {Key::LEFT, Key::A});
    Input::define("anything", {-1});
    EXPECT_FALSE(Input::check("left"));
    down(Key::A);
    EXPECT_TRUE(Input::check("left"));
    EXPECT_TRUE(Input::pressed("left"));
    EXPECT_TRUE(Input::check("anything"));
    EXPECT_FALSE(Input::check("undefined"));
    EXPECT_FALSE(Input::pressed("undefined"));
    EXPECT_EQ(Input::keys("undefined"), nullptr);
    // Key::A is still held from above, so check("up") can be true only because of the key pushed
    // after the define.
    auto shared = std::make_shared<Input::KeyList>(Input::KeyList{Key::UP});
    Input::define("up", shared);
    shared->push_back(Key::A); // the stored list is the caller's own
    EXPECT_TRUE(Input::check("up"));

    Input::clear();
    EXPECT_FALSE(Input::check(Key::A));
    EXPECT_FALSE(Input::pressed(Key::A));
    EXPECT_NE(Input::keys("left"), nullptr) << "named inputs survive clear";
}

TEST_F(InputTest, CodesOutsideTheTableOnlyTouchText) {
    // Codes 300 and -3 still reach the last-key fields and the text, but are never recorded as
    // held, so even the any-key query stays false.
    down(300, 'x');
    down(-3, 'y');
    EXPECT_EQ(Input::lastKey, -3);
    EXPECT_EQ(Input::lastKeyCharCode, 'y');
    EXPECT_EQ(Input::keyString, "xy");
    EXPECT_FALSE(Input::check(Key::ANY));
    EXPECT_FALSE(Input::check(300));
    EXPECT_FALSE(Input::pressed(300));
}

TEST_F(InputTest, TypedText) {
    type("ab");
    down(Key::BACKSPACE, 8);
    type("c");
    EXPECT_EQ(Input::keyString, "ac");
    Input::keyString.clear();
    down(Key::BACKSPACE, 8);
    EXPECT_EQ(Input::keyString, "");
    down(Key::ENTER, 13);
    down(Key::DELETE, 127);
    EXPECT_EQ(Input::keyString, "") << "control characters are not text";

    // At the 101st character the text holds 100, which is not over the limit, so nothing is cut
    // and it grows to 101. The z then finds 101, cuts to the last 100 and appends, giving 101
    // again.
    std::string hundredOne(101, 'q');
    type(hundredOne);
    EXPECT_EQ(Input::keyString.size(), 101u) << "trimmed before the append: 101, not 100";
    type("z");
    EXPECT_EQ(Input::keyString, std::string(100, 'q') + "z");

    Input::keyString.clear();
    // This letter takes two bytes in UTF-8, so a backspace that removed a single byte would leave
    // a broken half behind.
    down(0, 0x00E9); // é: counted and removed as one character
    down(Key::BACKSPACE, 8);
    EXPECT_EQ(Input::keyString, "");
}

TEST_F(InputTest, MouseButtonsWheelAndCursor) {
    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, 5, 5, true);
    EXPECT_TRUE(Input::mouseDown);
    EXPECT_FALSE(Input::mouseUp);
    EXPECT_TRUE(Input::mousePressed);
    Input::update();
    EXPECT_FALSE(Input::mousePressed);
    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, 5, 5, true);
    EXPECT_FALSE(Input::mousePressed) << "a second down without an up is not a new press";
    stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, 5, 5, false);
    EXPECT_TRUE(Input::mouseReleased);
    EXPECT_TRUE(Input::mouseUp);
    Input::update();
    EXPECT_FALSE(Input::mouseReleased);

    stage->dispatchMouse(platform::MouseEvent::MOUSE_WHEEL, 5, 5, false, 3);
    Input::update();
    EXPECT_TRUE(Input::mouseWheel) << "only reading the delta clears it";
    EXPECT_EQ(Input::get_mouseWheelDelta(), 3);
    EXPECT_EQ(Input::get_mouseWheelDelta(), 0);

    stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, 12.5, 7.4, false);
    EXPECT_EQ(Input::get_mouseFlashX(), 13);
    EXPECT_EQ(Input::get_mouseFlashY(), 7);
    utils::MousePosition::x = 44;
    EXPECT_EQ(Input::get_mouseX(), 44) << "the game's stored position, unchanged";

    // Assigning the cursor only stores the wish; the platform pointer follows at the next update,
    // and a named cursor also brings a hidden pointer back.
    Input::mouseCursor = "hide";
    EXPECT_TRUE(platform::Mouse::visible());
    Input::update();
    EXPECT_FALSE(platform::Mouse::visible());
    Input::mouseCursor = "button";
    Input::update();
    EXPECT_TRUE(platform::Mouse::visible());
    EXPECT_EQ(platform::Mouse::cursor(), "button");
}

TEST(Key, Names) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{65, "A"},           {90, "Z"},      {112, "F1"},          {126, "F15"},
                          {96, "NUMPAD 0"},    {105, "NUMPAD 9"}, {15, "WINDOWS"},    {20, "CAPS LOCK"},
                          {33, "PAGE UP"},     {108, "NUMPAD ENTER"}, {144, "NUM LOCK"}, {32, "SPACE"}};
    for (const auto& c : cases) EXPECT_EQ(Key::name(c.code), std::optional<std::string>(c.name)) << c.code;
    // A code without a name gives an empty optional, also when it is negative or as large as 300.
    for (int code : {-1, 48, 57, 219, 221, 300, 200}) EXPECT_FALSE(Key::name(code)) << code;
}
