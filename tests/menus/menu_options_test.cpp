/*
 * Tests a list of menu rows: where layout puts them, how keys and the pointer move the selection,
 * how the rows fade, and where the highlight bar is drawn. Most tests finish the intro, show a
 * list, then send input and step the clock, because repeats, glides and fades are all counted in
 * updates. Results are read straight from the list's fields. The bar exists only as drawing in the
 * content's graphics, so a test calls render() before it measures the bar.
 */
#include "menus/menu_fixture.h"

#include <cmath>

#include "engine/Tweener.h"

using namespace menutest;

namespace {

class OptionList : public MenuTest {};

TEST_F(OptionList, RowsAreSpacedByEqualGapsBelowTheStartLine) {
    startMenu();
    struct Case {
        double startY;
        std::vector<double> heights;
    };
    for (const Case& c : {Case{100, {50, 60, 70}}, Case{0, {40}}, Case{200.4, {10, 10, 10, 10, 10, 10}}}) {
        SCOPED_TRACE(c.startY);
        auto list = std::make_shared<MenuOptions>();
        list->parent = &menu();
        list->contentStartY = c.startY;
        double sum = 0;
        for (double h : c.heights) {
            // Width depends on height, so rows of unlike heights also differ in width and each
            // needs its own x to be centred.
            list->items.push_back(box(80 + h, h));
            sum += h;
        }
        list->doLayout();

        // No start line of its own: the title screen's.
        const double start = c.startY == 0 ? menu().contentStartY : std::floor(c.startY + 0.5);
        // The free height is split into n + 3 gaps: two above the first row, n - 1 between rows
        // and two below the last. The first case has three rows, so its free height is divided by
        // 6. A start line of 200.4 is rounded to 200 before the division.
        const double gap = (G::LAYOUT_SIZE - start - sum) / (c.heights.size() + 3);
        double top = start + 2 * gap;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            const auto& row = list->items[i];
            EXPECT_NEAR(row->y(), top, 1e-9) << "row " << i;
            EXPECT_DOUBLE_EQ(row->x(), (G::LAYOUT_SIZE - row->width()) / 2) << "centred";
            EXPECT_EQ(row->parent(), list->content.get());
            top += c.heights[i] + gap;
        }
        // The loop leaves top one gap below the last row, so top - gap is that row's bottom edge.
        EXPECT_NEAR(G::LAYOUT_SIZE - (top - gap), 2 * gap, 1e-9) << "two gaps stay free below the last row";
        EXPECT_TRUE(list->ready);
    }
}

TEST_F(OptionList, AYBeforeLayoutIsAnOffsetAndSlidersShareOneRightEdge) {
    startMenu();
    auto list = std::make_shared<MenuOptions>();
    list->contentStartY = 100;
    auto shortLabel = list->addSlider("Fx", 0.5);
    auto longLabel = list->addSlider("A much longer label", 0.5);
    auto offset = box(100, 40);
    // A y set before layout is added to the place the row would get, so this row must end up 7
    // lower than its slot.
    offset->setY(7);
    list->items.push_back(offset);
    list->doLayout();

    const double widest = std::max(shortLabel->width(), longLabel->width());
    EXPECT_GT(longLabel->width(), shortLabel->width());
    // The widest slider is centred and sets the right edge. A shorter one is moved right until it
    // ends on the same line, so it is not centred itself.
    EXPECT_NEAR(shortLabel->x() + shortLabel->width(), G::LAYOUT_SIZE / 2 + widest / 2, 1e-9);
    EXPECT_NEAR(longLabel->x() + longLabel->width(), G::LAYOUT_SIZE / 2 + widest / 2, 1e-9);

    // Three rows give 3 + 3 = 6 gaps, and 40 is the height of the plain box.
    const double gap = (G::LAYOUT_SIZE - 100 - shortLabel->height() - longLabel->height() - 40) / 6;
    EXPECT_NEAR(offset->y(), 7 + longLabel->y() + longLabel->height() + gap, 1e-9);
}

