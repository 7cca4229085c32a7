#include "levelselect/AttractMode.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "data/LevelData.h"
#include "data/MoleculeTable.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "levelselect/CongratsScreen.h"
#include "levelselect/ResultsScreen.h"
#include "menus/MainMenu.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/BlendMode.h"
#include "platform/Error.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "rules/PictureBonds.h"
#include "widgets/Button.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/InputBinding.h"
#include "shell/Trace.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

const std::string SQUARIC_ACID = "MOLECULE_SQUARIC_ACID";
const std::string HELIUM = "MOLECULE_HELIUM";

void fade(net::reruveruz::Tweener& tweener, const std::shared_ptr<platform::DisplayObject>& object, double to,
          double duration, ValueTween::EaseFunction ease = nullptr, ValueTween::Callback complete = nullptr) {
    ValueTween::start(
        tweener, object->alpha(), to, duration, [object](double v) { object->setAlpha(v); }, std::move(ease),
        std::move(complete));
}

void removeFromParent(const std::shared_ptr<platform::DisplayObject>& object) {
    if (object && object->parent()) object->parent()->removeChild(object);
}

} // namespace

const MoleculeTable& AttractMode::molecules() {
    if (!moleculeTable) {
        auto table = std::make_shared<MoleculeTable>();
        try {
            *table = MoleculeTable::parse(platform::Assets::getText(std::string(MoleculeTable::FILENAME)));
        } catch (const platform::Error& e) {
            // Without the table the attract mode shows its title alone.
            Trace::line("AttractMode.molecules", e.what());
        }
        for (const std::string& line : table->refused) Trace::line("AttractMode.molecules", line);
        moleculeTable = std::move(table);
    }
    return *moleculeTable;
}

AttractMode::AttractMode() : content(std::make_shared<platform::Sprite>()) {
    // The title screen reached from here plays its short intro.
    MainMenu::firstTime = false;
    // Once a run, with the molecule table, the store learns the slot's
    // molecules, as the credits roll would have stored them.
    if (!moleculeTable) CongratsScreen::storeMoleculeList();
    molecules();

    title = G::makeText(Language::getString("QUORVANE"), 100, Language::getFontThin(), 0xC0C0C0);
    title->setX((G::LAYOUT_SIZE - title->width()) / 2);
    title->setY(60 - title->height() / 2);
    content->addChild(title);

    startButton = std::make_shared<platform::Bitmap>(InputBinding::getMappedGamepadImage("select", false));
    startButton->setSmoothing(true);
    layOut();
}

AttractMode::~AttractMode() {
    *alive_ = false;
    if (nextAlarm_) nextAlarm_->cancel();
}

void AttractMode::layOut() {
    laidOutFor_ = {FP::width, FP::height};
    // The prompt is sized by the window's height in window pixels, and then
    // scaled with the page.
    auto text = G::makeText(Language::getString("START"), std::ceil(FP::height / 18.0), Language::getFontMain(),
                            0xA0A0A0);
    if (startText) {
        text->setAlpha(startText->alpha());
        removeFromParent(startText);
    }
    startText = text;
    if (startButton->bitmapData() && startButton->bitmapData()->height() > 0) {
        const double scale = std::ceil(FP::height / 12.0) / startButton->bitmapData()->height();
        startButton->setScaleX(scale);
        startButton->setScaleY(scale);
    }
    // The picture and the word centred together as one line.
    startButton->setX((G::LAYOUT_SIZE - startText->width() - startButton->width()) / 2);
    startText->setX(startButton->x() + startButton->width());
    startText->setY(510 - startText->height() / 2);
    startButton->setY(510 - startButton->height() / 2);
    // The word under the picture, as at first.
    content->addChildAt(startText, 1);
    if (!startButton->parent()) content->addChild(startButton);

    const double scale = G::layoutScale();
    content->setScaleX(scale);
    content->setScaleY(scale);
    content->setX(G::layoutX());
    keepPromptClearOfCaptions();
}

