/*
 * Turns a solved level into a slow display: bonded atoms are grouped into molecules that glide to
 * slots on a ring around the board's centre and spin there, while unbonded helium atoms circle
 * outside them. The constructor measures and assigns everything once; update then recomputes each
 * atom's position from its stored placement and the current angles, so rounding errors do not
 * build up. The glides run on the shared FP::tweener and reach update through the molecule centres
 * and heliumLerp. Without a level the screen is a fact viewer and none of this runs.
 */
#include "levelselect/ResultsScreen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Ease.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "puzzle/Atom.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/Level.h"
#include "widgets/ValueTween.h"
#include "shell/G.h"
#include "shell/WebAddresses.h"

using net::reruveruz::FP;
using net::reruveruz::Tween;
using net::reruveruz::graphics::Image;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Ease;
using platform::Point;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TO_RADIANS = PI / 180;
// Every ring, orbit and fade takes a second.
constexpr double LAYOUT_FRAMES = 60;
// Degrees per update that molecules and the orbit turn.
constexpr double TURN_RATE = 0.3;

// The square root is left out because the costs are sums of squares that are only compared with
// one another.
double squareDistance(const Point& a, const Point& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The body of both orderThese: bearing sort, then the cheapest rotation.
template <class Item, class Position, class SortValue>
void orderItems(std::vector<Item>& list, const Point& center, const std::vector<Point>& targets,
                Position position, SortValue sortValue) {
    const size_t n = list.size();
    if (n < 2) return;
    for (Item& item : list) {
        const Point p = position(item);
        sortValue(item) = std::atan2(p.y - center.y, p.x - center.x);
    }
    std::stable_sort(list.begin(), list.end(),
                     [&](const Item& a, const Item& b) { return sortValue(a) < sortValue(b); });
    size_t best = 0;
    double bestCost = 0;
    // Both lists run in order of increasing angle, so only the n ways of shifting one against the
    // other are tried, not every pairing. Shift k sends item (i + k) % n to target i; if k = 1 is
    // cheapest for A, B, C, the rotation below leaves B, C, A. On equal cost the smaller shift
    // stays.
    for (size_t k = 0; k < n; ++k) {
        double cost = 0;
        for (size_t i = 0; i < n && i < targets.size(); ++i) cost += squareDistance(position(list[(i + k) % n]), targets[i]);
        if (k == 0 || cost < bestCost) {
            bestCost = cost;
            best = k;
        }
    }
    std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(best), list.end());
}

// The setter holds a shared pointer to the object, so the object lives at least as long as the
// tween that writes to it.
std::shared_ptr<Tween> fadeAlpha(const std::shared_ptr<platform::DisplayObject>& object, double to,
                                 Tween::Callback complete = nullptr) {
    return ValueTween::start(
        *FP::tweener, object->alpha(), to, LAYOUT_FRAMES, [object](double v) { object->setAlpha(v); }, nullptr,
        std::move(complete));
}

} // namespace

ResultsScreen::ResultsScreen(Level* solved) : level(solved) {
    // Without a level this is the fact viewer.
    if (!level) {
        initFactViewer();
        return;
    }

    freezeCornerPieces();

    if (level->bgContainer && level->bgContainer->alpha() > 0) {
        // The tween runs on the shared tweener and may finish after this screen is gone. The
        // callback therefore tests the weak pointer before it touches this.
        std::weak_ptr<bool> alive = alive_;
        tweens.push_back(fadeAlpha(level->bgContainer, G::trailerMode2 ? 0 : 0.2, [this, alive] {
            if (alive.lock()) setTweensDone();
        }));
    } else {
        // No fade to wait for: a tap may leave at once (else it never could).
        setTweensDone();
    }

    initScienceText();

    if (G::trailerMode) {
        makeTrailerCards();
    } else if (scienceFactInitialised) {
        textSprite = std::make_shared<platform::Bitmap>(nullptr, "auto", true);
        makeScienceText(std::nullopt);
        textSprite->setAlpha(0);
        tweens.push_back(fadeAlpha(textSprite, 1));
        if (level->overlay) level->overlay->addChild(textSprite);
    }

    initMolecules(LAYOUT_FRAMES);
    // The ring turns in the room above the card, clear of it.
    placeMolecules(roomAboveCard(), false);
    updateLists();
}

ResultsScreen::~ResultsScreen() = default;

// Covers only the tweens kept in the list and roomTween_. The glides started in initMolecules are
// not kept: they run on, which is why they own the point they move or check alive_ first.
void ResultsScreen::cancelTweens() {
    for (const auto& tween : tweens)
        if (tween) tween->cancel();
    if (roomTween_) roomTween_->cancel();
}

