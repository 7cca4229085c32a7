/*
 * Tests the lists in which keys and pad buttons are bound to inputs. Choosing a row starts a wait,
 * and the next key or pad button either binds, ends the wait unbound or, for a button without a
 * picture, leaves it running. The wait is held in statics of RebindMenu and pad presses arrive
 * through the global hook Gamepad::rebindButton, so much of the code checks that neither outlives
 * its list or screen. Bindings live in InputBinding, where taking a key from another input swaps
 * the two, so every row has to be redrawn after a change.
 */
#include "menus/menu_lists_fixture.h"

#include "platform/SharedObject.h"

#include <cmath>
#include <optional>

#include "menus/InputMenu.h"
#include "menus/RebindMenu.h"
#include "platform/Bitmap.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"

using namespace listtest;

namespace {

constexpr int ENTER = 13, T = 84, Q = 81;
// PAD_STICK stands for the buttons that have no picture, which cannot be bound.
constexpr int PAD_A = 0, PAD_B = 1, PAD_BACK = 4, PAD_START = 6, PAD_STICK = 7;

class Rebinding : public MenuListTest {
protected:
    void SetUp() override {
        MenuListTest::SetUp();
        // The real pad pictures, so their sizes can be checked.
        for (const char* dir : {"images/xbox", "images/xbox/large"})
            for (const char* name : {"a", "b", "x", "y", "back", "start", "lb", "rb", "lt", "rt"})
                copyShippedAsset(std::string(dir) + "/" + name + ".png");
    }

    void TearDown() override {
        // The hook is global and is set once a list has been made, so it is cleared before the
        // next test can send it a press.
        Gamepad::rebindButton = nullptr;
        MenuListTest::TearDown();
    }

    std::shared_ptr<RebindMenu> rebindList(const std::string& mode) {
        ready();
        return open(std::make_shared<RebindMenu>(mode));
    }

    // A key as typed: its code and the character it types.
    void type(int key, int charCode = 0) {
        // Code and character are passed separately because a typed letter is bound by its
        // character, as CHARACTER_BASE + 'q', and not by its key code. Arrows type nothing and
        // pass 0. The update runs the waiting list while the key is still down.
        stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, key, charCode);
        update();
        release(key);
    }

    // Chooses the row of `action` and waits for the key.
    void wait(RebindMenu& list, const std::string& action) {
        // Input rows come first in the list, in the order of inputGroups, so the position found
        // here is also the row to select. A failed ASSERT leaves only this helper; the calling
        // test carries on.
        const auto it = std::find(list.inputGroups.begin(), list.inputGroups.end(), action);
        ASSERT_NE(it, list.inputGroups.end());
        list.selected = static_cast<int>(it - list.inputGroups.begin());
        tap(SELECT);
        ASSERT_TRUE(RebindMenu::s_rebinding);
        ASSERT_EQ(RebindMenu::s_rebindIndex, list.selected);
    }

    static std::string row(const RebindMenu& list, const std::string& action) {
        const auto it = std::find(list.inputGroups.begin(), list.inputGroups.end(), action);
        // An unknown action gives the index one past the last input, where at() throws instead of
        // reading beyond the rows.
        return list.inputButtons.at(static_cast<size_t>(it - list.inputGroups.begin()))->text();
    }

    static std::string labelId(const std::string& action) {
        std::string id = "REBIND_" + action;
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // can hold. "undo" becomes "REBIND_UNDO".
        for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return id;
    }
    // The row as it shows the key bound to the input, or no binding.
    static std::string shown(const std::string& action) {
        return s(labelId(action), InputBinding::getMappedKeyName(action));
    }
    static std::string shownBlank(const std::string& action) { return s(labelId(action), ""); }
};

TEST_F(Rebinding, TheChoiceOpensAListPerDevice) {
    ready();
    auto choice = open(std::make_shared<InputMenu>());
    EXPECT_EQ(texts(*choice), std::vector<std::string>({s("INPUTMENU_KEYBOARD"), s("INPUTMENU_GAMEPAD"),
                                                        s("MENU_BACK")}));
    tap(DOWN);
    tap(SELECT);
    settle();
    auto pad = current<RebindMenu>();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->mode, "gamepad");
    EXPECT_EQ(menu().stack.back(), choice);

    // Read while a list is built, so the lists made below lack the back row and the one already
    // open does not matter.
    G::isMobile = true;
    EXPECT_EQ(InputMenu().buttons.size(), 2u);
    EXPECT_EQ(RebindMenu("keyboard").buttons.size(), 9u) << "eight inputs and reset, no back row";
}