void AttractMode::keepPromptClearOfCaptions() {
    // In a window about as wide as high the page reaches the corner of the
    // trade-show captions, and a long word of the prompt would run into
    // them: the prompt then stands higher, a margin above them, and the
    // slide takes the room left above it.
    captionsFor_ = G::expoCaptions;
    const platform::Rectangle& corner = captionsFor_;
    const double s = content->scaleX();
    if (corner.isEmpty() || s <= 0) return;
    // The prompt's lower right corner, taken from the page to the window by
    // the page's own placement: both sides measured alike.
    const platform::Point promptEnd = content->transformMatrix().transformPoint(
        {startText->x() + startText->width(),
         std::max(startText->y() + startText->height(), startButton->y() + startButton->height())});
    const double right = promptEnd.x, bottom = promptEnd.y;
    const double limit = corner.y - SLIDE_MARGIN * s;
    if (right <= corner.x || bottom <= limit) return;
    const double lift = (bottom - limit) / s;
    startText->setY(startText->y() - lift);
    startButton->setY(startButton->y() - lift);
}

void AttractMode::resized() {
    layOut();
    if (!currentPreview) return;
    // The slide as a new one of this size would be: the level's picture
    // and its card made for the size, then placed on the page.
    currentPreview->centerLevel();
    if (auto* results = dynamic_cast<ResultsScreen*>(currentPreview->results.get())) layOutSlide(*results);
}

void AttractMode::begin() {
    // The window may have changed size since this was made, while the
    // screen before it was current (a size change while this one shows
    // reaches it through resized()).
    if (laidOutFor_ != std::pair{FP::width, FP::height} || captionsFor_ != G::expoCaptions) layOut();
    if (G::content) G::content->addChild(content);
    addNextMolecule();
}

void AttractMode::end() {
    *alive_ = false;
    if (nextAlarm_) nextAlarm_->cancel();
    removeFromParent(content);
    if (currentPreview) removeFromParent(currentPreview->sprite);
}

void AttractMode::update() {
    ++t;
    const double pulse = 0.6 + 0.2 * std::sin(t / 20.0);
    startButton->setAlpha(pulse);
    startText->setAlpha(pulse);

    if (Input::pressed(Key::ANY)) {
        fade(*this, content, 0, LEAVE, nullptr, [this] { gotoMainMenu(); });
        if (currentPreview) {
            currentPreview->sprite->setBlendMode(platform::BlendMode::LAYER);
            fade(*this, currentPreview->sprite, 0, LEAVE);
        }
    }
    if (currentPreview && currentPreview->results) currentPreview->results->update();
}

void AttractMode::render() {
    if (currentPreview) currentPreview->render();
}

std::optional<std::string> AttractMode::nextMoleculeKey(const std::vector<std::string>& keys, size_t from,
                                                        size_t& next) {
    size_t i = from;
    // A list of nothing but skipped lines would otherwise be searched for
    // ever: one look at as many entries as the list holds is enough to find
    // any key that can be shown.
    for (size_t looked = 0; looked < keys.size(); ++looked) {
        if (i >= keys.size()) i = 0;
        const std::string& key = keys[i++];
        next = i;
        if (key == SQUARIC_ACID) continue;
        if (key == HELIUM) {
            i = 0;
            next = 0;
            continue;
        }
        return key;
    }
    return std::nullopt;
}

void AttractMode::formBonds(rules::Puzzle& puzzle) {
    rules::PuzzleState slide = puzzle.state();
    rules::PictureBonds::bondSlide(slide);
    // The slide's bonds follow the level's own in its lifetime list.
    for (size_t i = puzzle.state().lifetimeBonds.size(); i < slide.lifetimeBonds.size(); ++i)
        puzzle.bond(slide.lifetimeBonds[i]);
}

void AttractMode::removeControls(Level& level) {
    // Nor may a resize of the window bring the touch buttons back.
    if (level.history) level.history->dispose();
    std::vector<std::shared_ptr<Button>> controls;
    level.getClass(controls);
    for (const auto& button : controls) level.remove(button);
    level.updateLists();
}

