#include "levelselect/levelselect_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/Screen.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "engine/utils/MousePosition.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"

using namespace maptest;
using net::reruveruz::utils::Input;

namespace {

constexpr uint32_t OPAQUE = 0xFF000000;
const uint32_t YELLOW = OPAQUE | 0xFCCD56, PALE_YELLOW = OPAQUE | 0xFFF5DD;
const uint32_t BLUE = OPAQUE | 0x7EA7D8, PALE_BLUE = OPAQUE | 0xEAF3FF;
const uint32_t PINK = OPAQUE | 0xF2A7C3;

class Buttons : public MapTest {};

// From the outer edge inward along one side: the transparent gap between
// groups, then the band in the group's strong colour, then the square.
void expectBorder(LevelButton& b, int x0, int y0, int dx, int dy, uint32_t band, uint32_t inside) {
    const int gap = static_cast<int>(std::floor(G::LEVELPACK_BORDER_SIZE * 0.5 + 0.5));
    const int width = G::COMPLETED_BORDER_SIZE + gap;
    auto& pic = *b.image->_buffer;
    for (int k = 0; k < width + 2; ++k) {
        SCOPED_TRACE(k);
        const uint32_t expected = k < gap ? 0u : k < width ? band : inside;
        EXPECT_EQ(pic.getPixel32(x0 + dx * k, y0 + dy * k) & (expected ? 0xFFFFFFFF : 0xFF000000), expected);
    }
}

TEST_F(Buttons, EachStateShowsItsSquareWithGroupBorders) {
    startCampaign(smallCampaign());
    complete(1);
    openMap();
    const int side = room().buttons[1]->image->get_width();
    const int mid = side / 2;
    ASSERT_EQ(side, G::LEVEL_BUTTON_SIZE - G::LEVEL_SPACING);

    // Solved (1): its drawing on the strong colour; only the gap at the
    // group's outer edges (left, top, bottom), none toward level 2.
    LevelButton& solved = button(1);
    EXPECT_TRUE(solved.active);
    expectBorder(solved, mid, 0, 0, 1, YELLOW, YELLOW);
    EXPECT_EQ(shownPixel(solved, side - 1, mid), YELLOW) << "no gap toward a level of the same group";

    // Open and unsolved (2): the pale square, a strong band at the outer edges.
    LevelButton& open = button(2);
    EXPECT_TRUE(open.active);
    expectBorder(open, mid, 0, 0, 1, YELLOW, PALE_YELLOW);
    expectBorder(open, mid, side - 1, 0, -1, YELLOW, PALE_YELLOW);
    EXPECT_EQ(shownPixel(open, 0, mid), PALE_YELLOW) << "level 1 on the left is in the same group";

    // Locked (4, in a group not shown yet): the plain pale square with the
    // same borders, hidden at scale 0, and no update of its own.
    LevelButton& locked = button(4);
    EXPECT_FALSE(locked.active);
    EXPECT_EQ(locked.image->scale, 0);
    expectBorder(locked, mid, 0, 0, 1, BLUE, PALE_BLUE);
    EXPECT_EQ(shownPixel(locked, mid, mid), PALE_BLUE);

    // The cached thumbnails stay clean: the borders live in each image's copy.
    EXPECT_EQ(LevelButton::snapshots[2]->getPixel32(mid, 0), PALE_YELLOW);
}

TEST_F(Buttons, BonusButtonsGetANarrowBandAndNoGap) {
    startCampaign(smallCampaign());
    G::saveData->unlockall = true;
    openMap();
    LevelButton& bonus = button(6);
    EXPECT_TRUE(bonus.isBonusLevel);
    auto& pic = *bonus.image->_buffer;
    const int mid = pic.width() / 2;
    for (int k = 0; k < G::COMPLETED_BORDER_SIZE; ++k) EXPECT_EQ(pic.getPixel32(mid, k), PINK) << k;
    EXPECT_NE(pic.getPixel32(mid, G::COMPLETED_BORDER_SIZE), PINK);
}

TEST_F(Buttons, OnlyTheSelectedOpenButtonShowsTheMovingMarker) {
    startCampaign(smallCampaign());
    openMap();
    ASSERT_EQ(LevelPack::keyboardSelected.get(), &button(1));
    const double before = LevelButton::linePos;
    update();
    // 73-pixel buttons: dashes of thickness 3, ceil(73 / 2 / 3) = 13 segments.
    EXPECT_NEAR(LevelButton::linePos - before, 13 * 0.001, 1e-12);

    // A locked button never draws it, even when named the selected one.
    update(40);
    ASSERT_EQ(button(2).image->scale, 1);
    LevelPack::keyboardSelected = room().buttons[2];
    const double still = LevelButton::linePos;
    update();
    EXPECT_EQ(LevelButton::linePos, still);
}

TEST_F(Buttons, ALockedButtonTakesNoClickAndTheArrangerOpensNothing) {
    startCampaign(smallCampaign());
    openMap();
    update(40);
    LevelButton& locked = button(2);
    ASSERT_FALSE(locked.active);
    room().camera->x = room().camera->y = 0;
    net::reruveruz::utils::MousePosition::x = static_cast<int>(locked.x) + 5;
    net::reruveruz::utils::MousePosition::y = static_cast<int>(locked.y) + 5;
    Menu::mouseInput = true;
    Input::mousePressed = true;
    room().update();
    EXPECT_FALSE(room().transitioning) << "an inactive button has no update";

    // A button outside any room has nothing to open a level through.
    LevelButton loose(1, 73, true, nullptr);
    loose.callback();
    EXPECT_FALSE(room().transitioning);

    Menu::editing = true;
    button(1).callback();
    EXPECT_FALSE(room().transitioning);
    Menu::editing = false;
    button(1).callback();
    EXPECT_TRUE(room().transitioning);
}

TEST_F(Buttons, AcceleratedPicturesAreShownUnderTheScreenBufferAtTheButtonsPlace) {
    startCampaign(smallCampaign());
    openMap();
    update(40);
    auto& container = *FP::screen->_graphicContainer;
    LevelButton& first = button(1);
    ASSERT_TRUE(first.image->_bitmap->parent() == &container);
    EXPECT_DOUBLE_EQ(first.image->_bitmap->x(), first.x - room().camera->x);
    EXPECT_DOUBLE_EQ(first.image->_bitmap->y(), first.y - room().camera->y);
    EXPECT_FALSE(button(4).image->_bitmap->parent()) << "a hidden button draws nothing";
}

// The moving marker round the selected button is a small picture of its own
// over the buttons, holding every pixel its dashes paint on the screen,
// while the screen buffer stays clear. It goes with the selection.
TEST_F(Buttons, TheMarkerIsAPictureOfItsOwnOverTheButtons) {
    startCampaign(smallCampaign());
    openMap();
    update(40);
    LevelPack& r = room();
    LevelButton& selected = button(1);
    ASSERT_EQ(LevelPack::keyboardSelected.get(), &selected);
    ASSERT_EQ(r.cursorMarks.size(), 1u);
    ASSERT_EQ(r.cursorPictures.size(), 1u);
    const LevelPack::CursorMark m = r.cursorMarks[0];
    EXPECT_NEAR(m.x + m.size / 2, selected.x + selected.width / 2 - r.camera->x, 1) << "round the button";
    EXPECT_NEAR(m.y + m.size / 2, selected.y + selected.height / 2 - r.camera->y, 1);

    auto& container = *FP::screen->_graphicContainer;
    const auto& picture = r.cursorPictures[0];
    ASSERT_TRUE(picture.bitmap->parent() == &container);
    EXPECT_GT(container.getChildIndex(picture.bitmap.get()), container.getChildIndex(selected.image->_bitmap.get()));
    const auto clear = std::make_shared<platform::BitmapData>(FP::width, FP::height, true, 0);
    EXPECT_TRUE(FP::buffer->pixels() == clear->pixels()) << "nothing drawn into the screen buffer";

    // Drawn straight onto the screen, the marker paints what the picture
    // holds at its place, and nothing outside it.
    auto whole = std::make_shared<platform::BitmapData>(FP::width, FP::height, true, 0);
    const auto buffer = std::exchange(FP::buffer, whole);
    LevelButton::dottedSquare(m.x, m.y, m.size, m.segments, m.thickness, m.color, m.phase);
    FP::buffer = buffer;
    const platform::BitmapData& pixels = *picture.pixels;
    const int px = static_cast<int>(picture.bitmap->x()), py = static_cast<int>(picture.bitmap->y());
    ASSERT_EQ(px, picture.bitmap->x());
    ASSERT_EQ(py, picture.bitmap->y());
    int painted = 0, mismatched = 0, outside = 0;
    for (int y = 0; y < FP::height; ++y)
        for (int x = 0; x < FP::width; ++x) {
            const uint32_t want = whole->getPixel32(x, y);
            const bool in = x >= px && y >= py && x < px + pixels.width() && y < py + pixels.height();
            painted += want != 0;
            if (!in) outside += want != 0;
            else mismatched += pixels.getPixel32(x - px, y - py) != want;
        }
    EXPECT_GT(painted, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(mismatched, 0);

    LevelPack::keyboardSelected = nullptr;
    update();
    EXPECT_FALSE(picture.bitmap->parent()) << "no selection, no marker";
}

TEST_F(Buttons, StatisticsWithNoPlayersShowNoShareRatherThanNaN) {
    startCampaign(smallCampaign());
    const std::string md5 = LevelData::levels[1]->md5;
    Menu::stats = nlohmann::json{{md5, {{"players", 0}, {"playerscompleted", 0}}}};
    LevelButton b(1, 73, true, nullptr);
    auto list = std::dynamic_pointer_cast<net::reruveruz::graphics::Graphiclist>(b.get_graphic());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->get_count(), 3) << "picture, text and bar";
    auto text = std::dynamic_pointer_cast<net::reruveruz::graphics::Text>(list->get_children()[1]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->get_text(), "0%\n0/0\n ");
}

} // namespace
