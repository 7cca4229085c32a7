// Trade-show mode's screens in windows of every shape, and after the window
// changes size while they show (full screen, a plain resize, a tall window
// such as a portrait monitor gives): the attract mode with a slide on show,
// the results view of a solved level, the fact viewer, the title screen and
// the credits roll. Each is measured on the stage, against the window's
// rectangle: cards, molecules, counter and captions inside the window, the
// captions clear of the slide and of the title screen's rows and in their
// corner over the credits, the molecule not shrunk to nothing, and a screen
// whose window changed size laid out as one started at that size.
#include "shell/expo_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "levelselect/CongratsScreen.h"
#include "levelselect/ResultsScreen.h"
#include "platform/Shape.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "rules/Solver.h"
#include "shell/Navigation.h"

using namespace expotest;
using platform::Rectangle;

namespace {

// The window a screen shows in, and the size it was started at when the
// window changed size while it showed (none: started at this size).
struct WindowShape {
    const char* name;
    int width, height;
    int startWidth = 0, startHeight = 0;
    bool resized() const { return startWidth > 0; }
};

const std::vector<WindowShape>& shapes() {
    static const std::vector<WindowShape> all = {
        {"970x600", 970, 600},
        {"1280x720", 1280, 720},
        {"1920x1080", 1920, 1080},
        {"560x1000, a tall window", 560, 1000},
        {"600x700", 600, 700},
        {"970x600 gone full screen at 1280x720", 1280, 720, 970, 600},
        {"970x600 resized to 1600x900", 1600, 900, 970, 600},
        {"970x600 resized to 560x1000", 560, 1000, 970, 600},
        {"1920x1080 resized to 600x700", 600, 700, 1920, 1080},
    };
    return all;
}

std::string describe(const Rectangle& r) {
    std::ostringstream s;
    s << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return s.str();
}

// The key of a move letter as the solver writes them.
int keyOf(char move) {
    switch (move) {
    case 'L': return 37;
    case 'U': return 38;
    case 'R': return 39;
    default: return 40;
    }
}

constexpr int PAGE_DOWN = 34;

// A screen's layout: where each of its parts is drawn, by name.
using Layout = std::map<std::string, Rectangle>;

class WindowShapes : public ExpoTest {
protected:
    // Trade-show mode afresh in English on a stage of that size, with the
    // shipped molecules, campaign, texts and fonts.
    void start(int w, int h) {
        TearDown();
        SetUp();
        useShippedAssets();
        AttractMode::moleculeTable = nullptr;
        writeStore({{"windowed", true}});
        startExpo(w, h);
    }

    // The window changes size as full screen or a resize changes it.
    void resize(int w, int h) {
        stage->setSize(w, h);
        stage->dispatchStageEvent(platform::Event::RESIZE);
    }

    // The screen `open` brings, in the shape's window: started at the first
    // size and driven there, then the window's change of size and one
    // update. Gives the layout `measure` takes then.
    Layout shown(const WindowShape& shape, const std::function<void()>& open,
                 const std::function<Layout()>& measure) {
        start(shape.resized() ? shape.startWidth : shape.width, shape.resized() ? shape.startHeight : shape.height);
        open();
        if (shape.resized()) resize(shape.width, shape.height);
        update();
        return measure();
    }

    // The same, and when the window changed size, the same screen started
    // at the new size must be laid out alike. The game shown afterwards is
    // the one whose window changed size.
    Layout check(const WindowShape& shape, const std::function<void()>& open, const std::function<Layout()>& measure) {
        Layout fresh;
        if (shape.resized()) fresh = shown({shape.name, shape.width, shape.height}, open, measure);
        const Layout layout = shown(shape, open, measure);
        if (!shape.resized()) return layout;
        EXPECT_EQ(layout.size(), fresh.size());
        for (const auto& [part, r] : fresh) {
            const auto it = layout.find(part);
            if (it == layout.end()) {
                ADD_FAILURE() << part << " is missing after the change of size";
                continue;
            }
            const Rectangle& after = it->second;
            const bool alike = std::abs(after.x - r.x) <= 1 && std::abs(after.y - r.y) <= 1 &&
                               std::abs(after.width - r.width) <= 1 && std::abs(after.height - r.height) <= 1;
            EXPECT_TRUE(alike) << part << " at " << describe(after) << " after the change of size, at " << describe(r)
                               << " when started at that size";
        }
        return layout;
    }

    Rectangle onStage(const platform::DisplayObject& object) { return object.getBounds(stage.get()); }

