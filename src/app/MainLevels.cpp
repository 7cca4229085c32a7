#include <optional>
#include <string>
#include <vector>

#include "data/LevelData.h"
#include "data/LevelPackError.h"
#include "data/LevelStringError.h"
#include "data/LevelText.h"
#include "data/Md5.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "levelselect/LevelSelect.h"
#include "levelselect/Menu.h"
#include "platform/Assets.h"
#include "platform/Clipboard.h"
#include "platform/Error.h"
#include "platform/PlainFile.h"
#include "platform/SharedObject.h"
#include "shell/G.h"
#include "app/Main.h"
#include "menus/MainMenu.h"
#include "puzzle/Editor.h"
#include "puzzle/Level.h"
#include "levelselect/AttractMode.h"
#include "shell/Trace.h"

using net::reruveruz::FP;

namespace {

// The migration lists only carry marks forward: without one, nothing
// migrates, which is no reason to stop the game.
std::optional<std::string> readMigrationList(const std::string& path, const char* where) {
    try {
        if (platform::Assets::exists(path))
            return LevelText::unifyLineEnds(platform::Assets::getText(path));
        Trace::line(where, "\"" + path + "\" is missing; nothing to migrate");
    } catch (const platform::Error& e) {
        Trace::line(where, e.what());
    }
    return std::nullopt;
}

std::string key(const std::string& line) { return Md5::hex(LevelText::trim(line)); }

std::string preview(const std::string& text) {
    return text.size() > 48 ? "\"" + text.substr(0, 48) + "...\" (" + std::to_string(text.size()) + " characters)"
                            : "\"" + text + "\"";
}

} // namespace

std::shared_ptr<LevelData> Main::readLevelString(const std::string& text, const std::string& source) {
    // A fresh level: a string that breaks off half-way leaves the level it
    // was read into half overwritten, and nobody must see that one.
    auto level = std::make_shared<LevelData>();
    try {
        level->fromString(text);
    } catch (const LevelStringError& e) {
        Trace::line("Main.readLevelString", "refused " + source + " " + preview(text) + ": " + e.what());
        return nullptr;
    }
    return level;
}

void Main::parseLevelPack(const std::string& text, bool openMap) {
    if (text.size() < 2)
        return;
    // In the pack arranger a list of levels without the header joins the
    // levels the game has, without a pack.
    GameScreen* screen = GameScreen::current();
    if (screen && screen->takesLevelLists() && text.rfind("LEVELPACK VERSION", 0) != 0) {
        try {
            LevelData::appendLevels(text);
        } catch (const LevelStringError& e) {
            Trace::line("Main.parseLevelPack", std::string("refused a level list: ") + e.what());
            return;
        }
        Menu::activeLevelPackID = 0;
        FP::set_world(std::make_shared<Menu>());
        return;
    }
    try {
        if (LevelData::readLevelPack(text)) {
            Menu::activeLevelPackID = 0;
            if (openMap) {
                Menu::hasEdited = true;
                FP::set_world(std::make_shared<Menu>());
            }
            return;
        }
    } catch (const LevelPackError& e) {
        // The registry the game had is back in place.
        Trace::line("Main.parseLevelPack", std::string("refused a level pack: ") + e.what());
        return;
    } catch (const LevelStringError& e) {
        Trace::line("Main.parseLevelPack", std::string("refused a level pack: ") + e.what());
        return;
    }
    // Into the editor while it shows.
    if (screen && screen->takeLevelText(text))
        return;
    auto level = readLevelString(text, "a level text");
    if (!level)
        return;
    FP::set_world(std::make_shared<Level>(level, 0));
}

void Main::copyHandler() {
    const GameScreen* screen = GameScreen::current();
    std::shared_ptr<LevelData> data = screen ? screen->levelShown() : nullptr;
    if (!data)
        data = Editor::data;
    if (data)
        platform::Clipboard::setText(data->toString());
}

void Main::clearHandler() {
    if (GameScreen* screen = GameScreen::current())
        screen->restartLevel();
}

void Main::parseLevelPackCallback(const std::string& text) { parseLevelPack(text); }

