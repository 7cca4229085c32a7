// The screens of the title, the game and trade-show mode that show text
// (the editor has its own layout test), in every language of the table, in
// windows of the common shapes (a laptop's 970 × 600, an old monitor's
// 1024 × 768, a square, a tall window such as a portrait monitor gives, full
// HD), measured on the stage against the window's rectangle:
// - every line of text and every picture lies inside the window, a line's
//   letters a margin in from its edges; the campaign map's pictures may run
//   out of the window only under one of its edge fades;
// - no line of text overlaps another text, or a picture that is not its
//   backdrop, by more than half a pixel;
// - a window that changes size under a screen, and a list shown again in a
//   window of another size than the one it was last laid out in, shows
//   what a fresh run shows at that size: every object that shows stands,
//   scaled and worded, as it does there, within half a pixel.
// One line a fault, naming the screen, the language, the window, the text
// and where it was, so that one run lists everything.
//
// The screens are dealt out to three parts, each a game (or two) per
// language and window, which ctest runs side by side: the title screen with
// its lists, confirmations and notices; the game from the campaign map to
// the credits roll; and trade-show mode. Each part runs in two passes: a
// fresh run in each common window shape measures every screen and records
// what it shows; then one run whose window changes size under every screen
// compares what it shows with those records.
#include "shell/expo_fixture.h"

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/ShownOnStage.h"
#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/Screen.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Image.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "levelselect/ResultsScreen.h"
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
#include "platform/Random.h"
#include "platform/SharedObject.h"
#include "puzzle/level_fixture.h"
#include "rules/Solver.h"
#include "shell/Gamepad.h"
#include "shell/Language.h"
#include "shell/Navigation.h"

using namespace expotest;
using platform::Rectangle;
using shown::describe;
using shown::Shown;

namespace {

namespace fs = std::filesystem;

enum class Part { Title, Play, TradeShow };

struct Shape {
    int width, height;
    bool operator==(const Shape&) const = default;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The window the resize run starts in, and the sizes it then takes under
// each screen, one update apart: narrow to wide, wide to square, square to
// wide again, and back to the first. The resize run compares each of them.
constexpr Shape RESIZE_START{560, 1000};
const std::vector<Shape> TOUR = {{1920, 1080}, {600, 600}, {970, 600}, RESIZE_START};

// How far apart, in pixels, a resized window's objects may stand from a
// fresh window's.
constexpr double TOLERANCE = 0.5;

// The passes over a part's screens: a fresh run in one window measures
// every screen and records what it shows; the resize run changes the
// window's size under every screen and compares what it shows with the
// fresh runs' records.
enum class Pass { Fresh, Resized };

// What a window showed, and the pass and the window size it was seen in,
// by which a comparison proves what it holds against what.
struct Seen {
    Pass pass = Pass::Fresh;
    Shape window{0, 0};
    std::vector<shown::Placed> placed;
};

// The windows of the fresh runs: the common window shapes, and every size
// of the tour, so that each has a fresh run to be compared with.
std::vector<Shape> freshShapes() {
    std::vector<Shape> all;
    for (auto [w, h] : shelltest::windowShapes()) all.push_back({w, h});
    for (const Shape& shape : TOUR)
        if (std::find(all.begin(), all.end(), shape) == all.end()) all.push_back(shape);
    return all;
}

struct FitCase {
    Part part;
    std::string language;
};

std::vector<FitCase> fitCases() {
    std::vector<FitCase> cases;
    for (Part part : {Part::Title, Part::Play, Part::TradeShow})
        for (const std::string& code : shelltest::shippedLanguages())
            cases.push_back({part, code});
    return cases;
}

std::string caseName(const testing::TestParamInfo<FitCase>& info) {
    const FitCase& c = info.param;
    const char* part = c.part == Part::Title ? "Title" : c.part == Part::Play ? "Play" : "TradeShow";
    return std::string(part) + "_" + c.language;
}

constexpr int PAGE_DOWN = 34;
// Updates into the credits roll where its window changes size: lines and
// molecules on their way up all over the window.
constexpr int MID_ROLL = 1500;

// What a screen's measure leaves out.
struct Rules {
    // The screen scrolls its page up through the window (the credits
    // roll): only the window's sides bound it, and what has not come in
    // yet, or has gone out at the top, is not measured.
    bool scrolls = false;
    // A layer the camera scrolls (the campaign map): its pictures run past
    // the window's edges by design, but only under the map's edge fades,
    // and no text may run into them.
    const platform::DisplayObject* scrolledLayer = nullptr;
    // The map's edge fades shown, on the stage, by the edge they lie along:
    // left, top, right, bottom (an empty box where none shows). A fade is the
    // background colour drawn over the scrolled layer, opaque along the
    // window's edge and clearing inward; where a picture runs past an edge
    // it is cut at the edge, in the opaque part of that edge's fade, and
    // nobody sees the cut. So a picture is under the fades when every edge
    // it runs past has its fade shown, and that fade spans the part of the
    // picture inside the window along the edge (a picture wholly outside
    // needs only the fade).
    std::array<Rectangle, 4> fades{};
};

class TextFit : public ExpoTest, public testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override {
        ExpoTest::SetUp();
        const fs::path assets = shelltest::builtAssets();
        if (!fs::exists(assets / "text/language.txt") || !fs::exists(assets / "levels/all.lvls"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
    }

    void TearDown() override {
        Gamepad::active = false;
        ExpoTest::TearDown();
    }

    // A fresh game on the shipped assets, in the case's language and the
    // run's window, with these launch parameters.
    void start(const std::vector<std::string>& arguments = {}) {
        const FitCase& c = GetParam();
        TearDown();
        SetUp();
        useShippedAssets();
        AttractMode::moleculeTable = nullptr;
        writeStore({{"windowed", true}, {"localeCode", c.language}});
        // Each run looks as the others do, to be compared with them.
        platform::Random::seed(1);
        main = &startGame(arguments, shape_.width, shape_.height);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), c.language);
    }

