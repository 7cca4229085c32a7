#include "menus/menu_lists_fixture.h"

#include "levelselect/CongratsScreen.h"
#include "menus/AboutMenu.h"
#include "menus/AboutMenu2.h"
#include "menus/AboutMenu3.h"
#include "shell/ApplicationMain.h"

using namespace listtest;

namespace {

class AboutPages : public MenuListTest {
protected:
    std::shared_ptr<AboutMenu> credits() {
        auto about = std::make_shared<AboutMenu>(menu());
        show(about);
        settle();
        return about;
    }

    static std::shared_ptr<AboutMenu2> localisationPage(const AboutMenu& about) {
        return std::dynamic_pointer_cast<AboutMenu2>(about.callbacks.at(0).menu);
    }
    static std::shared_ptr<AboutMenu3> thanksPage(const AboutMenu& about) {
        return std::dynamic_pointer_cast<AboutMenu3>(about.callbacks.at(1).menu);
    }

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
        TearDown();
        SetUp();
        ready(std::nullopt, w, h);
        auto about = credits();
        update(60); // the rows' fade-in
        const platform::Sprite& square = *menu().content;
        const platform::TextField& version = *about->version;
        // A margin in from the window's left and bottom edges.
        const double margin = MenuOptions::MARGIN * square.scaleX();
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
        const double gap = first->x();
        EXPECT_NEAR(second->x() - (first->x() + first->width()), gap, 1e-9);
        EXPECT_NEAR(third->x() - (second->x() + second->width()), gap, 1e-9);
        EXPECT_NEAR(600 - (third->x() + third->width()), gap, 1e-9);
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
    const std::string b = "Responsabile del progetto di localizzazione";
    std::vector<std::string> list = {"short line", a, unsplittable, b, "tail"};
    AboutMenu2::linebreakList(list);
    EXPECT_EQ(list, std::vector<std::string>({"short line", "Lokalisie ungsprojekt leitung", "  Italien",
                                              unsplittable, "Responsabile del progetto di",
                                              "  localizzazione", "tail"}))
        << "after a line that cannot be split, the next line is still examined";

    // Characters, not bytes: accented letters count once.
    std::vector<std::string> accented = {"Gestión de pruebas de localización árabe"};
    AboutMenu2::linebreakList(accented);
    EXPECT_EQ(accented, std::vector<std::string>({"Gestión de pruebas de localización", "  árabe"}));

    // A continuation is not split again, however long.
    std::vector<std::string> twice = {"aaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb cccc dddd eeee ffff"};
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
        ASSERT_EQ(page.items.size(), 7u);
        const auto& header = page.items[0];
        const auto& left = page.items[1];
        auto* middle = dynamic_cast<platform::TextField*>(page.items[4].get());
        const auto& heading = page.items[5];
        const auto& right = page.items[6];
        ASSERT_NE(middle, nullptr);
        const double s0 = std::string(code) == "de" ? 0.55 : 0.58;
        EXPECT_LE(size(left), std::round(50 * s0 * 0.4));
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
        EXPECT_NEAR(600 - (right->x() + right->width()), gap, 1e-9);
        EXPECT_NEAR(header->x() + header->width() / 2, (left->x() + middle->x() + middle->width()) / 2, 1e-9);

        // The four characters inside the parentheses, and only they.
        const std::string& t = middle->text();
        const size_t at = t.find(AboutMenu2::JAPANESE_NAME);
        ASSERT_NE(at, std::string::npos);
        int k = 0;
        for (size_t i = 0; i < at; ++i) k += (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
        EXPECT_EQ(middle->getTextFormat(k + 13, k + 17).font, Language::getFontJP());
        EXPECT_EQ(middle->getTextFormat(k + 12, k + 13).font, Language::getFontThin());
        EXPECT_EQ(middle->getTextFormat(k + 17, k + 18).font, Language::getFontThin());
    }
}

// Translators are credited for exactly the languages the game ships, and
// every line of the pages is in the player's language.
TEST_F(AboutPages, TheLocalisationPageCreditsTheGamesLanguagesAndTheThanksPageEndsInThePlayersLanguage) {
    ready();
    const std::vector<std::pair<std::string, std::string>> credited = {
        {"fr", "TESSARY_FR"}, {"de", "TESSARY_DE"}, {"es", "TESSARY_ES"},
        {"ja", "TESSARY_JA"}, {"ko", "TESSARY_KO"}, {"zh_CN", "TESSARY_ZH_S"}};
    for (const char* code : {"en", "ja"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Language::setLanguage(code));
        AboutMenu2 page(menu());
        const std::string columns = text(page.items[1]) + "\n" + text(page.items[4]);
        for (const auto& [language, heading] : credited) {
            EXPECT_GE(Language::getLanguageID(language), 0) << language;
            EXPECT_NE(columns.find(s(heading)), std::string::npos) << heading;
        }
        for (const char* missing : {"Italian", "Russian", "Brazilian", "Traditional", "?TESSARY"})
            EXPECT_EQ(columns.find(missing), std::string::npos) << missing;

        EXPECT_EQ(AboutMenu3::readPeople().back(), s("ABOUT_EVERYONE"));
    }
    EXPECT_NE(s("ABOUT_EVERYONE"), "Everyone who played") << "still Japanese here";
}

TEST_F(AboutPages, TheLocalisationPageFitsBelowTheTitleInEveryLanguage) {
    ready();
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) {
        const std::string code = Language::getLanguageCode(i);
        SCOPED_TRACE(code);
        Language::setLanguageIndex(i);
        AboutMenu2 page(menu());
        const auto& header = page.items[0];
        const auto& back = page.items[3];
        EXPECT_GE(header->y(), page.contentStartY) << "below the title";
        EXPECT_LE(back->y() + back->height(), 600) << "the way out inside the square";
        for (size_t column : {1, 4, 6}) {
            SCOPED_TRACE(column);
            EXPECT_LE(page.items[column]->y() + page.items[column]->height(), back->y())
                << "every column ends above the way out";
        }
        const double nominal = std::round(50 * 0.58 * 0.4 * Language::getFontScale(Language::getFontThin()));
        EXPECT_LE(size(page.items[1]), nominal);
        EXPECT_GE(size(page.items[1]), nominal * 0.75) << "shrunk no more than needed";
        if (code == "ja") {
            EXPECT_EQ(size(page.items[1]), nominal) << "fits as it is";
        }
    }
}

} // namespace