void Main::pasteHandler() { parseLevelPack(platform::Clipboard::getText()); }

void Main::reloadData(bool keepWorld) {
    if (loadingData)
        return;
    loadingData = true;
    // Read in one go from the working folder: the file the developer edits
    // beside the game, not the shipped asset. Only a plain file: a pipe or a
    // device there must not hold up or swamp the game.
    std::string text, problem;
    if (!platform::PlainFile::read("all.lvls", text, problem)) {
        Trace::line("Main.reloadData", "\"all.lvls\" in the working folder " + problem);
        cancelLoad();
        return;
    }
    parseLevelPack(text, !keepWorld);
    loadingData = false;
}

void Main::cancelLoad() { loadingData = false; }

void Main::checkChangedLevels() {
    const auto text = readMigrationList(LEVEL_CHANGES_filename, "Main.checkChangedLevels");
    if (!text)
        return;
    std::vector<std::string> oldKeys, newKeys;
    for (const std::string& block : LevelText::split(*text, "\n\n")) {
        const std::vector<std::string> lines = LevelText::split(block, "\n");
        // A former version without a current one pairs with nothing.
        if (lines.size() < 2)
            continue;
        oldKeys.push_back(key(lines[0]));
        newKeys.push_back(key(lines[1]));
    }
    // In file order, so a level changed twice (A to B, later B to C) carries
    // its mark from A through to C in one pass.
    for (const auto& slot : G::saveFiles) {
        if (!slot)
            continue;
        for (size_t j = 0; j < oldKeys.size(); ++j)
            if (slot->completed.count(oldKeys[j]))
                slot->completed.markCompleted(newKeys[j]);
    }
}

void Main::checkHydrogenLevels() {
    LevelData::hydrogenLevels.clear();
    const auto text = readMigrationList(HYDROGEN_LEVELS_filename, "Main.checkHydrogenLevels");
    if (!text)
        return;
    for (const std::string& line : LevelText::split(*text, "\n")) {
        const std::string k = key(line);
        LevelData::hydrogenLevels.push_back(k);
        if (!G::saveData)
            continue;
        if (G::saveData->completed.isCompleted(k))
            G::saveData->hydrogen[k] = true;
    }
}

std::shared_ptr<net::reruveruz::World> Main::chooseFirstWorld() {
    if (G::linkedLevel) {
        if (auto level = readLevelString(*G::linkedLevel, "the \"leveldata\" launch parameter"))
            return std::make_shared<Level>(level, 0);
        // Not a blank screen with the reason in a terminal: the editor, and
        // the reason in the window.
        G::linkedLevel.reset();
        Editor::pendingNotice = Editor::UNREADABLE_LINK_NOTICE;
    }
    if (G::justEditor)
        return std::make_shared<Editor>();

    // A missing or unreadable pack throws platform::Error, which ends the
    // program with the error box: there is no game without its levels.
    parseLevelPack(platform::Assets::getText(LEVELS_filename), false);
    if (LevelData::levels.size() <= 1)
        throw platform::Error("The level pack \"" + LEVELS_filename + "\" holds no level that can be read.");

    // The level select: the campaign map, or on a touch device the map or
    // the level the player was in when the game last closed.
    if (G::trailerMode)
        return std::make_shared<Menu>();
    if (G::expoMode)
        return std::make_shared<AttractMode>();
    if (G::isMobile) {
        const nlohmann::json* screen = nullptr;
        if (G::so && G::so->data.contains("currentScreen"))
            screen = &G::so->data["currentScreen"];
        // A stored level number that the registry no longer has resumes nothing.
        if (screen && screen->is_number_integer()) {
            const auto n = screen->get<long long>();
            if (n > 0 && n < static_cast<long long>(LevelData::levels.size()) && LevelData::levels[static_cast<size_t>(n)])
                return std::make_shared<Level>(nullptr, static_cast<int>(n));
        }
        if (screen && screen->is_string() && screen->get<std::string>() == "levelselect")
            return LevelSelect::create();
    }
    return std::make_shared<MainMenu>();
}
