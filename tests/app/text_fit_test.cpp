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
// - a window that changes size under a screen shows what a fresh run shows
//   at that size: every object that shows stands, scaled and worded, as it
//   does there, within half a pixel.
// One line a fault, naming the screen, the language, the window, the text
// and where it was, so that one run lists everything.
//
// The screens are dealt out to three parts, each a game (or two) per
// language and window, which ctest runs side by side: the title screen with
// its lists, confirmations and notices; the game from the campaign map to
// the credits roll; and trade-show mode.
#include "shell/expo_fixture.h"

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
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
#include "puzzle/Atom.h"
#include "puzzle/level_fixture.h"
#include "rules/Solver.h"
#include "shell/Gamepad.h"
#include "shell/Language.h"
#include "shell/Navigation.h"

using namespace expotest;
using platform::Rectangle;
using shown::describe;
using shown::Item;

namespace {

namespace fs = std::filesystem;

enum class Part { Title, Play, TradeShow };

struct Shape {
    int width, height;
    bool operator==(const Shape&) const = default;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The common window shapes.
std::vector<Shape> shapes() {
    std::vector<Shape> all;
    for (auto [w, h] : shelltest::windowShapes()) all.push_back({w, h});
    return all;
}

// The window the resize run starts in, and the sizes it then takes under
// each screen, one update apart: narrow to wide, wide to square, square to
// wide again; then back to the first.
constexpr Shape TOUR_START{560, 1000};
const std::vector<Shape> TOUR = {{1920, 1080}, {600, 600}, {970, 600}};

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
        if (!fs::exists("text/language.txt") || !fs::exists("levels/all.lvls"))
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