    // The pictures that text graphics paint their words into, each with
    // its words' field: the trade-show captions and warning, the map's
    // name lines and the texts of the current world's entities.
    std::map<const platform::DisplayObject*, const platform::TextField*> paintedTexts() {
        std::map<const platform::DisplayObject*, const platform::TextField*> texts;
        std::function<void(const std::shared_ptr<net::reruveruz::Graphic>&)> add =
            [&](const std::shared_ptr<net::reruveruz::Graphic>& graphic) {
                if (auto* text = dynamic_cast<net::reruveruz::graphics::Text*>(graphic.get()))
                    texts[text->_bitmap.get()] = text->_field.get();
                else if (auto* list = dynamic_cast<net::reruveruz::graphics::Graphiclist*>(graphic.get()))
                    for (const auto& g : list->get_children()) add(g);
            };
        for (const auto& text : {main->expoAddress, main->expoAvailable, main->expoTimerText}) add(text);
        std::vector<net::reruveruz::World*> worlds{FP::get_world().get()};
        if (auto* map = dynamic_cast<Menu*>(FP::get_world().get()); map && map->levelPack) {
            add(map->levelPack->levelName);
            add(map->levelPack->levelPackName);
            worlds.push_back(map->levelPack.get());
        }
        for (auto* world : worlds) {
            net::reruveruz::World::EntityList entities;
            if (world) world->getAll(entities);
            for (const auto& e : entities)
                if (e) add(e->get_graphic());
        }
        return texts;
    }

    // What the measure looks at: each text's lines of ink, each picture's
    // or drawing's box.
    struct Item {
        bool text = false;
        // A text's words; a picture's kind.
        std::string what;
        Rectangle box;
        std::vector<Rectangle> lines;
        std::vector<const platform::DisplayObject*> holders;
        bool isText() const { return text; }
    };

    std::vector<Item> items() {
        std::vector<Item> out;
        for (const Shown& s : shown::walk(*stage, paintedTexts())) {
            if (s.isText()) {
                std::vector<Rectangle> lines = ink_.linesOf(s);
                if (lines.empty()) continue;
                Rectangle box;
                for (const Rectangle& line : lines) box = shown::join(box, line);
                out.push_back({true, s.field->text(), box, std::move(lines), s.holders});
            } else if (!s.drawsNothing()) {
                out.push_back({false, s.kind == Shown::Kind::Picture ? "picture" : "drawing", s.box, {}, s.holders});
            }
        }
        return out;
    }

