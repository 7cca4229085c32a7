/*
 * Builds the square button of one level, paints the borders between regions into its picture, and
 * handles its clicks and dashed marker frame by frame. The constructor takes a thumbnail or draws
 * a locked square; reviseImage then compares neighbouring layout cells to place bands and gaps,
 * and hideLevel runs the same painting on a plain background. The borders and callback read ix and
 * iy, which the constructor leaves at 0, so those must be set first. update records touch presses
 * in mouse, which render reads to choose the marker. The dash phase and the keyboard selection are
 * static, shared by all buttons.
 */
#include "levelselect/LevelButton.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/Language.h"
#include "engine/Dynamic.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Record.h"
#include "engine/Screen.h"
#include "engine/graphics/Graphiclist.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Stamp.h"
#include "engine/graphics/Text.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "puzzle/Level.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::World;
using net::reruveruz::Record;
using net::reruveruz::graphics::Image;
using net::reruveruz::graphics::Stamp;
using net::reruveruz::graphics::Text;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;
using net::reruveruz::roundHalfUp;

namespace {

constexpr uint32_t OPAQUE = 0xFF000000;

// Gives the layout of the pack at index 1, or null if there is none; bonusHeight is written only
// on success. The pointer refers into the pack itself, so it must not be kept once the packs are
// replaced.
const CellGrid* campaignLayout(int* bonusHeight) {
    if (LevelData::levelPacks.size() < 2 || !LevelData::levelPacks[1] || !LevelData::levelPacks[1]->layout)
        return nullptr;
    if (bonusHeight) *bonusHeight = LevelData::levelPacks[1]->bonusLevelsHeight;
    return &*LevelData::levelPacks[1]->layout;
}

bool completed(int id) { return LevelData::isCompleted(id, G::saveData ? &G::saveData->completed : nullptr); }

// The corner toward which a side's border turns: left → top-left, right →
// bottom-right, top → top-right, bottom → bottom-left.
std::pair<int, int> diagonalOf(int dx, int dy) {
    // The four sides lead to four different corners, so a pass over all sides tests each corner
    // once.
    if (dx == -1) return {-1, -1};
    if (dx == 1) return {1, 1};
    if (dy == -1) return {1, -1};
    return {-1, 1};
}

} // namespace

LevelButton::LevelButton(int id, double size, bool unlocked, LevelPack* room, bool isBonusLevel)
    : LevelButton(id, size, unlocked, room, isBonusLevel, false) {}

LevelButton::LevelButton(int id, double size, bool unlocked, LevelPack* /*room*/, bool isBonusLevel, bool packButton)
    : id(id), isBonusLevel(isBonusLevel), packButton_(packButton) {
    active = unlocked;
    width = height = static_cast<int32_t>(size);
    set_type(std::string("button"));
    group = LevelData::getGroup(id);
    // A pack button leaves with its id, group and size set but image still null; render draws
    // nothing until it has one.
    if (packButton) return;

    image = unlocked ? getSnapshot(id, size) : nullptr;
    if (!image) {
        // At least one pixel, even when the spacing uses up the whole size.
        const int side = std::max(1, static_cast<int>(std::floor(size - G::LEVEL_SPACING)));
        uint32_t a = LevelData::getGroupColor2(group) | OPAQUE;
        uint32_t b = LevelData::getGroupColor1(group) | OPAQUE;
        if (G::INVERT_LOCKED_COLORS) std::swap(a, b);
        auto square = std::make_shared<platform::BitmapData>(side, side, true, a);
        // The inset leaves a frame of colour a around b: side 50 with inset 3 gives a 44 × 44
        // centre. Without spacing the inset is 0 and b covers the whole square.
        const int inset = G::LEVEL_SPACING != 0 ? G::COMPLETED_BORDER_SIZE : 0;
        square->fillRect(platform::Rectangle(inset, inset, side - 2 * inset, side - 2 * inset), b);
        image = std::make_shared<Image>(square);
        if (G::SHOW_QUESTION_MARK) {
            Text mark("?", 0, 0,
                      net::reruveruz::Dynamic(Record::make({{"font", Language::getFontDebugOrbitron()},
                                                            {"size", 30},
                                                            {"width", side},
                                                            {"align", std::string("center")}})));
            mark.set_color(static_cast<int32_t>(a & 0xFFFFFF));
            platform::Point at(0, 10), camera(0, 0);
            mark.render(*square, at, camera);
            // The mark was drawn into the square after the image was made from it, so the image's
            // displayed copy has to be refreshed.
            image->updateBuffer();
        }
    }
    image->scale = image->scaleX = image->scaleY = 1;
    image->set_alpha(1);
    image->visible = true;
    // Origin and position both lie at the middle, so scaling the picture keeps it centred on the
    // button.
    image->centerOrigin();
    image->x = size * 0.5;
    image->y = size * 0.5;
    set_graphic(image);
    addStatistics(size);
}