TEST_F(OptionList, AHeldKeyRepeatsAfter16UpdatesThen9ThenEvery7AndTheBarSpeedsUp) {
    startMenu();
    finishIntro();
    auto list = listOf(10);
    show(list);

    press(DOWN);
    update();
    ASSERT_EQ(list->selected, 1) << "the press moves at once";
    EXPECT_DOUBLE_EQ(list->highlightTween->_target, 10);
    // Updates after the press at which the selection moves on.
    const std::vector<std::pair<int, int>> moves = {{16, 2}, {25, 3}, {32, 4}, {39, 5}, {46, 6}};
    int at = 0;
    for (const auto& [frame, row] : moves) {
        // Stops one update short of the expected move, so a repeat that comes early is caught as
        // well as one that comes late. For the move at 25, 8 updates run here and the ninth
        // follows below.
        update(frame - at - 1);
        EXPECT_EQ(list->selected, row - 1) << "not yet at " << frame;
        update();
        at = frame;
        EXPECT_EQ(list->selected, row) << "at " << frame;
        // The glide gets shorter while the key is held: 10 for the press itself, 9 for the repeat
        // at 16, and 8 from the repeat at 25 onwards.
        EXPECT_DOUBLE_EQ(list->highlightTween->_target, frame > 20 ? 8 : 9);
    }
    // Row 6 was reached at 46, and the three rows left need 21 more updates at 7 each, so 100 runs
    // well past the end of the list.
    update(100);
    EXPECT_EQ(list->selected, 9) << "the last row holds";
    release(DOWN);
    update(12);
    EXPECT_DOUBLE_EQ(list->highlight, 9) << "the bar comes to rest on the row";

    tap(UP);
    EXPECT_EQ(list->selected, 8);
    // A fresh press starts the repeat count again, so the long hold before it must not shorten the
    // next delay.
    EXPECT_EQ(list->framesSincePress, 0);
}

TEST_F(OptionList, TheSelectionStopsAtBothEndsAndSkipsRowsWithoutCallback) {
    startMenu();
    finishIntro();
    auto list = std::make_shared<MenuOptions>();
    list->addOption("a", [] {});
    // A row without a callback goes into items but not into buttons. The two indices therefore
    // differ after it: "b" is items[2] but buttons[1].
    auto info = list->addOption("information");
    list->addOption("b", [] {});
    show(list);

    tap(UP);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(list->highlightTween, nullptr) << "no move, no glide";
    tap(DOWN);
    EXPECT_EQ(list->selected, 1);
    EXPECT_EQ(list->buttons[1], list->items[2]) << "the information line is never selected";
    tap(DOWN);
    EXPECT_EQ(list->selected, 1);
    EXPECT_NE(info->parent(), nullptr) << "but it is laid out and shown";
}

TEST_F(OptionList, TheSidewaysRowMovesOnFreshPressesAndTheBarJumpsAcrossIt) {
    startMenu();
    finishIntro();
    auto list = listOf(4);
    // Rows 2 and 3 now lie side by side, while 0 and 1 are still stacked above them.
    list->sidewaysFrom = 2;
    show(list);

    tap(DOWN);
    tap(DOWN);
    ASSERT_EQ(list->selected, 2);
    tap(DOWN);
    EXPECT_EQ(list->selected, 2) << "down inside the row does nothing";
    tap(RIGHT);
    EXPECT_EQ(list->selected, 3);
    tap(RIGHT);
    EXPECT_EQ(list->selected, 3);
    // Lets the bar settle on row 3, so that the next glide starts from there.
    update(12);

    tap(UP);
    EXPECT_EQ(list->selected, 1) << "up leaves the row for the row above it";
    EXPECT_EQ(list->highlightFrom, 1);
    EXPECT_EQ(list->highlightTo, 3);
    // Four updates leave the glide unfinished, which the checks on t below depend on.
    update(4);
    list->render();
    // Mid-way the bar lies between rows 3 and 1, never on row 2 alone.
    const double t = (list->highlight - 1) / 2;
    ASSERT_GT(t, 0);
    ASSERT_LT(t, 1);
    const auto bounds = list->content->graphics().bounds(false);
    // The bar is placed between the two end rows by t alone. With highlight at 2, t is 0.5 and the
    // bar lies halfway between rows 1 and 3, wherever row 2 is.
    EXPECT_NEAR(bounds.y, FP::lerp(list->buttons[1]->y(), list->buttons[3]->y(), t), 1e-9);

    // With the row starting at 1, a move from 2 to 0 has no lower end and
    // passes over row 1.
    auto other = listOf(3);
    other->sidewaysFrom = 1;
    show(other);
    // Down already enters the sideways row at 1, so it takes a right press to reach 2.
    tap(DOWN);
    tap(RIGHT);
    ASSERT_EQ(other->selected, 2);
    update(12);
    tap(UP);
    EXPECT_EQ(other->selected, 0);
    EXPECT_EQ(other->highlightFrom, 0);
}

