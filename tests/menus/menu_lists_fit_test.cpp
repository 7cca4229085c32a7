// Every option list fits its room with the game's fonts: in every language
// and at the common window sizes the gaps of the layout stay positive, and
// every row, and the highlight bar on every row that can be chosen, lies
// inside the window.
#include "menus/menu_lists_fixture.h"

#include <filesystem>
#include <functional>
#include <sstream>

#include "menus/AboutMenu.h"
#include "menus/AboutMenu2.h"
#include "menus/AboutMenu3.h"
#include "menus/DeleteMenu.h"
#include "menus/InputMenu.h"
#include "menus/LanguageMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/RebindMenu.h"
#include "menus/SaveFilesMenu.h"
#include "menus/SettingsMenu.h"
#include "menus/UnlockMenu.h"

using namespace listtest;

namespace {

using MakeList = std::function<std::shared_ptr<MenuOptions>(MainMenu&)>;

const std::vector<std::pair<std::string, MakeList>>& lists() {
    static const std::vector<std::pair<std::string, MakeList>> all = {
        {"settings", [](MainMenu&) { return std::make_shared<SettingsMenu>(); }},
        {"language", [](MainMenu&) { return std::make_shared<LanguageMenu>(); }},
        {"input", [](MainMenu&) { return std::make_shared<InputMenu>(); }},
        {"rebind-keyboard", [](MainMenu&) { return std::make_shared<RebindMenu>("keyboard"); }},
        {"rebind-gamepad", [](MainMenu&) { return std::make_shared<RebindMenu>("gamepad"); }},
        {"progress", [](MainMenu&) { return std::make_shared<ProgressMenu>(); }},
        {"slots", [](MainMenu&) { return std::make_shared<SaveFilesMenu>("select"); }},
        {"delete", [](MainMenu&) { return std::make_shared<DeleteMenu>(0); }},
        {"unlock", [](MainMenu&) { return std::make_shared<UnlockMenu>(0); }},
        {"about", [](MainMenu& menu) { return std::make_shared<AboutMenu>(menu); }},
        {"about-localisation", [](MainMenu& menu) { return std::make_shared<AboutMenu2>(menu); }},
        {"about-thanks", [](MainMenu& menu) { return std::make_shared<AboutMenu3>(menu); }},
    };
    return all;
}

class ListsFit : public MenuListTest {
protected:
    // A fresh game in that language on a stage of that size, with the real
    // pictures, fonts and texts beside the test program.
    void restart(const std::string& code, int w, int h) {
        TearDown();
        SetUp();
        platform::Assets::setRoot(std::filesystem::current_path().string());
        writeStore({{"windowed", true}, {"localeCode", code}});
        ready(std::nullopt, w, h);
    }

    // What does not fit in `list`, one line a fault.
    std::vector<std::string> faults(const std::string& name, MenuOptions& list, int w, int h) {
        std::vector<std::string> out;
        auto say = [&](const std::string& what) { out.push_back(name + ": " + what); };
        double start = std::floor(list.contentStartY + 0.5);
        if (list.contentStartY == 0 || std::isnan(list.contentStartY)) start = menu().contentStartY;
        double heights = 0;
        int rows = 0;
        for (const auto& row : list.items)
            if (row) heights += row->height(), ++rows;
        const double gap = (MenuOptions::SIZE - start - heights) / (rows + 3);
        // The about pages lay their columns out themselves (their own tests
        // check that); every other list stacks its rows with equal gaps.
        const bool stacked = !dynamic_cast<AboutMenu2*>(&list) && !dynamic_cast<AboutMenu3*>(&list);
        if (stacked && !(gap > 0)) say("gap " + std::to_string(gap));
        // Touching the window's edge is inside (give or take rounding).
        auto inside = [&](const platform::Rectangle& r) {
            constexpr double E = 1e-6;
            return r.x >= -E && r.y >= -E && r.x + r.width <= w + E && r.y + r.height <= h + E;
        };
        auto describe = [](const platform::Rectangle& r) {
            std::ostringstream s;
            s << r.x << "," << r.y << " " << r.width << "x" << r.height;
            return s.str();
        };
        for (size_t i = 0; i < list.items.size(); ++i) {
            const auto& row = list.items[i];
            if (!row) continue;
            const platform::Rectangle r = row->getBounds(stage.get());
            if (!inside(r)) say("row " + std::to_string(i) + " \"" + text(row) + "\" at " + describe(r));
        }
        for (size_t i = 0; i < list.buttons.size(); ++i) {
            list.highlight = double(i);
            list.render();
            const platform::Rectangle bar = list.content->graphics().bounds(false);
            const platform::Point a = list.content->localToGlobal({bar.x, bar.y});
            const platform::Point b = list.content->localToGlobal({bar.x + bar.width, bar.y + bar.height});
            const platform::Rectangle global(a.x, a.y, b.x - a.x, b.y - a.y);
            if (!inside(global))
                say("bar of \"" + text(list.buttons[i]) + "\" at " + describe(global));
        }
        list.highlight = list.selected;
        return out;
    }
};

TEST_F(ListsFit, EveryListFitsItsRoomInEveryLanguageAtEveryWindowSize) {
    // Every language of the shipped table.
    restart("en", 970, 600);
    std::vector<std::string> codes;
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) codes.push_back(Language::getLanguageCode(i));
    ASSERT_EQ(codes.size(), 11u);
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const std::string& code : codes) {
            SCOPED_TRACE(code + " " + std::to_string(w) + "x" + std::to_string(h));
            restart(code, w, h);
            ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
            std::vector<std::string> bad = faults("main", *menu().options, w, h);
            for (const auto& [name, make] : lists()) {
                auto list = open(make(menu()));
                const auto more = faults(name, *list, w, h);
                bad.insert(bad.end(), more.begin(), more.end());
            }
            EXPECT_EQ(bad, std::vector<std::string>{});
        }
    }
}

} // namespace
