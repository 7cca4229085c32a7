#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {
class Bitmap;
class BitmapData;
class Graphics;
} // namespace platform

namespace net::reruveruz::graphics {
class Image;
}

class LevelPack;

// One level on a map: its number, its cell on the campaign layout, its
// group and its picture (the thumbnail once the level is open, a plain
// square in the group's colours while it is locked). It shows the moving
// dashed square while it is the selected button and opens its level when
// chosen.
//
// The class also holds the thumbnail service every map shares: the cache
// of drawn thumbnails, their renderer and the dashed-square routine
// (LevelButtonThumbnails.cpp).
class LevelButton : public net::reruveruz::Entity {
public:
    using Image = net::reruveruz::graphics::Image;

    // The room argument is accepted for the maps' common argument list; the
    // button does not use it.
    LevelButton(int id, double size, bool unlocked, LevelPack* room, bool isBonusLevel = false);
    ~LevelButton() override;

    void update() override;
    void render() override;
    // Opens the button's level through the room the button stands in.
    virtual void callback();

    // Swap the shown graphic between the plain background and the picture.
    void hideLevel();
    void showLevel();

    // Draws the group borders into the picture's displayed copy (not into
    // the cached thumbnail it shows).
    void reviseImage();
    void reviseImage3(int dx, int dy);
    void reviseImage4(int dx, int dy);
    void reviseImage5(int dx, int dy);
    void reviseImage6(int dx, int dy);

    // Whether the layout cell (ix + dx, iy + dy) holds a level of this
    // button's group on the same side of the bonus strip.
    bool sameRegion(int dx, int dy) const;

    int id = 0;
    // Where a touch press began on this button; (-1000, -1000) when none.
    platform::Point mouse{-1000, -1000};
    std::shared_ptr<Image> image;
    std::shared_ptr<Image> justBG;
    int ix = 0;
    int iy = 0;
    int group = 0;
    bool appearing = false;
    bool isBonusLevel = false;
    // Kept for the touch map; the button never uses it.
    std::shared_ptr<platform::Bitmap> bitmap;

    // ---- Thumbnail service (LevelButtonThumbnails.cpp) ----

    // A new image of the level's thumbnail: a square of side
    // size - LEVEL_SPACING with the level drawing centred on it.
    static std::shared_ptr<Image> getSnapshot(int id, double size);
    // The level drawing alone, cells of tileSize pixels.
    static std::shared_ptr<platform::BitmapData> getSnapshotActual(int id, int tileSize, int spacing);
    static void initThumbnailGraphics(int tileSize, int spacing);
    static void resetSnapshots();
    static void clearSnapshot(int id);
    // A dashed square outline into the screen buffer; phase 0..1 moves
    // the dashes by up to one period.
    static void dottedSquare(double x, double y, double size, int segments, double thickness, uint32_t color,
                             double phase = 0);
    // The dashes of that outline as the rectangles they cover (none
    // overlapping), into `dashes` (emptied first).
    static void dottedDashes(std::vector<platform::Rectangle>& dashes, double x, double y, double size, int segments,
                             double thickness, double phase);
    // The background colour of a level's thumbnail, with the alpha byte.
    static uint32_t thumbnailBackground(int id);

    // By level number. Each cache entry remembers what it was drawn for:
    // the completion state, and the level's identity and group, so a
    // thumbnail is never reused for another level that later took the same
    // number (a level pack read anew).
    static inline std::vector<std::shared_ptr<platform::BitmapData>> snapshots;
    static inline std::vector<bool> snapshotsCompleted;
    static inline std::vector<std::string> snapshotsDrawnFor;
    static inline std::shared_ptr<platform::BitmapData> atoms;
    static inline std::shared_ptr<platform::BitmapData> splitter;
    static inline std::shared_ptr<platform::BitmapData> bonder;
    static inline std::shared_ptr<platform::BitmapData> rotator;
    // Phase of the moving dashes, kept in [0, 1).
    static inline double linePos = 0;
    static inline const std::string SmallTilesGfx_filename = "images/tiles-small.png";

protected:
    // A pack button (LevelPackButton) makes its own picture and draws no
    // selection marker.
    LevelButton(int id, double size, bool unlocked, LevelPack* room, bool isBonusLevel, bool packButton);
    bool packButton_ = false;

private:
    // reviseImage drawing into another picture (hideLevel's background).
    void reviseInto(Image& target);
    Image* revising_ = nullptr;
    // Fills a rectangle of the picture being revised.
    void fillRevised(int x, int y, int w, int h, uint32_t argb);
    void addStatistics(double size);
    // Where the last frame put the shown picture. Nothing else places it, so
    // a frame that would put it in the same place leaves it alone, without
    // reaching into it (a hundred buttons on a finished map, every frame).
    struct Placement {
        const platform::Bitmap* bitmap = nullptr;
        double x = 0, y = 0, scaleX = 0, scaleY = 0, alpha = 0;
        bool operator==(const Placement&) const = default;
    };
    Placement placed_;
};
