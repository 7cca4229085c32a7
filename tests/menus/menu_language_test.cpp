/*
 * Checks the list of languages against the loaded language table: the text, font and size of its
 * rows, what a choice changes, and what happens when the table holds a single language. The first
 * test builds the list directly and reads its rows; the other two open it above the settings list
 * and drive it with key taps, following a choice to the new title screen. The current language is
 * global state, so the language wanted has to be current before a list is built.
 */
#include "menus/menu_lists_fixture.h"

#include "platform/SharedObject.h"

#include <cmath>

#include "menus/LanguageMenu.h"

using namespace listtest;

namespace {

class LanguageList : public MenuListTest {
protected:
    // Every text field under a display object, depth first.
    static void collectTexts(const platform::DisplayObject& object, std::vector<const platform::TextField*>& out) {
        // The two casts are tried separately, so an object that is both a text field and a
        // container is recorded and searched as well. The pointers put in `out` are borrowed and
        // hold only as long as the display tree does.
        if (auto* text = dynamic_cast<const platform::TextField*>(&object)) out.push_back(text);
        if (auto* holder = dynamic_cast<const platform::DisplayObjectContainer*>(&object))
            for (int i = 0; i < holder->numChildren(); ++i) collectTexts(*holder->getChildAt(i), out);
    }
};

TEST_F(LanguageList, EachLanguageIsWrittenInItsOwnFontAndTheBackRowInTheCurrentOne) {
    ready();
    ASSERT_TRUE(Language::setLanguage("de"));
    const int count = Language::getNumberOfLanguages();
    ASSERT_EQ(count, 11);
    // Russian is set in Nunito: its row is drawn larger.
    const int ru = Language::getLanguageID("ru");
    // getFontThin answers for the current language only, so the expected fonts are gathered by
    // switching through the whole table. An index here is a language index.
    std::vector<std::string> thinFonts;
    for (int i = 0; i < count; ++i) {
        Language::setLanguageIndex(i);
        thinFonts.push_back(Language::getFontThin());
    }
    // The loop leaves the last language of the table current; German has to be back before the
    // list is built, because the back row and the selected row follow the current language.
    ASSERT_TRUE(Language::setLanguage("de"));

    LanguageMenu list;
    ASSERT_EQ(list.buttons.size(), static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // With a font scale of 1 this gives 50 * 0.5 = 25 for an ordinary row and 50 * 0.6 = 30
        // for the Russian one.
        const double scale = i == ru ? 0.6 : 0.5;
        EXPECT_EQ(text(list.buttons[i]), Language::getLanguageName(i));
        EXPECT_EQ(font(list.buttons[i]), thinFonts[i]);
        EXPECT_DOUBLE_EQ(size(list.buttons[i]), std::round(50 * scale * Language::getFontScale(thinFonts[i])));
    }
    EXPECT_EQ(thinFonts[static_cast<size_t>(ru)], Language::FONTx_Nunito);
    EXPECT_EQ(thinFonts[static_cast<size_t>(Language::getLanguageID("ja"))], Language::FONTx_NotoSansJP);
    EXPECT_EQ(thinFonts[static_cast<size_t>(Language::getLanguageID("zh_TW"))], Language::FONTx_NotoSansTC);
    ASSERT_TRUE(Language::setLanguage("de"));
    EXPECT_EQ(Language::getLanguageIndex(), 1) << "the language from before is current again";
    EXPECT_EQ(G::so->data["localeCode"], "de");
    const auto& back = list.buttons[static_cast<size_t>(count)];
    EXPECT_EQ(text(back), s("MENU_BACK"));
    EXPECT_EQ(font(back), Language::getFontThin());
    // 18.75 rounds to 19. No font scale enters here, so a German thin font with a scale other than
    // 1 could need a different number.
    EXPECT_DOUBLE_EQ(size(back), std::round(50 * 0.375));
    EXPECT_EQ(list.selected, 1);
    EXPECT_DOUBLE_EQ(list.highlight, 1) << "the bar already on the current language";

    G::isMobile = true;
    LanguageMenu touch;
    EXPECT_EQ(touch.buttons.size(), static_cast<size_t>(count)) << "no back row";
    EXPECT_EQ(touch.highlight, -1);
}

TEST_F(LanguageList, AChoiceIsStoredAndTheTitleScreenIsRebuiltInTheNewLanguageAndFonts) {
    ready();
    // Holding the old screen keeps its address from being reused, so the pointer comparison below
    // really tells two screens apart.
    auto old = menuPtr;
    auto list = open(std::make_shared<LanguageMenu>());
    EXPECT_DOUBLE_EQ(list->highlight, 0) << "English";
    const int ja = Language::getLanguageID("ja");
    ASSERT_GT(ja, 0);
    // The list opens on row 0 and its rows follow the table's order, so as many steps down as the
    // language's index land on its row.
    for (int i = 0; i < ja; ++i) tap(DOWN);
    tap(SELECT);
    update();
    auto* fresh = dynamic_cast<MainMenu*>(FP::get_world().get());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, old.get());
    EXPECT_EQ(readStore()["localeCode"], "ja") << "written to disk";
    EXPECT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), "ja");

    // The settings list again, on its language row, which names Japanese.
    auto settings = std::dynamic_pointer_cast<SettingsMenu>(fresh->options);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->selected, 2);
    EXPECT_EQ(text(settings->buttons[2]), s("SETTINGS_LANGUAGE", Language::getLanguageName(ja)));
    // Spelled out as UTF-8 bytes, so the check does not merely compare the table with itself.
    EXPECT_NE(text(settings->buttons[2]).find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), std::string::npos);

    // Every text the new title screen holds is in Japanese fonts: the
    // title in the title font, the rest in the thin one.
    menuPtr = std::dynamic_pointer_cast<MainMenu>(FP::get_world());
    finishIntro();
    std::vector<const platform::TextField*> shown;
    collectTexts(*fresh->content, shown);
    // The settings list is the one showing and hangs under the content; the main list waits on the
    // stack, detached, so its rows are gathered separately.
    for (const auto& row : fresh->stack.at(0)->items) collectTexts(*row, shown);
    ASSERT_EQ(shown.size(), 12u) << "title, settings rows and slider labels, main list";
    for (const platform::TextField* field : shown) {
        SCOPED_TRACE(field->text());
        const std::string expected = field == fresh->title.get() ? Language::getFontTitle() : Language::getFontThin();
        EXPECT_EQ(field->defaultTextFormat().font.value_or(""), expected);
    }
    EXPECT_EQ(Language::getFontThin(), Language::FONTx_NotoSansJP);

    // So are the about pages, built for the new title screen when opened.
    auto about = fresh->stack.at(0)->callbacks.at(2).list();
    ASSERT_NE(about, nullptr);
    std::vector<const platform::TextField*> pages;
    for (const auto& list : {about, about->callbacks.at(0).menu, about->callbacks.at(1).menu})
        for (const auto& row : list->items) collectTexts(*row, pages);
    // Guards the loop below, which would pass without checking anything if no text were found.
    ASSERT_GT(pages.size(), 20u);
    for (const platform::TextField* field : pages) {
        SCOPED_TRACE(field->text());
        EXPECT_EQ(field->defaultTextFormat().font.value_or(""), Language::getFontThin());
    }
    EXPECT_EQ(text(about->buttons.back()), s("MENU_BACK"));
    tap(EXIT);
    settle();
    EXPECT_TRUE(fresh->stack.empty()) << "exit goes on to the main list";
    EXPECT_EQ(text(fresh->options->buttons[0]), s("MENU_START"));
}

TEST_F(LanguageList, WithOneLanguageItsRowRebuildsTheTitleScreenInTheSameLanguage) {
    ready();
    // Each line is a key and then one column per language, so a single value column makes a table
    // of one language. The table is replaced before the list is opened, because the rows are made
    // from it.
    Language::loadTSV("LOCALE_CODE\ten\nLOCALE_NAME\tEnglish\nLOCALE_FONT\tQuicksand\nTITLE_FONT\tQuicksand\n"
                      "MENU_BACK\tBack\n");
    auto list = open(std::make_shared<LanguageMenu>());
    EXPECT_EQ(texts(*list), std::vector<std::string>({"English", "Back"}));
    auto old = menuPtr;
    // The list opens on its first row, so this chooses the language that is already current; the
    // screen is replaced all the same.
    tap(SELECT);
    update();
    EXPECT_NE(FP::get_world(), old);
    EXPECT_NE(dynamic_cast<MainMenu*>(FP::get_world().get()), nullptr);
    EXPECT_EQ(G::so->data["localeCode"], "en");
}

} // namespace
