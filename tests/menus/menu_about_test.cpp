/*
 * Checks the about pages of the title screen: the credits page and the localisation and thanks
 * pages it leads to. Some tests build a page directly and read its rows, calling doLayout by hand
 * when positions matter; others show it through credits() and drive it with keys and counted
 * updates. The sub-pages are taken from the credits page's own callbacks, so comparing pointers
 * with menu().options proves which page is open. Pages take the language, the store and the people
 * file as they are when built, so a test sets these first and constructs the page afterwards.
 */
#include "menus/menu_lists_fixture.h"

#include "platform/SharedObject.h"

#include "levelselect/CongratsScreen.h"
#include "menus/AboutMenu.h"
#include "menus/AboutMenu2.h"
#include "menus/AboutMenu3.h"
#include "app/ApplicationMain.h"

using namespace listtest;

namespace {

class AboutPages : public MenuListTest {
protected:
    // Goes through the normal switch of lists: show() fades the old list out and settle() waits
    // until none is busy, so the keys a test taps next reach this page.
    std::shared_ptr<AboutMenu> credits() {
        auto about = std::make_shared<AboutMenu>(menu());
        show(about);
        settle();
        return about;
    }

    // Depends on the order of the callbacks: entry 0 is the localisation row and entry 1 the
    // thanks row. The shared pointer is the row's own page, not a new one, and is null when the
    // row leads to another type; at() throws when there is no such entry.
    static std::shared_ptr<AboutMenu2> localisationPage(const AboutMenu& about) {
        return std::dynamic_pointer_cast<AboutMenu2>(about.callbacks.at(0).menu);
    }
    static std::shared_ptr<AboutMenu3> thanksPage(const AboutMenu& about) {
        return std::dynamic_pointer_cast<AboutMenu3>(about.callbacks.at(1).menu);
    }