LevelButton::~LevelButton() = default;

// Looks the level up in the statistics by its md5, not its number. A missing level or entry leaves
// the button without figures.
void LevelButton::addStatistics(double size) {
    if (!Menu::stats.is_object() || id <= 0 || static_cast<size_t>(id) >= LevelData::levels.size() ||
        !LevelData::levels[static_cast<size_t>(id)])
        return;
    const auto entry = Menu::stats.find(LevelData::levels[static_cast<size_t>(id)]->md5);
    if (entry == Menu::stats.end() || !entry->is_object()) return;
    // A field that is absent or not a number counts as 0.
    auto number = [&entry](const char* field) {
        const auto it = entry->find(field);
        return it != entry->end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const int players = static_cast<int>(number("players"));
    const double done = number("playerscompleted");
    // No players means no share to show, rather than a division by zero.
    const double share = players > 0 ? done / players : 0;
    // With 3 of 8 players done, the share 0.375 is shown as 38% above 3/8.
    auto text = std::make_shared<Text>(
        std::to_string(roundHalfUp(share * 100)) + "%\n" + std::to_string(static_cast<long long>(done)) + "/" +
            std::to_string(players) + "\n ",
        1, 1,
        net::reruveruz::Dynamic(Record::make({{"size", 16}, {"color", 0x000000}, {"font", Language::getFontMain()}})));
    addGraphic(text);
    auto bar = std::make_shared<platform::BitmapData>(10, 58, true, 0xFF000000);
    bar->fillRect(platform::Rectangle(1, 1, 8, 56), OPAQUE | 0xFE8A80);
    // The fill grows upward inside the one-pixel frame: a share of 0.375 gives k = 21, covering
    // rows 36 to 56 of the 58.
    const int k = roundHalfUp(share * 56);
    bar->fillRect(platform::Rectangle(1, 58 - k - 1, 8, k), OPAQUE | 0xA6C4FD);
    addGraphic(std::make_shared<Stamp>(bar, static_cast<int32_t>(size - 14), 4));
}

// The bonus strip is the bottom bonusHeight rows: in a layout 20 high with 3 bonus rows, rows 17
// to 19. Without a campaign layout the answer is false, so every side is treated as a border.
bool LevelButton::sameRegion(int dx, int dy) const {
    int bonusHeight = 0;
    const CellGrid* layout = campaignLayout(&bonusHeight);
    if (!layout) return false;
    const int nx = ix + dx, ny = iy + dy;
    const int n = layout->get(nx, ny);
    if (n == 0 || LevelData::getGroup(n) != group) return false;
    const bool neighbourInBonus = ny >= layout->height() - bonusHeight;
    return neighbourInBonus == isBonusLevel;
}

void LevelButton::fillRevised(int x, int y, int w, int h, uint32_t argb) {
    // Paints only while reviseInto is running; a direct call to one of the reviseImage steps at
    // other times changes nothing.
    if (!revising_ || !revising_->_buffer) return;
    revising_->_buffer->fillRect(platform::Rectangle(x, y, w, h), argb);
}

void LevelButton::reviseImage() {
    if (image) reviseInto(*image);
}

void LevelButton::reviseInto(Image& target) {
    revising_ = &target;
    // True when exactly one of the switch and the completion state is set, the same test that
    // getSnapshot uses to choose colours.
    const bool swap = G::SWAP_THUMBNAIL_COLORS != completed(id);
    if (G::LEVEL_SPACING == 0 && (swap || !active)) {
        // The refresh must precede the bands, because redrawing the displayed copy afterwards
        // would wipe them out.
        target.updateBuffer();
        reviseImage3(-1, 0);
        reviseImage3(1, 0);
        reviseImage3(0, -1);
        reviseImage3(0, 1);
    }
    // The gaps come after the bands because they cut away the bands' outer part. With
    // COMPLETED_BORDER_SIZE 3 and LEVELPACK_BORDER_SIZE 4, the band is 5 wide, the gap takes 2,
    // and 3 coloured pixels remain.
    if (!isBonusLevel && G::LEVELPACK_BORDER_SIZE != 0) {
        reviseImage5(-1, 0);
        reviseImage5(1, 0);
        reviseImage5(0, -1);
        reviseImage5(0, 1);
    }
    // The raw pointer does not own the image, so it is dropped as soon as the painting ends.
    revising_ = nullptr;
}

// The width of the coloured band along a side that borders another region.
static int bandWidth(bool bonus) {
    return G::COMPLETED_BORDER_SIZE + (bonus ? 0 : static_cast<int>(std::floor(G::LEVELPACK_BORDER_SIZE * 0.5 + 0.5)));
}

// Each of two neighbours gives up half the border, rounded half up: a size of 5 takes 3 pixels
// from each.
static int gapWidth() { return static_cast<int>(std::floor(G::LEVELPACK_BORDER_SIZE * 0.5 + 0.5)); }

// A band of width b along one side of a w × h picture.
static platform::Rectangle sideBand(int dx, int dy, int b, int w, int h) {
    if (dx == -1) return {0, 0, double(b), double(h)};
    if (dx == 1) return {double(w - b), 0, double(b), double(h)};
    if (dy == -1) return {0, 0, double(w), double(b)};
    return {0, double(h - b), double(w), double(b)};
}

// The b × b square in the corner toward the diagonal (cx, cy).
static platform::Rectangle cornerSquare(int cx, int cy, int b, int w, int h) {
    return {cx < 0 ? 0.0 : double(w - b), cy < 0 ? 0.0 : double(h - b), double(b), double(b)};
}

void LevelButton::reviseImage3(int dx, int dy) {
    // A side facing the same region gets no band, but its corner may still need a mark.
    if (sameRegion(dx, dy)) {
        reviseImage4(dx, dy);
        return;
    }
    if (!revising_ || !revising_->_buffer) return;
    const auto& buffer = *revising_->_buffer;
    const platform::Rectangle r = sideBand(dx, dy, bandWidth(isBonusLevel), buffer.width(), buffer.height());
    fillRevised(int(r.x), int(r.y), int(r.width), int(r.height), LevelData::getGroupColor1(group) | OPAQUE);
}

void LevelButton::reviseImage4(int dx, int dy) {
    if (isBonusLevel || !revising_ || !revising_->_buffer) return;
    const auto [cx, cy] = diagonalOf(dx, dy);
    // At an inner bend the side neighbour belongs to the region and the diagonal cell does not.
    // The square then joins the bands of the adjoining buttons, which would otherwise stop short
    // of each other at the corner.
    if (sameRegion(cx, cy)) return;
    const auto& buffer = *revising_->_buffer;
    const platform::Rectangle r = cornerSquare(cx, cy, bandWidth(false), buffer.width(), buffer.height());
    fillRevised(int(r.x), int(r.y), int(r.width), int(r.height), LevelData::getGroupColor1(group) | OPAQUE);
}

// Follows the same side and corner choice as reviseImage3, but with the narrower gap width and a
// transparent fill.
void LevelButton::reviseImage5(int dx, int dy) {
    if (sameRegion(dx, dy)) {
        reviseImage6(dx, dy);
        return;
    }
    if (!revising_ || !revising_->_buffer) return;
    const auto& buffer = *revising_->_buffer;
    const platform::Rectangle r = sideBand(dx, dy, gapWidth(), buffer.width(), buffer.height());
    // Fully transparent: neighbouring groups stand apart by a gap.
    fillRevised(int(r.x), int(r.y), int(r.width), int(r.height), static_cast<uint32_t>(G::BG_COLOR) & 0xFFFFFF);
}

void LevelButton::reviseImage6(int dx, int dy) {
    if (isBonusLevel || !revising_ || !revising_->_buffer) return;
    const auto [cx, cy] = diagonalOf(dx, dy);
    if (sameRegion(cx, cy)) return;
    const auto& buffer = *revising_->_buffer;
    const platform::Rectangle r = cornerSquare(cx, cy, gapWidth(), buffer.width(), buffer.height());
    fillRevised(int(r.x), int(r.y), int(r.width), int(r.height), static_cast<uint32_t>(G::BG_COLOR) & 0xFFFFFF);
}

void LevelButton::hideLevel() {
    if (!image) return;
    // The background is built on the first call and reused by later ones.
    if (!justBG) {
        const int side = image->get_width();
        auto square = std::make_shared<platform::BitmapData>(side, side, true, thumbnailBackground(id));
        const bool swap = G::SWAP_THUMBNAIL_COLORS != completed(id);
        if (swap && G::LEVEL_SPACING != 0) {
            // The same inset centre as in getSnapshot, so hiding the level removes only its
            // drawing.
            const double b = G::COMPLETED_BORDER_SIZE;
            square->fillRect(platform::Rectangle(b, b, side - 2 * b, side - 2 * b),
                             LevelData::getGroupColor2(group) | OPAQUE);
        }
        justBG = std::make_shared<Image>(square);
        justBG->centerOrigin();
        justBG->x = image->x;
        justBG->y = image->y;
        reviseInto(*justBG);
    }
    set_graphic(justBG);
}

void LevelButton::showLevel() { set_graphic(image); }

// Mouse input opens the level on the press. Touch input opens it on the release, provided a press
// was recorded while over the button.
void LevelButton::update() {
    World* world = get_world();
    if (!world || !collidable) return;
    const bool hover = collidePoint(x, y, world->get_mouseX(), world->get_mouseY());
    if (!hover) {
        // Sliding off the button forgets the press, so a release elsewhere, or after coming back
        // without a new press, does not count on mobile.
        mouse = platform::Point(-1000, -1000);
        return;
    }
    const bool inMenu = dynamic_cast<Menu*>(world) != nullptr;
    if (Menu::mouseInput || inMenu) Input::mouseCursor = "button";
    if (!G::touchInput) {
        if ((Menu::mouseInput || inMenu) && Input::mousePressed) callback();
        return;
    }
    // A press held by a widget button must not also reach the level under it.
    if (Button::lastPressed) return;
    if (!G::isMobile) {
        // Off mobile the position is recorded for as long as the pointer is down, so sliding onto
        // a button selects it; on mobile the press must begin there.
        if (Input::mouseDown) {
            mouse = platform::Point(Input::get_mouseX(), Input::get_mouseY());
            if (auto* room = dynamic_cast<LevelPack*>(world)) {
                LevelPack::keyboardPosition(room->id) = platform::Point(ix, iy);
                LevelPack::keyboardSelected = std::dynamic_pointer_cast<LevelButton>(world->shared(this));
            }
        }
    } else if (Input::mousePressed) {
        mouse = platform::Point(Input::get_mouseX(), Input::get_mouseY());
    }
    // Positive x tells a recorded press from the -1000 mark for none.
    if (mouse.x > 0 && Input::mouseReleased) callback();
}

void LevelButton::render() {
    if (!image || image->scale == 0) return;
    World* world = get_world();
    const platform::Point camera = world ? *world->camera : platform::Point();
    if (G::accelerateLevelSelectRendering && FP::screen) {
        // The picture's own display object, under the screen buffer: no
        // copy of its pixels into the buffer every frame.
        const std::shared_ptr<platform::Bitmap>& shown = image->_bitmap;
        if (image->visible) {
            FP::screen->addGraphic(shown);
            const double sx = image->scaleX * image->scale, sy = image->scaleY * image->scale;
            // Scaling keeps the origin point in place: with x = 100, originX = 25, scale 0.5 and
            // no camera offset, the left edge is 112.5, and a picture 50 wide stays centred at
            // 125.
            const Placement now{shown.get(), x + image->originX - camera.x - image->originX * sx,
                                y + image->originY - camera.y - image->originY * sy, sx, sy, image->get_alpha()};
            if (!(now == placed_)) {
                shown->setX(now.x);
                shown->setY(now.y);
                shown->setScaleX(now.scaleX);
                shown->setScaleY(now.scaleY);
                shown->setAlpha(now.alpha);
                placed_ = now;
            }
        }
    } else {
        Entity::render();
    }
    if (packButton_) return;

    const bool hover = world && collidePoint(x, y, world->get_mouseX(), world->get_mouseY());
    // The room being drawn is compared first, which spares a dynamic_cast for each button in it.
    LevelPack* room = world && world == LevelPack::rendering ? LevelPack::rendering : dynamic_cast<LevelPack*>(world);
    // The completion look-up last: every button asks every frame.
    const bool firstLevel = room && room->unlockedCount <= 1 && !completed(id);
    uint32_t color = G::isMobile && firstLevel ? 0xA0A0A0 : 0x000000;
    bool wanted;
    // On mobile the marker follows a recorded press. While the first level is the only one open
    // and not yet completed, it is also marked untouched, in black, and turns grey when pressed.
    if (G::isMobile) {
        wanted = hover && mouse.x >= -999;
        if (mouse.x < -999 && !Input::mouseDown && firstLevel) {
            wanted = true;
            color = 0x000000;
        }
    } else {
        wanted = Menu::mouseInput ? hover : LevelPack::keyboardSelected.get() == this;
    }

    if (wanted && world && collidable && active) {
        // A twenty-fifth of the button's width, but no thinner than the completed border or 3
        // pixels: a width of 100 gives 4 if that border is no larger.
        double t = std::max(std::floor(width / 25.0), double(G::COMPLETED_BORDER_SIZE));
        if (t < 3) t = 3;
        // Half the pen's width is included because the outline runs along the pen's middle; the
        // dashes thus start just inside the borders.
        const double v = G::LEVEL_SPACING * 0.5 + G::LEVELPACK_BORDER_SIZE * 0.5 + G::COMPLETED_BORDER_SIZE + t * 0.5;
        const int n = static_cast<int>(std::ceil(width * 0.5 / t));
        // The phase counts dash periods and one period is 4 / n side lengths, so n cancels out:
        // the dashes move 0.004 of a side per frame whatever the button's size, or 0.02 during a
        // touch press.
        linePos += n * (G::touchInput && Input::mouseDown && hover ? 0.005 : 0.001);
        linePos = std::fmod(linePos, 1.0);
        // In accelerated mode the room collects the marker's parameters in cursorMarks; without a
        // room it is drawn straight into the buffer.
        if (room && G::accelerateLevelSelectRendering)
            room->cursorMarks.push_back({x + v - camera.x, y + v - camera.y, width - 2 * v, n, t, color, linePos});
        else
            dottedSquare(x + v - camera.x, y + v - camera.y, width - 2 * v, n, t, color, linePos);
    } else if (image->get_alpha() < 0.9) {
        // A faded picture without the marker gets a grey outline, so its square can still be made
        // out.
        Draw::rectPlus(x + 1, y + 1, width - 2, height - 2, 0x808080, 0.5, false, 2);
    }
}

void LevelButton::callback() {
    if (Menu::editing) return;
    auto* room = dynamic_cast<LevelPack*>(get_world());
    // A button outside a room has no level select to open from.
    if (!room) return;
    // The room's keyboard position moves to the chosen level before it opens, so mouse and
    // keyboard share one selection.
    LevelPack::keyboardPosition(room->id) = platform::Point(ix, iy);
    LevelPack::keyboardSelected = std::dynamic_pointer_cast<LevelButton>(room->shared(this));
    room->openLevel(std::make_shared<Level>(nullptr, id));
}
