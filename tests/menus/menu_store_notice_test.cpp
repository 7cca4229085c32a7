#include "menus/menu_fixture.h"

#include <nlohmann/json.hpp>

#include <set>

#include <sys/stat.h>

#include "shell/Language.h"
#include "menus/MenuOptions.h"
#include "platform/Event.h"
#include "platform/SharedObject.h"
#include "shell/StoreNotice.h"

using namespace menutest;
namespace fs = std::filesystem;

namespace {

class StoreNoticeLine : public MenuTest {
protected:
    // A test that names the store's folder relative to its own folder is
    // given its working folder back however it ends.
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(startFolder, ignored);
        MenuTest::TearDown();
    }
    // From here on, paths are relative to the test's own folder, so that a
    // path the notice shows is the test's and not where the suite runs.
    void workInTheTestsFolder() { fs::current_path(dir); }
    const fs::path startFolder = fs::current_path();

    // The text fields on the title screen's square showing that text.
    std::vector<std::shared_ptr<platform::TextField>> fieldsShowing(const std::string& text) {
        std::vector<std::shared_ptr<platform::TextField>> found;
        for (const auto& child : menu().content->children())
            if (auto field = std::dynamic_pointer_cast<platform::TextField>(child); field && field->text() == text)
                found.push_back(field);
        return found;
    }
    // The notice lies between the title and the list's first row.
    void expectBetweenTitleAndList(const platform::TextField& note) {
        EXPECT_GE(note.y(), menu().title->y() + menu().title->height() - 1e-9);
        EXPECT_LE(note.y() + note.height(), menu().options->items[0]->y() + 1e-9);
    }
    // A fresh game on the title screen whose store cannot lock: a folder
    // stands where the lock goes, `depth` long folder names below `home`,
    // relative to the test's folder. One path for every start, so that the
    // notice is the same text each time.
    void startWithTheLockInTheWay(const fs::path& home, int depth, const std::string& code, int width, int height) {
        TearDown();
        SetUp();
        workInTheTestsFolder();
        storeDir = home;
        for (int i = 0; i < depth; ++i) storeDir /= "a folder named as long as a player's home folder may be";
        storeDir /= "quorvane";
        fs::create_directories(storeDir / "quorvane.lock");
        platform::SharedObject::setDirectory(storeDir.string());
        writeStore({{"windowed", true}, {"localeCode", code}});
        testing::internal::CaptureStderr();
        startMenu(std::nullopt, width, height);
        testing::internal::GetCapturedStderr();
        finishIntro();
    }
    // A commit that fails as a full disk would: the store refuses what it
    // could not read back.
    void failACommit() {
        G::so->data["name"] = std::string("\xff\xfe");
        G::commitSave();
    }
};

TEST_F(StoreNoticeLine, SaysProgressIsNotSavedWhileCommitsFailAndReportsNoSuccess) {
    startMenu();
    finishIntro();
    EXPECT_FALSE(StoreNotice::text()) << "all is well";
    EXPECT_EQ(menu().storeNotice, nullptr);

    testing::internal::CaptureStderr();
    failACommit();
    testing::internal::GetCapturedStderr();
    const std::string unsaved = Language::getString("NOTIFY_NOT_SAVED");
    EXPECT_EQ(unsaved, "Progress cannot be saved this session");
    update();
    ASSERT_EQ(fieldsShowing(unsaved).size(), 1u);
    auto note = fieldsShowing(unsaved)[0];
    EXPECT_EQ(note->alpha(), 1) << "on the main list, as long as it shows";
    const double titleBottom = menu().title->y() + menu().title->height();
    EXPECT_NEAR(note->y() + note->height() / 2, (titleBottom + menu().options->items[0]->y()) / 2, 1e-9);
    expectBetweenTitleAndList(*note);
    update(200);
    EXPECT_EQ(note->alpha(), 1) << "it stays";

    // Leaving the main list takes it along; a change made on a list below
    // does not claim a success that never reached the disk.
    show(std::make_shared<SettingsMenu>());
    settle();
    EXPECT_EQ(note->alpha(), 0);
    menu().hackMessage = "Progress deleted";
    testing::internal::CaptureStderr();
    tap(EXIT);
    settle();
    update(30);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fieldsShowing("Progress deleted").empty());
    EXPECT_FALSE(menu().hackMessage);
    EXPECT_EQ(note->alpha(), 1);

    // A commit that works again ends the notice.
    G::so->data.erase("name");
    G::commitSave();
    update();
    EXPECT_TRUE(fieldsShowing(unsaved).empty());
    EXPECT_EQ(menu().storeNotice, nullptr);
}

