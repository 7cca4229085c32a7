/*
 * Runs a scrolling credits page that grows at the bottom and is pruned at the top. The constructor
 * queues the credit texts and the molecule keys. Each update then refits the page, advances the
 * scroll, adds at most one item, drops at most one and turns the molecules still held. Scroll,
 * item places and the add position share page units, and the content sprite's scale turns them
 * into pixels. The title's fade, started in begin, must nearly finish before scrolling starts. The
 * roll leaves through gotoBonusLevels, reached either when the last item is dropped or when the
 * white fade completes.
 */
#include "levelselect/CongratsScreen.h"

#include <algorithm>
#include <cmath>

#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Ease.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelSelect.h"
#include "menus/AboutMenu2.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "platform/Time.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;
using net::reruveruz::Tween;
using net::reruveruz::utils::Ease;
using net::reruveruz::utils::Input;

namespace {

const std::string HELIUM = "MOLECULE_HELIUM";
const std::string STORE_KEY = "lastCompletedMolecules";
constexpr uint32_t TITLE_COLOR = 0xC0C0C0;
constexpr double TITLE_FADE = 120;
constexpr double LEAVING_FADE = 30;
// "select" held scrolls this many page units per update instead of one.
constexpr double FAST_SCROLL = 4;
// "select" during the title's fade runs the rest of it this much faster.
constexpr double FADE_SPEEDUP = 4;
// Side in pixels of the white square that layOut stretches over the window: a window 1280 wide
// gives a horizontal scale of 80.
constexpr int FADE_SIDE = 16;

// The people on the roll. The about pages name the same people.
const char* const MUSIC = "Juno K.";
const char* const LEVEL_ADVISOR = "Priya N.";
const char* const PRODUCER = "Marek D.";
const char* const DESKTOP_PORT = "Sina R.";
const char* const SCIENCE_AUTHORS[] = {"Dr. Maren Holt", "Dr. Teodor Lukic", "Anneke de Waal", "Ravi Chandran",
                                       "Solveig Berg"};
const char* const LOCALISATION_COMPANY = "Tessary Studios";

std::string text(const char* id) { return Language::getString(id); }

std::string withNames(const std::string& heading, std::initializer_list<std::string> names) {
    std::string entry = heading;
    for (const std::string& name : names) entry += "\n" + name;
    return entry;
}

// Counts characters in UTF-8 text by skipping continuation bytes, whose top two bits are 10. An
// "é" takes two bytes but counts once.
size_t characterCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The stored list of molecules, read as strings; anything else in it is
// passed over.
std::vector<std::string> storedMolecules() {
    // A missing store, a missing key or a value that is not an array gives an empty list, and the
    // roll then goes from the credits straight to helium.
    std::vector<std::string> list;
    if (!G::so) return list;
    const auto it = G::so->data.find(STORE_KEY);
    if (it == G::so->data.end() || !it->is_array()) return list;
    for (const auto& entry : *it)
        if (entry.is_string()) list.push_back(entry.get<std::string>());
    return list;
}

} // namespace

// Order matters here: addNextItem takes entries from the front and sets the last one larger, so
// the molecules' heading has to stay at the end. A spacer is an entry of its own, taking up the
// height of its text field plus the padding.
std::vector<std::string> CongratsScreen::creditEntries() {
    const std::string spacer = " ";
    std::vector<std::string> entries = {
        text("ABOUT_TEXT1") + "\n" + text("ABOUT_TEXT2"),
        spacer,
        withNames(text("CREDITS_MUSIC"), {MUSIC}),
        spacer,
        withNames(text("CREDITS_LEVELADVISOR"), {LEVEL_ADVISOR}),
        spacer,
        withNames(text("CREDITS_PRODUCER"), {PRODUCER}),
        spacer,
        withNames(text("CREDITS_PELKPORT"), {DESKTOP_PORT}),
        spacer,
        withNames(text("CREDITS_SCIENCEFACTS"), {SCIENCE_AUTHORS[0], SCIENCE_AUTHORS[1], SCIENCE_AUTHORS[2],
                                                 SCIENCE_AUTHORS[3], SCIENCE_AUTHORS[4]}),
        spacer,
        text("TESSARY_LOC") + "\n" + LOCALISATION_COMPANY,
    };
    // The localisation team as the about pages credit it.
    for (const AboutMenu2::CreditGroup& group : AboutMenu2::creditGroups()) {
        std::string entry;
        // The line break goes between headings, not before the first: headings A and B with the
        // name x give A, B and x on three lines.
        for (const std::string& heading : group.headings) entry += (entry.empty() ? "" : "\n") + heading;
        for (const std::string& name : group.names) entry += "\n" + name;
        entries.push_back(spacer);
        entries.push_back(entry);
    }
    entries.push_back(spacer);
    entries.push_back(text("CREDITS_MOLECULES"));
    return entries;
}

