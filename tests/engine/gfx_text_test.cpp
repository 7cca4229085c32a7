/*
 * Checks how a Text styles, measures and colours its string, by driving its setters and comparing
 * the getters with the platform field, bitmap and tint it holds inside. A text is in one of two
 * states: plain, with white glyphs coloured by a tint, or styled through set_richText, with the
 * colour painted into the glyphs. Bitmap versions tell whether a step repainted. The default
 * leading and the resizable switch are static, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Record.h"
#include "engine/graphics/Text.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/TextField.h"
#include "support/TestFiles.h"

using namespace net::reruveruz;
using namespace net::reruveruz::graphics;

namespace {

// Per character: 'b' bold, 'i' italic, 'B' both, '.' neither.
std::string styles(const Text& t) {
    // Asks for the format of one character at a time, so a run's edge shows at its exact index; an
    // unset bold or italic counts as off.
    std::string out;
    for (int i = 0; i < t._field->length(); ++i) {
        platform::TextFormat f = t._field->getTextFormat(i, i + 1);
        bool bold = f.bold.value_or(false), italic = f.italic.value_or(false);
        out += bold && italic ? 'B' : bold ? 'b' : italic ? 'i' : '.';
    }
    return out;
}

// The colour of the most opaque pixel of a bitmap (a glyph's core).
uint32_t inkColour(const platform::BitmapData& b) {
    // Starting from 0 with a strict comparison, a fully transparent bitmap yields 0, and among
    // equally opaque pixels the first in row order wins.
    uint32_t best = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if ((b.getPixel32(x, y) >> 24) > (best >> 24)) best = b.getPixel32(x, y);
    return best;
}

class Texts : public ::testing::Test {
protected:
    enginetest::EngineState state;
    void TearDown() override {
        Text::s_defaultLeading = 0;
        Text::s_resizable = true;
    }
};

} // namespace

TEST_F(Texts, MarkupRuns) {
    // An opening tag with a registered name vanishes and styles what follows it; unknown names,
    // other letter case and a stray closing tag stay as literal characters, so the capitalised Hot
    // case keeps all 12 of them unstyled. Nested styles add up: y is bold from p and italic from
    // q.
    struct Case {
        const char* markup;
        const char* text;
        const char* styled;
    } cases[] = {
        {"a<hot>b</hot>c", "abc", ".b."},
        {"a<b", "a<b", "..."},
        {"<>x", "<>x", "..."},
        {"x</hot>", "x</hot>", "......."},
        {"<Hot>x</Hot>", "<Hot>x</Hot>", "............"},
        {"<p>x<q>y</q>z</p>", "xyz", "bBb"},
        {"a<hot>bc", "abc", ".bb"}, // never closed: the run goes on to the end
        {"<q>é</q>ü<hot>x</hot>", "éüx", "i.b"},
    };
    for (const Case& c : cases) {
        Text t("");
        t.setStyle("hot", std::make_shared<platform::TextFormat>(std::nullopt, std::nullopt, std::nullopt, true));
        Record p{{"bold", true}};
        t.setStyle("p", p);
        Record q{{"italic", true}};
        t.setStyle("q", q);
        t.set_richText(std::string(c.markup));
        EXPECT_EQ(t.get_text(), c.text) << c.markup;
        EXPECT_EQ(styles(t), c.styled) << c.markup;
        EXPECT_EQ(t.get_richText(), c.markup);
    }
}

TEST_F(Texts, MeasuringAndTheGutter) {
    Text t("Hello there");
    const double measured = t._field->textWidth();
    // The 4 is a gutter of 2 pixels on either side, and the sum is rounded up: a measured 70.2
    // would give 75.
    EXPECT_EQ(t.get_textWidth(), static_cast<int32_t>(std::ceil(measured + 4)));
    EXPECT_EQ(t.get_width(), t.get_textWidth()) << "a resizable box grows to the measured size";
    EXPECT_GE(t.get_height(), t.get_textHeight());

    const int32_t wide = t.get_width();
    t.set_text("Hi");
    EXPECT_EQ(t.get_width(), wide) << "the box never shrinks";
    EXPECT_LT(t.get_textWidth(), wide);

    Text boxed("Hi", 0, 0, 100.5);
    EXPECT_EQ(boxed.get_width(), 101) << "a number is the box width, rounded";

    Text::s_resizable = false;
    Text fixed("A much longer line of text", 0, 0, 20);
    EXPECT_EQ(fixed.get_width(), 20);
    EXPECT_GT(fixed.get_textWidth(), 20);

    Text narrow("Hello there");
    // A width set by hand changes the box without making a new bitmap, and the origin is centred
    // on the box, not on the bitmap: 10 / 2 = 5.
    auto source = narrow.get_source();
    narrow.set_width(10);
    EXPECT_EQ(narrow.get_source(), source) << "the bitmap is kept, larger than the box";
    EXPECT_DOUBLE_EQ(narrow.get_scaledWidth(), 10);
    narrow.centerOrigin();
    EXPECT_EQ(narrow.originX, 5);
}

// With lines set tighter than the font's own line box, the descenders of
// the last line reach below the text's height: the picture of the text
// still holds them, whether it is painted whole or a line at a time.
TEST_F(Texts, TheLastLinesDescendersAreDrawnWholeUnderATightLineHeight) {
    const std::string file = (testsupport::testProgramFolder() / "fonts/DejaVuSans.ttf").string();
    if (!std::ifstream(file)) GTEST_SKIP() << "the game's fonts are not beside the tests";
    platform::Font::registerFont("tight-sans", file);
    platform::Font::setLineHeight("tight-sans", 1.0);
    for (const char* align : {"left", "center"}) {
        SCOPED_TRACE(align);
        // Centred lines of odd widths start between pixels and are painted
        // one at a time.
        Text t("Hello there\npy gy!", 0, 0, Record::make({{"font", "tight-sans"}, {"size", 31}, {"align", align}}));
        const double inkBottom = t._field->inkBottom();
        ASSERT_GT(inkBottom, t._field->textHeight()) << "the descenders leave the lines' box";
        const platform::BitmapData& picture = *t.get_source();
        // Last row holding a pixel with alpha above 0x40, or -1 for a blank picture. It is an
        // index, hence the + 1 when compared: an ink bottom of 60 needs row index 60 at least,
        // which leaves one pixel of slack.
        int lowest = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.getPixel32(x, y) >> 24) > 0x40) lowest = y;
        // The glyphs start below the 2-pixel gutter.
        EXPECT_GE(lowest + 1, 2 + inkBottom - 1) << "cut off at row " << lowest;
        EXPECT_LE(2 + inkBottom, t.get_height()) << "the text's box holds them";
    }
    platform::Font::setLineHeight("tight-sans", 0);
}

TEST_F(Texts, LeadingIsWholePixels) {
    Text t("x");
    // The setter drops the fraction toward zero, so -2.7 gives -2 where a floor would give -3. The
    // static default is rounded instead, which is why 2.5 becomes 3 further down.
    struct Case {
        double value;
        double leading;
    } cases[] = {{2.7, 2}, {-2.7, -2}, {0.5, 0}};
    for (const Case& c : cases) {
        t.set_leading(c.value);
        EXPECT_EQ(t._form.leading, c.leading) << c.value;
    }
    Text::s_defaultLeading = 2.5;
    Text fresh("x");
    EXPECT_EQ(fresh._form.leading, 3) << "a new text rounds the default";
}

TEST_F(Texts, OptionsAreAssignedByName) {
    auto options = Record::make({{"size", 24}, {"color", 0xFF0000}, {"width", 300}, {"align", "center"}});
    Text t("Big", 5, 6, options);
    EXPECT_EQ(t.get_size(), 24);
    EXPECT_EQ(t.get_color(), 0xFF0000);
    EXPECT_EQ(t.get_width(), 300);
    EXPECT_EQ(t.get_align(), "center");
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 6);
    EXPECT_EQ(inkColour(*t._buffer) & 0xFFFFFF, 0xFF0000u) << "white glyphs tinted red";

    EXPECT_THROW(Text("x", 0, 0, Record::make({{"colour", 1}})), platform::Error);
    Text s("x");
    // The valid field comes first, so this also shows that a record failing on a later field
    // registers nothing.
    Record bad{{"bold", true}, {"colour", 1}};
    try {
        s.setStyle("bad", bad);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "\"colour\" is not a TextFormat property");
    }
    EXPECT_EQ(s._styles.count("bad"), 0u);
}

TEST_F(Texts, PlainAndStyledColouring) {
    Text t("MMMM", 0, 0, Record::make({{"size", 32}}));
    t.set_color(0x00FF00);
    EXPECT_EQ(t.get_source()->getPixel32(0, 0), 0u);
    EXPECT_EQ(inkColour(*t.get_source()) & 0xFFFFFF, 0xFFFFFFu) << "plain glyphs are painted white";
    EXPECT_EQ(inkColour(*t._buffer) & 0xFFFFFF, 0x00FF00u);

    uint64_t before = t.get_source()->version();
    t.set_text("MMMM");
    EXPECT_EQ(t.get_source()->version(), before) << "the same text does no work";

    // Setting rich text, even with no tag in it, moves the text to the styled state: the green
    // goes into the glyphs and the tint is dropped, so the colour is not applied twice.
    t.set_richText(std::string("MMMM"));
    EXPECT_EQ(inkColour(*t.get_source()) & 0xFFFFFF, 0x00FF00u) << "styled glyphs carry the colour";
    EXPECT_EQ(t._tint, nullptr);
    before = t.get_source()->version();
    // In the styled state the tint carries the alpha alone, so fading reuses the bitmap, while a
    // new colour has to be painted into the glyphs.
    t.set_alpha(0.5);
    EXPECT_EQ(t.get_source()->version(), before) << "only the alpha changed: no repaint";
    ASSERT_NE(t._tint, nullptr);
    EXPECT_TRUE(t._tint->isAlphaOnly());
    t.set_color(0x0000FF);
    EXPECT_EQ(inkColour(*t.get_source()) & 0xFFFFFF, 0x0000FFu) << "a colour change repaints";

    t.set_richText(std::nullopt);
    EXPECT_EQ(t.get_text(), "MMMM");
    EXPECT_EQ(inkColour(*t.get_source()) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(inkColour(*t._buffer) & 0xFFFFFF, 0x0000FFu);

    before = t.get_source()->version();
    Record hot{{"bold", true}};
    t.setStyle("hot", hot);
    EXPECT_EQ(t.get_source()->version(), before) << "a style registered while plain repaints nothing";
}