TEST_F(StoreNoticeLine, NamesTheUnreadableSaveThatWasSetAsideInEveryLanguage) {
    shelltest::writeFile(storeDir / "quorvane.json", "{\"saveFiles\": [{\"comp"); // cut short
    testing::internal::CaptureStderr();
    startMenu();
    testing::internal::GetCapturedStderr();
    finishIntro();
    const std::string kept = fs::path(G::so->movedAsidePath()).filename().string();
    ASSERT_EQ(kept.rfind("quorvane.json.bad-", 0), 0u) << kept;
    ASSERT_TRUE(fs::exists(storeDir / kept));

    std::set<std::string> texts;
    for (int language = 0; language < Language::getNumberOfLanguages(); ++language) {
        SCOPED_TRACE(Language::getLanguageCode(language));
        Language::setLanguageIndex(language);
        const std::string line = Language::getString("NOTIFY_SAVE_SET_ASIDE");
        EXPECT_EQ(line.find('?'), std::string::npos) << "a row of the table: " << line;
        update();
        ASSERT_EQ(fieldsShowing(line + "\n" + kept).size(), 1u);
        EXPECT_EQ(fieldsShowing(line + "\n" + kept)[0]->alpha(), 1);
        expectBetweenTitleAndList(*fieldsShowing(line + "\n" + kept)[0]);
        texts.insert(line);
        // The notice of a failed commit in the same language, above it.
        const std::string unsaved = Language::getString("NOTIFY_NOT_SAVED");
        texts.insert(unsaved);
        testing::internal::CaptureStderr();
        failACommit();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(StoreNotice::text(), unsaved + "\n" + line + "\n" + kept);
        update();
        ASSERT_EQ(fieldsShowing(*StoreNotice::text()).size(), 1u);
        expectBetweenTitleAndList(*fieldsShowing(*StoreNotice::text())[0]);
        G::so->data.erase("name");
        G::commitSave();
    }
    EXPECT_EQ(texts.size(), 2u * static_cast<size_t>(Language::getNumberOfLanguages())) << "each translated";
}

// The paths the notice is measured with, made by the test itself: a folder
// name of narrow letters ("il…", 40 to 110 letters), of wide ones ("WM…",
// 12 to 34) or of digits and dashes as a temporary folder's ("-0123…", 25
// to 60), one letter longer each time, from well inside the line to past
// it, where the notice is set smaller; then two paths too long for a line
// even at the smallest size, broken over lines at their slashes (four
// folders deep) or, one 90-letter name, anywhere. 132 paths in all.
std::vector<std::string> noticePaths() {
    std::vector<std::string> paths;
    for (auto [letters, from, to] :
         {std::tuple{"il", 40, 110}, std::tuple{"WM", 12, 34}, std::tuple{"-0123456789", 25, 60}}) {
        const std::string alphabet = letters;
        for (int n = from; n <= to; ++n) {
            std::string name;
            for (int i = 0; i < n; ++i) name += alphabet[static_cast<size_t>(i) % alphabet.size()];
            paths.push_back(name);
        }
    }
    std::string deep;
    for (int i = 0; i < 4; ++i) deep += "a folder named as long as a player's home folder may be/";
    paths.push_back(deep + "q");
    paths.push_back(std::string(90, 'W'));
    return paths;
}

