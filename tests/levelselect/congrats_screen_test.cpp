// The credits roll: which molecules it shows and in what order, how fast
// it scrolls, where each way out leads and what it leaves in the store;
// the pictures of a molecule table with bad lines.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>
#include <filesystem>
#include <set>

#include "shell/Language.h"
#include "engine/Tween.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/levelselect_fixture.h"
#include "menus/AboutMenu2.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/Event.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"

using namespace maptest;
using leveltest::EXIT;
using leveltest::SELECT;
using net::reruveruz::Tween;

namespace {

namespace fs = std::filesystem;

const std::string HELIUM = "MOLECULE_HELIUM";

// Hydrogen (two atoms side by side), oxygen (a double bond), water, and
// helium alone.
std::string moleculeTable() {
    return "MOLECULE_HYDROGEN\t" + leveltest::levelString({"hh"}) + "\n" +
           "MOLECULE_OXYGEN\t" + leveltest::levelString({"oo"}) + "\n" +
           "MOLECULE_WATER\t" + leveltest::levelString({"hoh"}) + "\n" +
           "MOLECULE_HELIUM\t" + leveltest::levelString({"e"}) + "\n";
}

class Credits : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The shipped texts.
        if (!copyShippedAsset("text/language.txt")) GTEST_SKIP() << "the game's texts are not beside the tests";
        writeAsset("text/completed-molecules.txt", moleculeTable());
        MainMenu::mainMenu = nullptr;
        Tween::globalRate = 1;
    }

    void TearDown() override {
        MainMenu::mainMenu = nullptr;
        Tween::globalRate = 1;
        MapTest::TearDown();
    }

    // The small campaign with every level but the bonus solved, and the
    // slot's molecules.
    void startDone(const std::vector<std::string>& made, int width = 970, int height = 600) {
        writeStore({{"windowed", true}}); // the window keeps the size asked for
        startCampaign(smallCampaign(), width, height);
        for (int level : {1, 2, 3, 4, 5}) complete(level);
        G::saveData->molecules = made;
        // Away from the title screen, whose intro would end a speed-up.
        FP::set_world(std::make_shared<net::reruveruz::World>());
        update();
        FP::tweener->clearTweens();
    }

    CongratsScreen& open(std::shared_ptr<CongratsScreen> screen) {
        FP::set_world(screen);
        update();
        return roll();
    }

    static bool rolling() { return dynamic_cast<CongratsScreen*>(FP::get_world().get()) != nullptr; }
    static CongratsScreen& roll() {
        auto* screen = dynamic_cast<CongratsScreen*>(FP::get_world().get());
        if (!screen) throw std::runtime_error("the current world is not the credits roll");
        return *screen;
    }

    // Until the title has faded in.
    void waitForTitle(CongratsScreen& r) {
        for (int i = 0; i < 200 && r.title->alpha() < 0.99; ++i) update();
        ASSERT_GE(r.title->alpha(), 0.99);
    }

    static std::string label(const MoleculeData& m) {
        auto* field = dynamic_cast<platform::TextField*>(m.container->getChildAt(m.container->numChildren() - 1).get());
        return field ? field->text() : "";
    }

    // The names of the molecule pictures in the order they come onto the
    // page, the roll sped up with "select" held until it leaves.
    std::vector<std::string> pictures(CongratsScreen& r) {
        waitForTitle(r);
        r.credits.clear(); // straight to the molecules
        std::vector<std::string> names;
        std::shared_ptr<platform::Sprite> last;
        press(SELECT);
        for (int i = 0; i < 3000 && rolling(); ++i) {
            if (!r.moleculesAdded.empty() && r.moleculesAdded.back().container != last) {
                last = r.moleculesAdded.back().container;
                names.push_back(label(r.moleculesAdded.back()));
            }
            update();
        }
        release(SELECT);
        return names;
    }

    static std::string s(const std::string& id) { return Language::getString(id); }
};

TEST_F(Credits, ThePlayersMoleculesComeInTheirOrderAndHeliumOnceAtTheEnd) {
    startDone({});
    const std::string he = s("CREDITS_HELIUM");
    struct Case {
        std::vector<std::string> made;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{}, {he}},
        {{"MOLECULE_WATER", HELIUM, "MOLECULE_OXYGEN"}, {s("MOLECULE_WATER"), s("MOLECULE_OXYGEN"), he}},
        {{"MOLECULE_OXYGEN", "MOLECULE_HYDROGEN", HELIUM}, {s("MOLECULE_OXYGEN"), s("MOLECULE_HYDROGEN"), he}},
        // A molecule without a picture is passed over.
        {{"MOLECULE_UNKNOWN", "MOLECULE_WATER"}, {s("MOLECULE_WATER"), he}},
    };
    for (const Case& c : cases) {
        G::saveData->molecules = c.made;
        FP::set_world(std::make_shared<net::reruveruz::World>());
        update();
        EXPECT_EQ(pictures(open(std::make_shared<CongratsScreen>())), c.shown) << c.made.size();
    }
}