CongratsScreen::CongratsScreen(bool returnToLevelSelect) : returnToLevelSelect(returnToLevelSelect) {
    content = std::make_shared<platform::Sprite>();

    title = G::makeText(text("QUORVANE"), 100, Language::getFontThin(), TITLE_COLOR);
    title->setX((G::LAYOUT_SIZE - title->width()) / 2);
    title->setY((G::LAYOUT_SIZE - title->height()) / 2);
    title->setAlpha(0);
    // The title is the first item, so it is also the first that removeOldest can drop.
    addItem(title, title->x(), title->y(), title->width(), title->height());

    credits = creditEntries();
    initMolecules();

    if (returnToLevelSelect) {
        moleculeList = storeMoleculeList();
    } else {
        moleculeList = storedMolecules();
    }

    auto white = std::make_shared<platform::BitmapData>(FADE_SIDE, FADE_SIDE, false, 0xFFFFFFFF);
    leavingFade = std::make_shared<platform::Bitmap>(white, "auto", true);
    leavingFade->setVisible(false);
    // Comes last because layOut positions leavingFade, which has to exist by then.
    layOut();
}

CongratsScreen::~CongratsScreen() = default;

std::vector<std::string> CongratsScreen::storeMoleculeList() {
    std::vector<std::string> list;
    if (G::saveData && G::saveData->molecules) list = *G::saveData->molecules;
    if (G::so) {
        // Replaces the earlier list even when the slot has no molecules, in which case an empty
        // list is stored.
        G::so->data[STORE_KEY] = list;
        // The about pages offer the roll again from what is stored: it must
        // be on disk even if the program ends during the roll.
        G::commitSave();
    }
    return list;
}

// Safe to repeat on every update: items are fitted from their recorded full-size places, not from
// their present scale, so shrinking never builds up. The content's scale has to be set before
// scrolledTo, which reads it.
void CongratsScreen::layOut() {
    const double s = G::layoutScale();
    content->setScaleX(s);
    content->setScaleY(s);
    content->setX(G::layoutX());
    content->setY(scrolledTo());
    for (const Item& item : thingsAdded) fitInWindow(item);
    // Over the whole window, whatever its size.
    leavingFade->setX(0);
    leavingFade->setY(0);
    leavingFade->setScaleX(static_cast<double>(FP::width) / FADE_SIDE);
    leavingFade->setScaleY(static_cast<double>(FP::height) / FADE_SIDE);
}

void CongratsScreen::addItem(const std::shared_ptr<platform::DisplayObject>& object, double left, double top,
                             double width, double height) {
    content->addChild(object);
    // Records the object's position as its full-size place, so the caller must position it before
    // this call. Appending keeps the list oldest first, as removeOldest expects.
    thingsAdded.push_back({object, {object->x(), object->y(), left, top, width, height}});
    fitInWindow(thingsAdded.back());
}

void CongratsScreen::fitInWindow(const Item& item) const {
    const Place& place = item.place;
    platform::DisplayObject& object = *item.object;
    // The part of the page the window shows across: the page is centred.
    const double from = G::layoutLeft() + EDGE;
    const double to = G::layoutLeft() + G::layoutWidth() - EDGE;
    // Shrinks an item that is too wide and never enlarges one. With the window showing 0 to 400
    // and an EDGE of 10, 380 units are free, so an item 760 wide gets k = 0.5. If it is 100 high
    // with its top at 200, its top moves to 225.
    const double k = place.width > to - from ? std::max(0.0, to - from) / place.width : 1;
    // The inner max keeps the clamp's upper bound from falling below its lower one, which
    // std::clamp requires, when the item fills the free width or the window is narrower than both
    // edges.
    const double left = std::clamp(place.left, from, std::max(from, to - k * place.width));
    // Set smaller about the middle of its own height, so the items above
    // and below keep their places.
    const double top = place.top + (1 - k) * place.height / 2;
    object.setScaleX(k);
    object.setScaleY(k);
    // The offset from the box's corner to the object's own origin shrinks with k, so objects whose
    // origin is not at that corner still land inside the box.
    object.setX(left + k * (place.x - place.left));
    object.setY(top + k * (place.y - place.top));
}

