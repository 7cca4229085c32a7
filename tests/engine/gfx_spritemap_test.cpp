/*
 * Checks which cell of a sheet a sprite map shows, and when. sheet() writes each cell's number
 * into its colour, so shown() can read the frame back from the buffer, while get_frame() and
 * get_index() give the map's own account of it. Frames are chosen directly or by a playing
 * animation, which update() moves along at its rate; a direct choice stops the animation. Passing
 * the end of a list runs the callback and either loops or completes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/FP.h"
#include "engine/graphics/Spritemap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

using namespace net::reruveruz;
using namespace net::reruveruz::graphics;

namespace {

// A sheet of w × h cells of 4 × 4 pixels; cell n is filled with the colour 0xFF0000nn.
std::shared_ptr<platform::BitmapData> sheet(int columns, int rows, int widthPixels = 0) {
    // A given pixel width can cut the last column short; the fill is clipped at the bitmap's edge.
    auto b = std::make_shared<platform::BitmapData>(widthPixels ? widthPixels : columns * 4, rows * 4, true, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            b->fillRect(platform::Rectangle(c * 4, r * 4, 4, 4), 0xFF000000u | static_cast<uint32_t>(r * columns + c));
    return b;
}

// The cell number shown, read back from the buffer's top-left pixel.
uint32_t shown(const Spritemap& s) { return s._buffer->getPixel32(0, 0) & 0xFF; }

class Spritemaps : public ::testing::Test {
protected:
    enginetest::EngineState state;
};

} // namespace

TEST_F(Spritemaps, GridOfFrames) {
    auto s = std::make_shared<Spritemap>(std::make_shared<platform::BitmapData>(100, 40), 32, 32);
    EXPECT_EQ(s->get_columns(), 4) << "a partial cell counts";
    EXPECT_EQ(s->get_rows(), 2);
    EXPECT_EQ(s->get_frameCount(), 8);
    s->set_frame(3);
    EXPECT_EQ(*s->_rect, platform::Rectangle(96, 0, 32, 32));

    // Column and row wrap separately: (5, 3) becomes (1, 1), and 1 × 4 + 1 = 5. The negative
    // column isn't wrapped, so (−1, 0) gives −1.
    struct Case {
        int32_t column, row, frame;
    } cases[] = {{1, 1, 5}, {5, 3, 5}, {-1, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(s->getFrame(c.column, c.row), c.frame) << c.column << "," << c.row;

    // With no cell size the sheet is one frame, and 5 wraps to 0.
    auto whole = std::make_shared<Spritemap>(sheet(1, 1));
    EXPECT_EQ(whole->get_frameCount(), 1);
    EXPECT_EQ(whole->set_frame(5), 0);
    EXPECT_THROW(Spritemap(std::make_shared<platform::BitmapData>(0, 0)), platform::Error) << "no frames";
}

TEST_F(Spritemaps, FrameChoicesWrapAndStopAnimations) {
    auto s = std::make_shared<Spritemap>(sheet(4, 2), 4, 4);
    struct Case {
        int32_t value, frame;
    } cases[] = {{-1, 7}, {8, 0}, {13, 5}};
    for (const Case& c : cases) {
        s->set_frame(c.value);
        EXPECT_EQ(s->get_frame(), c.frame) << c.value;
        EXPECT_EQ(shown(*s), static_cast<uint32_t>(c.frame)) << c.value;
    }
    s->add("run", {1, 2});
    s->play("run");
    s->setFrame(2, 1);
    EXPECT_EQ(s->get_currentAnim(), "") << "a frame choice stops the animation";
    EXPECT_EQ(shown(*s), 6u);
    for (int i = 0; i < 20; ++i) {
        s->randFrame();
        EXPECT_LT(s->get_frame(), 8);
        EXPECT_GE(s->get_frame(), 0);
    }
    // An index of −1 counts from the end of {1, 2}, giving frame 2.
    s->setAnimFrame("run", -1);
    EXPECT_EQ(s->get_frame(), 2);
    s->setAnimFrame("nothing", 0); // no animation of that name: nothing changes
    EXPECT_EQ(s->get_frame(), 2);
}

TEST_F(Spritemaps, CellsOutsideTheSheetShowTransparent) {
    auto s = std::make_shared<Spritemap>(sheet(4, 2), 4, 4);
    // Frame 5 first fills the buffer, so the zeros below prove that it was cleared. Whole pixels
    // are compared because shown() gives 0 both for cell 0 and for a transparent pixel.
    s->set_frame(5);
    s->setFrame(-1, 0); // frame −1: a cell left of and above the sheet
    EXPECT_EQ(s->get_frame(), -1);
    EXPECT_EQ(s->_buffer->getPixel32(0, 0), 0u);
    EXPECT_EQ(s->_buffer->getPixel32(3, 3), 0u);

    // A 10-pixel-wide sheet of 4-pixel cells: the third cell is half outside.
    auto partial = std::make_shared<Spritemap>(sheet(3, 1, 10), 4, 4);
    partial->set_frame(1);
    partial->set_frame(2);
    EXPECT_EQ(partial->_buffer->getPixel32(1, 0), 0xFF000002u);
    EXPECT_EQ(partial->_buffer->getPixel32(2, 0), 0u) << "no pixels left from frame 1";
}

TEST_F(Spritemaps, AddWrapsTheCallersList) {
    auto s = std::make_shared<Spritemap>(sheet(4, 2), 4, 4);
    std::vector<int32_t> frames = {0, 9, -1};
    auto anim = s->add("a", frames, 1);
    // The wrapped numbers are written back into the vector passed in: 9 − 8 = 1 and −1 + 8 = 7.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 7}));
    EXPECT_EQ(anim->get_frameCount(), 3);
    EXPECT_EQ(anim->_parent, s.get());
}

TEST_F(Spritemaps, LoopingRatesAndCallbacks) {
    // The rate adds up and whole steps are taken from it. At 2.5 the sums are 2.5, 3, 2.5, 3, 2.5,
    // giving 2, 3, 2, 3, 2 steps; those 12 steps pass the end of a three-entry list four times,
    // one callback each. At 0.25 the first step comes on the fourth update.
    struct Case {
        double frameRate;
        std::vector<int32_t> frames; // shown after each update
        int callbacks;
    } cases[] = {
        {0.25, {0, 0, 0, 1, 1, 1, 1, 2}, 0},
        {2.5, {2, 2, 1, 1, 0}, 4}, // two steps, then three, in turn
    };
    for (const Case& c : cases) {
        int calls = 0;
        auto s = std::make_shared<Spritemap>(sheet(4, 1), 4, 4, [&] { ++calls; });
        s->add("loop", {0, 1, 2}, c.frameRate);
        s->play("loop");
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            s->update();
            seen.push_back(s->get_frame());
        }
        EXPECT_EQ(seen, c.frames) << "rate " << c.frameRate;
        EXPECT_EQ(calls, c.callbacks) << "rate " << c.frameRate;
    }
}

TEST_F(Spritemaps, OneShotAnimationsFinishOnTheirLastEntry) {
    int calls = 0;
    auto s = std::make_shared<Spritemap>(sheet(4, 1), 4, 4, [&] { ++calls; });
    s->add("once", {3, 2, 1}, 1, false);
    ASSERT_NE(s->play("once"), nullptr);
    EXPECT_EQ(s->get_frame(), 3);
    s->update();
    s->update();
    EXPECT_EQ(s->get_frame(), 1);
    EXPECT_FALSE(s->complete);
    // The last entry is held until one more update completes the animation; the index stays at 2
    // instead of running past the list.
    s->update();
    EXPECT_TRUE(s->complete);
    EXPECT_EQ(s->get_index(), 2);
    EXPECT_EQ(calls, 1);
    s->update();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(s->play("once"), nullptr);
    EXPECT_TRUE(s->complete) << "the current name without reset changes nothing";
    s->play("once", true);
    EXPECT_FALSE(s->complete);
    EXPECT_EQ(s->get_index(), 0);

    // An unknown name stops playback: frame and index go to 0 and the map counts as complete.
    EXPECT_EQ(s->play("missing"), nullptr);
    EXPECT_EQ(s->get_frame(), 0);
    EXPECT_TRUE(s->complete);
    EXPECT_EQ(s->get_currentAnim(), "");
    EXPECT_EQ(s->get_index(), 0);
}

TEST_F(Spritemaps, PlayFromAFrameStepsToListEntryOne) {
    auto s = std::make_shared<Spritemap>(sheet(4, 1), 4, 4);
    s->add("walk", {3, 2, 1, 0}, 1);
    // The start frame picks what is shown but leaves the index at 0, so the next update goes to
    // entry 1, not 3.
    s->play("walk", false, 2);
    EXPECT_EQ(s->get_frame(), 1) << "list entry 2";
    EXPECT_EQ(s->get_index(), 0);
    s->update();
    EXPECT_EQ(s->get_frame(), 2) << "then list entry 1";
    s->set_index(-1);
    EXPECT_EQ(s->get_frame(), 0) << "a negative index counts from the end";
    s->add("empty", std::vector<int32_t>{});
    // The name has become current by the time the error is thrown, so update() must cope with an
    // empty list.
    EXPECT_THROW(s->play("empty"), platform::Error);
    s->update(); // an empty animation made current does nothing
    EXPECT_EQ(s->get_currentAnim(), "empty");
}

TEST_F(Spritemaps, FlippedSheetsMirrorTheCell) {
    auto s = std::make_shared<Spritemap>(sheet(4, 1), 4, 4);
    s->set_flipped(true);
    // Mirroring reverses the order of the cells too, so frame 0 lies at 16 − 0 − 4 = 12 and frame
    // 2 at 16 − 8 − 4 = 4.
    EXPECT_EQ(s->_rect->x, 12) << "frame 0 from the right end of the mirrored sheet";
    EXPECT_EQ(shown(*s), 0u);
    s->set_frame(2);
    EXPECT_EQ(shown(*s), 2u);
}
