// How the campaign room draws itself: its entities through the room camera,
// the arrows from shown groups into the cells where the next groups will
// open, and the screen-layer fades of the zooms into and out of a level.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "data/LevelData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Screen.h"
#include "engine/graphics/Image.h"
#include "engine/utils/Draw.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "levelselect/Menu.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Draw;
using net::reruveruz::roundHalfUp;

namespace {

// A cell's four neighbours, in the order the arrow code lists them (the
// `around` of skipsArrows): left, right, up, down.
struct Step {
    int dx, dy;
};
constexpr Step kNeighbours[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

} // namespace

void LevelPack::render() {
    Draw::setTarget(FP::buffer, camera);
    cursorMarks.clear(); // the buttons ask again
    {
        struct Restore {
            LevelPack* outer;
            ~Restore() { rendering = outer; }
        } restore{std::exchange(rendering, this)};
        World::render();
    }
    if (levelListWorld) {
        Draw::setTarget(FP::buffer, nullptr);
        Draw::rect(100, FP::height - footerSize, FP::width, footerSize, 0x808080);
        Draw::setTarget(FP::buffer, levelListWorld->camera);
        // Over the strip's opaque background: its buttons are drawn into the
        // buffer, not beneath it.
        const bool accelerated = std::exchange(G::accelerateLevelSelectRendering, false);
        levelListWorld->render();
        G::accelerateLevelSelectRendering = accelerated;
    }
}

void LevelPack::renderExtra() {
    if (Menu::editing) {
        renderWalls();
        const LevelDataLevelPack* record = pack();
        if (record && record->bonusLevelsHeight != 0) {
            const double B = buttonSize;
            const int y = roundHalfUp((levelsHigh - record->bonusLevelsHeight) * B + startY);
            Draw::setTarget(FP::buffer, camera);
            Draw::linePlus(startX - 15, y, levelsWide * B + startX + 15, y, 0x202020, 1, 4);
        }
    }
    renderArrows();
    renderCursors();
    if (fadeAlpha != 0 && FP::screen) {
        // Dims the buttons and arrows drawn so far; the edge fades and the
        // level picture go on a fresh layer at full strength.
        FP::screen->setLayerAlpha(1 - fadeAlpha);
        FP::screen->advance();
    }
}

void LevelPack::renderCursors() {
    for (size_t i = 0; i < cursorMarks.size(); ++i) {
        const CursorMark& m = cursorMarks[i];
        // Whole pixels round all the pen reaches: half its width outside
        // the square, and a pixel to spare.
        const double reach = m.thickness / 2 + 2;
        const double x0 = std::floor(m.x - reach), y0 = std::floor(m.y - reach);
        const double w = std::ceil(m.x + m.size + reach) - x0, h = std::ceil(m.y + m.size + reach) - y0;
        if (!FP::screen || !(w > 0 && h > 0 && w <= 4096 && h <= 4096)) {
            LevelButton::dottedSquare(m.x, m.y, m.size, m.segments, m.thickness, m.color, m.phase);
            continue;
        }
        if (i == cursorPictures.size()) cursorPictures.push_back({});
        CursorPicture& picture = cursorPictures[i];
        if (!picture.pixels || picture.pixels->width() != int(w) || picture.pixels->height() != int(h)) {
            picture.pixels = std::make_shared<platform::BitmapData>(int(w), int(h), true, 0);
            if (!picture.bitmap) picture.bitmap = std::make_shared<platform::Bitmap>();
            picture.bitmap->setBitmapData(picture.pixels);
        } else {
            // Clears only what the last frame drew.
            picture.pixels->fillRect(platform::Rectangle(0, 0, w, h), 0);
        }
        const auto target = std::exchange(FP::buffer, picture.pixels);
        LevelButton::dottedSquare(m.x - x0, m.y - y0, m.size, m.segments, m.thickness, m.color, m.phase);
        FP::buffer = target;
        picture.bitmap->setX(x0);
        picture.bitmap->setY(y0);
        FP::screen->addGraphic(picture.bitmap);
    }
}

void LevelPack::renderFade2() {
    if (fade2Alpha != 0 && FP::screen) FP::screen->setLayerAlpha(1 - fade2Alpha);
}

void LevelPack::renderArrows() {
    ++arrowFrame;
    arrowsDrawn = 0;
    if (id >= 0 && !Menu::editing && !(G::isMobile && unlockedCount < 2)) {
        // Each cell's button and whether it shows, looked up once: every
        // hidden cell asks after its four neighbours, and each of those twice
        // more. Nothing else reads a hidden button in a frame, so the memory
        // of all of them is asked for at once, not met cold one at a time.
        const int wide = levelGrid.width(), high = levelGrid.height();
        const size_t cells = size_t(wide) * size_t(high);
        arrowCells.resize(cells);
        arrowShown.resize(cells);
        for (int y = 0; y < high; ++y)
            for (int x = 0; x < wide; ++x) {
                const LevelButton* b = buttonIn(x, y);
                arrowCells[size_t(y) * size_t(wide) + size_t(x)] = b;
                if (b) {
                    __builtin_prefetch(&b->image);
                    __builtin_prefetch(&b->appearing);
                }
            }
        for (const LevelButton* b : arrowCells)
            if (b) __builtin_prefetch(&b->image->scale);
        for (size_t i = 0; i < cells; ++i) {
            const LevelButton* b = arrowCells[i];
            arrowShown[i] = !b ? kNoButton : b->image->scale != 0 ? kShown : b->appearing ? kAppearing : kHidden;
        }
        auto at = [&](int x, int y) -> size_t {
            return x >= 0 && y >= 0 && x < wide && y < high ? size_t(y) * size_t(wide) + size_t(x) : cells;
        };
        for (int x = 0; x < wide; ++x) {
            for (int y = 0; y < high; ++y) {
                const size_t i = at(x, y);
                if (arrowShown[i] != kHidden) continue;
                size_t near[4];
                for (int k = 0; k < 4; ++k) near[k] = at(x + kNeighbours[k].dx, y + kNeighbours[k].dy);
                // An arrow points from a hidden cell to a shown neighbour:
                // most hidden cells have none, and need no more asking.
                if (std::none_of(std::begin(near), std::end(near),
                                 [&](size_t n) { return n < cells && arrowShown[n] == kShown; }))
                    continue;
                const LevelButton* b = arrowCells[i];
                const LevelButton* around[4];
                for (int k = 0; k < 4; ++k) around[k] = near[k] < cells ? arrowCells[near[k]] : nullptr;
                if (skipsArrows(*b, around, x, y)) continue;
                for (int k = 0; k < 4; ++k)
                    renderArrows2(*b, around[k], x, y, x + kNeighbours[k].dx, y + kNeighbours[k].dy);
            }
        }
    }
    // Arrows not drawn this frame are gone (their group opened, or the
    // room is being edited).
    if (arrowsDrawn != doorArrows.size())
        std::erase_if(doorArrows, [this](const auto& entry) { return entry.second.frame != arrowFrame; });
}

bool LevelPack::skipArrows(const LevelButton& hidden, const LevelButton* neighbour, int x, int y, int nx,
                           int ny) const {
    if (!neighbour || hidden.group == neighbour->group) return false;
    // A cell that borders another group which will not be visible either
    // gets no arrows at all (through a door, where the room has doors). The
    // door is looked up last: its key is a string.
    if (groupWillShow(neighbour->group)) return false;
    return arrowMayCross(x, y, nx, ny);
}

bool LevelPack::skipsArrows(const LevelButton& hidden, const LevelButton* const around[4], int x, int y) const {
    for (int k = 0; k < 4; ++k)
        if (skipArrows(hidden, around[k], x, y, x + kNeighbours[k].dx, y + kNeighbours[k].dy)) return true;
    return false;
}

bool LevelPack::groupWillShow(int group) const {
    return group >= 0 && static_cast<size_t>(group) < groupWillBeVisible.size() &&
           groupWillBeVisible[static_cast<size_t>(group)];
}

bool LevelPack::arrowMayCross(int x, int y, int nx, int ny) const {
    const LevelDataLevelPack* record = pack();
    return !(record && record->hasDoors && !hasDoor(nx, ny, x, y));
}

void LevelPack::renderArrows2(const LevelButton& hidden, const LevelButton* neighbour, int x, int y, int nx, int ny) {
    if (!neighbour || hidden.image->scale != 0 || neighbour->image->scale == 0) return;
    if (!arrowMayCross(x, y, nx, ny)) return;
    if (!FP::buffer) return;

    const uint32_t color = LevelData::getGroupColor1(hidden.group) & 0xFFFFFF;
    // The arrow fades in while its neighbour grows from half to full size.
    const double alpha = std::min(1.0, 2 * (neighbour->image->scale - 0.5));
    if (alpha <= 0) return;
    const ArrowTriangle grid = arrowTriangle(x, y, nx - x, ny - y);
    const platform::Point toScreen(startX - camera->x, startY - camera->y);
    const platform::Point a = grid.base1.add(toScreen), b = grid.base2.add(toScreen), tip = grid.tip.add(toScreen);

    // Each arrow keeps its own shape: one drawn as it was the frame before
    // keeps its drawing, so its picture is painted again rather than made
    // anew, or, shown as its own display object over the buttons, is not
    // painted again at all.
    DoorArrow& arrow = doorArrows[{x, y, nx, ny}];
    if (arrow.frame != arrowFrame) ++arrowsDrawn;
    arrow.frame = arrowFrame;
    const std::array<double, 8> look = {double(color), alpha, a.x, a.y, b.x, b.y, tip.x, tip.y};
    if (!arrow.shape || arrow.look != look) {
        if (!arrow.shape) arrow.shape = std::make_shared<platform::Shape>();
        arrow.look = look;
        platform::Graphics& g = arrow.shape->graphics();
        g.clear();
        g.beginFill(color, alpha);
        g.moveTo(a.x, a.y);
        g.lineTo(b.x, b.y);
        g.lineTo(tip.x, tip.y);
        g.endFill();
    }
    if (G::accelerateLevelSelectRendering && FP::screen)
        FP::screen->addGraphic(arrow.shape);
    else
        FP::buffer->draw(*arrow.shape);
}

LevelPack::ArrowTriangle LevelPack::arrowTriangle(int x, int y, int dx, int dy) const {
    const double B = buttonSize;
    // The middle of the base, set back from the border into the hidden
    // cell; the half width of the base is also the tip's distance from it.
    const double o = roundHalfUp(B / 60 * -3), w = roundHalfUp(B / 60 * 10);
    const double mx = B * (dx * 0.5 + x + 0.5) + dx * o, my = B * (dy * 0.5 + y + 0.5) + dy * o;
    return {{mx - dy * w, my - dx * w}, {mx + dy * w, my + dx * w}, {mx - dx * w, my - dy * w}};
}

void LevelPack::measureDoorArrows() {
    arrowBounds.setEmpty();
    if (id < 0 || Menu::editing || (G::isMobile && unlockedCount < 2)) return;
    // The arrows renderArrows draws once every group that will be visible
    // shows and every other group stays hidden.
    auto willShow = [this](const LevelButton* b) { return b && groupWillShow(b->group); };
    for (int x = 0; x < levelGrid.width(); ++x) {
        for (int y = 0; y < levelGrid.height(); ++y) {
            const LevelButton* b = buttonIn(x, y);
            if (!b || willShow(b)) continue;
            const LevelButton* around[4];
            for (int k = 0; k < 4; ++k) around[k] = buttonIn(x + kNeighbours[k].dx, y + kNeighbours[k].dy);
            if (skipsArrows(*b, around, x, y)) continue;
            for (int k = 0; k < 4; ++k) {
                const auto [dx, dy] = kNeighbours[k];
                if (!willShow(around[k]) || !arrowMayCross(x, y, x + dx, y + dy)) continue;
                const ArrowTriangle t = arrowTriangle(x, y, dx, dy);
                const double left = std::min({t.base1.x, t.base2.x, t.tip.x});
                const double top = std::min({t.base1.y, t.base2.y, t.tip.y});
                const double right = std::max({t.base1.x, t.base2.x, t.tip.x});
                const double bottom = std::max({t.base1.y, t.base2.y, t.tip.y});
                arrowBounds = arrowBounds.unionWith({left, top, right - left, bottom - top});
            }
        }
    }
}
