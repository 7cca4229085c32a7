#include "shell/ShellTestSupport.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"
#include "puzzle/Level.h"
#include "levelselect/Menu.h"
#include "menus/MainMenu.h"

#include "data/Md5.h"
#include "engine/Screen.h"
#include "platform/Bitmap.h"
#include "platform/MovieClip.h"
#include "platform/Sprite.h"

using namespace shelltest;
using net::reruveruz::FP;

namespace {

class Startup : public ShellTest {};

// The identity of a level string as the level reader computes it.
std::string identity(std::string levelString) {
    while (levelString.size() % 4 != 1)
        levelString += "=";
    return Md5::hex(levelString);
}

TEST_F(Startup, TheLoadingScreenHandsOverToMainOnItsFirstFrame) {
    stage = std::make_shared<platform::Stage>(970, 600);
    ApplicationMain::start(*stage);
    auto container = std::dynamic_pointer_cast<platform::MovieClip>(stage->getChildAt(0));
    ASSERT_TRUE(container);
    auto preloader = std::dynamic_pointer_cast<QuorvanePreloader>(container->getChildAt(0));
    ASSERT_TRUE(preloader);
    EXPECT_TRUE(G::inited);
    EXPECT_TRUE(G::isDesktop);
    EXPECT_TRUE(G::focused);
    EXPECT_FALSE(G::devMode);
    // On the desktop the frame, bar and percentage are all background.
    EXPECT_EQ(QuorvanePreloader::FG_COLOR, QuorvanePreloader::BG_COLOR);
    EXPECT_EQ(preloader->w, 776);
    EXPECT_EQ(preloader->px, 97);
    EXPECT_EQ(preloader->py, 290);

    stage->enterFrame();
    ASSERT_EQ(container->numChildren(), 1) << "the loading screen has left";
    auto* main = dynamic_cast<Main*>(container->getChildAt(0).get());
    ASSERT_TRUE(main);
    // Bottom to top: background, the engine's screen, the two layers.
    EXPECT_EQ(main->getChildIndex(main->background.get()), 0);
    EXPECT_EQ(main->getChildIndex(FP::screen->_sprite.get()), 1);
    EXPECT_EQ(main->getChildIndex(G::content.get()), 2);
    EXPECT_EQ(main->getChildIndex(G::overlay.get()), 3);
    ASSERT_TRUE(G::saveData);

    advance(20);
    ASSERT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the title screen";
    EXPECT_EQ(LevelData::levels.size(), 3u) << "with both levels loaded";
    EXPECT_EQ(G::content->numChildren(), 1) << "the title's view is shown";
    EXPECT_EQ(main->rendered, 1);
}

TEST_F(Startup, LaunchParametersChooseTheFirstScreen) {
    // A level string with a '+', which a command line may turn into a space.
    std::string level;
    for (int i = 0; level.find('+') == std::string::npos; ++i)
        level = datatest::plainLevel(i);
    std::string spaced = level;
    std::replace(spaced.begin(), spaced.end(), '+', ' ');

    enum class First { Title, Level, Editor };
    struct Case {
        std::vector<std::string> arguments;
        First first;
        bool justEditor;
        bool readsPack;
    };
    const Case cases[] = {
        {{}, First::Title, false, true},
        {{"leveldata=\"" + spaced + "\""}, First::Level, true, false},
        {{"editor="}, First::Editor, true, false},
        {{"editor=1", "leveldata=" + level}, First::Level, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no parameter" : c.arguments[0]);
        TearDown();
        SetUp();
        if (!c.readsPack)
            removeAsset("levels/all.lvls"); // an editor-only run must not need it
        startGame(c.arguments);
        advance(20);
        EXPECT_EQ(G::justEditor, c.justEditor);
        if (c.first == First::Level) {
            // A launched level is played as level 0.
            EXPECT_EQ(G::linkedLevel, level) << "spaces are read as '+'";
            auto* played = dynamic_cast<Level*>(FP::get_world().get());
            ASSERT_TRUE(played);
            EXPECT_EQ(played->id, 0);
            EXPECT_EQ(played->src->md5, identity(level));
        } else if (c.first == First::Title) {
            EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "the title screen";
        } else {
            EXPECT_TRUE(world()) << "the editor";
        }
        EXPECT_EQ(LevelData::levels.size() > 1, c.readsPack);
    }
}

TEST_F(Startup, ASecondStartUpCallChangesNothing) {
    stage = std::make_shared<platform::Stage>(970, 600);
    platform::Application::setParameters({{"leveldata", "Babc"}});
    G::init(*stage);
    auto store = G::so;
    platform::Application::setParameters({{"leveldata", "Bxyz"}});
    G::init(*stage);
    EXPECT_EQ(G::so, store);
    EXPECT_EQ(G::linkedLevel, "Babc");
}

TEST_F(Startup, ABrokenLevelStringIsRefusedAndTheRunGoesOn) {
    const std::string level = datatest::plainLevel(3);
    const std::string truncated = "B" + Base64::encode(Zlib::compress(std::vector<uint8_t>(40, 5)));

    // From the command line: traced, dropped, and the editor-only run opens the editor.
    testing::internal::CaptureStderr();
    startGame({"leveldata=" + truncated});
    advance(20);
    std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("refused the \"leveldata\" launch parameter"), std::string::npos) << trace;
    EXPECT_TRUE(world()) << "the editor";
    EXPECT_FALSE(G::linkedLevel);

    // Pasted into the editor: the editor keeps its level.
    auto before = FP::get_world();
    testing::internal::CaptureStderr();
    Main::parseLevelPack(truncated);
    trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Editor.load: refused a level text"), std::string::npos) << trace;
    advance(20);
    EXPECT_EQ(FP::get_world(), before);

    // A good level pasted into the editor loads into it.
    Main::parseLevelPack(level);
    advance(20);
    ASSERT_TRUE(world()) << "still the editor";
    ASSERT_TRUE(Editor::data);
    EXPECT_EQ(Editor::data->md5, identity(level));
}

TEST_F(Startup, PastedTextsOpenWhatTheyHold) {
    startGame();
    advance(20);
    ASSERT_EQ(LevelData::levels.size(), 3u);

    Main::parseLevelPack("x"); // too short to be anything
    advance(20);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get())) << "still the title screen";

    Main::parseLevelPack(packText({datatest::plainLevel(4), datatest::plainLevel(5), datatest::plainLevel(6)}));
    advance(20);
    EXPECT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "the campaign map";
    EXPECT_TRUE(Menu::hasEdited);
    EXPECT_EQ(Menu::activeLevelPackID, 0);
    Menu::hasEdited = false;
    EXPECT_EQ(LevelData::levels.size(), 4u);

    // A pack that cannot be read as a whole leaves the registry as it was.
    testing::internal::CaptureStderr();
    Main::parseLevelPack("LEVELPACK VERSION 3\n\nA\t" + datatest::plainLevel(8) + "\n\n5000\t5000\n1\n");
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("refused a level pack"), std::string::npos) << trace;
    EXPECT_EQ(LevelData::levels.size(), 4u);

    Main::parseLevelPack(datatest::plainLevel(9));
    advance(20);
    EXPECT_TRUE(dynamic_cast<Level*>(FP::get_world().get())) << "a single level string is played";
}