TEST_F(Rebinding, TheKeyboardListShowsEightInputsWhoseLabelsEndOnOneLine) {
    auto list = rebindList("keyboard");
    EXPECT_EQ(list->inputGroups,
              std::vector<std::string>({"up", "down", "left", "right", "select", "undo", "reset", "exit"}));
    ASSERT_EQ(list->buttons.size(), 10u) << "then reset-all and back; the spacer cannot be chosen";
    EXPECT_EQ(text(list->buttons[8]), s("REBIND_RESETALL"));
    // Reset-all is set at three quarters of the input rows' size before rounding: 24.375 becomes
    // 24, beside 33 for the inputs.
    EXPECT_DOUBLE_EQ(size(list->buttons[8]), std::round(50 * 0.65 * 0.75));
    EXPECT_EQ(text(list->buttons[9]), s("MENU_BACK"));
    for (const std::string& action : list->inputGroups) {
        SCOPED_TRACE(action);
        EXPECT_EQ(row(*list, action), shown(action));
        EXPECT_DOUBLE_EQ(size(list->inputButtons[0]), std::round(50 * 0.65));
    }
    // The shared right edge at 310 is measured after a refresh with false. The plain call that
    // follows leaves the list as an ordinary refresh does.
    list->updateButtonText(false);
    for (const auto& field : list->inputButtons) EXPECT_NEAR(field->x() + field->width(), 310, 1e-9);
    list->updateButtonText();
    EXPECT_TRUE(list->inputGamepadBitmaps.empty());
}

TEST_F(Rebinding, TheGamepadListPutsEachButtonPictureAfterItsLabel) {
    auto list = rebindList("gamepad");
    EXPECT_EQ(list->inputGroups, std::vector<std::string>({"select", "undo", "reset", "exit"}));
    ASSERT_EQ(list->inputGamepadBitmaps.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(list->inputGroups[i]);
        const platform::TextField& field = *list->inputButtons[i];
        const platform::Bitmap& picture = *list->inputGamepadBitmaps[i];
        EXPECT_DOUBLE_EQ(size(list->inputButtons[i]), std::round(50 * 0.9));
        // The label's key name is left blank and padding is added after it, which widens the field
        // enough for the picture to lie within the row.
        EXPECT_EQ(field.text(), shownBlank(list->inputGroups[i]) + RebindMenu::gamepadPadString());
        EXPECT_EQ(picture.bitmapData(), InputBinding::getMappedGamepadImage(list->inputGroups[i], true));
        ASSERT_NE(picture.bitmapData(), nullptr);
        // At this scale a picture 128 pixels wide takes up 15 units.
        EXPECT_DOUBLE_EQ(picture.scaleX(), 15.0 / 128);
        EXPECT_GT(picture.x(), field.x());
        EXPECT_LE(picture.x() + picture.width(), field.x() + field.width() + 1) << "the row covers its picture";
        EXPECT_DOUBLE_EQ(picture.alpha(), field.alpha()) << "fades with its row";
    }
}

TEST_F(Rebinding, ReservedKeysBindOnlyToTheirOwnInput) {
    struct Case {
        const char* name;
        std::string action;
        int key, charCode;
        bool binds;
    };
    const Case cases[] = {
        {"Enter for select", "select", ENTER, 13, true},
        {"Escape for select ends the wait", "select", EXIT, 27, false},
        {"Space for exit ends the wait", "exit", SELECT, 32, false},
        {"up arrow for down ends the wait", "down", UP, 0, false},
        {"up arrow for up", "up", UP, 0, true},
        {"left arrow for right ends the wait", "right", LEFT, 0, false},
        {"Escape for exit", "exit", EXIT, 27, true},
        {"any other key for any input", "undo", Q, 'q', true},
    };
    auto list = rebindList("keyboard");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the standard keys, or a key bound by one case would change the
        // result of the next.
        InputBinding::resetKeys();
        InputBinding::bindKey("up", 87, 'w'); // so that the up arrow is a change
        // The bindings were changed without the list, so its texts are out of date until this
        // refresh.
        list->updateButtonText();
        const int before = InputBinding::getMappedKey(c.action);
        wait(*list, c.action);
        type(c.key, c.charCode);
        EXPECT_FALSE(RebindMenu::s_rebinding);
        if (c.binds)
            EXPECT_NE(InputBinding::getMappedKey(c.action), before);
        else
            EXPECT_EQ(InputBinding::getMappedKey(c.action), before);
        EXPECT_EQ(row(*list, c.action), shown(c.action)) << "the row shows its binding again";
        // The same key could also work the menu, Escape as a way back for example. While a wait is
        // on, the list must be the only one to use it, even when the key is refused.
        EXPECT_EQ(menu().options, list) << "nothing else acted on the key";
        EXPECT_EQ(menu().goingBack, 0);
    }
}