TEST_F(Credits, TheRollHasFortyFiveEntriesInOrderInThePlayersLanguageWithTheSameNamesInEach) {
    startDone({});
    // Each entry after the first: a spacer, then the headings and how many
    // names follow them (-1: the company's name instead).
    struct Entry {
        std::vector<std::string> headings;
        int names;
    };
    const std::vector<Entry> order = {
        {{"CREDITS_MUSIC"}, 1}, {{"CREDITS_LEVELADVISOR"}, 1}, {{"CREDITS_PRODUCER"}, 1},
        {{"CREDITS_PELKPORT"}, 1}, {{"CREDITS_SCIENCEFACTS"}, 5}, {{"TESSARY_LOC"}, -1},
        {{"TESSARY_LSLD_1", "TESSARY_LSLD_2"}, 1}, {{"TESSARY_HOD"}, 1}, {{"TESSARY_LOCM"}, 1},
        {{"TESSARY_LOCTM"}, 1}, {{"TESSARY_LOCPM"}, 1}, {{"TESSARY_FR"}, 1}, {{"TESSARY_IT"}, 1},
        {{"TESSARY_DE"}, 1}, {{"TESSARY_ES"}, 1}, {{"TESSARY_BR"}, 3}, {{"TESSARY_JA"}, 1},
        {{"TESSARY_KO"}, 1}, {{"TESSARY_RU"}, 1}, {{"TESSARY_ZH_T"}, 1}, {{"TESSARY_ZH_S"}, 2},
        {{"CREDITS_MOLECULES"}, 0}};
    std::vector<std::string> firstNames;
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) {
        Language::setLanguageIndex(i);
        SCOPED_TRACE(Language::getLanguageCode(i));
        const std::vector<std::string> entries = CongratsScreen::creditEntries();
        ASSERT_EQ(entries.size(), 45u);
        EXPECT_EQ(entries[0], s("ABOUT_TEXT1") + "\n" + s("ABOUT_TEXT2"));
        std::vector<std::string> names;
        for (size_t k = 0; k < order.size(); ++k) {
            const std::string& spacer = entries[2 * k + 1];
            const std::string& entry = entries[2 * k + 2];
            SCOPED_TRACE(entry);
            EXPECT_EQ(spacer, " ");
            std::string headings;
            for (const std::string& id : order[k].headings) headings += (headings.empty() ? "" : "\n") + s(id);
            ASSERT_TRUE(entry.starts_with(headings));
            std::vector<std::string> lines;
            for (size_t at = headings.size(); at < entry.size();) {
                ASSERT_EQ(entry[at], '\n');
                const size_t end = std::min(entry.find('\n', at + 1), entry.size());
                lines.push_back(entry.substr(at + 1, end - at - 1));
                at = end;
            }
            if (order[k].names < 0) {
                EXPECT_EQ(lines, std::vector<std::string>{"Tessary Studios"});
                continue;
            }
            EXPECT_EQ(lines.size(), static_cast<size_t>(order[k].names));
            for (const std::string& name : lines) EXPECT_FALSE(name.empty() || name.find('?') != std::string::npos);
            names.insert(names.end(), lines.begin(), lines.end());
        }
        // People's names are not translated.
        if (firstNames.empty()) firstNames = names;
        EXPECT_EQ(names, firstNames);
    }
    // The Japanese translator: the name in Latin letters, then in four
    // Japanese characters in parentheses, which the roll sets in a Japanese font.
    const auto japanese = std::find_if(firstNames.begin(), firstNames.end(), [](const std::string& name) {
        return name.starts_with(AboutMenu2::JAPANESE_NAME);
    });
    ASSERT_NE(japanese, firstNames.end());
    EXPECT_EQ(AboutMenu2::JAPANESE_NAME.size(), 11u);
    EXPECT_EQ(japanese->substr(11, 2), " (");
    EXPECT_EQ(japanese->size(), 11 + 2 + 4 * 3 + 1) << "four characters of three bytes each";
    Language::setLanguage("en");
}

