/*
 * Turns a level tile into an atom and keeps its picture, player border and electron markers up to
 * date. The constructor settles the element, the role and the sound number, and pictures are made
 * only once render() calls makeGraphic(), which draws vectors and text into bitmaps at the atom
 * layer's scale and redraws them when that scale or the player role changes. initElectrons() must
 * run before markers can appear; checkElectronCounts() later respreads them, and each render()
 * places them again. Player atoms copy their border's look from one shared sprite, and showSigil()
 * fades the letter into the emblem using the bitmaps that makeGraphic() made.
 */
#include "puzzle/Atom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/utils/Ease.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Random.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "puzzle/Level.h"
#include "widgets/ValueTween.h"
#include "rules/Board.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Ease;
using net::reruveruz::roundHalfUp;

// A model that is not itself shown here: render() copies its visibility, scaleX and alpha to each
// player atom's own border, so one change to it reaches them all.
std::shared_ptr<platform::Sprite> Atom::playerBorder = std::make_shared<platform::Sprite>();
// Drawn by the first createPlayerBorder() call and shared by every border after it, so its
// resolution stays what the display size gave then.
std::shared_ptr<platform::BitmapData> Atom::playerBorderBitmap;

namespace {

constexpr double PI = std::numbers::pi;
const char* const LETTER_KEYS[7] = {"ATOM_HELIUM", "ATOM_HYDROGEN", "ATOM_OXYGEN", "ATOM_NITROGEN",
                                    "ATOM_CARBON", "ATOM_PHOSPHORUS", "ATOM_SULPHUR"};

// Purely visual choices (marker start angles, the shake) come from the run
// time's generator, so they never disturb the engine's seeded one the sound
// variants are drawn from.
double visualRandom() { return platform::Random::random(); }

std::shared_ptr<platform::Bitmap> smoothBitmap(std::shared_ptr<platform::BitmapData> data) {
    return std::make_shared<platform::Bitmap>(std::move(data), "never", true);
}

// Scales a bitmap back to level pixels and centres it on the origin.
void centre(platform::Bitmap& bitmap, double scale) {
    // The scale goes first because width() and height() below include it; read earlier, they would
    // give the offset of the unscaled bitmap.
    bitmap.setScaleX(scale);
    bitmap.setScaleY(scale);
    bitmap.setX(-bitmap.width() / 2);
    bitmap.setY(-bitmap.height() / 2);
}

} // namespace

Atom::Atom(Level* level, double x, double y, int tileCode) : Entity(), level(level) {
    sprite = std::make_shared<platform::Sprite>();
    // The arguments are the tile's corner, while an atom's position is its centre, hence the half
    // tile. The target starts at the same point.
    this->x = toX = x + G::TW * 0.5;
    this->y = toY = y + G::TW * 0.5;
    set_type(std::string("atom"));
    const int half = static_cast<int>(roundHalfUp(G::TW * 0.5));
    setHitbox(G::TW, G::TW, half, half);

    // The one table of what a tile makes is the rules'. A code that makes no
    // atom gives a plain helium: it bonds to nothing and indexes the tables.
    if (rules::Board::isAtomTile(tileCode)) {
        // The element number is both the count of bonds and the index into the colour, letter and
        // language key tables, so it must stay within 0 to 6.
        maxBonds = rules::Board::elementOfTile(tileCode);
        isPlayer = rules::Board::isPlayerTile(tileCode);
    } else {
        maxBonds = 0;
    }

    if (isPlayer) {
        willMove = true;
        set_layer(-2);
        sfxID = 0;
    } else {
        // Numbers are dealt from the back of a shuffled list that is refilled only when empty, so
        // one list gives each of 1 to 7 once. Players take 0 and use none up.
        if (sfxIDList.empty()) {
            sfxIDList = {1, 2, 3, 4, 5, 6, 7};
            FP::shuffle(sfxIDList);
        }
        sfxID = sfxIDList.back();
        sfxIDList.pop_back();
    }
}

Atom::~Atom() = default;

std::shared_ptr<platform::TextField> Atom::createText(const std::string& text, const std::string& font,
                                                      double size, uint32_t color) {
    auto field = std::make_shared<platform::TextField>();
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setMultiline(false);
    field->setEmbedFonts(true);
    field->setAutoSize(platform::TextField::AUTO_SIZE_LEFT);
    field->setTextColor(color);
    platform::TextFormat format;
    format.font = font;
    format.size = roundHalfUp(size);
    format.align = platform::TextFormat::CENTER;
    format.color = color;
    field->setDefaultTextFormat(format);
    field->setText(text);
    return field;
}