void ResultsScreen::freezeCornerPieces() {
    std::vector<std::shared_ptr<CornerPiece>> pieces;
    level->getClass(pieces);
    for (const auto& piece : pieces) level->remove(piece);
    if (!level->cornerLayer) return;
    // A stopped clock draws every piece at rest, without its blink.
    CornerPiece::size = 0;
    // Both values are static, so they change for every corner piece, and they must be set before
    // the pieces are drawn into the board. The layer is taken off its parent afterwards, or the
    // corners would show twice.
    CornerPiece::timer = -99999;
    level->drawCornersIntoBoard();
    if (auto* parent = level->cornerLayer->parent()) parent->removeChild(level->cornerLayer);
}

Point ResultsScreen::boardCenter() const {
    if (!level) return {};
    return {G::TW * (level->minX + level->tilesWide / 2.0), G::TW * (level->minY + level->tilesHigh / 2.0)};
}

// Finds the first bonding atom that has no molecule yet and gathers everything connected to it.
// Setting localTo on each atom is what makes the next call move on and the caller's loop end, so
// recurse has to visit the starting atom too. With G::TW at 40, atoms at x 100 and 140 on one row
// give a centre of 120, offsets of -20 and 20, and a radius of 20 + 20 = 40.
std::optional<ResultsScreen::Molecule> ResultsScreen::getNextMolecule() {
    Atom* start = nullptr;
    for (const auto& atom : level->atoms) {
        if (atom->maxBonds <= 0) continue;
        auto it = placements.find(atom.get());
        if (it != placements.end() && it->second.localTo) continue;
        start = atom.get();
        break;
    }
    if (!start) return std::nullopt;

    Molecule molecule;
    level->recurse(start, [&molecule](Atom* a) { molecule.atoms.push_back(a); });
    double sumX = 0, sumY = 0;
    for (Atom* a : molecule.atoms) {
        sumX += a->x;
        sumY += a->y;
    }
    const double count = static_cast<double>(molecule.atoms.size());
    molecule.center = std::make_shared<Point>(sumX / count, sumY / count);
    double farthest = 0;
    for (Atom* a : molecule.atoms) {
        Placement& p = placements[a];
        // Every atom of the molecule shares this one point, so moving the centre moves them all.
        p.localTo = molecule.center;
        p.localX = a->x - molecule.center->x;
        p.localY = a->y - molecule.center->y;
        farthest = std::max(farthest, std::sqrt(p.localX * p.localX + p.localY * p.localY));
    }
    molecule.radius = farthest + 0.5 * G::TW;
    return molecule;
}