    // Measures what the window shows now, as `screen`; the faults are kept
    // for the end of the case.
    void measure(const std::string& screen, Rules rules = {}) {
        if (resizing_) return; // the fresh runs measure every window
        const FitCase& c = GetParam();
        const double w = shape_.width, h = shape_.height;
        constexpr double E = 0.01;
        // Four pixels at 970 × 600, growing with the layout square; less
        // half a pixel, as ink is found in whole pixels.
        const double margin = 4 * std::min(w, h) / 600.0 - 0.5;
        const std::vector<Item> items = walk_(*stage, paintedTexts());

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

    // ---- The resize run ----

    Rectangle window() const { return {0, 0, double(stage->stageWidth()), double(stage->stageHeight())}; }

    std::vector<shown::Placed> placements() {
        std::vector<shown::Placed> all = shown::placements(*stage, paintedTexts(), window());
        // A save set aside is named after the clock's time, which is not the
        // same in two runs, nor are its digits as wide: such a line is held
        // to its middle, where it is centred.
        static const std::regex asideAt(R"(\.bad-[0-9]{8}-[0-9]{6})");
        for (shown::Placed& placed : all) {
            const std::string what = std::regex_replace(placed.what, asideAt, ".bad-<time>");
            if (what == placed.what) continue;
            placed.what = what;
            placed.box.x += placed.box.width / 2;
            placed.box.width = 0;
            placed.origin.x = placed.box.x;
        }
        return all;
    }

    // Measures the screen, then lets the window change size under it.
    void measureAndTour(const std::string& screen, Rules rules = {}) {
        measure(screen, rules);
        tour(screen);
    }

    // After a screen is measured: four updates. In the resize run the window
    // takes the tour's sizes before the first three and its first size
    // again before the last, and after each of the three the screen must
    // stand as it does in the fresh run in a window of that size after as
    // many updates, within half a pixel. Every run goes through the same
    // updates, so that moving screens are compared at the same moment.
    void tour(const std::string& screen) {
        for (const Shape& shape : TOUR) {
            if (resizing_) resizeWindow(shape.width, shape.height);
            update();
            const std::string key = screen + " @ " + shape.name();
            if (!resizing_) {
                if (shape == shape_) fresh_[key] = placements();
                continue;
            }
            const auto fresh = fresh_.find(key);
            if (fresh == fresh_.end()) {
                faults_.push_back(screen + ", " + GetParam().language + ": never shown in a fresh " + shape.name() +
                                  " window");
                continue;
            }
            for (const std::string& difference : shown::differences(placements(), fresh->second, 0.5))
                faults_.push_back(screen + ", " + GetParam().language + ", " + TOUR_START.name() + " resized to " +
                                  shape.name() + ": " + difference);
        }
        if (resizing_) resizeWindow(TOUR_START.width, TOUR_START.height);
        update();
    }

    // ---- The title screen ----

    void titleScreen() {
        openMenu();
        finishIntro();
        measureAndTour("title");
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
            measureAndTour(name);
            if (!std::dynamic_pointer_cast<RebindMenu>(list)) continue;
            // The first row waits for its key or pad button, as after a
            // player chose it, until a key ends the wait unchanged.
            tap(menutest::SELECT);
            update();
            ASSERT_TRUE(RebindMenu::s_rebinding) << name;
            measureAndTour(name + ", a binding waiting");
            tap(menutest::EXIT);
            update();
            ASSERT_FALSE(RebindMenu::s_rebinding) << name;
        }

        // On a fresh title screen, as a player reaches it: progress, delete.
        openMenu();
        finishIntro();
        openList(std::make_shared<ProgressMenu>());
        openList(std::make_shared<DeleteMenu>(SaveFilesMenu::activeSlot()));
        measureAndTour("delete confirmation");
        // "Yes": the progress is erased, and the title says so.
        menu().options->doCallback(static_cast<int>(menu().options->buttons.size()) - 1);
        for (int guard = 0; guard < 200 && !menu().stack.empty(); ++guard) update();
        update(35);
        measureAndTour("notification of a delete");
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
        measureAndTour("title with the store's notice");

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
        measureAndTour("title with the store's notice, after a change of language");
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
        measureAndTour("map", mapRules());
        // A resize opens the map anew.
        auto& campaign = dynamic_cast<Menu&>(*FP::get_world());
        for (size_t level = 1; level < LevelData::levels.size(); ++level) {
            if (!LevelData::levels[level]) continue;
            campaign.levelPack->updateLevelNameInfo(static_cast<int>(level));
            update();
            measure("map, level " + std::to_string(level) + "'s name", mapRules());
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
        measureAndTour("map, first pack solved", mapRules());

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
        measureAndTour("map, first pack solved, cursor in the next pack", mapRules());

        G::saveData->completed = completed;
        G::saveData->unlockall = unlockall;
        LevelPack::resetKeyboard();
    }

    void level() {
        // The first level: a free hydrogen, the player's hydrogen, oxygen.
        auto level = std::make_shared<Level>(nullptr, 1);
        enter(level);
        update(30);
        measureAndTour("level");
        // The two hydrogens bonded can never part: the level says to reset.
        tap(leveltest::LEFT);
        update(60);
        ASSERT_TRUE(level->stuckPrompt);
        measureAndTour("level, stuck");
        Gamepad::active = true;
        update();
        measureAndTour("level, stuck, played with a gamepad");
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
        measureAndTour("results");
    }

    void factViewer() {
        enter(Navigation::factViewer());
        update(60);
        auto& viewer = dynamic_cast<ResultsScreen&>(*FP::get_world());
        for (size_t i = 0; i < viewer.debugFacts.size(); ++i) {
            measure("fact viewer, " + viewer.debugFactsText->text());
            if (i == 0) tour("fact viewer");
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
            measure("credits roll", {.scrolls = true});
            if (i == MID_ROLL) tour("credits roll, mid-way");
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
            measure("attract mode, " + keys.at(a->moleculeID - 1));
            if (slide < 2) tour("attract mode, slide " + std::to_string(slide + 1));
        }
    }

    void tradeShowTitle() {
        openMenu();
        finishIntro();
        measureAndTour("title in trade-show mode");
        enter(std::make_shared<net::reruveruz::World>());
        main->inactiveTimer = main->expoIdle().limit - main->expoIdle().warning;
        update();
        measureAndTour("inactivity warning");
    }

    // The run's window: its size from the start, or the first of a resize
    // run, whose window changes size under each screen.
    Shape shape_ = TOUR_START;
    bool resizing_ = false;
    // What the fresh runs showed after each screen's updates, by screen and window.
    std::map<std::string, std::vector<shown::Placed>> fresh_;

    shown::Walk walk_;
    std::vector<std::string> faults_;
    std::set<std::string> told_;
};

TEST_P(TextFit, EveryTextAndPictureLiesInsideTheWindowApartFromItsNeighboursAndAResizeShowsWhatAFreshRunShows) {
    std::vector<std::pair<Shape, bool>> runs;
    for (const Shape& shape : shapes()) runs.push_back({shape, false});
    runs.push_back({TOUR_START, true});
    for (const auto& [shape, resizing] : runs) {
        shape_ = shape;
        resizing_ = resizing;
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
    std::ostringstream all;
    for (const std::string& fault : faults_) all << "\n  " << fault;
    EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all.str();
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFit, testing::ValuesIn(fitCases()), caseName);

} // namespace