// A folder or a named pipe where the store's lock goes keeps every start
// from saving: the notice names it by its whole path, in every language,
// and the notice's box fits the window, a tall one as well, whatever the
// path's width; a path too long for one line even at the smallest size is
// broken over several. Each path starts the game twice, at 970 × 600 and
// at 560 × 1000, with a folder where the lock goes at one size and a named
// pipe at the other (264 starts, every language on each): every path is
// shown at both sizes and as both kinds, and each kind at each size on
// half the paths. The store's folder is named relative to the test's own
// folder, so that the path shown is the table's and not where the suite
// happens to run.
TEST_F(StoreNoticeLine, NamesWhatStandsWhereTheLockGoesByItsWholePath) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{970, 600}, {560, 1000}};
    const std::vector<std::string> paths = noticePaths();
    // Every path at both sizes, a folder at one and a named pipe at the
    // other, turn about.
    for (size_t run = 0; run < 2 * paths.size(); ++run) {
        const size_t i = run / 2;
        const Shape shape = shapes[run % 2];
        const bool pipe = (i + run) % 2 == 1;
        SCOPED_TRACE(paths[i] + (pipe ? ", a named pipe" : ", a folder") + " at " + std::to_string(shape.width) +
                     "x" + std::to_string(shape.height));
        TearDown();
        SetUp();
        workInTheTestsFolder();
        storeDir = fs::path(paths[i]) / "quorvane";
        fs::create_directories(storeDir);
        platform::SharedObject::setDirectory(storeDir.string());
        writeWindowedStore();
        const fs::path lock = storeDir / "quorvane.lock";
        if (pipe)
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        else
            fs::create_directories(lock);
        testing::internal::CaptureStderr();
        startMenu(std::nullopt, shape.width, shape.height);
        testing::internal::GetCapturedStderr();
        finishIntro();
        ASSERT_EQ(G::so->lockInTheWay(), lock.string());

        std::set<std::string> texts;
        for (int language = 0; language < Language::getNumberOfLanguages(); ++language) {
            SCOPED_TRACE(Language::getLanguageCode(language));
            Language::setLanguageIndex(language);
            const std::string line = Language::getString("NOTIFY_LOCK_IN_THE_WAY");
            EXPECT_EQ(line.find('?'), std::string::npos) << "a row of the table: " << line;
            texts.insert(line);
            const std::string notice = Language::getString("NOTIFY_NOT_SAVED") + "\n" + line + "\n" + lock.string();
            EXPECT_EQ(StoreNotice::text(), notice);
            update();
            ASSERT_EQ(fieldsShowing(notice).size(), 1u);
            const platform::TextField& note = *fieldsShowing(notice)[0];
            EXPECT_EQ(note.alpha(), 1);
            expectBetweenTitleAndList(note);
            const platform::Rectangle box = note.getBounds(stage.get());
            const double margin = 4 * std::min(shape.width, shape.height) / G::LAYOUT_SIZE;
            EXPECT_GE(box.x, margin);
            EXPECT_LE(box.x + box.width, shape.width - margin) << "the whole path shows";
            EXPECT_NEAR(box.x + box.width / 2, shape.width / 2.0, 1e-6) << "centred";
            EXPECT_LE(note.textWidth() + 4, note.width()) << "no line runs past the notice's own box";
            if (i + 2 >= paths.size()) {
                EXPECT_TRUE(note.wordWrap()) << "too long for a line even at the smallest size";
            }
        }
        EXPECT_EQ(texts.size(), static_cast<size_t>(Language::getNumberOfLanguages())) << "each translated";
        EXPECT_TRUE(pipe ? fs::is_fifo(fs::symlink_status(lock)) : fs::is_directory(fs::symlink_status(lock)))
            << "left as it was";
    }
}

// A folder where the lock goes, noticed at every start: after a change of
// language made in the settings as a player makes it, and after a change of
// window size, the notice reads as it does on a fresh start in that language
// at that size. (It was fitted once, against the settings list open when the
// title screen was made anew in the new language, and stayed unreadably
// small.)
TEST_F(StoreNoticeLine, ReadsAsOnAFreshStartAfterAChangeOfLanguageOrOfWindowSize) {
    const fs::path home = "notice";
    auto start = [&](const std::string& code, int width, int height) {
        startWithTheLockInTheWay(home, 0, code, width, height);
    };
    struct Look {
        std::string text;
        platform::Rectangle box;
    };
    auto look = [&]() -> Look {
        EXPECT_TRUE(menu().stack.empty()) << "on the main list";
        if (!menu().storeNotice) return {};
        EXPECT_EQ(menu().storeNotice->alpha(), 1);
        return {menu().storeNotice->text(), menu().storeNotice->getBounds(stage.get())};
    };
    auto expectSame = [](const Look& seen, const Look& fresh) {
        EXPECT_EQ(seen.text, fresh.text);
        EXPECT_NEAR(seen.box.x, fresh.box.x, 1);
        EXPECT_NEAR(seen.box.y, fresh.box.y, 1);
        EXPECT_NEAR(seen.box.width, fresh.box.width, 1);
        EXPECT_NEAR(seen.box.height, fresh.box.height, 1);
    };

    start("fr", 970, 600);
    const Look french = look();
    ASSERT_FALSE(french.text.empty());
    start("fr", 560, 1000);
    const Look frenchTall = look();

    start("en", 970, 600);
    // Settings, its language row, then French in the list of languages.
    tap(DOWN);
    tap(SELECT);
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<SettingsMenu>(menu().options));
    tap(DOWN);
    tap(DOWN);
    tap(SELECT);
    settle();
    const int from = Language::getLanguageIndex();
    const int to = Language::getLanguageID("fr");
    ASSERT_GT(to, from);
    for (int i = from; i < to; ++i) tap(DOWN);
    tap(SELECT);
    // The title screen is made anew in French, the settings list open.
    for (int guard = 0; guard < 100 && FP::get_world() == menuPtr; ++guard) update();
    menuPtr = std::dynamic_pointer_cast<MainMenu>(FP::get_world());
    ASSERT_TRUE(menuPtr);
    ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), "fr");
    finishIntro();
    tap(EXIT);
    settle();
    update(40);
    {
        SCOPED_TRACE("French chosen in the settings");
        expectSame(look(), french);
    }
    resizeWindow(560, 1000);
    update(2);
    {
        SCOPED_TRACE("then a tall window");
        expectSame(look(), frenchTall);
    }
}