    // Measures what the window shows now, as `screen`; the faults are kept
    // for the end of the case.
    void measure(const std::string& screen, Rules rules = {}) {
        const FitCase& c = GetParam();
        const double w = shape_.width, h = shape_.height;
        constexpr double E = 0.01;
        // Four pixels at 970 × 600, growing with the layout square; less
        // half a pixel, as ink is found in whole pixels.
        const double margin = 4 * std::min(w, h) / G::LAYOUT_SIZE - 0.5;
        const std::vector<Item> items = this->items();

        // A fault is told once a screen, where it was first seen: a rolling
        // screen shows the same line many times.
        auto say = [&](const std::string& what, const std::string& where) {
            if (!told_.insert(screen + what).second) return;
            faults_.push_back(screen + ", " + c.language + ", " + shape_.name() + ": " + what + ", at " + where);
        };
        auto name = [](const Item& item) {
            std::string words = item.what;
            std::replace(words.begin(), words.end(), '\n', '|');
            return item.isText() ? "\"" + words + "\"" : "a " + item.what;
        };
        auto outOfView = [&](const Rectangle& r) { return rules.scrolls && (r.y + r.height <= 0 || r.y >= h); };
        // Rules::fades: each edge `r` runs past has its fade, spanning the
        // part of `r` inside the window along that edge.
        auto underFades = [&](const Rectangle& r) {
            const double left = std::max(r.x, 0.0), right = std::min(r.x + r.width, w);
            const double top = std::max(r.y, 0.0), bottom = std::min(r.y + r.height, h);
            auto spans = [&](const Rectangle& fade, double from, double to, bool alongX) {
                if (fade.isEmpty()) return false;
                if (to <= from) return true;
                return alongX ? fade.x <= from + E && fade.x + fade.width >= to - E
                              : fade.y <= from + E && fade.y + fade.height >= to - E;
            };
            const auto& [leftFade, topFade, rightFade, bottomFade] = rules.fades;
            return (r.x >= -E || spans(leftFade, top, bottom, false)) &&
                   (r.y >= -E || spans(topFade, left, right, true)) &&
                   (r.x + r.width <= w + E || spans(rightFade, top, bottom, false)) &&
                   (r.y + r.height <= h + E || spans(bottomFade, left, right, true));
        };
        // A backdrop over the whole window is laid larger than it, and
        // everything stands on it.
        auto backdrop = [&](const Item& item) {
            const Rectangle& r = item.box;
            return !item.isText() && r.x <= E && r.y <= E && r.x + r.width >= w - E && r.y + r.height >= h - E;
        };

        for (const Item& item : items) {
            if (backdrop(item)) continue;
            if (item.isText()) {
                for (const Rectangle& line : item.lines) {
                    if (outOfView(line)) continue;
                    const bool across = line.x >= margin && line.x + line.width <= w - margin;
                    const bool down = rules.scrolls || (line.y >= margin && line.y + line.height <= h - margin);
                    if (!across || !down) say(name(item) + " leaves the window", describe(line));
                }
            } else {
                const Rectangle& r = item.box;
                if (outOfView(r)) continue;
                if (std::count(item.holders.begin(), item.holders.end(), rules.scrolledLayer)) {
                    if (!underFades(r)) say(name(item) + " leaves the window where the map has no fade", describe(r));
                    continue;
                }
                const bool across = r.x >= -E && r.x + r.width <= w + E;
                const bool down = rules.scrolls || (r.y >= -E && r.y + r.height <= h + E);
                if (!across || !down) say(name(item) + " leaves the window", describe(r));
            }
        }

        // No line of text overlapping any other text, or any picture
        // but its backdrop: one painted beneath it that holds the whole line
        // (the bar under a chosen row, the warning's panel). Pictures over
        // pictures are not measured: the board, its atoms, their electrons
        // and the map's buttons are drawn so.
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& a = items[i];
            if (!a.isText()) continue;
            for (size_t j = 0; j < items.size(); ++j) {
                const Item& b = items[j];
                if (j == i || (b.isText() && j < i) || backdrop(b)) continue;
                const std::vector<Rectangle> others = b.isText() ? b.lines : std::vector<Rectangle>{b.box};
                auto holds = [&](const Rectangle& under, const Rectangle& line) {
                    return !b.isText() && j < i && under.x <= line.x + E && under.y <= line.y + E &&
                           under.x + under.width >= line.x + line.width - E &&
                           under.y + under.height >= line.y + line.height - E;
                };
                bool told = false;
                for (const Rectangle& line : a.lines) {
                    if (outOfView(line)) continue;
                    for (const Rectangle& other : others) {
                        if (told || shown::overlap(line, other) <= 0.5 || holds(other, line)) continue;
                        say(name(a) + " runs into " + name(b), describe(line) + " and " + describe(other));
                        told = true;
                    }
                }
            }
        }
    }