TEST_F(Rebinding, TheRowBlinksAndEveryRowShowsTheSwapOfTheBindingService) {
    auto list = rebindList("keyboard");
    wait(*list, "undo");
    update();
    EXPECT_EQ(row(*list, "undo"), s("REBIND_UNDO", "  ")) << "blank first";
    // The prompt alternates between blank and underscore. It starts blank, and 30 more updates
    // bring it into the underscore phase.
    for (int i = 0; i < 30; ++i) update();
    EXPECT_EQ(row(*list, "undo"), s("REBIND_UNDO", "_"));
    const int selectedBefore = list->selected;
    // The down arrow is reserved for "down", so for undo it ends the wait without binding, and it
    // must not move the selection as well.
    tap(DOWN);
    EXPECT_EQ(list->selected, selectedBefore) << "the selection stays while waiting";
    ASSERT_FALSE(RebindMenu::s_rebinding) << "the arrow ended the wait";

    // Undo takes Q, then reset takes it from undo: undo gets reset's key.
    wait(*list, "undo");
    type(Q, 'q');
    // Read before the swap, since afterwards reset holds Q and its former key belongs to undo.
    const int resetKey = InputBinding::getMappedKey("reset");
    wait(*list, "reset");
    type(Q, 'q');
    EXPECT_EQ(InputBinding::getMappedKey("undo"), resetKey);
    EXPECT_EQ(row(*list, "undo"), shown("undo"));
    EXPECT_EQ(row(*list, "reset"), shown("reset"));
    EXPECT_NE(row(*list, "undo"), row(*list, "reset"));

    // The eight inputs take indices 0 to 7, so 8 is reset-all.
    list->selected = 8;
    tap(SELECT); // reset all
    EXPECT_EQ(InputBinding::getMappedKey("undo"), InputBinding::standardKeyMappings[InputBinding::UNDO]);
    EXPECT_EQ(row(*list, "undo"), shown("undo"));
    // The reset must reach the stored table too, not only the one in use, or the old key would
    // return when the bindings are next loaded.
    EXPECT_EQ(G::so->data["keyMappings"][InputBinding::UNDO], InputBinding::standardKeyMappings[InputBinding::UNDO]);
}