    // Counts line breaks plus one, so a trailing break counts as one more line: "c\n" gives 2. An
    // empty text gives 0, not 1, which is what an unfilled column has to report.
    static int lines(const MenuOptions::Row& row) {
        const std::string t = text(row);
        return t.empty() ? 0 : static_cast<int>(std::count(t.begin(), t.end(), '\n')) + 1;
    }
};

TEST_F(AboutPages, TheCreditsPageOffersMoleculesOnlyOnceSomeWereMade) {
    ready();
    G::so->data.erase("lastCompletedMolecules");
    AboutMenu plain(menu());
    EXPECT_EQ(texts(plain), std::vector<std::string>({s("ABOUT_TEXT1") + "\n" + s("ABOUT_TEXT2"), s("ABOUT_MUSIC"),
                                                      s("ABOUT_LEVELADVISOR"), s("ABOUT_PRODUCER"),
                                                      s("ABOUT_PELKPORTING"), "", s("ABOUT_PAGE_LOCALISATION"),
                                                      s("ABOUT_PAGE_THANKS"), s("MENU_BACK"),
                                                      "v" + ApplicationMain::VERSION}));
    EXPECT_EQ(plain.buttons.size(), 3u);
    EXPECT_NE(localisationPage(plain), nullptr);
    EXPECT_NE(thanksPage(plain), nullptr);
    EXPECT_EQ(plain.contentStartY, menu().title->y() + menu().title->height() - 15);

    G::so->data["lastCompletedMolecules"] = {"MOLECULE_WATER"};
    AboutMenu made(menu());
    EXPECT_EQ(selectable(made), std::vector<std::string>({s("ABOUT_PAGE_LOCALISATION"), s("ABOUT_PAGE_THANKS"),
                                                          s("ABOUT_MOLECULES"), s("MENU_BACK")}));

    G::isMobile = true;
    AboutMenu touch(menu());
    EXPECT_EQ(text(touch.buttons.back()), s("MENU_MOREGAMES"));
    EXPECT_EQ(text(localisationPage(touch)->buttons.back()), s("MENU_MOREGAMES"));
    EXPECT_TRUE(thanksPage(touch)->buttons.empty()) << "the thanks page has no last entry on touch devices";
}

TEST_F(AboutPages, PagesOpenAboveTheCreditsPageAndTheVersionKeepsToTheWindowCorner) {
    for (auto [w, h] : {std::pair{970, 600}, std::pair{600, 900}}) {
        SCOPED_TRACE(w);
        // The window size is fixed when the game starts, so the second size needs a fresh game.
        // Calling TearDown before SetUp keeps the pairs balanced with the SetUp and TearDown that
        // the test framework runs around the body.
        TearDown();
        SetUp();
        ready(std::nullopt, w, h);
        auto about = credits();
        update(60); // the rows' fade-in
        const platform::Sprite& square = *menu().content;
        const platform::TextField& version = *about->version;
        // A margin in from the window's left and bottom edges.
        const double margin = MenuOptions::MARGIN * square.scaleX();
        // The version's position is in the content square's own units, so it is scaled and then
        // shifted by the square's place in the window. When the square starts further right than
        // the margin, version.x() has to be negative to reach the corner.
        EXPECT_NEAR(square.x() + version.x() * square.scaleX(), margin, 1e-6) << "left edge of the window";
        EXPECT_NEAR(square.y() + (version.y() + version.height()) * square.scaleY(), h - margin, 1e-6)
            << "bottom edge";
        EXPECT_GT(version.alpha(), 0.5);

        tap(SELECT); // localisation
        settle();
        EXPECT_EQ(menu().options, localisationPage(*about));
        tap(EXIT);
        settle();
        EXPECT_EQ(menu().options, about) << "the same page again";
        tap(DOWN);
        tap(SELECT); // thanks
        settle();
        EXPECT_EQ(menu().options, thanksPage(*about));
    }
}

TEST_F(AboutPages, YourMoleculesRollsTheCreditsAndComesBackToThisPageWhereExitStillCloses) {
    ready();
    // Set before the page is built, or it would have no such row. The rows are then localisation,
    // thanks, molecules and back, so two steps down from the first reach it.
    G::so->data["lastCompletedMolecules"] = {"MOLECULE_WATER"};
    auto about = credits();
    tap(DOWN);
    tap(DOWN);
    tap(SELECT); // your molecules
    for (int i = 0; i < 100 && !dynamic_cast<CongratsScreen*>(FP::get_world().get()); ++i) update();
    auto* roll = dynamic_cast<CongratsScreen*>(FP::get_world().get());
    ASSERT_TRUE(roll) << "the credits roll";
    EXPECT_FALSE(roll->returnToLevelSelect);
    EXPECT_EQ(roll->moleculeList, std::vector<std::string>({"MOLECULE_WATER"}));

    update(20);
    tap(EXIT);
    // The roll may be gone once the world changes, so its pointer is not used from here on. The
    // title screen survives because the fixture's menuPtr holds it, which is what makes the
    // address comparison meaningful.
    for (int i = 0; i < 100 && FP::get_world().get() != &menu(); ++i) update();
    ASSERT_EQ(FP::get_world().get(), &menu()) << "the same title screen";
    settle();
    update(60);
    EXPECT_EQ(menu().options, about);
    EXPECT_GT(menu().title->alpha(), 0.9) << "the title faded in again";

    tap(EXIT); // closes the page as before the roll
    settle();
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_TRUE(menu().options != about) << "the main list";
}

TEST_F(AboutPages, TheThanksFileIsReadAnyLineEndAndSetInThreeEqualGapColumns) {
    ready();
    struct Case {
        const char* name;
        std::string file;
        std::vector<int> columns;
        std::string firstColumn;
    };
    // The page's own name is added to the lines read, and the first two columns take a third of
    // the total, rounded up. Ten names make 11: 4, 4 and 3 left. "a\nb\nc\n" gives a, b, c, an
    // empty line and the own name, 5 in all: 2, 2, 1. Four entries give 2, 2, 0, leaving the third
    // column empty.
    const Case cases[] = {
        {"ten names", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", {4, 4, 3}, "a\nb\nc\nd"},
        {"a final line break adds an empty line", "a\nb\nc\n", {2, 2, 1}, "a\nb"},
        {"Windows and old Mac line ends", "a\r\nb\rc", {2, 2, 0}, "a\nb"},
        {"a final carriage return", "a\rb\r", {2, 2, 0}, "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAsset(AboutMenu3::PEOPLE_filename, c.file);
        AboutMenu3 page(menu());
        page.doLayout(); // as when it shows
        const std::vector<std::string> people = AboutMenu3::readPeople();
        EXPECT_EQ(people.size(), static_cast<size_t>(c.columns[0] + c.columns[1] + c.columns[2]));
        EXPECT_NE(people.back(), "") << "the page's own name comes last";
        const auto& first = page.items[3];
        const auto& second = page.items[6];
        const auto& third = page.items[7];
        EXPECT_EQ(text(first), c.firstColumn);
        EXPECT_EQ(lines(second), c.columns[1]);
        EXPECT_EQ(lines(third), c.columns[2]);
        EXPECT_EQ(second->y(), first->y());
        EXPECT_EQ(third->y(), first->y());
        // The left margin is the measure for the other three gaps: four equal gaps and the three
        // column widths together fill LAYOUT_SIZE. This holds for an empty third column too.
        const double gap = first->x();
        EXPECT_NEAR(second->x() - (first->x() + first->width()), gap, 1e-9);
        EXPECT_NEAR(third->x() - (second->x() + second->width()), gap, 1e-9);
        EXPECT_NEAR(G::LAYOUT_SIZE - (third->x() + third->width()), gap, 1e-9);
    }
    removeAsset(AboutMenu3::PEOPLE_filename);
    EXPECT_EQ(AboutMenu3::readPeople().size(), 1u) << "a missing file leaves the page its own name";
    AboutMenu3 page(menu());
    EXPECT_EQ(text(page.buttons.back()), s("MENU_BACK"));
}

TEST_F(AboutPages, LongLocalisationLinesBreakAtTheirLastSpaceBetweenCharacters15And35) {
    // Positions:          0         1         2         3
    //                     0123456789012345678901234567890123456789
    const std::string a = "Lokalisie ungsprojekt leitung Italien";
    const std::string unsplittable = "Lokalisierungsprojektleitungsgruppen Nord";
    // Its spaces are at 12, 16, 25 and 28; the last one in range is 28, so the first part ends in
    // "di" and the rest follows as an entry of its own, indented by two spaces.
    const std::string b = "Responsabile del progetto di localizzazione";
    std::vector<std::string> list = {"short line", a, unsplittable, b, "tail"};
    AboutMenu2::linebreakList(list);
    EXPECT_EQ(list, std::vector<std::string>({"short line", "Lokalisie ungsprojekt leitung", "  Italien",
                                              unsplittable, "Responsabile del progetto di",
                                              "  localizzazione", "tail"}))
        << "after a line that cannot be split, the next line is still examined";

    // Characters, not bytes: accented letters count once.
    std::vector<std::string> accented = {"Gestión de pruebas de localización árabe"};
    // The last space in range is at character 34. Counted in bytes it would be at 36, because each
    // ó takes two in UTF-8, and the break would fall before "localización" instead.
    AboutMenu2::linebreakList(accented);
    EXPECT_EQ(accented, std::vector<std::string>({"Gestión de pruebas de localización", "  árabe"}));

    // A continuation is not split again, however long.
    std::vector<std::string> twice = {"aaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cccc dddd eeee ffff"};
    // The single space in range is at 16, as the run of b reaches past 35. The rest is still long
    // and has further spaces, yet it stays one entry.
    AboutMenu2::linebreakList(twice);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], "aaaaaaaaaaaaaaaa");
}

TEST_F(AboutPages, TheLocalisationPageSetsThreeColumnsWithEqualGapsAndJapaneseInItsFont) {
    ready();
    for (const char* code : {"en", "de"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Language::setLanguage(code));
        auto& role = (*Language::strings)["TESSARY_LOCPM"];
        const size_t column = static_cast<size_t>(Language::getLanguageIndex());
        if (role.size() <= column) role.resize(column + 1);
        role[column] = "Leitung des Projekts zur Lokalisierung der Spiele";
        AboutMenu2 page(menu());
        page.doLayout(); // as when it shows
        ASSERT_EQ(page.items.size(), 7u);
        const auto& header = page.items[0];
        const auto& left = page.items[1];
        auto* middle = dynamic_cast<platform::TextField*>(page.items[4].get());
        const auto& heading = page.items[5];
        const auto& right = page.items[6];
        ASSERT_NE(middle, nullptr);
        const double s0 = std::string(code) == "de" ? 0.55 : 0.58;
        EXPECT_LE(size(left), std::round(50 * s0 * 0.4));
        // The last space of the role within 15 to 35 is at 24, just after "zur", so breaking the
        // line splits the phrase searched for. English gets the same text and keeps it whole.
        EXPECT_EQ(text(left).find("zur Lokalisierung") == std::string::npos, std::string(code) == "de")
            << "German role lines are broken";
        EXPECT_EQ(lines(right), 15);
        EXPECT_EQ(text(heading), "\n" + s("ABOUT_LOCALISATION_TEST"));
        EXPECT_EQ(heading->y(), header->y());
        EXPECT_EQ(middle->y(), left->y());
        EXPECT_EQ(right->y(), left->y());
        EXPECT_EQ(heading->x(), right->x());

        const double gap = left->x();
        EXPECT_NEAR(middle->x() - (left->x() + left->width()), gap, 1e-9);
        EXPECT_NEAR(right->x() - (middle->x() + middle->width()), gap, 1e-9);
        EXPECT_NEAR(G::LAYOUT_SIZE - (right->x() + right->width()), gap, 1e-9);
        EXPECT_NEAR(header->x() + header->width() / 2, (left->x() + middle->x() + middle->width()) / 2, 1e-9);

        // The four characters inside the parentheses, and only they.
        const std::string& t = middle->text();
        const size_t at = t.find(AboutMenu2::JAPANESE_NAME);
        ASSERT_NE(at, std::string::npos);
        int k = 0;
        // find() counts bytes and getTextFormat() characters, so the offset is converted: bytes of
        // the form 10xxxxxx continue a character in UTF-8 and are not counted. A three-byte
        // Japanese letter thus adds 1 to k.
        for (size_t i = 0; i < at; ++i) k += (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
        EXPECT_EQ(middle->getTextFormat(k + 13, k + 17).font, Language::getFontJP());
        EXPECT_EQ(middle->getTextFormat(k + 12, k + 13).font, Language::getFontThin());
        EXPECT_EQ(middle->getTextFormat(k + 17, k + 18).font, Language::getFontThin());
    }
}

// The team by role and language: the left column down to the German
// translator, the middle one from the Spanish on, each group's heading in the
// player's language above its people. The thanks page ends in that language too.
TEST_F(AboutPages, TheLocalisationPageCreditsEveryTranslatorInTwoColumnsInThePlayersLanguage) {
    ready();
    const std::vector<std::vector<std::string>> left = {
        {"TESSARY_LSLD_1", "TESSARY_LSLD_2", ""}, {"TESSARY_HOD", ""}, {"TESSARY_LOCM", ""},
        {"TESSARY_LOCTM", ""}, {"TESSARY_LOCPM", ""}, {"TESSARY_FR", ""}, {"TESSARY_IT", ""}, {"TESSARY_DE", ""}};
    const std::vector<std::vector<std::string>> middle = {
        {"TESSARY_ES", ""}, {"TESSARY_BR", "", "", ""}, {"TESSARY_JA", ""}, {"TESSARY_KO", ""},
        {"TESSARY_RU", ""}, {"TESSARY_ZH_T", ""}, {"TESSARY_ZH_S", "", ""}};
    // The column's lines: an empty one, then each group's lines ("" for a
    // name), with an empty line between groups. Gives the names it holds.
    auto column = [](const std::vector<std::vector<std::string>>& groups, const std::string& text) {
        // "gap" stands for an empty line because "" already means a name. The size check keeps a
        // second gap from going in before the first group.
        std::vector<std::string> expected{"gap"}, actual, names;
        for (const auto& group : groups) {
            if (expected.size() > 1) expected.push_back("gap");
            expected.insert(expected.end(), group.begin(), group.end());
        }
        for (size_t at = 0;;) {
            const size_t end = text.find('\n', at);
            // For the last line, end is npos, and substr() cuts the huge length down to what is
            // left.
            actual.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        EXPECT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
            if (expected[i].empty()) {
                EXPECT_FALSE(actual[i].empty()) << "a name on line " << i;
                names.push_back(actual[i]);
            } else {
                EXPECT_EQ(actual[i], expected[i] == "gap" ? "" : s(expected[i])) << "line " << i;
            }
        }
        return names;
    };
    std::vector<std::string> firstNames;
    for (const char* code : {"en", "ja", "ru", "zh_TW"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Language::setLanguage(code));
        AboutMenu2 page(menu());
        // The left groups have 17 lines, with 7 gaps between the eight groups and the empty line
        // at the top: 25. The middle ones have 17 in seven groups, with 6 gaps and the top line:
        // 24.
        EXPECT_EQ(lines(page.items[1]), 25);
        EXPECT_EQ(lines(page.items[4]), 24);
        std::vector<std::string> names = column(left, text(page.items[1]));
        const std::vector<std::string> more = column(middle, text(page.items[4]));
        names.insert(names.end(), more.begin(), more.end());
        if (firstNames.empty()) firstNames = names;
        EXPECT_EQ(names, firstNames) << "names are not translated";
        EXPECT_EQ(text(page.items[0]), s("TESSARY_LOC") + "\nTessary Studios");
        EXPECT_EQ(AboutMenu3::readPeople().back(), s("ABOUT_EVERYONE"));
    }
    EXPECT_NE(s("ABOUT_EVERYONE"), "Everyone who played") << "still Traditional Chinese here";
}

// German and Italian set the page smaller and break their long lines;
// Brazilian Portuguese sets it smaller as it is.
TEST_F(AboutPages, GermanItalianAndBrazilianPortugueseSetTheLocalisationPageSmaller) {
    ready();
    const std::string longRole = "Responsabile del progetto di localizzazione";
    struct Case {
        const char* code;
        double s;
        bool broken;
    };
    for (const Case& c : {Case{"en", 0.58, false}, Case{"de", 0.55, true}, Case{"it", 0.55, true},
                          Case{"pt_BR", 0.55, false}, Case{"ru", 0.58, false}}) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Language::setLanguage(c.code));
        (*Language::strings)["TESSARY_HOD"][static_cast<size_t>(Language::getLanguageIndex())] = longRole;
        AboutMenu2 page(menu());
        const double font = Language::getFontScale(Language::getFontThin());
        // With 0.55 and a font scale of 1, 13.75 rounds to 14. The page is not laid out here, so
        // the size is the one set when it was built.
        EXPECT_DOUBLE_EQ(size(page.items[0]), std::round(50 * c.s * 0.5 * font)) << "the header";
        EXPECT_EQ(text(page.items[1]).find(longRole) == std::string::npos, c.broken);
        EXPECT_EQ(text(page.items[1]).find("Responsabile del progetto di\n  localizzazione") != std::string::npos,
                  c.broken);
    }
}

