// The thumbnail service of LevelButton: a cache of one drawn thumbnail per
// level, the renderer that draws a level from its tile grid with small
// stamped pictures of atoms and corner pieces, and the dashed selection
// square.

#include <cmath>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/graphics/Image.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelPack.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::graphics::Image;

namespace {

constexpr uint32_t OPAQUE = 0xFF000000;

platform::Rectangle box(double x, double y, double w, double h) { return {x, y, w, h}; }

// Colour index of the disc drawn for a tile code.
int atomColorIndex(int code) {
    switch (code) {
    case 1: case 6: return 1;
    case 2: case 7: return 2;
    case 3: case 8: return 3;
    case 4: case 9: return 4;
    case 15: case 16: return 5;
    case 17: case 18: return 6;
    case 19: case 20: return 0;
    default: return 0;
    }
}

bool isAtomCode(int code) {
    switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9:
    case 15: case 16: case 17: case 18: case 19: case 20: return true;
    default: return false;
    }
}

const LevelDataLevel* levelRecord(int id) {
    if (id <= 0 || static_cast<size_t>(id) >= LevelData::levels.size()) return nullptr;
    return LevelData::levels[static_cast<size_t>(id)].get();
}

// What a cached thumbnail was drawn for, besides its completion state.
std::string drawnFor(int id) {
    const LevelDataLevel* level = levelRecord(id);
    return (level ? level->md5 : std::string()) + "/" + std::to_string(LevelData::getGroup(id));
}

template <class T>
void growTo(std::vector<T>& list, size_t size, const T& fill) {
    if (list.size() < size) list.resize(size, fill);
}

} // namespace

uint32_t LevelButton::thumbnailBackground(int id) {
    const bool completed = LevelData::isCompleted(id, G::saveData ? &G::saveData->completed : nullptr);
    const int group = LevelData::getGroup(id);
    // A solved level shows its drawing on the group's strong colour, an
    // unsolved one on the pale colour (with the switch as shipped).
    const bool swap = G::SWAP_THUMBNAIL_COLORS != completed;
    if (swap && G::LEVEL_SPACING == 0) return LevelData::getGroupColor2(group) | OPAQUE;
    return LevelData::getGroupColor1(group) | OPAQUE;
}

std::shared_ptr<Image> LevelButton::getSnapshot(int id, double size) {
    const int side = static_cast<int>(std::floor(size - G::LEVEL_SPACING));
    const bool completed = LevelData::isCompleted(id, G::saveData ? &G::saveData->completed : nullptr);
    const std::string key = drawnFor(id);
    if (id >= 0) {
        const auto i = static_cast<size_t>(id);
        if (i < snapshots.size() && snapshots[i] && snapshotsCompleted[i] == completed &&
            snapshotsDrawnFor[i] == key && snapshots[i]->width() == side)
            return std::make_shared<Image>(snapshots[i]);
    }

    const bool swap = G::SWAP_THUMBNAIL_COLORS != completed;
    const int group = LevelData::getGroup(id);
    auto picture = std::make_shared<platform::BitmapData>(side, side, true, thumbnailBackground(id));
    if (swap && G::LEVEL_SPACING != 0) {
        const double b = G::COMPLETED_BORDER_SIZE;
        picture->fillRect(box(b, b, side - 2 * b, side - 2 * b), LevelData::getGroupColor2(group) | OPAQUE);
    }
    auto drawing = getSnapshotActual(id, G::THUMBNAIL_TILE_SIZE, G::THUMBNAIL_TILE_SPACING);
    const platform::Point at((side - drawing->width()) * 0.5, (side - drawing->height()) * 0.5);
    picture->copyPixels(*drawing, drawing->rect(), at, nullptr, nullptr, true);

    if (id >= 0) {
        const auto i = static_cast<size_t>(id);
        growTo(snapshots, i + 1, std::shared_ptr<platform::BitmapData>());
        growTo(snapshotsCompleted, i + 1, false);
        growTo(snapshotsDrawnFor, i + 1, std::string());
        snapshots[i] = picture;
        snapshotsCompleted[i] = completed;
        snapshotsDrawnFor[i] = key;
    }
    return std::make_shared<Image>(picture);
}