// A path too long to fit its room even broken over lines, at the smallest
// size (a lock in the way, deep in folders): the notice is set smaller for
// the room, which a tall window's smaller title makes larger, and it is
// fitted again when the window changes shape, to read as on a fresh start.
TEST_F(StoreNoticeLine, ANoticeTooTallForItsRoomIsFittedAgainWhenTheWindowChangesIt) {
    const fs::path home = "notice";
    auto start = [&](int width, int height) { startWithTheLockInTheWay(home, 12, "en", width, height); };
    // Its box in units of the square.
    auto look = [&] {
        const platform::TextField& note = *menu().storeNotice;
        return platform::Rectangle(note.x(), note.y(), note.width(), note.height());
    };
    start(560, 1000);
    const platform::Rectangle tall = look();
    start(970, 600);
    const platform::Rectangle wide = look();
    ASSERT_LT(wide.height + 1, tall.height) << "the room decides its size";

    for (auto [w, h, fresh] : {std::tuple{560, 1000, tall}, std::tuple{970, 600, wide}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resizeWindow(w, h);
        update(2);
        const platform::Rectangle seen = look();
        EXPECT_NEAR(seen.x, fresh.x, 1e-6);
        EXPECT_NEAR(seen.y, fresh.y, 1e-6);
        EXPECT_NEAR(seen.width, fresh.width, 1e-6);
        EXPECT_NEAR(seen.height, fresh.height, 1e-6);
    }
}

// A save set aside at start is named on the title screen at its full size,
// with room of its own: a margin from the title above it and from the
// first row, highlighted, below it, in every language at every size.
TEST_F(StoreNoticeLine, ANoticeKnownAtStartHasRoomOfItsOwnInEveryLanguage) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (const shelltest::LayoutCase& c : cases) {
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        TearDown();
        SetUp();
        // The save cut short; its backup, which the game starts from,
        // names the language.
        shelltest::writeFile(storeDir / "quorvane.json", "{\"saveFiles\": [{\"comp");
        shelltest::writeFile(storeDir / "quorvane.json.bak",
                             nlohmann::json({{"windowed", true}, {"localeCode", code}}).dump());
        testing::internal::CaptureStderr();
        startMenu(std::nullopt, w, h);
        testing::internal::GetCapturedStderr();
        finishIntro();
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);
        ASSERT_TRUE(menu().storeNotice);
        const platform::TextField& note = *menu().storeNotice;
        const auto full = G::makeText(note.text(), MainMenu::NOTICE_SIZE, Language::getFontThin(), 0);
        EXPECT_EQ(note.height(), full->height()) << "set at its full size";

        const platform::Rectangle title = menu().title->getBounds(stage.get());
        const platform::Rectangle box = note.getBounds(stage.get());
        // The bar on Start, the row chosen, reaches above the row.
        const platform::Rectangle bar = menu().options->content->graphics().bounds(false);
        const double barTop = menu().options->content->localToGlobal({bar.x, bar.y}).y;
        const double rowTop = std::min(barTop, menu().options->items[0]->getBounds(stage.get()).y);
        EXPECT_GE(box.y - (title.y + title.height), margin);
        EXPECT_GE(rowTop - (box.y + box.height), margin);
        EXPECT_GE(box.x, margin);
        EXPECT_LE(box.x + box.width, w - margin);
    }
}

} // namespace