void ResultsScreen::initMolecules(double frames) {
    while (auto molecule = getNextMolecule()) molecules.push_back(std::move(*molecule));
    const size_t n = molecules.size();
    const Point board = boardCenter();

    // With no molecule at all (a level of helium alone) there is no ring:
    // the orbit is centred on the board instead of on the mean of nothing.
    double largest = 0;
    Point middle = board;
    if (n > 0) {
        middle = {0, 0};
        for (const Molecule& m : molecules) {
            largest = std::max(largest, m.radius);
            middle.x += m.center->x / static_cast<double>(n);
            middle.y += m.center->y / static_cast<double>(n);
        }
    }
    // Neighbouring slots are then two molecule radii apart.
    const double ring = n >= 2 ? largest / std::sin(PI / static_cast<double>(n)) : 0;

    std::vector<Point> slots;
    for (size_t i = 0; i < n; ++i) {
        // Evenly spread, with a gap straddling the top.
        const double a = (static_cast<double>(i) + 0.5) * 2 * PI / static_cast<double>(n) - PI / 2;
        // With four molecules the angles are -45, 45, 135 and 225 degrees, where -90 is the top. A
        // single molecule has a ring of 0 and goes to the board's centre.
        slots.emplace_back(board.x + std::cos(a) * ring, board.y + std::sin(a) * ring);
    }
    // Must come before the loop below: here the centres and slots are both in board pixels, while
    // the loop makes the centres relative to the board's centre.
    orderThese(molecules, middle, slots);
    reach = turningReach = 0;
    auto length = [](const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); };
    for (size_t i = 0; i < n; ++i) {
        // The lambda shares ownership of the centre, so this glide needs no check that the screen
        // is still alive.
        std::shared_ptr<Point> center = molecules[i].center;
        center->x -= board.x;
        center->y -= board.y;
        const Point from = *center;
        const Point to{slots[i].x - board.x, slots[i].y - board.y};
        // The glide is straight, so its ends are its farthest points.
        reach = std::max(reach, std::max(length(from), length(to)) + molecules[i].radius);
        // Counts only the slot, not the starting point, so it is the extent once the glide is
        // over; reach covers both.
        turningReach = std::max(turningReach, length(to) + molecules[i].radius);
        ValueTween::start(*FP::tweener, 0, 1, frames, [center, from, to](double t) {
            center->x = FP::lerp(from.x, to.x, t);
            center->y = FP::lerp(from.y, to.y, t);
        });
    }

    for (const auto& atom : level->atoms) {
        if (atom->maxBonds != 0) continue;
        helium.push_back(atom);
        atom->set_layer(atom->isPlayer ? -4 : -3);
        // For helium localX and localY hold the starting position itself, not an offset, and the
        // null localTo tells update to leave the atom out of the molecule pass.
        placements[atom.get()] = Placement{atom->x, atom->y, nullptr};
    }
    if (helium.empty()) return;

    // The ring's outer edge lies at ring + largest, and half a tile more lets the helium just
    // touch it. Two molecules of radius 40 with G::TW at 40 give a ring of 40, an orbit of 100 and
    // an outer reach of 120.
    heliumRadius = largest + ring + 0.5 * G::TW;
    std::vector<Point> positions;
    for (const auto& atom : helium) {
        positions.emplace_back(atom->x, atom->y);
        reach = std::max(reach, length({atom->x - board.x, atom->y - board.y}) + 0.5 * G::TW);
    }
    reach = std::max(reach, heliumRadius + 0.5 * G::TW);
    turningReach = std::max(turningReach, heliumRadius + 0.5 * G::TW);
    heliumAngle = findHeliumAngle(positions, middle);
    const size_t m = helium.size();
    std::vector<Point> orbit;
    for (size_t j = 0; j < m; ++j) {
        // Has to match the angle formula in update, since atom j is assigned to the slot computed
        // here and then steered to the one computed there.
        const double a = 2 * PI * static_cast<double>(j) / static_cast<double>(m) + heliumAngle * TO_RADIANS;
        orbit.emplace_back(board.x + std::cos(a) * heliumRadius, board.y + std::sin(a) * heliumRadius);
    }
    orderThese(helium, middle, orbit);
    std::weak_ptr<bool> alive = alive_;
    ValueTween::start(*FP::tweener, 0, 1, frames, [this, alive](double t) {
        if (alive.lock()) heliumLerp = t;
    });
}

void ResultsScreen::orderThese(std::vector<Molecule>& list, const Point& center, const std::vector<Point>& targets) {
    orderItems(
        list, center, targets, [](const Molecule& m) { return *m.center; },
        [](auto& m) -> auto& { return m.sortValue; });
}

void ResultsScreen::orderThese(std::vector<std::shared_ptr<Atom>>& list, const Point& center,
                               const std::vector<Point>& targets) {
    orderItems(
        list, center, targets, [](const std::shared_ptr<Atom>& a) { return Point(a->x, a->y); },
        [](auto& a) -> auto& { return a->sortValue; });
}

// Tries each atom's bearing as the start of an evenly spaced orbit and returns, in degrees, the
// one that leaves the others closest to a slot. For bearings 0, 100, 180 and 270 the step is 90:
// starting at 0 costs 10 in all, starting at 100 costs 30, so 0 wins.
double ResultsScreen::findHeliumAngle(const std::vector<Point>& positions, const Point& center) {
    const size_t m = positions.size();
    if (m == 0) return 0;
    const double step = 2 * PI / static_cast<double>(m);
    std::vector<double> bearings;
    for (const Point& p : positions) bearings.push_back(std::atan2(p.y - center.y, p.x - center.x));
    double bestCost = 1e9;
    double phase = 0;
    for (double candidate : bearings) {
        double cost = 0;
        for (double other : bearings) {
            // Folds the difference to the nearest slot. std::fmod keeps the sign of its first
            // operand, hence the added step; with a step of 90, a remainder of 80 becomes -10 and
            // costs 10.
            double d = std::fmod(other - candidate, step);
            if (d < 0) d += step;
            if (d > step / 2) d -= step;
            cost += std::abs(d);
        }
        if (cost < bestCost) {
            bestCost = cost;
            phase = candidate;
        }
    }
    return phase / TO_RADIANS;
}