// Every line of the roll and every molecule, its name and its whole turn,
// lies inside the window in every language, at every common window shape,
// both as placed and after the window changed size under it; what must be
// set smaller to fit stays readable.
TEST_F(Credits, EveryLineAndMoleculeLiesInsideTheWindowInEveryLanguageAndShape) {
    copyShippedAsset("text/completed-molecules.txt");
    startDone({});
    const std::vector<std::string> every = CongratsScreen().allMoleculesList;
    ASSERT_GT(every.size(), 40u) << "the shipped table";
    G::so->data["lastCompletedMolecules"] = every;
    // The window changes size as a resize or full screen changes it.
    auto resize = [&](int w, int h) {
        stage->setSize(w, h);
        stage->dispatchStageEvent(platform::Event::RESIZE);
    };
    // An item on the page for several updates is reported once.
    std::set<std::string> faults;
    // The smallest a text is set, against its size on a window of that
    // shape, and where.
    double smallest = 1;
    std::string smallestWhere;

    auto check = [&](CongratsScreen& r, const std::string& where, int w) {
        constexpr double E = 1e-6;
        auto outside = [&](double left, double right) { return left < -E || right > w + E; };
        auto say = [&](const std::string& what, double left, double right) {
            faults.insert(where + ": " + what + " spans " + std::to_string(left) + " to " + std::to_string(right));
        };
        for (const auto& item : r.thingsAdded) {
            auto* field = dynamic_cast<platform::TextField*>(item.object.get());
            if (!field) continue;
            const platform::Rectangle box = field->getBounds(stage.get());
            if (outside(box.x, box.x + box.width)) say("\"" + field->text() + "\"", box.x, box.x + box.width);
            if (field->scaleX() < smallest) smallest = field->scaleX(), smallestWhere = where + " " + field->text();
        }
        for (const MoleculeData& m : r.moleculesAdded) {
            const std::string name = label(m);
            auto* field = dynamic_cast<platform::TextField*>(m.container->getChildAt(m.container->numChildren() - 1).get());
            ASSERT_NE(field, nullptr);
            const platform::Rectangle box = field->getBounds(stage.get());
            if (outside(box.x, box.x + box.width)) say("the name \"" + name + "\"", box.x, box.x + box.width);
            if (m.container->scaleX() < smallest) smallest = m.container->scaleX(), smallestWhere = where + " " + name;
            // Each atom turns about the picture's centre at its distance from
            // it; a lone atom wanders a tile either way instead.
            double left = 0, right = 0;
            for (size_t k = 0; k < m.atoms.size(); ++k) {
                const double reach = m.atoms.size() == 1 ? G::TW : std::hypot(m.local[k].x, m.local[k].y);
                const platform::Rectangle disc = m.atoms[k]->sprite->getBounds(m.atoms[k]->sprite.get());
                left = std::min(left, -reach + disc.x);
                right = std::max(right, reach + disc.x + disc.width);
            }
            const double scale = m.container->scaleX() * r.content->scaleX();
            const double centre = m.container->localToGlobal({0, 0}).x;
            if (outside(centre + scale * left, centre + scale * right))
                say("the turning picture of \"" + name + "\"", centre + scale * left, centre + scale * right);
        }
    };

    testing::internal::CaptureStderr(); // each change of size is traced
    for (int language = 0; language < Language::getNumberOfLanguages(); ++language) {
        Language::setLanguageIndex(language);
        const std::string code = Language::getLanguageCode(language);
        resize(970, 600);
        CongratsScreen& r = open(std::make_shared<CongratsScreen>(false));
        // One item comes onto the page each update, the newest at the bottom
        // of a screenful, until the helium atom, which ends the roll.
        for (int guard = 0; guard < 1000 && rolling() && r.moleculeID <= r.moleculeList.size(); ++guard) {
            r.scrollAmount = std::max(r.scrollAmount, r.addPosition - FP::height / r.content->scaleY() + 1);
            update();
            if (!rolling()) break;
            for (auto [w, h] : shelltest::windowShapes()) {
                resize(w, h);
                check(r, code + " " + std::to_string(w) + "x" + std::to_string(h), w);
            }
        }
        EXPECT_EQ(r.moleculeID, r.moleculeList.size() + 1) << code << ": the roll reached its end";
    }
    testing::internal::GetCapturedStderr();
    Language::setLanguage("en");
    std::string report;
    for (const std::string& fault : faults) report += "\n" + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " outside the window:" << report;
    EXPECT_GE(smallest, 0.5) << "set at half its size or more: " << smallestWhere;
    RecordProperty("smallest", std::to_string(smallest) + " " + smallestWhere);
}