double CongratsScreen::scrolledTo() const {
    // On whole pixels: each text keeps the picture it was drawn as, and is
    // only moved.
    return std::round(-scrollAmount * content->scaleY());
}

void CongratsScreen::begin() {
    if (G::content) {
        G::content->addChild(content);
        G::content->addChild(leavingFade);
    }
    // The callback holds a weak pointer because a shared copy would itself keep the flag alive and
    // hide that the roll is gone.
    std::weak_ptr<bool> alive = alive_;
    titleFade_ = ValueTween::start(
        *FP::tweener, title->alpha(), 1, TITLE_FADE,
        [this, alive](double a) {
            if (alive.lock()) title->setAlpha(a);
        },
        Ease::quadIn);
    // The map that LevelSelect::open shows after the roll is built anew, so
    // it shows the bonus row that has just opened.
    LevelSelect::instance = nullptr;
}

void CongratsScreen::end() {
    if (content->parent()) content->parent()->removeChild(content);
    if (leavingFade->parent()) leavingFade->parent()->removeChild(leavingFade);
    leavingFade->setVisible(false);
    // Left some other way than the fade, the fade must not switch worlds
    // again later.
    if (titleFade_) titleFade_->cancel();
    if (leavingTween_) leavingTween_->cancel();
    // The rate is static and outlasts this world. Leaving during the sped-up title fade would
    // otherwise keep it at FADE_SPEEDUP.
    Tween::globalRate = 1;
}

MusicScene CongratsScreen::musicScene() const {
    MusicScene scene;
    scene.screen = MusicScene::Screen::Credits;
    return scene;
}

void CongratsScreen::update() {
    layOut();

    // Scrolling waits for the title. Until then a press raises the tween rate, which stays raised
    // until this branch sets it back to 1.
    if (title->alpha() >= 0.99) {
        const bool fast = Input::check(std::string("select")) || (G::touchInput && Input::mouseDown);
        scrollAmount += fast ? FAST_SCROLL : 1;
        Tween::globalRate = 1;
    } else if (Input::pressed(std::string("select")) || (G::touchInput && Input::mousePressed)) {
        Tween::globalRate = FADE_SPEEDUP;
    }
    // Set again because layOut placed the page before this update's scroll was added.
    content->setY(scrolledTo());

    // The right side is the window's bottom edge in page units. A window 900 high at scale 1.5
    // shows 600 units, so after scrolling 150 an item is added while addPosition is below 750.
    if (addPosition < FP::height / content->scaleY() + scrollAmount) addNextItem();

    // Turns the timer into an angle in radians: 2000 timer units to a radian, so a full turn takes
    // about 12566.
    const double t = std::floor(static_cast<double>(platform::Time::getTimer()) + 0.5) / 2000;
    const bool removed = removeOldest();
    spinMolecules(t);

    // Checked after scrolling and spinning, so the roll keeps moving beneath the white fade, while
    // a page that empties meanwhile does not switch worlds a second time.
    if (leaving) return;
    if (removed && thingsAdded.empty()) {
        leaving = true;
        gotoBonusLevels();
        return;
    }
    if (Input::pressed(std::string("exit"))) {
        leaving = true;
        startLeavingFade();
    }
}