TEST_F(OptionList, FadesAreStaggeredByTheNumberOfRows) {
    startMenu();
    finishIntro();
    struct Case {
        int rows;
        double scale;
        int fadeInStep;
        int fadeOutStep;
    };
    // More rows mean a shorter delay between them, so a long list does not take ever longer to
    // appear. The scale stretches only the fade in: for 13 rows it raises the step from 3 to 7,
    // while the fade-out step stays 1.
    for (const Case& c : {Case{1, 1, 30, 12}, Case{13, 1, 3, 1}, Case{13, 3, 7, 1}}) {
        SCOPED_TRACE(c.rows);
        auto list = listOf(c.rows);
        list->fadeIn(menu(), nullptr, 0, c.scale);
        const auto& last = list->items.back();
        // The first row starts at once, so the last waits for rows - 1 steps: 0 updates for one
        // row, 36 for 13 rows at step 3.
        const int lastStart = (c.rows - 1) * c.fadeInStep;
        for (int i = 0; i < lastStart; ++i) FP::tweener->updateTweens();
        EXPECT_EQ(last->alpha(), 0) << "the last row starts after the others";
        FP::tweener->updateTweens();
        EXPECT_GT(last->alpha(), 0);
        // One update of the fade has already run and one follows the loop, which makes 2 *
        // fadeInStep in all. At step 3 that is 1 + 4 + 1 = 6.
        for (int i = 1; i < 2 * c.fadeInStep - 1; ++i) FP::tweener->updateTweens();
        EXPECT_LT(last->alpha(), 1);
        FP::tweener->updateTweens();
        EXPECT_EQ(last->alpha(), 1) << "each row fades over two steps";

        bool called = false;
        list->fadeOut([&] { called = true; });
        EXPECT_TRUE(list->busy);
        // One row gives 1 * 12 + 6 = 18 updates, 13 rows give 13 * 1 + 6 = 19.
        const int end = c.rows * c.fadeOutStep + 6;
        for (int i = 0; i < end - 1; ++i) FP::tweener->updateTweens();
        EXPECT_FALSE(called);
        FP::tweener->updateTweens();
        EXPECT_TRUE(called) << "the callback comes 6 updates after the last row began";
        EXPECT_FALSE(list->busy);
        EXPECT_EQ(list->content->parent(), nullptr) << "released";
    }
}

TEST_F(OptionList, SelectRunsTheRowButNotWhileTheListFadesOut) {
    startMenu();
    finishIntro();
    int runs = 0;
    auto list = std::make_shared<MenuOptions>();
    list->addOption("count", [&] { ++runs; });
    show(list);

    tap(SELECT);
    EXPECT_EQ(runs, 1);
    list->fadeOut();
    tap(SELECT);
    EXPECT_EQ(runs, 1);
    // A single row is gone after 18 updates, so 30 cover the whole fade and would show a callback
    // that was only delayed.
    update(30);
    EXPECT_EQ(runs, 1);

    auto empty = std::make_shared<MenuOptions>();
    empty->doCallback(0); // nothing to run: no error
}

TEST_F(OptionList, AClickWithTouchInputRunsTheRowUnderThePointer) {
    startMenu();
    finishIntro();
    std::vector<int> runs;
    auto list = std::make_shared<MenuOptions>();
    for (int i = 0; i < 3; ++i) list->addOption("row " + std::to_string(i), [&runs, i] { runs.push_back(i); });
    show(list);
    // This flag is global and outlives the list, so it is put back at the end of the test.
    G::touchInput = true;

    const auto& target = list->buttons[2];
    // Mouse events take stage coordinates, so the middle of the row is converted from the row's
    // own space.
    const platform::Point inside = target->localToGlobal({target->width() / 2, target->height() / 2});
    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, inside.x, inside.y, true);
    update();
    stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, inside.x, inside.y, false);
    EXPECT_EQ(runs, std::vector<int>({2}));
    EXPECT_EQ(list->selected, 2);
    EXPECT_DOUBLE_EQ(list->highlight, 2) << "the bar jumps without a glide";

    const platform::Point corner = target->localToGlobal({target->width(), target->height()});
    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, corner.x, corner.y, true);
    update();
    stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, corner.x, corner.y, false);
    EXPECT_EQ(runs, std::vector<int>({2, 2})) << "the box's edges belong to the row";

    stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, 2, 2, true);
    update();
    EXPECT_EQ(runs.size(), 2u) << "a click beside every row does nothing";
    G::touchInput = false;
}

TEST_F(OptionList, TheBarCoversTheSelectedRowAndFadesWithIt) {
    startMenu();
    finishIntro();
    auto list = std::make_shared<MenuOptions>();
    auto text = list->addOption("text row", [] {});
    auto slider = list->addSlider("slider", 0.5);
    show(list);
    update(60);

    list->render();
    auto bar = list->content->graphics().bounds(false);
    EXPECT_NEAR(bar.x, text->x() - 5, 1e-9);
    // A text row's bar begins at the row's own top and puts all 10 extra units of height below it.
    // The slider's bar further down splits them, 5 above and 5 below.
    EXPECT_NEAR(bar.y, text->y(), 1e-9);
    EXPECT_NEAR(bar.width, text->width() + 10, 1e-9);
    EXPECT_NEAR(bar.height, text->textHeight() + 10, 1e-9) << "the laid-out text, not the box";

    tap(DOWN);
    update(12);
    list->render();
    bar = list->content->graphics().bounds(false);
    EXPECT_NEAR(bar.y, slider->y() - 5, 1e-9) << "a slider row's bar starts 5 above it";
    EXPECT_NEAR(bar.height, slider->height() + 10, 1e-9);

    list->highlight = -1;
    list->render();
    EXPECT_TRUE(list->content->graphics().empty()) << "-1 hides the bar";
}

} // namespace