std::shared_ptr<platform::BitmapData> LevelButton::getSnapshotActual(int id, int tileSize, int spacing) {
    const LevelDataLevel* level = levelRecord(id);
    const CellGrid empty;
    const CellGrid& grid = level && level->data && level->data->tiles ? *level->data->tiles : empty;
    const uint32_t wallColor = LevelData::getGroupColor1(LevelData::getGroup(id)) | OPAQUE;
    const uint32_t floorColor = static_cast<uint32_t>(G::BG_COLOR) | OPAQUE;

    int minX = 100, maxX = -100, minY = 100, maxY = -100;
    for (int x = 0; x < grid.width(); ++x)
        for (int y = 0; y < grid.height(); ++y)
            if (grid.get(x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // A level of walls only has nothing to draw: the button shows its
    // plain square.
    if (maxX < minX) return std::make_shared<platform::BitmapData>(1, 1, true, 0);

    const int ox = minX - 1, oy = minY - 1;
    const int cols = maxX - minX + 3, rows = maxY - minY + 3;
    auto drawing = std::make_shared<platform::BitmapData>(cols * tileSize + spacing, rows * tileSize + spacing, true, 0);
    if (!atoms || atoms->height() != tileSize + spacing) initThumbnailGraphics(tileSize, spacing);

    auto touchesLevel = [&grid](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((dx || dy) && grid.get(x + dx, y + dy) != 0) return true;
        return false;
    };
    // The level's cells and the walls touching them become near-white
    // squares that overlap their right and lower neighbours by the spacing.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int t = grid.get(ox + c, oy + r);
            if (t != 0 || touchesLevel(ox + c, oy + r))
                drawing->fillRect(box(c * tileSize, r * tileSize, tileSize + spacing, tileSize + spacing), floorColor);
        }
    const int cell = tileSize + spacing;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int t = grid.get(ox + c, oy + r);
            if (t == 0) {
                // Only walls the first pass painted: the light seam of the
                // spacing stays between neighbouring walls.
                if (drawing->getPixel32(c * tileSize + spacing, r * tileSize + spacing) != 0)
                    drawing->fillRect(box(c * tileSize + spacing, r * tileSize + spacing, tileSize - spacing,
                                          tileSize - spacing),
                                      wallColor);
            } else if (isAtomCode(t)) {
                drawing->copyPixels(*atoms, box(t * cell, 0, cell, cell),
                                    platform::Point(c * tileSize, r * tileSize), nullptr, nullptr, true);
            }
        }
    auto stamp = [&](const std::vector<CornerPoint>& points, const platform::BitmapData& mark) {
        for (const CornerPoint& p : points)
            drawing->copyPixels(mark, mark.rect(),
                                platform::Point((p.x - ox) * tileSize - 2 * spacing, (p.y - oy) * tileSize - 2 * spacing),
                                nullptr, nullptr, true);
    };
    if (level && level->data) {
        stamp(level->data->splitters, *splitter);
        stamp(level->data->bonders, *bonder);
        stamp(level->data->rotators, *rotator);
    }
    return drawing;
}

void LevelButton::initThumbnailGraphics(int tileSize, int spacing) {
    const int cell = tileSize + spacing;
    atoms = std::make_shared<platform::BitmapData>(21 * cell, cell, true, 0);
    platform::Graphics& g = FP::sprite->graphics();
    const double r = (tileSize - spacing) * 0.5;
    for (int t = 0; t <= 20; ++t) {
        g.clear();
        const double cx = cell * t + spacing + r, cy = spacing + r;
        g.beginFill(0x000000, 1);
        g.drawCircle(cx, cy, r);
        g.endFill();
        g.beginFill(static_cast<uint32_t>(G::ATOM_COLORS[static_cast<size_t>(atomColorIndex(t))]), 1);
        g.drawCircle(cx, cy, r - tileSize * 0.125);
        g.endFill();
        atoms->draw(*FP::sprite);
        // Mirrored so the tiny disc looks the same from every side whatever
        // the rasteriser did with its edges.
        for (int i = 0; i < cell / 2; ++i)
            atoms->copyPixels(*atoms, box(cell * (t + 1) - 1 - i, 0, 1, cell), platform::Point(cell * t + i, 0));
    }
    for (int i = 0; i < cell / 2; ++i)
        atoms->copyPixels(*atoms, box(0, cell - 1 - i, atoms->width(), 1), platform::Point(0, i));
    g.clear();

    const int s5 = 5 * spacing;
    auto plus = [spacing, s5](uint32_t color) {
        auto mark = std::make_shared<platform::BitmapData>(s5, s5, true, 0);
        mark->fillRect(box(2 * spacing, spacing, spacing, 3 * spacing), OPAQUE | color);
        mark->fillRect(box(spacing, 2 * spacing, 3 * spacing, spacing), OPAQUE | color);
        return mark;
    };
    splitter = plus(0xE24641);
    bonder = plus(0x17BF4E);
    rotator = std::make_shared<platform::BitmapData>(s5, s5, true, 0);
    g.beginFill(0x0096FF, 1);
    g.drawCircle(s5 * 0.5, s5 * 0.5, 1.5 * spacing);
    g.drawCircle(s5 * 0.5, s5 * 0.5, 0.75 * spacing);
    g.endFill();
    rotator->draw(*FP::sprite);
    g.clear();
}

void LevelButton::resetSnapshots() {
    snapshots.clear();
    snapshotsCompleted.clear();
    snapshotsDrawnFor.clear();
}

