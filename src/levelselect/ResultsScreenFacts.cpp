// The fact viewer: the results view made without a level. It pages through
// every science fact the game can show, each as the science card of the
// current language under the English card, with a counter line.

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "levelselect/ResultsScreen.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

constexpr double CARD_FADE = 60;
// The English card sits this much of the window's height above the other.
constexpr double REFERENCE_LIFT = 0.4;

// Formula keys that only name the same molecules again.
bool repeatedFormula(const std::string& formula) {
    return formula == "H4O2" || formula == "H8O4" || formula == "H4" || formula == "H8";
}

void removeFromOverlay(const std::shared_ptr<platform::DisplayObject>& object) {
    if (object && G::overlay && object->parent() == G::overlay.get()) G::overlay->removeChild(object);
}

} // namespace

void ResultsScreen::initDebugData() {
    debugFacts.clear();
    LevelData::loadScienceFacts();
    for (const auto& [formula, id] : LevelData::moleculeNames) {
        if (repeatedFormula(formula)) continue;
        const std::vector<std::string>* facts = LevelData::scienceFacts.find(id);
        if (!facts || facts->empty()) continue;
        for (const std::string& f : *facts) {
            if (f == "FACT_MOLECULE_ERROR") continue;
            const bool several = id.find('.') != std::string::npos;
            debugFacts.emplace_back(several ? std::nullopt : std::optional(formula), id, f);
        }
    }
    // The levels whose helium keeps company with other molecules.
    const std::string he = "MOLECULE_HELIUM.";
    debugFacts.emplace_back(std::nullopt, he + "MOLECULE_HYDROGEN_PEROXIDE.MOLECULE_HYDROGEN", "FACT_AYE_H");
    debugFacts.emplace_back(std::nullopt, he + "MOLECULE_HYDRAZINE.MOLECULE_HYDROGEN", "FACT_CORNERS_H");
    debugFacts.emplace_back(std::nullopt, he + "MOLECULE_TETRAOXIDANE.MOLECULE_HYDROGEN", "FACT_DB_H");
    debugFacts.emplace_back(std::nullopt, he + "MOLECULE_TRIOXIDANE.MOLECULE_WATER", "FACT_DB_H2O");
    for (int i = 1; i <= 20; ++i) debugFacts.emplace_back(std::nullopt, std::nullopt, "FACT_BONUS_" + std::to_string(i));
    debugFacts.emplace_back(std::nullopt, "MOLECULE_ERROR", "FACT_ERROR");

    debugIdx = 0;
    const ResultsScreenData& first = debugFacts.front();
    moleculeFormula = first.moleculeFormula;
    moleculeName = first.moleculeName.value_or("");
    fact = first.fact;
    scienceFactInitialised = true;
}

void ResultsScreen::initFactViewer() {
    initDebugData();
    makeCounterLine("1 / " + std::to_string(debugFacts.size()) + ": " + fact.value_or(""));

    referenceSprite = std::make_shared<platform::Bitmap>(nullptr, "auto", true);
    textSprite = std::make_shared<platform::Bitmap>(nullptr, "auto", true);
    makeFactCards();
    if (G::overlay) G::overlay->addChild(referenceSprite);
    textSprite->setAlpha(0);
    auto card = textSprite;
    tweens.push_back(ValueTween::start(*FP::tweener, 0, 1, CARD_FADE, [card](double v) { card->setAlpha(v); }));
    if (G::overlay) G::overlay->addChild(textSprite);
}

void ResultsScreen::makeCounterLine(const std::string& text) {
    const double a = cardScale();
    const double margin = std::ceil(10 * a);
    const double room = FP::width - 2 * margin;
    double size = std::ceil(30 * a);
    auto line = G::makeText(text, size, Language::getFontThin(), 0x000000, std::nullopt, "left");
    if (line->width() > room && room > 0) {
        // A long fact id in a narrow window: the line is set smaller to fit.
        size = std::max(1.0, std::floor(size * room / line->width()));
        line = G::makeText(text, size, Language::getFontThin(), 0x000000, std::nullopt, "left");
    }
    // A fifth of the way across, or as far left as it must go to end a
    // margin inside the window.
    line->setX(std::max(margin, std::min(0.2 * FP::width, FP::width - margin - line->width())));
    line->setY(0.1 * FP::height - line->textHeight() / 2);
    if (G::overlay) {
        // In the place of the line before, under the cards as at first.
        if (debugFactsText && debugFactsText->parent() == G::overlay.get())
            G::overlay->addChildAt(line, G::overlay->getChildIndex(debugFactsText.get()));
        else
            G::overlay->addChild(line);
    }
    removeFromOverlay(debugFactsText);
    debugFactsText = line;
}

void ResultsScreen::makeFactCards() {
    // The English card, lifted above the other.
    const std::shared_ptr<platform::Bitmap> current = textSprite;
    textSprite = referenceSprite;
    makeScienceText(std::string("en"));
    referenceSprite->setY(referenceSprite->y() - REFERENCE_LIFT * FP::height);
    textSprite = current;
    makeScienceText(std::nullopt);
}

void ResultsScreen::resized() {
    if (level) return;
    makeCounterLine(debugFactsText ? debugFactsText->text() : std::string());
    makeFactCards();
}

void ResultsScreen::updateFactViewer() {
    const size_t n = debugFacts.size();
    if (n == 0) return;
    if (Input::pressed(Key::PAGE_DOWN)) {
        debugIdx = (debugIdx + 1) % n;
    } else if (Input::pressed(Key::PAGE_UP)) {
        debugIdx = (debugIdx + n - 1) % n;
    } else if (Input::pressed(Key::ESCAPE)) {
        removeFactViewer();
        FP::set_world(Navigation::title());
        return;
    } else {
        return;
    }
    showDebugEntry();
}

void ResultsScreen::showDebugEntry() {
    const ResultsScreenData& entry = debugFacts[debugIdx];
    moleculeFormula = entry.moleculeFormula;
    moleculeName = entry.moleculeName.value_or("");
    fact = entry.fact;
    makeFactCards();
    makeCounterLine(std::to_string(debugIdx + 1) + "/" + std::to_string(debugFacts.size()) + ": " + fact.value_or(""));
}

void ResultsScreen::removeFactViewer() {
    removeFromOverlay(textSprite);
    removeFromOverlay(referenceSprite);
    removeFromOverlay(debugFactsText);
}

void ResultsScreen::end() {
    // Whichever way the viewer is left, nothing of it stays on screen.
    if (!level) removeFactViewer();
}