std::shared_ptr<platform::Sprite> Atom::createPlayerBorder(double size) {
    if (!playerBorderBitmap) {
        // The border is drawn at a tenth of the longer display side, at least 60 pixels: 1920
        // gives 192. The engine's own size stands in when the display reports none.
        int full = std::max(platform::Application::displayWidth(), platform::Application::displayHeight());
        if (full <= 0) full = std::max(FP::width, FP::height);
        const double a = std::max(60.0, static_cast<double>(roundHalfUp(full / 10.0)));
        const double r = 23 * a / 60;
        auto shape = std::make_shared<platform::Shape>();
        auto& g = shape->graphics();
        g.lineStyle(a / 60 * 4, 0x000000, 1);
        // Eight dashes start 45 degrees apart. Each is four chords of 4.5 degrees, so a dash spans
        // 18 degrees and leaves a gap of 27.
        for (int k = 0; k < 8; ++k) {
            double theta = k * PI / 4;
            g.moveTo(a / 2 + r * std::sin(theta), a / 2 + r * std::cos(theta));
            for (int seg = 0; seg < 4; ++seg) {
                theta += 0.025 * PI;
                g.lineTo(a / 2 + r * std::sin(theta), a / 2 + r * std::cos(theta));
            }
        }
        const int side = static_cast<int>(a);
        playerBorderBitmap = std::make_shared<platform::BitmapData>(side, side, true, 0);
        playerBorderBitmap->draw(*shape, nullptr, nullptr, "", nullptr, true);
    }
    auto holder = std::make_shared<platform::Sprite>();
    auto bitmap = smoothBitmap(playerBorderBitmap);
    // The bitmap stands for a square of 60 units with a ring of radius 23. A negative size keeps
    // that radius; otherwise size is the radius wanted, so 46 doubles it.
    const double base = 60.0 / playerBorderBitmap->width();
    centre(*bitmap, size < 0 ? base : size / 23 * base);
    holder->addChild(bitmap);
    return holder;
}

