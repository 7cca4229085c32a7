#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/TextField.h"
#include "support/TestFiles.h"

using namespace platform;

namespace {

// The game's copy, built beside the test program: the machine's own fonts
// may differ from it, or be missing.
const std::string kFontFile = (testsupport::testProgramFolder() / "fonts/DejaVuSans.ttf").string();

std::shared_ptr<TextField> field(const std::string& text, double size = 16) {
    Font::registerFont("gfx-test-sans", kFontFile);
    auto f = std::make_shared<TextField>();
    TextFormat fmt("gfx-test-sans", size, 0x000000);
    f->setDefaultTextFormat(fmt);
    f->setText(text);
    return f;
}

} // namespace

TEST(GfxText, RegisterFontFailsCleanlyOnBadFiles) {
    EXPECT_THROW(Font::registerFont("nothing", "/no/such/font.ttf"), Error);
    EXPECT_FALSE(Font::isRegistered("nothing"));
    Font::registerFont("gfx-test-sans", kFontFile);
    EXPECT_EQ(Font::familyFor("gfx-test-sans"), "DejaVu Sans");
}

TEST(GfxText, MeasuresWidthAndHeight) {
    auto shortText = field("Hi");
    auto longText = field("Hi there, atoms");
    EXPECT_GT(shortText->textWidth(), 5);
    EXPECT_GT(longText->textWidth(), shortText->textWidth() * 3);
    EXPECT_NEAR(shortText->textHeight(), longText->textHeight(), 1e-9);
    // Line height follows the font size, roughly 1.1 to 1.3 times it.
    EXPECT_GT(shortText->textHeight(), 16);
    EXPECT_LT(shortText->textHeight(), 24);
    auto big = field("Hi", 32);
    EXPECT_NEAR(big->textWidth(), 2 * shortText->textWidth(), 1);

    EXPECT_EQ(field("")->textWidth(), 0);
    EXPECT_EQ(field("")->numLines(), 1);
    // Bytes that are not UTF-8 are shown as replacement characters, not refused.
    auto broken = field("ab\xFF\xFE" "cd");
    EXPECT_EQ(broken->numLines(), 1);
    EXPECT_GT(broken->textWidth(), field("abcd")->textWidth());
}

TEST(GfxText, LinesBreakAtNewlinesAndWhenWrapping) {
    auto f = field("one\ntwo\rthree");
    EXPECT_EQ(f->numLines(), 3);
    EXPECT_EQ(f->getLineOffset(1), 4);
    EXPECT_EQ(f->getLineOffset(2), 8);
    double oneLine = field("one")->textHeight();
    EXPECT_NEAR(f->textHeight(), 3 * oneLine, 1.5);

    auto w = field("the quick brown fox jumps over the lazy dog");
    double full = w->textWidth();
    EXPECT_EQ(w->numLines(), 1);
    w->setWidth(full / 2);
    EXPECT_EQ(w->numLines(), 1); // no wrapping without wordWrap
    w->setWordWrap(true);
    EXPECT_GE(w->numLines(), 2);
    EXPECT_LE(w->textWidth(), full / 2 - 4);
    int lines = w->numLines();
    w->setWidth(full / 4);
    EXPECT_GT(w->numLines(), lines);
}

TEST(GfxText, AutoSizeFitsTheBoxWithTheGutter) {
    auto f = field("Quorvane");
    f->setX(100);
    f->setAutoSize(TextField::AUTO_SIZE_LEFT);
    EXPECT_DOUBLE_EQ(f->width(), f->textWidth() + 4);
    EXPECT_DOUBLE_EQ(f->height(), f->textHeight() + 4);
    EXPECT_DOUBLE_EQ(f->x(), 100);
    double before = f->width();
    f->setAutoSize(TextField::AUTO_SIZE_CENTER);
    f->setText("Q");
    EXPECT_NEAR(f->x() + f->width() / 2, 100 + before / 2, 1e-9); // the centre stays
}