    // ---- The passes ----

    // A screen of the part as each pass sees it. A fresh run measures it,
    // then records what it shows after each of the tour's updates where
    // the tour reaches the run's own window. The resize run takes the
    // window through the tour's sizes instead, one update apart, and
    // compares what it shows after each with those records. So every run
    // goes through the same updates, and moving screens are compared at
    // the same moment.
    void screen(const std::string& name, Rules rules = {}) {
        switch (pass_) {
        case Pass::Fresh:
            measure(name, rules);
            for (const Shape& shape : TOUR) {
                update();
                record(name, shape);
            }
            break;
        case Pass::Resized:
            for (const Shape& shape : TOUR) {
                resizeWindow(shape.width, shape.height);
                update();
                compare(name, shape);
            }
            break;
        }
    }

    // A screen measured for fit alone, one of many alike that a fresh run
    // passes through (the map's level names, the facts, the credits roll's
    // lines, the attract mode's slides).
    void fitOnly(const std::string& name, Rules rules = {}) {
        if (pass_ == Pass::Fresh) measure(name, rules);
    }

    // Goes back to the list under the one on show, in a window of `shape`:
    // the resize run takes that size first, unlike the size the list under
    // was last laid out in. What shows is then compared with what a fresh
    // run in that window showed on going back. The resize run then takes
    // its own size again, for the lists it shows next.
    void backIn(const std::string& name, const Shape& shape) {
        if (pass_ == Pass::Resized) resizeWindow(shape.width, shape.height);
        tap(menutest::EXIT);
        settle();
        update(40);
        const std::string shownAgain = name + ", shown again";
        if (pass_ == Pass::Fresh)
            record(shownAgain, shape);
        else
            compare(shownAgain, shape);
        if (pass_ == Pass::Resized) resizeWindow(RESIZE_START.width, RESIZE_START.height);
        update();
    }

    static std::string key(const std::string& name, const Shape& shape) { return name + " @ " + shape.name(); }

    Rectangle window() const { return {0, 0, double(stage->stageWidth()), double(stage->stageHeight())}; }

    // What the window shows now, seen in this run's pass.
    Seen placements() {
        Seen seen{pass_, {stage->stageWidth(), stage->stageHeight()},
                  shown::placements(shown::walk(*stage, paintedTexts()), window())};
        // A save set aside is named after the clock's time, which is not the
        // same in two runs, nor are its digits as wide: such a line is held
        // to its middle, where it is centred.
        static const std::regex asideAt(R"(\.bad-[0-9]{8}-[0-9]{6})");
        for (shown::Placed& placed : seen.placed) {
            const std::string what = std::regex_replace(placed.what, asideAt, ".bad-<time>");
            if (what == placed.what) continue;
            placed.what = what;
            placed.box.x += placed.box.width / 2;
            placed.box.width = 0;
            placed.origin.x = placed.box.x;
        }
        return seen;
    }

    // A fresh run keeps what its window shows.
    void record(const std::string& name, const Shape& shape) {
        if (shape == shape_) fresh_[key(name, shape)] = placements();
    }