TEST_F(Rebinding, PadButtonsBindAsTheirTableSaysAndKeysOrStickPressesDoNot) {
    auto list = rebindList("gamepad");
    // The hook returns whether the press was used up, not whether it was bound. False lets the
    // press go on as a key; Start for select and the stick button below both return true without
    // binding.
    ASSERT_TRUE(Gamepad::rebindButton);
    EXPECT_FALSE(Gamepad::rebindButton(PAD_A)) << "idle: the press goes on as a key";

    wait(*list, "select");
    EXPECT_FALSE(list->inputGamepadBitmaps[0]->visible()) << "the prompt stands in for the picture";
    EXPECT_TRUE(Gamepad::rebindButton(PAD_START));
    EXPECT_FALSE(RebindMenu::s_rebinding) << "Start serves only to leave: the wait ends";
    EXPECT_EQ(InputBinding::getMappedGamepad("select"), PAD_A);
    EXPECT_TRUE(list->inputGamepadBitmaps[0]->visible());

    wait(*list, "exit");
    EXPECT_TRUE(Gamepad::rebindButton(PAD_STICK));
    EXPECT_TRUE(RebindMenu::s_rebinding) << "a button without a picture keeps the prompt";
    // The prompt blinks, so it has to be brought into its visible phase before it can be checked.
    for (int i = 0; i < 30; ++i) update();
    EXPECT_TRUE(list->underscoreText->visible());
    EXPECT_TRUE(Gamepad::rebindButton(PAD_START));
    EXPECT_EQ(InputBinding::getMappedGamepad("exit"), PAD_START);
    EXPECT_FALSE(RebindMenu::s_rebinding);
    // The underscore is hidden by the next update after the wait ends, not by the button press
    // itself.
    update();
    EXPECT_FALSE(list->underscoreText->visible());

    // The swap: select takes B from undo, which gets select's A.
    wait(*list, "select");
    Gamepad::rebindButton(PAD_B);
    EXPECT_EQ(InputBinding::getMappedGamepad("select"), PAD_B);
    EXPECT_EQ(InputBinding::getMappedGamepad("undo"), PAD_A);
    // Index 1 is undo, a row nobody chose, so its picture shows that the other side of a swap is
    // redrawn too.
    EXPECT_EQ(list->inputGamepadBitmaps[1]->bitmapData(), InputBinding::getMappedGamepadImage("undo", true));

    wait(*list, "reset");
    // A key ends the wait but binds nothing in either table: reset keeps both its standard button
    // and its standard key.
    type(Q, 'q');
    EXPECT_FALSE(RebindMenu::s_rebinding) << "a key ends a pad wait";
    EXPECT_EQ(InputBinding::getMappedGamepad("reset"), InputBinding::standardGamepadMappings[InputBinding::RESET]);
    EXPECT_EQ(InputBinding::getMappedKey("reset"), InputBinding::standardKeyMappings[InputBinding::RESET]);

    wait(*list, "reset");
    Gamepad::rebindButton(PAD_BACK);
    EXPECT_FALSE(RebindMenu::s_rebinding);
    EXPECT_NE(InputBinding::getMappedGamepad("reset"), PAD_BACK);
}

TEST_F(Rebinding, APadButtonEndsAKeyboardWaitAndLeavingTheListDropsAWait) {
    auto list = rebindList("keyboard");
    // This is a copy of the whole table, so a change to any input would show, not just one to
    // select.
    const auto before = InputBinding::keyMappings;
    wait(*list, "select");
    EXPECT_TRUE(Gamepad::rebindButton(PAD_A));
    EXPECT_FALSE(RebindMenu::s_rebinding);
    EXPECT_EQ(InputBinding::keyMappings, before);
    EXPECT_EQ(row(*list, "select"), shown("select"));

    wait(*list, "undo");
    // Leaves while the prompt has been blinking for a while, so the row's text has to be restored
    // from its binding.
    update(40);
    menu().back();
    // One update is enough to drop the wait. The row is checked before settle(), because it can
    // still be seen while the list fades out.
    update();
    EXPECT_FALSE(RebindMenu::s_rebinding);
    EXPECT_EQ(row(*list, "undo"), shown("undo"));
    settle();
    EXPECT_NE(menu().options, list);
}

// A wait goes with the list it waits in. A list made afterwards in the
// same storage, so at the same address, must not take the wait for its
// own: it shows every pad picture and no prompt.
TEST_F(Rebinding, AWaitGoesWithItsListAndNoListLaterAtItsAddressWaits) {
    ready();
    // std::optional keeps its value inside itself, so emplace() after reset() builds the second
    // list at the first one's address.
    std::optional<RebindMenu> list(std::in_place, "gamepad");
    // Called directly because this list is never put on the screen and so gets no keys.
    list->rebind(0);
    ASSERT_TRUE(RebindMenu::s_rebinding);
    // Kept only to compare addresses; it is not followed once the list is gone.
    const RebindMenu* const where = &*list;
    list.reset();
    EXPECT_FALSE(RebindMenu::s_rebinding);
    EXPECT_EQ(RebindMenu::s_rebindList, nullptr);

    list.emplace("gamepad");
    ASSERT_EQ(&*list, where);
    list->updateButtonText();
    EXPECT_TRUE(list->inputGamepadBitmaps[0]->visible()) << "no prompt stands in for the picture";
}

