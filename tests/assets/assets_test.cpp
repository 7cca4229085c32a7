// Checks the built asset folder: every file the code asks for is there and
// loads the way the game loads it; every file of tools/gen/assets.list is
// built, keeps the shape its callers rely on, and is in the manifest.
#include "asset_files.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "shell/Language.h"
#include "engine/debug/Console.h"
#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/Sound.h"
#include "shell/Audio.h"
#include "shell/Gamepad.h"

namespace {

namespace fs = std::filesystem;
using namespace assetfiles;
using platform::Assets;

// Every asset path written out in the game's sources: the path constants of
// the screens, the level, the shell and the engine.
std::set<std::string> pathsWrittenInTheCode() {
    static const std::regex literal(R"re("((?:images|audio|fonts|text|levels|manifest)/[A-Za-z0-9_./-]+\.(?:png|wav|ttf|otf|TTF|txt|lvls|json))")re");
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(QUORVANE_SOURCE_DIR) + "/src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) out.insert((*m)[1]);
    }
    return out;
}

// Loads an asset the way the game does for its kind; an empty result means
// it loaded.
std::string loadFailure(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    try {
        if (!Assets::exists(path)) return "missing";
        if (ext == ".png") {
            const auto bitmap = Assets::getBitmapData(path, false);
            if (bitmap->width() <= 0 || bitmap->height() <= 0) return "empty picture";
        } else if (ext == ".wav") {
            Assets::getSound(path, false);
        } else if (ext == ".ttf" || ext == ".otf" || ext == ".TTF") {
            const std::string name = "code-test:" + path;
            platform::Font::registerFont(name, Assets::path(path));
            if (platform::Font::familyFor(name).empty()) return "font without a family";
        } else if (Assets::getText(path).empty() && path != "levels/CHANGES.txt") {
            // The migration list is empty until a shipped level changes.
            return "empty text";
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Assets, EveryAssetTheCodeAsksForIsBuiltAndLoads) {
    using net::reruveruz::debug::Console;
    std::set<std::string> paths = pathsWrittenInTheCode();
    ASSERT_GT(paths.size(), 20u) << "no asset paths found under " << QUORVANE_SOURCE_DIR << "/src";
    // Paths the code puts together from parts.
    for (const auto& [name, path] : Audio::soundFiles()) paths.insert(path);
    for (const char* path : Audio::stemFiles()) paths.insert(path);
    for (const auto& font : Language::fontFiles()) paths.insert(font.path);
    for (int button = 0; button <= Gamepad::RIGHT_TRIGGER; ++button)
        for (bool large : {false, true})
            if (auto path = Gamepad::getButtonFilename(button, large); !path.empty()) paths.insert(path);
    for (const auto* file : {&Console::CONSOLE_LOGO_filename, &Console::CONSOLE_DEBUG_filename, &Console::CONSOLE_OUTPUT_filename,
                             &Console::CONSOLE_PLAY_filename, &Console::CONSOLE_PAUSE_filename, &Console::CONSOLE_STEP_filename})
        paths.insert(Console::IMAGE_folder + *file);
    paths.insert(Console::FONT_filename);

    std::set<std::string> listedPaths;
    for (const auto& row : listed()) listedPaths.insert(row.path);
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(loadFailure(path), "");
        EXPECT_TRUE(listedPaths.count(path)) << "not in tools/gen/assets.list, so not in the manifest";
    }
}

TEST(Assets, EveryListedFileIsInTheAssetFolder) {
    ASSERT_GT(listed().size(), 50u) << "assets.list not found or empty under " << QUORVANE_SOURCE_DIR;
    std::vector<std::string> missing;
    for (const auto& row : listed()) {
        std::error_code ec;
        // The migration list is empty until a shipped level changes.
        const bool mayBeEmpty = row.path == "levels/CHANGES.txt";
        if (!Assets::exists(row.path) || (!mayBeEmpty && fs::file_size(Assets::path(row.path), ec) == 0))
            missing.push_back(row.path);
    }
    EXPECT_TRUE(missing.empty()) << "missing or empty: " << ::testing::PrintToString(missing);
}

TEST(Assets, PicturesDecodeAtTheSizesTheirCallersAssume) {
    std::map<std::string, std::pair<int, int>> size;
    for (const auto& path : pathsOfType("image")) {
        std::shared_ptr<platform::BitmapData> bitmap;
        try {
            bitmap = Assets::getBitmapData(path, false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        size[path] = {bitmap->width(), bitmap->height()};
        bool drawn = false;
        for (int y = 0; y < bitmap->height() && !drawn; ++y)
            for (int x = 0; x < bitmap->width() && !drawn; ++x) drawn = (bitmap->getPixel32(x, y) >> 24) != 0;
        EXPECT_TRUE(drawn) << path << " is blank";
    }
    ASSERT_FALSE(size.empty());

    // Frames 0 to 4 of the button strip are used, each a square as tall as the strip.
    const auto [bw, bh] = size["images/buttons.png"];
    ASSERT_GT(bh, 0);
    EXPECT_EQ(bw % bh, 0);
    EXPECT_GE(bw / bh, 5);
    // Code c of the small tile sheet sits in column c mod 5, row c div 5.
    const auto [tw, th] = size["images/tiles-small.png"];
    EXPECT_EQ(tw / 5, th / 6);
    EXPECT_EQ(tw % 5, 0);
    // The atom emblem is drawn into a square.
    EXPECT_EQ(size["images/sigil-solution.png"].first, size["images/sigil-solution.png"].second);
    // Pad pictures are square, and the large set is scaled by half the factor of the small one.
    for (const char* name : {"a", "b", "x", "y", "back", "start", "lb", "rb", "lt", "rt"}) {
        const auto small = size[std::string("images/xbox/") + name + ".png"];
        const auto large = size[std::string("images/xbox/large/") + name + ".png"];
        EXPECT_EQ(small.first, small.second) << name;
        EXPECT_EQ(large.first, 2 * small.first) << name;
        EXPECT_EQ(large.second, 2 * small.second) << name;
    }
}

TEST(Assets, FontsRegisterWithTheFamilyOfTheirRole) {
    // The CJK roles must each get their own language's face, not the
    // collection's first one.
    const std::map<std::string, std::string> cjk = {{"fonts/NotoSansJP-Light.otf", "JP"},
                                                    {"fonts/NotoSansKR-Light.otf", "KR"},
                                                    {"fonts/NotoSansSC-Light.otf", "SC"},
                                                    {"fonts/NotoSansTC-Light.otf", "TC"}};
    const auto fonts = pathsOfType("font");
    ASSERT_EQ(fonts.size(), 11u);
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        const std::string name = "asset-test:" + path;
        ASSERT_NO_THROW(platform::Font::registerFont(name, Assets::path(path)));
        const std::string family = platform::Font::familyFor(name);
        EXPECT_FALSE(family.empty());
        if (cjk.count(path)) {
            EXPECT_NE(family.find("CJK " + cjk.at(path)), std::string::npos) << family;
        }
    }
}

TEST(Assets, ManifestListsEveryAssetWithTypeAndSize) {
    nlohmann::json manifest;
    ASSERT_NO_THROW(manifest = nlohmann::json::parse(Assets::getText("manifest/default.json")));
    std::map<std::string, std::pair<std::string, uintmax_t>> entries;
    for (const auto& a : manifest.at("assets")) {
        const auto path = a.at("path").get<std::string>();
        entries[path] = {a.at("type").get<std::string>(), a.at("size").get<uintmax_t>()};
        std::error_code ec;
        EXPECT_EQ(fs::file_size(Assets::path(path), ec), entries[path].second) << path;
    }
    for (const auto& row : listed()) {
        if (!Assets::exists(row.path)) continue;  // reported by the presence test
        const auto it = entries.find(row.path);
        if (it == entries.end()) {
            ADD_FAILURE() << "not in the manifest: " << row.path;
            continue;
        }
        EXPECT_EQ(it->second.first, row.type) << row.path;
    }
}