    // The resize run holds what its window shows to what a fresh run in a
    // window of that size showed.
    void compare(const std::string& name, const Shape& shape) {
        const std::string where = name + ", " + GetParam().language + ", resized to " + shape.name();
        const auto fresh = fresh_.find(key(name, shape));
        if (fresh == fresh_.end()) {
            faults_.push_back(where + ": never shown in a fresh window of that size");
            return;
        }
        compared_.insert(fresh->first);
        const Seen seen = placements();
        if (seen.placed.empty() || fresh->second.placed.empty()) {
            faults_.push_back(where + ": nothing shows to compare");
            return;
        }
        for (const std::string& difference : differences(seen, fresh->second, shape))
            faults_.push_back(where + ": " + difference);
        checkTheComparison(seen, fresh->second, shape, where);
    }

    // What differs between what the resized window shows at `shape` and
    // what a fresh window of that size showed, once the two are proved to
    // be those: seen in those passes, in windows of that size.
    static std::vector<std::string> differences(const Seen& seen, const Seen& fresh, const Shape& shape,
                                                size_t most = 12) {
        std::vector<std::string> out;
        auto passName = [](Pass pass) { return pass == Pass::Fresh ? "a fresh window" : "the resized window"; };
        for (const auto& [record, pass] : {std::pair{&seen, Pass::Resized}, std::pair{&fresh, Pass::Fresh}})
            if (record->pass != pass || record->window != shape)
                out.push_back(std::string("compares what ") + passName(record->pass) + " showed at " +
                              record->window.name() + " in place of what " + passName(pass) + " showed at " +
                              shape.name());
        for (std::string& difference : shown::differences(seen.placed, fresh.placed, TOLERANCE, most))
            out.push_back(std::move(difference));
        return out;
    }

    // The comparison itself must see a text of the resized window moved by
    // a pixel, held against the same fresh record.
    void checkTheComparison(const Seen& seen, const Seen& fresh, const Shape& shape, const std::string& where) {
        const auto text = std::find_if(seen.placed.begin(), seen.placed.end(), [](const shown::Placed& p) {
            return p.what.find('"') != std::string::npos && !shown::isEmpty(p.box);
        });
        if (text == seen.placed.end()) {
            faults_.push_back(where + ": no text shows, to check the comparison with");
            return;
        }
        Seen moved = seen;
        shown::Placed& row = moved.placed[static_cast<size_t>(text - seen.placed.begin())];
        row.origin.y += 1;
        row.box.y += 1;
        constexpr size_t ALL = std::numeric_limits<size_t>::max();
        if (differences(moved, fresh, shape, ALL) == differences(seen, fresh, shape, ALL))
            faults_.push_back(where + ": the comparison misses " + text->what + " moved down by a pixel");
    }

    // ---- The title screen ----

    void titleScreen() {
        openMenu();
        finishIntro();
        screen("title");
    }

    // Opens `list` above the settings list, as the settings' rows do, and
    // waits until its rows have faded in.
    void openList(const std::shared_ptr<MenuOptions>& list) {
        if (menu().stack.empty()) {
            show(menu().options->callbacks.at(1).list());
            settle();
        }
        show(list);
        settle();
        update(40);
    }