TEST(GfxText, FormatsOnARangeAndLineMetrics) {
    auto f = field("abcdef");
    double plain = f->textWidth();
    TextFormat bigger;
    bigger.size = 32;
    f->setTextFormat(bigger, 3, 6);
    EXPECT_GT(f->textWidth(), plain * 1.3);
    EXPECT_EQ(f->getTextFormat(0, 3).size, 16.0);
    EXPECT_EQ(f->getTextFormat(3, 6).size, 32.0);
    EXPECT_FALSE(f->getTextFormat(0, 6).size.has_value()); // mixed
    EXPECT_EQ(f->getTextFormat(0, 6).font, "gfx-test-sans");
    f->setText("abcdef"); // new text takes the default format again
    EXPECT_NEAR(f->textWidth(), plain, 1e-9);

    auto c = field("mid");
    c->setWidth(200);
    TextFormat centre;
    centre.align = "center";
    c->setTextFormat(centre);
    TextLineMetrics m = c->getLineMetrics(0);
    EXPECT_NEAR(m.x, 2 + (196 - m.width) / 2, 1e-9);
    EXPECT_NEAR(m.width, c->textWidth(), 1e-9);
    EXPECT_NEAR(m.ascent + m.descent, m.height, 1e-9);
    EXPECT_EQ(c->getLineMetrics(1).height, 0);
    EXPECT_DOUBLE_EQ(field("x")->getLineMetrics(0).x, 2);
}

TEST(GfxText, PaintsGlyphsInItsColourInsideTheBox) {
    auto f = field("HHHH", 20);
    f->setTextColor(0xFF0000);
    f->setWidth(200);
    f->setHeight(40);
    BitmapData target(60, 30, true, 0);
    target.draw(*f);
    int red = 0, other = 0;
    for (uint32_t p : target.pixels()) {
        if ((p >> 24) == 0) continue;
        if ((p & 0xFFFFFF) == 0xFF0000) ++red;
        else ++other;
    }
    EXPECT_GT(red, 50);   // solid glyph stems
    EXPECT_EQ(other, 0);  // only red, more or less covered
    // Nothing lands in the 2-pixel gutter above the text.
    for (int x = 0; x < 60; ++x) EXPECT_EQ(target.getPixel32(x, 0), 0u);
}

// A font registered for later is read only when a text needs it: when the
// text names it, or has a character that no face read ahead of it in the
// text's list draws. Reading it then changes nothing in texts laid out
// without it.
TEST(GfxText, AFontRegisteredForLaterIsReadWhenATextNeedsItAndChangesNoOtherText) {
    Font::registerFont("gfx-test-sans", kFontFile);
    // A font once read stays read for the process, by name and by file: each
    // run registers names and files of its own, new to the process.
    static int runs = 0;
    const std::string run = std::to_string(++runs);
    const std::string cjkFont = "gfx-later-cjk-" + run;
    const std::string namedFont = "gfx-later-named-" + run;
    Font::registerFontLater(cjkFont, testsupport::freshFontFile("NotoSansJP-Light.otf"));
    Font::registerFontLater(namedFont, testsupport::freshFontFile("NotoSansKR-Light.otf"));
    Font::setFallback({"gfx-test-sans", cjkFont});
    EXPECT_TRUE(Font::isRegistered(cjkFont));
    EXPECT_FALSE(Font::isLoaded(cjkFont));
    const std::filesystem::path fonts = testsupport::testProgramFolder() / "fonts";
    EXPECT_THROW(Font::registerFontLater("gfx-later-missing", (fonts / "no-such-font.otf").string()), Error);

    auto picture = [](TextField& f) {
        f.setWidth(f.textWidth() + 4);
        f.setHeight(f.textHeight() + 4);
        auto target = std::make_shared<BitmapData>(int(std::ceil(f.width())), int(std::ceil(f.height())), true, 0);
        target->draw(f);
        return target->pixels();
    };
    // Latin letters, arrows and subscripts are all drawn by the face read now.
    const std::string latin = "Atoms \u2192 H\u2082O";
    const auto before = picture(*field(latin));
    EXPECT_FALSE(Font::isLoaded(cjkFont));

    // A character only the later face draws reads it (and only it).
    auto cjk = field("\u6C34 water");
    EXPECT_GT(cjk->textWidth(), field(" water")->textWidth());
    EXPECT_TRUE(Font::isLoaded(cjkFont));
    EXPECT_FALSE(Font::isLoaded(namedFont));
    EXPECT_EQ(picture(*field(latin)), before);

    // A text in the later font by name reads it before it is laid out.
    auto named = std::make_shared<TextField>();
    named->setDefaultTextFormat(TextFormat(namedFont, 16, 0x000000));
    named->setText("\uD55C");
    EXPECT_FALSE(Font::isLoaded(namedFont));
    EXPECT_GT(named->textWidth(), 5);
    EXPECT_TRUE(Font::isLoaded(namedFont));
}