void CongratsScreen::addNextItem() {
    if (!credits.empty()) {
        const std::string entry = credits.front();
        credits.erase(credits.begin());
        // The entry has already been taken off, so an empty queue here means this is the last one,
        // the molecules' heading.
        const double size = credits.empty() ? 60 : 40;
        auto field = G::makeText(entry, size, Language::getFontThin(), 0x000000);
        // The translator's name in Japanese script needs a Japanese font.
        if (const size_t at = entry.find(AboutMenu2::JAPANESE_NAME); at != std::string::npos) {
            platform::TextFormat japanese;
            japanese.font = Language::getFontJP();
            // find returns a byte offset, while k counts characters. With multi-byte letters in
            // the heading, the byte offset would push the range too far along.
            const int k = static_cast<int>(characterCount(entry.substr(0, at)));
            field->setTextFormat(japanese, k + 13, k + 17);
        }
        field->setX((G::LAYOUT_SIZE - field->width()) / 2);
        field->setY(addPosition + padding);
        // addPosition becomes the bottom of the newest item: from 600, with padding 20 and a field
        // 50 high, the field sits at 620 and the next search starts from 670.
        addPosition = field->y() + field->height();
        addItem(field, field->x(), field->y(), field->width(), field->height());
        return;
    }

    size_t i = moleculeID;
    const size_t n = moleculeList.size();
    // moleculeID equal to n still has the closing helium to show; past n nothing is left, and
    // further calls do nothing.
    if (i > n) return;
    // Helium may be in the list; it is shown once, last.
    if (i < n && moleculeList[i] == HELIUM) {
        ++i;
        ++moleculeID;
    }
    // For a list of A, helium, B the calls show A, then B with helium skipped, then helium once
    // the index reaches n. An empty list shows helium at once.
    addMolecule(i < n ? moleculeList[i] : HELIUM);
    ++moleculeID;
}

bool CongratsScreen::removeOldest() {
    if (thingsAdded.empty()) return false;
    // A copy of the pointer, since the entry is erased below while the object is still needed for
    // the comparison with the molecule's container.
    const std::shared_ptr<platform::DisplayObject> first = thingsAdded.front().object;
    // The page coordinate at the window's top edge equals scrollAmount, so the item stays until
    // its lower end is above that edge.
    if (first->y() + first->height() - scrollAmount >= 0) return false;
    content->removeChild(first);
    thingsAdded.erase(thingsAdded.begin());
    // moleculesAdded follows the same oldest-first order but holds no texts, so its front goes
    // only when it belongs to the dropped item.
    if (!moleculesAdded.empty() && moleculesAdded.front().container == first)
        moleculesAdded.erase(moleculesAdded.begin());
    return true;
}

void CongratsScreen::spinMolecules(double t) {
    const double s = std::sin(t);
    const double c = std::cos(t);
    for (MoleculeData& molecule : moleculesAdded) {
        if (molecule.atoms.size() == 1) {
            // A lone atom wanders about its place instead of turning.
            Atom& atom = *molecule.atoms.front();
            // The two rates stand at 2 to 3, so the path is a closed looping figure, up to one
            // G::TW to either side and half of that up and down.
            atom.x = std::sin(4 * t) * G::TW;
            atom.y = 0.5 * std::sin(6 * t) * G::TW;
            atom.sprite->setX(atom.x);
            atom.sprite->setY(atom.y);
            continue;
        }
        for (size_t k = 0; k < molecule.atoms.size(); ++k) {
            Atom& atom = *molecule.atoms[k];
            const platform::Point& p = molecule.local[k];
            // A rotation worked out afresh from the resting positions, so rounding errors do not
            // pile up and bond lengths hold. At t = 0 the point (1, 0) goes to (0, -1). local[k]
            // must belong to atoms[k].
            atom.x = s * p.x + c * p.y;
            atom.y = s * p.y - c * p.x;
            atom.sprite->setX(atom.x);
            atom.sprite->setY(atom.y);
        }
        // Drawn after the atoms have moved, so the bonds meet their new positions.
        molecule.bonds->renderThese(molecule.atomList, molecule.partners);
    }
}

void CongratsScreen::startLeavingFade() {
    // Alpha goes to 0 before the bitmap is shown, so no full white frame can flash up.
    leavingFade->setAlpha(0);
    leavingFade->setVisible(true);
    std::weak_ptr<bool> alive = alive_;
    leavingTween_ = ValueTween::start(
        *FP::tweener, 0, 1, LEAVING_FADE,
        [this, alive](double a) {
            if (alive.lock()) leavingFade->setAlpha(a);
        },
        Ease::quadOut,
        [this, alive] {
            if (alive.lock()) gotoBonusLevels();
        });
}

// The constructor's flag picks the destination: the map, or the kept title screen with its tweens
// started again. Without a kept menu, a title world from Navigation is used.
void CongratsScreen::gotoBonusLevels() {
    if (returnToLevelSelect) {
        LevelSelect::open(nullptr);
        return;
    }
    std::shared_ptr<MainMenu> menu = MainMenu::mainMenu;
    if (!menu) {
        FP::set_world(Navigation::title());
        return;
    }
    FP::set_world(menu);
    menu->beginTweens();
}