TEST_F(Credits, TheRollScrollsOneUnitAnUpdateAndFourWithSelectHeld) {
    startDone({});
    CongratsScreen& r = open(std::make_shared<CongratsScreen>());
    update(10);
    EXPECT_EQ(r.scrollAmount, 0) << "still while the title fades in";
    EXPECT_EQ(Tween::globalRate, 1);
    tap(SELECT);
    EXPECT_EQ(Tween::globalRate, 4) << "select hurries the title along";
    int frames = 0;
    while (r.title->alpha() < 0.99 && frames < 200) {
        update();
        ++frames;
    }
    EXPECT_NEAR(frames, (120 - 11) / 4.0, 2);
    EXPECT_EQ(r.scrollAmount, 1) << "the page moves from the update the title shows";

    update();
    EXPECT_EQ(Tween::globalRate, 1) << "back to normal once the title shows";
    const double before = r.scrollAmount;
    update(10);
    EXPECT_EQ(r.scrollAmount - before, 10);
    press(SELECT);
    update(10);
    EXPECT_EQ(r.scrollAmount - before, 10 + 40);
    release(SELECT);
    update();
    EXPECT_EQ(r.scrollAmount - before, 10 + 40 + 1);

    // The credits come one a frame as they come into view, the molecules'
    // heading last and larger.
    std::vector<std::string> entries = CongratsScreen::creditEntries();
    EXPECT_EQ(entries.back(), s("CREDITS_MOLECULES"));
    EXPECT_LT(r.credits.size(), entries.size());

    // Leaving in the middle of a sped-up fade puts the rate back.
    auto again = std::make_shared<CongratsScreen>();
    open(again);
    tap(SELECT);
    ASSERT_EQ(Tween::globalRate, 4);
    FP::set_world(std::make_shared<net::reruveruz::World>());
    update();
    EXPECT_EQ(Tween::globalRate, 1);
}

TEST_F(Credits, ExitFadesTheWholeWindowToWhiteThenTheMapOpensOnTheFirstBonusLevel) {
    startDone({"MOLECULE_WATER"}, 1920, 1080);
    // Held here: the roll is read again after the map has replaced it.
    const auto screen = std::make_shared<CongratsScreen>();
    CongratsScreen& r = open(screen);
    EXPECT_EQ(r.content->scaleX(), 1080 / G::LAYOUT_SIZE);
    EXPECT_EQ(r.content->x(), (1920 - 1080) / 2.0) << "the page is centred across the window";
    update(30);
    tap(EXIT);
    EXPECT_TRUE(r.leaving);
    ASSERT_TRUE(r.leavingFade->visible());
    const platform::Rectangle covered = r.leavingFade->getBounds(G::content.get());
    EXPECT_LE(covered.x, 0);
    EXPECT_LE(covered.y, 0);
    EXPECT_GE(covered.x + covered.width, 1920);
    EXPECT_GE(covered.y + covered.height, 1080);

    const double scrolled = r.scrollAmount;
    update(10);
    tap(EXIT); // no second fade
    EXPECT_GT(r.leavingFade->alpha(), 0.2);
    int frames = 11;
    while (rolling() && frames < 100) {
        update();
        ++frames;
    }
    EXPECT_NEAR(frames, 30 + 1, 1);
    EXPECT_GE(r.scrollAmount, scrolled) << "scrolling went on during the fade";
    EXPECT_FALSE(r.leavingFade->parent()) << "the fade left with the roll";

    LevelPack& map = room();
    EXPECT_EQ(LevelPack::keyboardSelected.get(), &button(6)) << "the bonus level at (1, 2)";
    EXPECT_TRUE(button(6).active);
    EXPECT_TRUE(map.transitionIgnoresPacks) << "the buttons pop in";
    update(60);
    EXPECT_EQ(button(6).image->scale, 1);
}

TEST_F(Credits, TheRollStoresTheSlotsMoleculesOnDiskAtOnce) {
    startDone({"MOLECULE_WATER", "MOLECULE_OXYGEN"});
    open(std::make_shared<CongratsScreen>());
    const nlohmann::json stored = readStore();
    EXPECT_EQ(stored["lastCompletedMolecules"], nlohmann::json({"MOLECULE_WATER", "MOLECULE_OXYGEN"}));
    EXPECT_EQ(G::so->data["lastCompletedMolecules"], stored["lastCompletedMolecules"]);
}

