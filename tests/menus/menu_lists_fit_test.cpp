// Every option list fits its room with the game's fonts: in every language
// of the table and at the common window sizes every row, and the highlight
// bar on every row that can be chosen, lies inside the window, and the rows
// keep a visible margin from one another, from the title and from the
// window's bottom edge.
#include "menus/menu_lists_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <typeinfo>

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
#include "platform/Event.h"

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

std::string describe(const platform::Rectangle& r) {
    std::ostringstream s;
    s << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return s.str();
}

class ListsFit : public MenuListTest {
protected:
    // A fresh game in that language on a stage of that size, with the real
    // pictures, fonts and texts beside the test program.
    void restart(const std::string& code, int w, int h) {
        TearDown();
        SetUp();
        platform::Assets::setRoot(shelltest::builtAssets().string());
        writeStore({{"windowed", true}, {"localeCode", code}});
        ready(std::nullopt, w, h);
    }

    // Where a display object is drawn on the stage.
    platform::Rectangle onStage(const platform::DisplayObject& object) { return object.getBounds(stage.get()); }

    // The highlight bar on the stage while it rests on selectable row i.
    platform::Rectangle barOn(MenuOptions& list, size_t i) {
        list.highlight = double(i);
        list.render();
        const platform::Rectangle bar = list.content->graphics().bounds(false);
        const platform::Point a = list.content->localToGlobal({bar.x, bar.y});
        const platform::Point b = list.content->localToGlobal({bar.x + bar.width, bar.y + bar.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

    // What does not fit in `list`, one line a fault. `margin` is the least
    // room, in window pixels, between neighbouring rows (a chosen row's bar
    // included), between the title and the first row, and between the last
    // row and the window's bottom edge.
    std::vector<std::string> faults(const std::string& name, MenuOptions& list, int w, int h, double margin) {
        std::vector<std::string> out;
        auto say = [&](const std::string& what) { out.push_back(name + ": " + what); };
        // Touching the window's edge is inside (give or take rounding).
        auto inside = [&](const platform::Rectangle& r) {
            constexpr double E = 1e-6;
            return r.x >= -E && r.y >= -E && r.x + r.width <= w + E && r.y + r.height <= h + E;
        };

        // Each row with everything drawn for it: its box, and its bar when
        // it can be chosen.
        struct Row {
            std::string label;
            platform::Rectangle box;
            double top, bottom;
        };
        std::vector<Row> rows;
        for (const auto& item : list.items) {
            if (!item) continue;
            Row row{"\"" + text(item) + "\"", onStage(*item), 0, 0};
            row.top = row.box.y;
            row.bottom = row.box.y + row.box.height;
            if (!inside(row.box)) say("row " + row.label + " at " + describe(row.box));
            const auto chosen = std::find(list.buttons.begin(), list.buttons.end(), item);
            if (chosen != list.buttons.end()) {
                const platform::Rectangle bar = barOn(list, size_t(chosen - list.buttons.begin()));
                if (!inside(bar)) say("bar of " + row.label + " at " + describe(bar));
                row.top = std::min(row.top, bar.y);
                row.bottom = std::max(row.bottom, bar.y + bar.height);
            }
            rows.push_back(row);
        }
        list.highlight = list.selected;
        list.render();
        if (rows.empty()) return out;

        // The about pages set their columns out themselves (their own tests
        // check that); every other list stacks its rows, a sideways row of
        // choices sharing one line.
        const bool stacked = !dynamic_cast<AboutMenu2*>(&list) && !dynamic_cast<AboutMenu3*>(&list);
        if (!stacked) return out;
        const platform::DisplayObject& above = menu().credits ? *menu().credits : *menu().title;
        const double titleBottom = onStage(above).y + onStage(above).height;
        if (rows.front().top - titleBottom < margin)
            say("title ends at " + std::to_string(titleBottom) + ", " + rows.front().label + " starts at " +
                std::to_string(rows.front().top));
        for (size_t i = 1; i < rows.size(); ++i) {
            const Row& a = rows[i - 1];
            const Row& b = rows[i];
            // Side by side (a row of choices, the about page's version
            // line in the corner) is not one above the other.
            if (b.box.y < a.box.y + a.box.height && a.box.y < b.box.y + b.box.height) continue;
            if (b.box.x > a.box.x + a.box.width || a.box.x > b.box.x + b.box.width) continue;
            // Either row's bar against the other's box.
            const double room = std::min(b.box.y - a.bottom, b.top - (a.box.y + a.box.height));
            if (room < margin) say(a.label + " and " + b.label + " are " + std::to_string(room) + " apart");
        }
        if (h - rows.back().bottom < margin)
            say(rows.back().label + " ends at " + std::to_string(rows.back().bottom));
        return out;
    }
};

TEST_F(ListsFit, EveryListKeepsItsMarginsInEveryLanguageAtEveryWindowSize) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (const shelltest::LayoutCase& c : cases) {
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        restart(code, w, h);
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
        std::vector<std::string> bad = faults("main", *menu().options, w, h, margin);
        for (const auto& [name, make] : lists()) {
            auto list = open(make(menu()));
            const auto more = faults(name, *list, w, h, margin);
            bad.insert(bad.end(), more.begin(), more.end());
        }
        EXPECT_EQ(bad, std::vector<std::string>{});
    }
}

// Lists laid out in a wide window keep their margins when the window then
// narrows under them, to a square or a tall one (a window dragged
// narrower, a monitor turned): rows too wide for it now are set smaller.
TEST_F(ListsFit, EveryListKeepsItsMarginsWhenTheWindowNarrowsUnderIt) {
    for (const std::string& code : shelltest::shippedLanguages()) {
        for (auto [w, h] : {std::pair{600, 600}, std::pair{560, 1000}}) {
            SCOPED_TRACE(code + " 1920x1080 to " + std::to_string(w) + "x" + std::to_string(h));
            restart(code, 1920, 1080);
            std::vector<std::pair<std::string, std::shared_ptr<MenuOptions>>> opened;
            for (const auto& [name, make] : lists()) opened.emplace_back(name, open(make(menu())));
            stage->setSize(w, h);
            stage->dispatchStageEvent(platform::Event::RESIZE);
            update();
            // Back down the stack, each list as it shows again.
            std::vector<std::string> bad;
            for (auto list = opened.rbegin(); list != opened.rend(); ++list) {
                // (The progress list is made again each time it shows.)
                ASSERT_EQ(typeid(*menu().options), typeid(*list->second)) << list->first;
                const auto more = faults(list->first, *menu().options, w, h, 4 * std::min(w, h) / G::LAYOUT_SIZE);
                bad.insert(bad.end(), more.begin(), more.end());
                menu().back();
                settle();
            }
            EXPECT_EQ(bad, std::vector<std::string>{});
        }
    }
}

} // namespace