TEST(StartupDeathTest, AMissingOrUnreadableLevelPackOrNoFontEndsWithTheErrorBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* pack; // nullptr: no file
        const char* message;
        bool fonts = true;
    };
    const Case cases[] = {
        {"missing", nullptr, "Missing asset \"levels/all.lvls\""},
        {"not a pack", "no levels here\njust words\n", "holds no level that can be read"},
        {"no fonts", nullptr, "The game's fonts could not be read from", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        const fs::path dir = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                             ("shell-death-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
        writeFile(dir / "text" / "language.txt", "LOCALE_CODE\ten\n");
        if (c.pack)
            writeFile(dir / "levels" / "all.lvls", c.pack);
        if (c.fonts)
            fs::create_directory_symlink(builtAssets() / "fonts", dir / "fonts");
        EXPECT_EXIT(
            {
                platform::SharedObject::setDirectory((dir / "store").string());
                platform::Assets::setRoot(dir.string());
                platform::ApplicationConfig config = ApplicationMain::makeConfig({});
                config.headless = true;
                ApplicationMain::create(config);
            },
            testing::ExitedWithCode(255), std::string("Error: .*") + c.message);
        fs::remove_all(dir);
    }
}

TEST(GlobalLayout, NineteenColumnsOfButtonsFitTheScreen) {
    struct Case {
        int w, h, button, cell, border, completed;
    };
    const Case cases[] = {
        {970, 600, 73, 6, 4, 2},    // narrow screens keep the largest buttons
        {1159, 700, 61, 5, 2, 2},   // just wide enough for cells of 5
        {1280, 720, 67, 5, 4, 3},   // spare pixels widen the borders
        {1920, 1080, 93, 8, 4, 2},  // the height brings cells of 9 down to 8
        {1920, 1200, 97, 8, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        G::resizeConstants(c.w, c.h);
        EXPECT_EQ(G::LEVEL_BUTTON_SIZE, c.button);
        EXPECT_EQ(G::THUMBNAIL_TILE_SIZE, c.cell);
        EXPECT_EQ(G::LEVELPACK_BORDER_SIZE, c.border);
        EXPECT_EQ(G::COMPLETED_BORDER_SIZE, c.completed);
    }
}

} // namespace

namespace {

// The real program, run to its first frame and closed: what the run changed
// in the store reaches the disk when it ends, with no loss of focus first.
TEST(StartupProgram, TheStoreIsWrittenWhenTheGameEnds) {
    const fs::path bin = builtAssets();
    if (!std::getenv("DISPLAY") || !fs::exists(bin / "quorvane") || !fs::exists(bin / "levels/all.lvls"))
        GTEST_SKIP() << "needs the built game and a display";
    const char* tmp = std::getenv("QUORVANE_TEST_TMP");
    const fs::path home = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                          ("shell-program-" + std::to_string(::getpid()));
    fs::remove_all(home);
    // A window (no full-screen switch on the test's display), and a key of
    // a later version that must survive.
    writeFile(home / "quorvane" / "quorvane.json", R"({"windowed": true, "fromTheFuture": 7})");
    const std::string command = "cd '" + bin.string() + "' && XDG_DATA_HOME='" + home.string() +
                                "' QUORVANE_EXIT_AFTER_FIRST_FRAME=1 SDL_AUDIODRIVER=dummy ./quorvane >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const json stored = json::parse(readFile(home / "quorvane" / "quorvane.json"));
    // Nothing during the start-up writes the store; these come from the
    // start-up's defaults, written as the game ended.
    EXPECT_EQ(stored.value("version", ""), "E");
    EXPECT_EQ(stored["saveFiles"].size(), 1u);
    EXPECT_EQ(stored["keyMappings"].size(), 9u);
    EXPECT_EQ(stored["fromTheFuture"], 7);
    fs::remove_all(home);
}

} // namespace