TEST_F(AboutPages, TheLocalisationPageFitsBelowTheTitleInEveryLanguage) {
    ready();
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) {
        const std::string code = Language::getLanguageCode(i);
        SCOPED_TRACE(code);
        Language::setLanguageIndex(i);
        AboutMenu2 page(menu());
        page.doLayout(); // as when it shows
        const auto& header = page.items[0];
        const auto& back = page.items[3];
        EXPECT_GE(header->y(), page.contentStartY) << "below the title";
        EXPECT_LE(back->y() + back->height(), G::LAYOUT_SIZE) << "the way out inside the square";
        for (size_t column : {1, 4, 6}) {
            SCOPED_TRACE(column);
            EXPECT_LE(page.items[column]->y() + page.items[column]->height(), back->y())
                << "every column ends above the way out";
        }
        // Uses 0.58 for the languages set at 0.55 as well, so their smaller start counts towards
        // the permitted shrinking. With a font scale of 1 the nominal size is 12, and sizes from 9
        // to 12 pass.
        const double nominal = std::round(50 * 0.58 * 0.4 * Language::getFontScale(Language::getFontThin()));
        EXPECT_LE(size(page.items[1]), nominal);
        EXPECT_GE(size(page.items[1]), nominal * 0.75) << "shrunk no more than needed";
        if (code == "ja") {
            EXPECT_EQ(size(page.items[1]), nominal) << "fits as it is";
        }
    }
}

} // namespace