TEST_F(Rebinding, WhileWaitingTheTitleScreensKeysAndExitBelongToTheList) {
    auto list = rebindList("keyboard");
    wait(*list, "undo");
    type(T, 't');
    EXPECT_EQ(FP::get_world(), menuPtr) << "T does not leave the title screen";
    // The key code 84 was sent, but what gets bound is the typed character.
    EXPECT_EQ(InputBinding::getMappedKey("undo"), InputBinding::CHARACTER_BASE + 't');
    EXPECT_EQ(menu().options, list);

    wait(*list, "exit");
    type(EXIT, 27);
    EXPECT_EQ(menu().goingBack, 0) << "exit bound, not taken as a way back";
    EXPECT_EQ(menu().options, list);
}

TEST_F(Rebinding, AWaitEndsWithItsTitleScreenSoThePadAndExitWorkAfterwards) {
    auto list = rebindList("gamepad");
    wait(*list, "select");
    // Another screen takes over while the prompt blinks (the trade-show
    // timer, a launched level).
    FP::set_world(std::make_shared<net::reruveruz::World>());
    // The new screen is only set above; it is during this update that the wait must end.
    update();
    EXPECT_FALSE(RebindMenu::s_rebinding);
    EXPECT_FALSE(Gamepad::rebindButton(PAD_A)) << "the pad drives the game again";
    EXPECT_EQ(InputBinding::getMappedGamepad("select"), PAD_A);

    openMenu();
    finishIntro();
    // Entry 1 of the main list leads to the settings. They are opened on the new title screen to
    // show that EXIT works there, which a wait left over from the old screen would prevent.
    auto settings = std::dynamic_pointer_cast<SettingsMenu>(menu().options->callbacks.at(1).menu);
    show(settings);
    settle();
    tap(EXIT);
    settle();
    EXPECT_TRUE(menu().stack.empty()) << "exit closes lists again";
}

TEST_F(Rebinding, StoredBindingsThatFitNoKeyOrButtonDoNotBreakTheLists) {
    // Among the key codes are the largest int, a lone surrogate (0xD800) and a value above the
    // last Unicode code point, 0x10FFFF. None of them can be turned into an ordinary character for
    // a row's text.
    ready();
    // Codes no key has, characters that do not exist; select and exit kept
    // so that the lists can still be worked.
    G::so->data["keyMappings"] = {2147483647, InputBinding::CHARACTER_BASE + 0xD800, 9999, 0, 5000, -1,
                                  InputBinding::CHARACTER_BASE + 0x110005, 32, 27};
    // The pad table has numbers out of range on both sides, the stick button 7, which has no
    // picture, and button 5 three times over.
    G::so->data["gamepadMappings"] = {99, -1, 7, 8, 5, 5, 5, 12, -3};
    // Loads the stored tables into use, so it has to come after they are written and before a list
    // is built from them.
    InputBinding::init();
    for (const char* mode : {"keyboard", "gamepad"}) {
        SCOPED_TRACE(mode);
        auto list = std::make_shared<RebindMenu>(mode);
        show(list);
        settle();
        for (size_t i = 0; i < list->inputButtons.size(); ++i) EXPECT_FALSE(list->inputButtons[i]->text().empty());
        // A row index left over from a longer list.
        RebindMenu::s_rebinding = true;
        // Past the inputs of both lists, which end at index 7 for the keyboard and 3 for the
        // gamepad. The update and the pad handler each use this index, so each must drop the wait
        // without touching a row.
        RebindMenu::s_rebindIndex = 9;
        update();
        EXPECT_FALSE(RebindMenu::s_rebinding);
        RebindMenu::s_rebinding = true;
        RebindMenu::s_rebindIndex = 9;
        RebindMenu::onGamepadButtonDown(PAD_A);
        EXPECT_FALSE(RebindMenu::s_rebinding);
        wait(*list, "select");
        // Both devices are tried on each list. On the keyboard list Q binds and the pad press
        // finds no wait; on the gamepad list Q already ends the wait unbound.
        type(Q, 'q');
        Gamepad::rebindButton(PAD_A);
        update();
        EXPECT_FALSE(RebindMenu::s_rebinding);
        menu().back();
        settle();
    }
    // This binding comes from the keyboard pass, and the gamepad pass after it must leave the key
    // table alone.
    EXPECT_EQ(InputBinding::getMappedKey("select"), InputBinding::CHARACTER_BASE + 'q');
}

} // namespace