    // The two caption lines in the window's lower right.
    void addCaptions(Layout& layout) {
        layout["address"] = onStage(*main->expoAddress->_bitmap);
        layout["available"] = onStage(*main->expoAvailable->_bitmap);
    }

    // Each atom's disc and the bonds between them.
    void addMolecule(Layout& layout, Level& level) {
        for (size_t i = 0; i < level.atoms.size(); ++i)
            layout["atom " + std::to_string(i)] = onStage(*level.atoms[i]->backgroundBitmap);
        if (!level.bonds->shape->graphics().bounds(false).isEmpty()) layout["bonds"] = onStage(*level.bonds->shape);
    }

    // Inside the window, a margin from its edges.
    void expectInside(const Layout& layout, const WindowShape& shape) {
        const double margin = std::min(shape.width, shape.height) / 150.0;
        for (const auto& [part, r] : layout) {
            EXPECT_GE(r.x, margin) << part << " at " << describe(r);
            EXPECT_GE(r.y, margin) << part << " at " << describe(r);
            EXPECT_LE(r.x + r.width, shape.width - margin) << part << " at " << describe(r);
            EXPECT_LE(r.y + r.height, shape.height - margin) << part << " at " << describe(r);
        }
    }

    // Neither caption over any of `parts`.
    static void expectCaptionsClearOf(const Layout& layout, std::initializer_list<std::string> parts) {
        for (const char* caption : {"address", "available"}) {
            const Rectangle& c = layout.at(caption);
            for (const auto& [part, r] : layout) {
                const bool named = std::any_of(parts.begin(), parts.end(), [&part](const std::string& p) {
                    return part == p || part.starts_with(p + " ");
                });
                if (named) {
                    EXPECT_FALSE(c.intersects(r)) << caption << " at " << describe(c) << ", " << part << " at "
                                                  << describe(r);
                }
            }
        }
    }