void Atom::makeGraphic() {
    const double s = level && level->atomLayer ? level->atomLayer->scaleX() : 1;
    // render() comes through here each time, so this return keeps the costly redraw to real
    // changes. The last test notices an atom that became or stopped being the player's.
    if (backgroundBitmap && cacheScale == s && (thisPlayerBorder != nullptr) == isPlayer) return;
    // A layer scaled to nothing (a level without floor in a tiny window)
    // has no pixels to draw at; keep what there is.
    if (!(s > 0)) return;
    cacheScale = s;
    scale = G::SCALE;
    sprite->setScaleX(G::SCALE);
    sprite->setScaleY(G::SCALE);

    auto disc = std::make_shared<platform::Shape>();
    auto& g = disc->graphics();
    g.beginFill(static_cast<uint32_t>(G::ATOM_COLORS[static_cast<size_t>(maxBonds)]) & 0xFFFFFF, 1);
    g.drawCircle(0, 0, 23);
    g.endFill();
    if (!isPlayer) {
        g.lineStyle(4, 0xFF00AA, 0);
        g.drawCircle(0, 0, 23);
        g.lineStyle(4, 0x000000, 1);
        g.drawCircle(0, 0, 22.5);
        if (thisPlayerBorder) {
            if (thisPlayerBorder->parent()) sprite->removeChild(thisPlayerBorder);
            thisPlayerBorder = nullptr;
        }
    } else if (!thisPlayerBorder) {
        thisPlayerBorder = createPlayerBorder();
        thisPlayerBorder->setVisible(false);
        sprite->addChildAt(thisPlayerBorder, 0);
    }

    // The field is made once and never joins the sprite: it is only the source from which the
    // letter's bitmap is redrawn at each new scale.
    if (!textField) {
        const std::string_view letter = G::ATOM_LETTERS[static_cast<size_t>(maxBonds)];
        const double size = letter.size() >= 2 ? 24 : 32;
        textField = createText(Language::getString(LETTER_KEYS[maxBonds]), Language::getFontMain(false), size,
                               0x202020);
        textField->setX(-textField->width() * 0.5 - 0.55 - (maxBonds == 4 ? 2 : 0));
        textField->setY(-3 - textField->height() * 0.5);
    }

    const platform::Rectangle bounds = disc->getBounds(disc.get());
    // One spare pixel on every side keeps soft edges from being cut off. With bounds 46 wide and a
    // scale of 1.5, the disc takes 69 pixels in a bitmap of 71, its centre at 35.5.
    const int discW = static_cast<int>(std::ceil(bounds.width * s)) + 2;
    const int discH = static_cast<int>(std::ceil(bounds.height * s)) + 2;
    auto discData = std::make_shared<platform::BitmapData>(discW, discH, true, 0);
    platform::Matrix m;
    m.scale(s, s);
    m.translate(bounds.width * s * 0.5 + 1, bounds.height * s * 0.5 + 1);
    discData->draw(*disc, &m, nullptr, "", nullptr, true);

    // The letter is drawn at twice the layer's scale, from a square of 48 units around the atom's
    // centre. At a scale of 1.5 that is 146 pixels with the centre at 73; centre() below undoes
    // the doubling.
    const int letterSide = static_cast<int>(std::ceil(96 * s)) + 2;
    auto letterData = std::make_shared<platform::BitmapData>(letterSide, letterSide, true, 0);
    platform::Matrix lm;
    lm.scale(2 * s, 2 * s);
    lm.translate((textField->x() + 24) * 2 * s + 1, (textField->y() + 24) * 2 * s + 1);
    letterData->draw(*textField, &lm, nullptr, "", nullptr, true);

    std::shared_ptr<platform::BitmapData> sigilData;
    if (!Level::useSigilReplacement) {
        sigilData = std::make_shared<platform::BitmapData>(discW, discH, true, 0);
        try {
            auto picture = platform::Assets::getBitmapData(Level::SigilSolutionGfx_filename);
            if (picture && picture->width() > 0 && picture->height() > 0) {
                platform::Matrix sm;
                // Whatever its own proportions, the picture is stretched to 46 units each way, the
                // disc's diameter, then centred in a bitmap of the disc's size.
                sm.scale(46.0 * s / picture->width(), 46.0 * s / picture->height());
                sm.translate(discW * 0.5 - 23 * s, discH * 0.5 - 23 * s);
                sigilData->draw(*picture, &sm, nullptr, "", nullptr, true);
            }
        } catch (const platform::Error&) {
            // Without its picture the emblem stays empty; the atom still shows.
        }
    }

    // A rebuild swaps the pixels but keeps the Bitmap objects, so their alpha and order survive,
    // and fades begun by showSigil(), which hold these objects, go on working.
    if (!backgroundBitmap) {
        backgroundBitmap = smoothBitmap(discData);
        textBitmap = smoothBitmap(letterData);
        sprite->addChildAt(backgroundBitmap, 0);
        sprite->addChildAt(textBitmap, 1);
        if (sigilData) {
            sigilBitmap = smoothBitmap(sigilData);
            sigilBitmap->setAlpha(0);
            sprite->addChildAt(sigilBitmap, 2);
        }
    } else {
        backgroundBitmap->setBitmapData(discData);
        textBitmap->setBitmapData(letterData);
        if (sigilBitmap && sigilData) sigilBitmap->setBitmapData(sigilData);
    }
    centre(*backgroundBitmap, 1 / s);
    centre(*textBitmap, 1 / (2 * s));
    if (sigilBitmap) centre(*sigilBitmap, 1 / s);
    sprite->setX(x);
    sprite->setY(y);
}

void Atom::render() {
    makeGraphic();
    double dx = 0, dy = 0;
    // The shake shifts only the sprite, leaving x and y alone. For a random value from 0 to 1 the
    // offset runs from -1 to 2, or from -3 to 4 with the touchscreen flag.
    if (willMove && level && level->buzzer >= 1) {
        const double spread = G::legacyTouchscreenFlag ? 7 : 3;
        const double base = G::legacyTouchscreenFlag ? 3 : 1;
        dx = visualRandom() * spread - base;
        dy = visualRandom() * spread - base;
    }
    sprite->setX(x - dx);
    sprite->setY(y - dy);
    if (thisPlayerBorder) {
        thisPlayerBorder->setVisible(playerBorder->visible());
        thisPlayerBorder->setScaleX(playerBorder->scaleX());
        // The model's scaleX serves both axes, which keeps the ring round.
        thisPlayerBorder->setScaleY(playerBorder->scaleX());
        thisPlayerBorder->setAlpha(playerBorder->alpha());
    }
    updateElectronPositions();
}