    void lists() {
        const std::vector<std::pair<std::string, std::function<std::shared_ptr<MenuOptions>()>>> all = {
            {"settings", [] { return std::make_shared<SettingsMenu>(); }},
            {"language", [] { return std::make_shared<LanguageMenu>(); }},
            {"controls", [] { return std::make_shared<InputMenu>(); }},
            {"keys", [] { return std::make_shared<RebindMenu>("keyboard"); }},
            {"gamepad buttons", [] { return std::make_shared<RebindMenu>("gamepad"); }},
            {"progress", [] { return std::make_shared<ProgressMenu>(); }},
            {"save slots", [] { return std::make_shared<SaveFilesMenu>("select"); }},
            {"unlock confirmation", [] { return std::make_shared<UnlockMenu>(SaveFilesMenu::activeSlot()); }},
            {"about", [this] { return std::make_shared<AboutMenu>(menu()); }},
            {"about: localisation", [this] { return std::make_shared<AboutMenu2>(menu()); }},
            {"about: thanks", [this] { return std::make_shared<AboutMenu3>(menu()); }},
        };
        for (const auto& [name, make] : all) {
            const std::shared_ptr<MenuOptions> list = make();
            openList(list);
            screen(name);
            if (!std::dynamic_pointer_cast<RebindMenu>(list)) continue;
            // The first row waits for its key or pad button, as after a
            // player chose it, until a key ends the wait unchanged.
            tap(menutest::SELECT);
            update();
            ASSERT_TRUE(RebindMenu::s_rebinding) << name;
            screen(name + ", a binding waiting");
            tap(menutest::EXIT);
            update();
            ASSERT_FALSE(RebindMenu::s_rebinding) << name;
        }
        // Back down through them to the title's own lists, each shown again
        // in one of the tour's windows in turn.
        std::vector<std::string> under{"title", "settings, from the title"};
        for (size_t i = 0; i + 1 < all.size(); ++i) under.push_back(all[i].first);
        for (size_t i = under.size(); i-- > 0;) {
            backIn(under[i], TOUR[i % (TOUR.size() - 1)]);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(menu().stack.empty()) << "back on the title's own list";

        // On a fresh title screen, as a player reaches it: progress, delete.
        openMenu();
        finishIntro();
        openList(std::make_shared<ProgressMenu>());
        openList(std::make_shared<DeleteMenu>(SaveFilesMenu::activeSlot()));
        screen("delete confirmation");
        // "Yes": the progress is erased, and the title says so.
        menu().options->doCallback(static_cast<int>(menu().options->buttons.size()) - 1);
        for (int guard = 0; guard < 200 && !menu().stack.empty(); ++guard) update();
        update(35);
        screen("notification of a delete");
    }

    // The store's notices: a save cut short is set aside at start (its
    // backup, which the game starts from, names the language), and the
    // title names the file kept, before and after a change of language.
    void notices() {
        const FitCase& c = GetParam();
        TearDown();
        SetUp();
        useShippedAssets();
        shelltest::writeFile(storeDir / "quorvane.json", "{\"saveFiles\": [{\"comp");
        shelltest::writeFile(storeDir / "quorvane.json.bak",
                             nlohmann::json({{"windowed", true}, {"localeCode", c.language}}).dump());
        testing::internal::CaptureStderr();
        main = &startGame({}, shape_.width, shape_.height);
        advance(20);
        testing::internal::GetCapturedStderr();
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        openMenu();
        finishIntro();
        ASSERT_TRUE(menu().storeNotice);
        screen("title with the store's notice");

        // Another language and back, through the language list: each
        // choice opens a new title screen on the settings list.
        const int own = Language::getLanguageIndex();
        for (int language : {(own + 1) % Language::getNumberOfLanguages(), own}) {
            auto list = std::make_shared<LanguageMenu>();
            openList(list);
            const auto before = FP::get_world();
            list->doCallback(language);
            for (int guard = 0; guard < 10 && FP::get_world() == before; ++guard) update();
            menuPtr = std::dynamic_pointer_cast<MainMenu>(FP::get_world());
            ASSERT_TRUE(menuPtr);
            finishIntro();
        }
        Navigation::back();
        settle();
        update(40);
        ASSERT_TRUE(menu().storeNotice);
        screen("title with the store's notice, after a change of language");
    }

    // ---- The game ----

    // The rules of the campaign map as it shows now: the layer its camera
    // scrolls, and its edge fades where they are drawn.
    Rules mapRules() {
        Rules rules{.scrolledLayer = FP::screen->_sprite.get()};
        const auto* campaign = dynamic_cast<const Menu*>(FP::get_world().get());
        if (!campaign || !campaign->levelPack) return rules;
        const LevelPack& room = *campaign->levelPack;
        const std::shared_ptr<net::reruveruz::graphics::Image> fades[] = {room.gradientLeft, room.gradientTop,
                                                                           room.gradientRight, room.gradientBottom};
        for (size_t i = 0; i < rules.fades.size(); ++i) {
            const auto& fade = fades[i];
            if (!fade || !fade->visible) continue;
            // Drawn into the screen's buffer, through the room's camera as
            // far as it scrolls with it.
            rules.fades[i] = shown::onStage(*FP::screen->_sprite, {fade->x - room.camera->x * fade->scrollX,
                                                                    fade->y - room.camera->y * fade->scrollY,
                                                                    fade->get_scaledWidth(), fade->get_scaledHeight()});
        }
        return rules;
    }

    void map() {
        // Every group open, so that every level's name can be shown.
        G::saveData->unlockall = true;
        enter(Navigation::campaign());
        update(400);
        screen("map", mapRules());
        // A resize opens the map anew.
        auto& campaign = dynamic_cast<Menu&>(*FP::get_world());
        for (size_t level = 1; level < LevelData::levels.size(); ++level) {
            if (!LevelData::levels[level]) continue;
            campaign.levelPack->updateLevelNameInfo(static_cast<int>(level));
            update();
            fitOnly("map, level " + std::to_string(level) + "'s name", mapRules());
        }
        firstPackSolved();
    }

    // The map as a player who has solved the first pack sees it, with
    // nothing unlocked by the slot: that pack and the next one open, and
    // the arrow into the pack beyond. On entry, then with the cursor walked
    // into the next pack by the arrow keys. The slot is given back as it was.
    void firstPackSolved() {
        const CompletionMarks completed = G::saveData->completed;
        const bool unlockall = G::saveData->unlockall;
        const int first = LevelData::getGroup(LevelData::levelPacks.at(1)->startLevel);
        for (size_t level = 1; level < LevelData::levels.size(); ++level)
            if (LevelData::levels[level] && LevelData::getGroup(static_cast<int>(level)) == first)
                G::saveData->completed[LevelData::levels[level]->md5] = 1;
        G::saveData->unlockall = false;
        LevelPack::resetKeyboard();
        enter(Navigation::campaign());
        update(400);
        screen("map, first pack solved", mapRules());

        // The shortest walk of the cursor into another pack, as the room
        // moves it for each key.
        const LevelPack& room = *dynamic_cast<Menu&>(*FP::get_world()).levelPack;
        using Cell = std::pair<int, int>;
        const platform::Point from = LevelPack::keyboardPosition(1);
        std::map<Cell, std::vector<int>> walks{{{int(from.x), int(from.y)}, {}}};
        std::deque<Cell> todo{{int(from.x), int(from.y)}};
        std::vector<int> walk;
        bool found = false;
        while (!todo.empty() && !found) {
            const Cell cell = todo.front();
            todo.pop_front();
            for (auto [key, dx, dy] : {std::tuple{leveltest::LEFT, -1, 0}, std::tuple{leveltest::RIGHT, 1, 0},
                                       std::tuple{leveltest::UP, 0, -1}, std::tuple{leveltest::DOWN, 0, 1}}) {
                const auto next = room.nextOpenButton(cell.first, cell.second, dx, dy);
                if (!next || walks.contains({next->ix, next->iy})) continue;
                std::vector<int> keys = walks[cell];
                keys.push_back(key);
                walks[{next->ix, next->iy}] = keys;
                if (next->group != first) {
                    walk = keys;
                    found = true;
                    break;
                }
                todo.push_back({next->ix, next->iy});
            }
        }
        ASSERT_TRUE(found) << "the next pack is open";
        for (int key : walk) {
            tap(key);
            update(5);
        }
        update(60);
        ASSERT_TRUE(LevelPack::keyboardSelected && LevelPack::keyboardSelected->group != first);
        screen("map, first pack solved, cursor in the next pack", mapRules());

        G::saveData->completed = completed;
        G::saveData->unlockall = unlockall;
        LevelPack::resetKeyboard();
    }

    void level() {
        // The first level: a free hydrogen, the player's hydrogen, oxygen.
        auto level = std::make_shared<Level>(nullptr, 1);
        enter(level);
        update(30);
        screen("level");
        // The two hydrogens bonded can never part: the level says to reset.
        tap(leveltest::LEFT);
        update(60);
        ASSERT_TRUE(level->stuckPrompt);
        screen("level, stuck");
        Gamepad::active = true;
        update();
        screen("level, stuck, played with a gamepad");
        Gamepad::active = false;
        tap(leveltest::RESET);
        update(60);

        // Solved as a player solves it: the results card, the prompt to go on.
        const rules::Solver::Result solution = rules::Solver::solve(*level->board);
        ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
        for (char m : solution.moves) {
            tap(leveltest::keyOf(m));
            update(14);
        }
        for (int i = 0; i < 200 && !level->results; ++i) update();
        ASSERT_TRUE(level->results);
        update(60);
        screen("results");
    }

    void factViewer() {
        enter(Navigation::factViewer());
        update(60);
        auto& viewer = dynamic_cast<ResultsScreen&>(*FP::get_world());
        for (size_t i = 0; i < viewer.debugFacts.size(); ++i) {
            const std::string fact = "fact viewer, " + viewer.debugFactsText->text();
            if (i == 0)
                screen(fact);
            else
                fitOnly(fact);
            tap(PAGE_DOWN);
            update();
        }
    }

    void creditsRoll() {
        // Every molecule of the table, as a player who made them all sees them.
        G::so->data["lastCompletedMolecules"] = AttractMode::molecules().keys;
        auto roll = std::make_shared<CongratsScreen>(false);
        enter(roll);
        for (int i = 0; i < 20000 && FP::get_world() == roll && !roll->leaving; i += 30) {
            update(30);
            if (i == MID_ROLL)
                screen("credits roll, mid-way", {.scrolls = true});
            else
                fitOnly("credits roll", {.scrolls = true});
        }
        EXPECT_TRUE(roll->leaving) << "the roll ends";
    }

    // ---- Trade-show mode ----

    void attractMode() {
        AttractMode* a = attract();
        ASSERT_NE(a, nullptr);
        const auto& keys = AttractMode::molecules().keys;
        const size_t slides = std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
            return key != "MOLECULE_HELIUM" && key != "MOLECULE_SQUARIC_ACID";
        });
        for (size_t slide = 0; slide < slides; ++slide) {
            if (slide > 0) a->addNextMolecule();
            update(60);
            const std::string name = "attract mode, " + keys.at(a->moleculeID - 1);
            if (slide < 2)
                screen(name);
            else
                fitOnly(name);
        }
    }

    void tradeShowTitle() {
        openMenu();
        finishIntro();
        screen("title in trade-show mode");
        enter(std::make_shared<net::reruveruz::World>());
        main->inactiveTimer = main->expoIdle().limit - main->expoIdle().warning;
        update();
        screen("inactivity warning");
    }

    // The run's pass, and its window: its size from the start, or the first
    // of the resize run, whose window changes size under each screen.
    Pass pass_ = Pass::Fresh;
    Shape shape_ = RESIZE_START;
    // What the fresh runs showed, by screen and window, and which of those
    // the resize run compared.
    std::map<std::string, Seen> fresh_;
    std::set<std::string> compared_;

    shown::Ink ink_;
    std::vector<std::string> faults_;
    std::set<std::string> told_;
};