void LevelButton::clearSnapshot(int id) {
    if (id < 0) return;
    const auto i = static_cast<size_t>(id);
    if (i < snapshots.size()) snapshots[i] = nullptr;
    if (i < snapshotsCompleted.size()) snapshotsCompleted[i] = false;
    if (i < snapshotsDrawnFor.size()) snapshotsDrawnFor[i].clear();
}

void LevelButton::dottedSquare(double x, double y, double size, int segments, double thickness, uint32_t color,
                               double phase) {
    if (segments <= 0 || !FP::buffer) return;
    thread_local std::vector<platform::Rectangle> dashes; // kept between frames
    dottedDashes(dashes, x, y, size, segments, thickness, phase);
    // Laid into four bands round the outline that do not overlap: the
    // inside of the square, which the pen never reaches, is left out, and
    // with it most of what the buffer clears next frame and the frame
    // composes. The pen never leaves the square's sides by more than half
    // its width: the bands hold that and a pixel to spare.
    const double h = thickness / 2, reach = h + 1;
    const double outX0 = std::floor(x - reach), outY0 = std::floor(y - reach);
    const double outX1 = std::ceil(x + size + reach), outY1 = std::ceil(y + size + reach);
    const double inX0 = std::floor(x + h) + 2, inY0 = std::floor(y + h) + 2;
    const double inX1 = std::ceil(x + size - h) - 2, inY1 = std::ceil(y + size - h) - 2;
    if (!(inX1 > inX0 && inY1 > inY0 && std::isfinite(outX0 + outY0 + outX1 + outY1))) {
        const platform::Rectangle all(0, 0, FP::buffer->width(), FP::buffer->height());
        FP::buffer->fillCoverage(dashes, color & 0xFFFFFF, std::span(&all, 1));
    } else {
        const platform::Rectangle bands[4] = {{outX0, outY0, outX1 - outX0, inY0 - outY0},
                                              {outX0, inY1, outX1 - outX0, outY1 - inY1},
                                              {outX0, inY0, inX0 - outX0, inY1 - inY0},
                                              {inX1, inY0, outX1 - inX1, inY1 - inY0}};
        FP::buffer->fillCoverage(dashes, color & 0xFFFFFF, bands);
    }
}

void LevelButton::dottedDashes(std::vector<platform::Rectangle>& dashes, double x, double y, double size, int segments,
                               double thickness, double phase) {
    dashes.clear();
    if (segments <= 0) return;
    // Perimeter positions in side lengths: down the left side (0 to 1),
    // along the bottom, up the right side, back along the top.
    auto point = [x, y, size](double o) {
        o = std::fmod(o, 4.0);
        if (o < 1) return platform::Point(x, y + o * size);
        if (o < 2) return platform::Point(x + (o - 1) * size, y + size);
        if (o < 3) return platform::Point(x + size, y + size - (o - 2) * size);
        return platform::Point(x + size - (o - 3) * size, y);
    };
    auto corner = [x, y, size](int k) {
        return platform::Point(x + (k == 1 || k == 4 ? 0 : size), y + (k == 3 || k == 4 ? 0 : size));
    };
    // The way round at a position.
    auto along = [](double o) {
        switch (static_cast<int>(std::floor(std::fmod(o, 4.0)))) {
        case 0: return platform::Point(0, 1);
        case 1: return platform::Point(1, 0);
        case 2: return platform::Point(0, -1);
        default: return platform::Point(-1, 0);
        }
    };
    // Each dash is what a pen of this thickness with butt ends paints
    // along it, as rectangles that do not overlap: one along each side it
    // runs on and, where it turns a corner, the pen's whole square there,
    // which holds the mitre.
    const double h = thickness / 2;
    auto piece = [&dashes, h](platform::Point p, platform::Point q, platform::Point d) {
        const double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x), y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
        if ((q.x - p.x) * d.x + (q.y - p.y) * d.y <= 0) return; // all inside the corner's square
        if (d.x == 0) dashes.emplace_back(x0 - h, y0, x1 - x0 + 2 * h, y1 - y0);
        else dashes.emplace_back(x0, y0 - h, x1 - x0, y1 - y0 + 2 * h);
    };
    const double l = 2.0 / segments;
    double o = std::fmod(phase, 1.0) * 2 * l;
    for (int i = 0; i < segments; ++i) {
        const platform::Point a = point(o), d = along(o);
        o += l;
        const platform::Point b = point(o);
        if (std::fmod(o, 1.0) < l) {
            // It started on the previous side and turns the corner.
            const platform::Point k = corner(static_cast<int>(std::floor(o + 0.5)));
            const platform::Point e = along(o);
            piece(a, platform::Point(k.x - d.x * h, k.y - d.y * h), d);
            dashes.emplace_back(k.x - h, k.y - h, 2 * h, 2 * h);
            piece(platform::Point(k.x + e.x * h, k.y + e.y * h), b, e);
        } else {
            piece(a, b, d);
        }
        o += l;
    }
}