void Atom::initElectrons(int free) {
    // Markers are made once, one per bond; later calls only spread them again. Adding them part by
    // part puts all discs beneath all dots, so no disc hides a neighbour's dot.
    if (electrons.empty()) {
        for (int i = 0; i < maxBonds; ++i) electrons.push_back(std::make_unique<Electron>());
        for (auto& e : electrons) sprite->addChild(e->outer);
        for (auto& e : electrons) sprite->addChild(e->inner);
        for (auto& e : electrons) sprite->addChild(e->whole);
    }
    spreadElectrons(visualRandom() * 2 * PI, free);
}

void Atom::checkElectronCounts(int free) {
    const int before = electronsVisible;
    double start;
    if (before > 0 && before <= static_cast<int>(electrons.size())) {
        // Starting from the last visible marker keeps one marker where it was. From three at 0,
        // 120 and 240 degrees, going down to two gives 240 and 60.
        start = electrons[static_cast<size_t>(before - 1)]->angle;
        if (G::screenShotMode) start = 0.75 * PI + (before == 1 ? 0.5 * PI : 0);
    } else {
        start = visualRandom() * 2 * PI;
    }
    spreadElectrons(start, free);
}

void Atom::spreadElectrons(double start, int free) {
    electronsVisible = std::max(0, free);
    for (int i = 0; i < static_cast<int>(electrons.size()); ++i) {
        Electron& e = *electrons[static_cast<size_t>(i)];
        if (i < electronsVisible) {
            // The divisor cannot be zero here, as i is below it. Spacing follows the free count,
            // so the visible markers share the full circle evenly.
            e.angle = start + 2 * PI * i / electronsVisible;
            e.alpha = 1;
        } else {
            // A hidden marker has no angle. checkElectronCounts() reads only the last visible one,
            // so this NaN does not become a start angle.
            e.angle = std::nan("");
            e.alpha = 0;
        }
    }
    updateElectronPositions();
}

void Atom::updateElectronPositions() {
    // The choice is made for all the markers together, and the display list is brought in line
    // with it before they are placed.
    const bool asOne = Electron::showableAsOne(electrons);
    showMarkerPairs(!asOne);
    for (auto& e : electrons) e->place(asOne);
}

void Atom::showMarkerPairs(bool shown) {
    // The pairs come and go together, so the first disc's parent tells the state of all. Returning
    // here leaves the display list untouched when nothing changes.
    if (electrons.empty() || (electrons.front()->outer->parent() == sprite.get()) == shown) return;
    for (auto& e : electrons)
        for (const auto& part : {e->outer, e->inner})
            if (part->parent() == sprite.get()) sprite->removeChild(part);
    if (!shown) return;
    // Back in their places: every disc, then every dot, beneath the markers
    // shown as one.
    int at = std::max(0, sprite->getChildIndex(electrons.front()->whole));
    // Each insertion pushes the combined markers up by one. With three electrons and the first
    // combined marker at 3, discs take 3 to 5, dots 6 to 8, and the combined markers follow from
    // 9.
    for (auto& e : electrons) sprite->addChildAt(e->outer, at++);
    for (auto& e : electrons) sprite->addChildAt(e->inner, at++);
}

void Atom::showSigil(double duration) {
    net::reruveruz::Tweener& tweener = *FP::tweener;
    // Both fades start from the current alpha and hold the bitmap itself, not the atom, so a tween
    // does not depend on the atom still existing.
    auto fadeLetter = std::make_shared<ValueTween>(
        textBitmap ? textBitmap->alpha() : 1, 0, duration,
        [bitmap = textBitmap](double v) {
            if (bitmap) bitmap->setAlpha(v);
        },
        Ease::quadOut);
    fadeLetter->delay = 100;
    tweener.addTween(fadeLetter, true);
    auto showEmblem = std::make_shared<ValueTween>(
        sigilBitmap ? sigilBitmap->alpha() : 0, 1, duration,
        [bitmap = sigilBitmap](double v) {
            if (bitmap) bitmap->setAlpha(v);
        },
        Ease::quadIn);
    // The emblem waits until the letter has gone: with a duration of 500, the letter fades from
    // 100 to 600 and the emblem appears from 600 to 1100.
    showEmblem->delay = duration + 100;
    tweener.addTween(showEmblem, true);
}
