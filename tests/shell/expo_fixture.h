#pragma once

// The game started in trade-show mode ("tradeshow=1") on the virtual clock,
// with the shipped language table and a molecule table of the test's own.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "menus/menu_fixture.h"
#include "data/MoleculeTable.h"
#include "engine/graphics/Text.h"
#include "levelselect/AttractMode.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "puzzle/Level.h"

namespace expotest {

using net::reruveruz::FP;

// Key codes.
constexpr int KEY_Q = 81, KEY_A = 65;

class ExpoTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        AttractMode::moleculeTable = nullptr;
        // The shipped molecules, by key, to build tables from.
        std::ifstream in(shelltest::builtAssets() / MoleculeTable::FILENAME, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        shippedKeys = MoleculeTable::parse(text.str()).keys;
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);) {
            const auto tab = line.find('\t');
            if (tab != std::string::npos) shipped[line.substr(0, tab)] = line;
        }
        // The pad pictures of the start prompt.
        shelltest::fs::create_directories(assetDir / "images");
        shelltest::fs::copy(shelltest::builtAssets() / "images/xbox", assetDir / "images/xbox",
                            shelltest::fs::copy_options::recursive);
        writeMolecules({"MOLECULE_WATER", "MOLECULE_SQUARIC_ACID", "MOLECULE_AMMONIA", "MOLECULE_HELIUM",
                        "MOLECULE_METHANE"});
    }

    void TearDown() override {
        AttractMode::moleculeTable = nullptr;
        MenuTest::TearDown();
    }

    // A molecule table of these keys, in this order. A key the shipped
    // table lacks (squaric acid) gets water's atoms.
    void writeMolecules(const std::vector<std::string>& keys) {
        std::string text;
        for (const std::string& key : keys) {
            auto it = shipped.find(key);
            const std::string& line = it != shipped.end() ? it->second : shipped.at("MOLECULE_WATER");
            text += key + line.substr(line.find('\t')) + "\n";
        }
        writeAsset(std::string(MoleculeTable::FILENAME), text);
        AttractMode::moleculeTable = nullptr;
    }

    // The game in trade-show mode, one update after its first world began.
    Main& startExpo(int width = 970, int height = 600) {
        main = &startGame({"tradeshow=1"}, width, height);
        advance(20);
        if (!G::focused) stage->dispatchStageEvent(platform::Event::ACTIVATE);
        return *main;
    }

    // Makes `world` current (one update) and starts the idle count afresh.
    void enter(const std::shared_ptr<net::reruveruz::World>& world) {
        FP::set_world(world);
        update();
        ASSERT_EQ(FP::get_world(), world);
        main->inactiveTimer = 0;
    }

    AttractMode* attract() { return dynamic_cast<AttractMode*>(FP::get_world().get()); }
    bool attractRequested() const { return dynamic_cast<AttractMode*>(FP::_goto.get()) != nullptr; }

    // The key of the molecule on show in the attract mode, or "" for none.
    std::string shownKey() {
        AttractMode* a = attract();
        if (!a || !a->currentPreview) return "";
        const std::string shown = a->currentPreview->src->toString();
        for (const auto& [key, level] : AttractMode::molecules().molecules)
            if (level.toString() == shown) return key;
        return "?";
    }

    bool warningShown() const { return main->expoTimer && main->expoTimer->visible(); }
    std::string warningText() const { return main->expoTimerText ? main->expoTimerText->get_text() : ""; }

    void pressWithCtrlAlt(int key) { stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, key, 0, true, true); }

    std::vector<std::string> shippedKeys;
    std::map<std::string, std::string> shipped;
};

} // namespace expotest