TEST_F(Credits, FromTheAboutPagesTheRollShowsTheStoredMoleculesAndEndsOnTheKeptTitleScreen) {
    startDone({"MOLECULE_HYDROGEN"});
    G::so->data["lastCompletedMolecules"] = {"MOLECULE_OXYGEN", 7, "MOLECULE_WATER"};
    G::commitSave();
    auto title = std::make_shared<MainMenu>();
    FP::set_world(title);
    update(30);
    ASSERT_EQ(MainMenu::mainMenu, title);

    auto screen = std::make_shared<CongratsScreen>(false);
    EXPECT_EQ(screen->moleculeList, std::vector<std::string>({"MOLECULE_OXYGEN", "MOLECULE_WATER"}))
        << "what is not a name is passed over";
    EXPECT_EQ(pictures(open(screen)), std::vector<std::string>({s("MOLECULE_OXYGEN"), s("MOLECULE_WATER"),
                                                                s("CREDITS_HELIUM")}));
    EXPECT_EQ(FP::get_world(), title) << "every item scrolled away: back to the same title screen";
    EXPECT_EQ(readStore()["lastCompletedMolecules"], nlohmann::json({"MOLECULE_OXYGEN", 7, "MOLECULE_WATER"}))
        << "the store is left as it was";
    EXPECT_LT(title->title->alpha(), 0.5) << "its intro plays again";
    update(120);
    EXPECT_EQ(title->title->alpha(), 1);

    // Without a stored list only helium follows the credits.
    G::so->data.erase("lastCompletedMolecules");
    EXPECT_TRUE(CongratsScreen(false).moleculeList.empty());
}

TEST_F(Credits, MoleculePicturesAreBondedCentredAndSizedByTheirAtoms) {
    startDone({});
    CongratsScreen r;
    ASSERT_EQ(r.allMoleculesList.size(), 4u);
    const double tw = G::TW;

    r.addMolecule("MOLECULE_OXYGEN");
    r.addMolecule("MOLECULE_WATER");
    r.addMolecule(HELIUM);
    r.addMolecule("MOLECULE_UNKNOWN");
    ASSERT_EQ(r.moleculesAdded.size(), 3u) << "a key without a picture places nothing";

    const MoleculeData& oxygen = r.moleculesAdded[0];
    ASSERT_EQ(oxygen.atoms.size(), 2u);
    EXPECT_EQ(oxygen.partners[0].size(), 2) << "a double bond";
    EXPECT_EQ(oxygen.local[0].x, -tw / 2);
    EXPECT_EQ(oxygen.local[1].x, tw / 2);
    EXPECT_EQ(oxygen.container->x(), G::LAYOUT_SIZE / 2 - tw - 10) << "radius: half a tile beyond the farthest atom";
    EXPECT_EQ(oxygen.container->y(), G::LAYOUT_SIZE + 20 + tw);

    const MoleculeData& water = r.moleculesAdded[1];
    ASSERT_EQ(water.atoms.size(), 3u);
    EXPECT_EQ(water.atoms[1]->maxBonds, 2);
    EXPECT_EQ(water.partners[1].size(), 2);
    EXPECT_EQ(water.container->y(), oxygen.container->y() + tw + 20 + 1.5 * tw);

    const MoleculeData& helium = r.moleculesAdded[2];
    EXPECT_EQ(helium.container->x(), G::LAYOUT_SIZE / 2 - 1.5 * tw - 10) << "a lone atom has a radius of a tile and a half";
    EXPECT_EQ(r.addPosition, helium.container->y() + 1.5 * tw);
    EXPECT_EQ(label(helium), s("CREDITS_HELIUM"));
}

TEST_F(Credits, TheMoleculeTableIsReadPastItsBadLinesAndTheyAreTraced) {
    writeAsset("text/completed-molecules.txt", "MOLECULE_WATER\t" + leveltest::levelString({"hoh"}) + "\r\n" +
                                                   "no tab here\r" + "MOLECULE_BAD\tnot a level\n\n" +
                                                   "MOLECULE_HELIUM\t" + leveltest::levelString({"e"}) + "\textra\r" +
                                                   "MOLECULE_WATER\t" + leveltest::levelString({"hh"}));
    startDone({});
    testing::internal::CaptureStderr();
    CongratsScreen r;
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.allMoleculesList, std::vector<std::string>({"MOLECULE_WATER", HELIUM, "MOLECULE_WATER"}));
    EXPECT_EQ(r.molecules.size(), 2u);
    r.addMolecule("MOLECULE_WATER");
    EXPECT_EQ(r.moleculesAdded.back().atoms.size(), 2u) << "the later line replaced the picture";
    EXPECT_NE(traced.find("CongratsScreen.initMolecules: line 3"), std::string::npos) << traced;

    // Without the file the roll still runs, with nothing but helium's name.
    removeAsset("text/completed-molecules.txt");
    testing::internal::CaptureStderr();
    CongratsScreen bare;
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bare.molecules.empty());
    bare.addMolecule(HELIUM);
    EXPECT_TRUE(bare.moleculesAdded.empty());
}

} // namespace