    // The molecule is drawn at a size a visitor can read: each atom's disc
    // at least a fifteenth of the window's shorter side across (at 970x600
    // nitrogen's are about 80 pixels; in a tall window whose card was wider than
    // the window they were 17 of 560).
    static void expectMoleculeReadable(const Layout& layout, const WindowShape& shape) {
        for (const auto& [part, r] : layout) {
            if (part.starts_with("atom ")) {
                EXPECT_GE(r.width, std::min(shape.width, shape.height) / 15.0) << part;
            }
        }
    }
};

TEST_F(WindowShapes, TheAttractModeFitsTheWindowAndFollowsItsChanges) {
    for (const WindowShape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        // The third slide (nitrogen, a card of three lines) shown whole,
        // then the window changes size.
        const Layout layout = check(
            shape, [this] { update(200 + 2 * (AttractMode::SHOWN + AttractMode::FADE_OUT)); },
            [this] {
                Layout l;
                AttractMode* a = attract();
                if (!a || !a->currentPreview) {
                    ADD_FAILURE() << "no slide on show";
                    return l;
                }
                l["title"] = onStage(*a->title);
                l["prompt text"] = onStage(*a->startText);
                l["prompt button"] = onStage(*a->startButton);
                l["card"] = onStage(*dynamic_cast<ResultsScreen&>(*a->currentPreview->results).textSprite);
                addMolecule(l, *a->currentPreview);
                addCaptions(l);
                return l;
            });
        if (layout.empty()) continue;
        expectInside(layout, shape);
        expectCaptionsClearOf(layout, {"card", "atom", "bonds", "prompt"});
        expectMoleculeReadable(layout, shape);
        // Title, molecule, card and prompt from the top down, apart.
        const Rectangle &title = layout.at("title"), &card = layout.at("card");
        EXPECT_LE(title.y + title.height, card.y);
        EXPECT_LE(card.y + card.height, layout.at("prompt text").y);
        for (const auto& [part, r] : layout)
            if (part.starts_with("atom ")) {
                EXPECT_LE(title.y + title.height, r.y) << part;
                EXPECT_LE(r.y + r.height, card.y) << part;
            }
    }
}

TEST_F(WindowShapes, TheResultsViewFitsTheWindowAndFollowsItsChanges) {
    if (!std::filesystem::exists(shelltest::builtAssets() / "levels/all.lvls"))
        GTEST_SKIP() << "the shipped campaign is not beside the tests";
    for (const WindowShape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        std::shared_ptr<Level> level;
        // The first level solved as a player solves it; its molecule on the
        // ring, turning, when the window changes size.
        const Layout layout = check(
            shape,
            [this, &level] {
                level = std::make_shared<Level>(nullptr, 1);
                enter(level);
                const rules::Solver::Result solution = rules::Solver::solve(*level->board);
                ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
                for (char m : solution.moves) {
                    tap(keyOf(m));
                    update(14);
                }
                for (int i = 0; i < 200 && !level->results; ++i) update();
                update(60);
            },
            [this, &level] {
                Layout l;
                auto* view = level ? dynamic_cast<ResultsScreen*>(level->results.get()) : nullptr;
                if (!view || !view->textSprite) {
                    ADD_FAILURE() << "no results card";
                    return l;
                }
                l["card"] = onStage(*view->textSprite);
                addMolecule(l, *level);
                addCaptions(l);
                return l;
            });
        if (layout.empty()) continue;
        expectInside(layout, shape);
        expectMoleculeReadable(layout, shape);
        for (const auto& [part, r] : layout) {
            if (part.starts_with("atom ")) {
                EXPECT_FALSE(r.intersects(layout.at("card"))) << part;
            }
        }
    }
}

TEST_F(WindowShapes, TheFactViewerFitsTheWindowAndFollowsItsChanges) {
    if (!std::filesystem::exists(shelltest::builtAssets() / "text/science.txt"))
        GTEST_SKIP() << "the game's texts are not beside the tests";
    for (const WindowShape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const Layout layout = check(
            shape,
            [this] {
                enter(Navigation::factViewer());
                // A titled entry further on, its counter line as a page step writes it.
                tap(PAGE_DOWN);
                update(60);
            },
            [this] {
                Layout l;
                auto* viewer = dynamic_cast<ResultsScreen*>(FP::get_world().get());
                if (!viewer || viewer->level) {
                    ADD_FAILURE() << "the fact viewer is not on show";
                    return l;
                }
                l["counter"] = onStage(*viewer->debugFactsText);
                l["english card"] = onStage(*viewer->referenceSprite);
                l["card"] = onStage(*viewer->textSprite);
                EXPECT_EQ(viewer->debugFactsText->parent(), G::overlay.get());
                addCaptions(l);
                return l;
            });
        if (layout.empty()) continue;
        // Every entry, paged to after the change of size.
        auto& viewer = dynamic_cast<ResultsScreen&>(*FP::get_world());
        for (size_t i = 0; i < viewer.debugFacts.size(); ++i) {
            SCOPED_TRACE(viewer.debugFactsText->text());
            const Layout entry = {{"counter", onStage(*viewer.debugFactsText)},
                                  {"english card", onStage(*viewer.referenceSprite)},
                                  {"card", onStage(*viewer.textSprite)}};
            expectInside(entry, shape);
            EXPECT_FALSE(entry.at("english card").intersects(entry.at("card")));
            EXPECT_LE(entry.at("counter").y + entry.at("counter").height, entry.at("english card").y + 1);
            tap(PAGE_DOWN);
        }
    }
}

TEST_F(WindowShapes, TheTitleScreensRowsAndTheCreditsRollKeepTheCaptionsInTheirCorner) {
    for (const WindowShape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        // The title screen reached from the attract mode, its intro over.
        Layout layout = check(
            shape,
            [this] {
                openMenu();
                finishIntro();
            },
            [this] {
                Layout l;
                l["title"] = onStage(*menu().title);
                const MenuOptions& list = *menu().options;
                for (size_t i = 0; i < list.items.size(); ++i) l["row " + std::to_string(i)] = onStage(*list.items[i]);
                addCaptions(l);
                return l;
            });
        expectInside(layout, shape);
        expectCaptionsClearOf(layout, {"title", "row"});

        // The credits roll: its lines rise from the window's foot and pass
        // the captions in the corner, as at any size it starts at.
        layout = check(
            shape,
            [this] {
                enter(std::make_shared<CongratsScreen>(false));
                update(300);
            },
            [this] {
                Layout l;
                addCaptions(l);
                return l;
            });
        const int m = static_cast<int>(std::ceil(5 * std::min(shape.width, shape.height) / G::LAYOUT_SIZE));
        EXPECT_NEAR(layout.at("address").y + layout.at("address").height, shape.height - m, 1);
        EXPECT_NEAR(layout.at("address").x + layout.at("address").width, shape.width - m, 1);
        EXPECT_NEAR(layout.at("available").x + layout.at("available").width, shape.width - m, 1);
    }
}

} // namespace