void ResultsScreen::update() {
    if (level) level->buzzer = 0;
    World::update();
    if (!level) {
        updateFactViewer();
        return;
    }

    // At 0.3 degrees per update a full turn takes 1200 updates.
    angle += TURN_RATE;
    heliumAngle += TURN_RATE;
    const Point board = boardCenter();

    const size_t m = helium.size();
    for (size_t j = 0; j < m; ++j) {
        Atom& atom = *helium[j];
        const double phi = heliumAngle * TO_RADIANS + 2 * PI * static_cast<double>(j) / static_cast<double>(m);
        double x = board.x + std::cos(phi) * heliumRadius;
        double y = board.y + std::sin(phi) * heliumRadius;
        // The glide aims at the orbit position of this very update, which keeps moving, so the
        // atom joins the orbit without a jump when heliumLerp reaches 1.
        if (heliumLerp < 1) {
            const Placement& start = placements[&atom];
            x = FP::lerp(start.localX, x, heliumLerp);
            y = FP::lerp(start.localY, y, heliumLerp);
        }
        atom.x = x;
        atom.y = y;
    }

    const double theta = angle * TO_RADIANS;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    for (const auto& atom : level->atoms) {
        auto it = placements.find(atom.get());
        if (it == placements.end() || !it->second.localTo) continue;
        const Placement& p = it->second;
        // Turns the stored offset about the molecule's own centre; the centre itself stays in its
        // slot. At 90 degrees an offset of (20, 0) becomes (0, -20), so with y pointing down
        // molecules spin anticlockwise while the helium orbit runs clockwise.
        atom->x = board.x + p.localTo->x + p.localX * c + p.localY * s;
        atom->y = board.y + p.localTo->y - p.localX * s + p.localY * c;
    }

    if (level->sigilContainer)
        level->sigilContainer->setRotation(level->sigilCompleted && Level::useSigilReplacement ? angle : 0);
}

void ResultsScreen::render() { World::render(); }

void ResultsScreen::makeTrailerCards() {
    const double w = FP::width;
    const double h = FP::height;
    // Margin between board and screen edge, rounded to a whole pixel: a height of 1080 with 10
    // rows of 80 leaves 140.
    const double top = std::floor(0.5 + 0.5 * (h - level->tilesHigh * level->tileSize));
    const double side = 0.5 * (w - level->tilesWide * level->tileSize);
    const std::string font = Language::getFontThin();

    auto text = [&font](const std::string& words, int color, int size) {
        auto t = std::make_shared<Text>(words);
        t->set_font(font);
        t->set_size(size);
        t->set_color(color);
        return t;
    };
    auto banner = [](const std::string& path) -> std::shared_ptr<Image> {
        // A missing banner leaves its place empty rather than ending the take.
        try {
            auto image = std::make_shared<Image>(platform::Assets::getBitmapData(path));
            image->smooth = true;
            return image;
        } catch (const std::exception&) {
            return nullptr;
        }
    };

    auto title = text(Language::getString("QUORVANE"), 0xC0C0C0, 150);
    title->originX = title->get_width() / 2.0;
    title->x = w / 2;
    title->y = (top - title->get_height()) / 2;

    auto left = banner(EG_EXPO_filename);
    if (left) {
        // Sized from the side margin, so the banner takes 70 percent of the space beside the board
        // whatever the picture's own width.
        left->scale = 0.7 * side / left->get_width();
        left->x = (side - left->get_scaledWidth()) / 2;
        left->y = (h - left->get_scaledHeight()) / 2;
    }
    auto right = banner(PAX10_filename);
    if (right) {
        right->scale = 0.5 * side / right->get_width();
        right->x = w - (side - right->get_scaledWidth()) / 2 - right->get_scaledWidth();
        right->y = (h - right->get_scaledHeight()) / 2;
    }

    auto address = text("www." + std::string(WebAddresses::hostOf(WebAddresses::PRODUCT_URL)), 0xA0A0A0, 80);
    address->originX = address->get_width() / 2.0;
    address->x = w / 2;
    address->y = h - top - 15;

    auto release = text("Spring 2026 on Windows, macOS and Linux", 0xA0A0A0, 60);
    release->originX = release->get_textWidth() / 2.0;
    release->x = w / 2;
    const double addressBottom = address->y + address->get_height();
    release->y = (addressBottom + h) / 2 - 10 - release->get_height() / 2.0;

    // The second value is the delay before a card's fade. Each fade lasts 150, so the groups
    // follow one another without overlap: title, banners, then the two lower lines, with the last
    // done at 600.
    const std::vector<std::pair<std::shared_ptr<Image>, double>> cards = {
        {title, 150}, {left, 300}, {right, 300}, {release, 450}, {address, 450}};
    for (const auto& [card, delay] : cards) {
        if (!card) continue;
        // Hidden at once, because the tween does not set the alpha until its delay has passed.
        card->set_alpha(0);
        addGraphic(card, 0, 0, 0);
        auto fade = std::make_shared<ValueTween>(0, 1, 150, [card](double v) { card->set_alpha(v); }, Ease::quadIn);
        fade->delay = delay;
        FP::tweener->addTween(fade, true);
    }
}