TEST_P(TextFit, EveryTextAndPictureLiesInsideTheWindowApartFromItsNeighboursAndAResizeShowsWhatAFreshRunShows) {
    std::vector<std::pair<Shape, Pass>> runs;
    for (const Shape& shape : freshShapes()) runs.push_back({shape, Pass::Fresh});
    runs.push_back({RESIZE_START, Pass::Resized});
    for (const auto& [shape, pass] : runs) {
        shape_ = shape;
        pass_ = pass;
        switch (GetParam().part) {
        case Part::Title:
            start();
            if (HasFatalFailure()) return;
            // Progress in the slot: the progress list offers to delete it.
            G::saveData->completed[LevelData::levels.at(1)->md5] = 1;
            titleScreen();
            lists();
            notices();
            break;
        case Part::Play:
            start();
            if (HasFatalFailure()) return;
            map();
            level();
            factViewer();
            creditsRoll();
            break;
        case Part::TradeShow:
            start({"tradeshow=1"});
            if (HasFatalFailure()) return;
            attractMode();
            tradeShowTitle();
            break;
        }
        if (HasFatalFailure()) return;
    }
    // A resize run that left out a screen compared nothing there.
    for (const auto& [screen, placed] : fresh_)
        if (!compared_.count(screen))
            faults_.push_back(screen + ", " + GetParam().language + ": never compared after a resize");
    std::ostringstream all;
    for (const std::string& fault : faults_) all << "\n  " << fault;
    EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all.str();
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFit, testing::ValuesIn(fitCases()), caseName);

} // namespace