void AttractMode::addNextMolecule() {
    // The slide on show is replaced: its turn to leave never comes.
    if (nextAlarm_) nextAlarm_->cancel();
    if (currentPreview) removeFromParent(currentPreview->sprite);
    currentPreview = nullptr;

    const MoleculeTable& table = molecules();
    size_t next = moleculeID;
    const std::optional<std::string> key = nextMoleculeKey(table.keys, moleculeID, next);
    moleculeID = next;
    const LevelData* data = key ? table.find(*key) : nullptr;
    if (!data) return; // the title alone

    std::shared_ptr<Level> level;
    try {
        level = std::make_shared<Level>(std::make_shared<LevelData>(*data), 0);
    } catch (const std::exception& e) {
        Trace::line("AttractMode.addNextMolecule", *key + ": " + e.what());
        return; // the title alone
    }
    formBonds(level->puzzle);
    removeControls(*level);
    for (const auto& atom : level->atoms) atom->initElectrons(level->freeElectrons(*atom));
    // The editor opens on the last molecule shown.
    Level::editorLevel = std::make_shared<LevelData>(level->src->toString());

    if (level->bgContainer) level->bgContainer->setAlpha(0);
    // A layer while it fades, so it fades as one picture; shown whole, the
    // molecule's moving parts are composed on their own.
    level->sprite->setBlendMode(platform::BlendMode::LAYER);
    if (G::content) G::content->addChild(level->sprite); // above the title and the prompt
    // The results card goes into the level's picture, so that it fades with
    // the molecule.
    level->overlay = std::make_shared<platform::Sprite>();
    level->sprite->addChild(level->overlay);
    auto results = std::make_shared<ResultsScreen>(level.get());
    results->tweensDone = true;
    level->results = results;
    currentPreview = level;
    layOutSlide(*results);

    level->sprite->setAlpha(0);
    std::weak_ptr<platform::Sprite> faded = level->sprite;
    fade(*this, level->sprite, 1, FADE_IN, Ease::quadIn, [faded] {
        if (auto sprite = faded.lock()) sprite->setBlendMode(platform::BlendMode::NORMAL);
    });
    std::weak_ptr<bool> alive = alive_;
    nextAlarm_ = FP::alarm(SHOWN, [this, alive] {
        if (auto a = alive.lock(); a && *a) fadeOut();
    });
}

void AttractMode::layOutSlide(ResultsScreen& results) {
    Level& level = *currentPreview;
    // On the screen, between the title's foot and the prompt's head: the
    // card just above the prompt, the molecule in the room left above the
    // card, set smaller when its turning would reach out of that room.
    const double s = content->scaleX();
    const double gap = SLIDE_MARGIN * s;
    const double titleBottom = content->y() + s * (title->y() + title->height());
    const double promptTop = content->y() + s * std::min(startText->y(), startButton->y());
    double bottom = promptTop - gap;
    // The card is placed in screen coordinates: its layer takes the
    // picture's place back.
    level.overlay->setX(-level.sprite->x());
    level.overlay->setY(-level.sprite->y());
    if (results.textSprite) {
        results.textSprite->setY(std::floor(bottom - results.textSprite->height()));
        bottom = results.textSprite->y() - gap;
    }
    const double top = titleBottom + gap;
    // The molecule glides on a slide that fades in: the whole glide keeps
    // to the room, not only the turning at its end.
    results.placeMolecules(
        results.roomFor(top, bottom, FP::width / 2.0 - gap, std::floor((top + bottom) / 2), results.reach), true);
}

void AttractMode::fadeOut() {
    if (!currentPreview) return;
    currentPreview->sprite->setBlendMode(platform::BlendMode::LAYER);
    fade(*this, currentPreview->sprite, 0, FADE_OUT, Ease::quadOut, [this] { addNextMolecule(); });
}

void AttractMode::gotoMainMenu() { FP::set_world(Navigation::title()); }
