#pragma once

// Platform-internal: the frame's still layers, composed once and kept.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/detail/Cairo.h"
#include "platform/detail/Canvas.h"
#include "platform/detail/FrameDamage.h"

namespace platform::detail {

// Most frames change a few small things (a turning ring, orbiting
// electrons) above layers that keep still (the backdrop, the board, the
// atoms). Composing such an area again lays down every layer beneath.
// Instead the items that kept still for a while are composed alone into a
// picture of their own, but for those lying over a moving one (an atom over
// a pulsing corner piece, and what lies over that atom): those are painted
// with the moving items. Lying over counts where both show something: a
// round atom whose square meets a ring's square only in the empty corners
// of either is not over it. No item in the picture then lies above one that
// is not, so every area of the frame is that picture with the other items
// painted over it, which is exactly the full composition.
class StillLayers {
public:
    // Paints onto `cr` (clipped to the areas to compose, background laid
    // down) the scene items whose sources are in `only` (sorted).
    using Painter = std::function<void(cairo_t* cr, const std::vector<const void*>& only)>;

    StillLayers() = default;
    ~StillLayers();
    StillLayers(const StillLayers&) = delete;
    StillLayers& operator=(const StillLayers&) = delete;

    // The items of a new frame: `same` says, per item, which item of the
    // last frame it is unchanged from (FrameDamage::npos for none).
    void age(const std::vector<SceneItem>& items, const std::vector<size_t>& same);
    // Everything changed (new size, colour, a failed frame): nothing is still.
    void reset();

    // Takes out of `damage` the areas the still layers serve, and returns
    // them: all of them, unless an item is composed only as a whole frame.
    std::vector<PixelRect> take(std::vector<PixelRect>& damage, const std::vector<SceneItem>& items);

    // Composes `areas` (what take() served for the same items) of the frame
    // `cr` (of width × height, background `color`): the still layers
    // brought up to date and copied, then the moving items painted over them. False when the still picture could
    // not be made: those areas are then still to compose. `cr` draws
    // through no transform and no clip of its own (the stage's frame, whose
    // every clip is undone within the frame): asking cairo for its clip
    // every frame would cost more than the copy.
    bool compose(cairo_t* cr, const std::vector<PixelRect>& areas, const std::vector<SceneItem>& items, int width,
                 int height, uint32_t color, const Painter& paint);

    // Frames an item must keep unchanged to count as still.
    static constexpr uint32_t kStillAfter = 8;

    // For tests: the number of pixels the still picture was composed over.
    long long composedPixels() const { return composedPixels_; }

private:
    // Held in the still picture: unchanged for a while, and over no item
    // that is not.
    bool still(size_t i) const { return i < held_.size() && held_[i]; }
    bool aged(size_t i) const { return i < ages_.size() && ages_[i] >= kStillAfter; }
    // Sorts the items of a frame into those held and the rest (held_).
    void hold(const std::vector<SceneItem>& items);
    void release();
    bool ensure(int width, int height, uint32_t color);
    // Copies the still picture into `areas` of the plain 32-bit `frame`
    // (flushed) piece by piece and lays the moving items over each, in
    // those areas where each that reaches them is laid straight over the
    // pixels beneath (SceneItem::overAt): what the walk paints there,
    // without the walk or a clip. The other areas go to `left_`, not
    // copied. False when one could not be laid after all.
    bool layMovingOver(cairo_surface_t* frame, const std::vector<PixelRect>& areas,
                       const std::vector<SceneItem>& items);

    std::vector<uint32_t> ages_;   // per item of the frame: frames unchanged
    std::vector<uint32_t> lastAges_; // the list before, kept for its memory
    std::vector<uint8_t> held_;     // per item of the frame: in the still picture
    Canvas canvas_;                 // the still picture
    uint32_t color_ = 0;
    bool valid_ = false;            // the picture is the composition of `shown_`
    struct Shown {
        uint64_t key;
        PixelRect area;
    };
    std::vector<Shown> shown_;      // the still items it holds, in order
    // Per row of the still picture, its one opaque colour where the whole
    // row is that (a backdrop with nothing still on that row), else 0:
    // such rows are filled into the frame, not copied.
    std::vector<uint32_t> rowColors_;
    void markOneColourRows(const std::vector<PixelRect>& stale);
    std::vector<Shown> nowStill_;   // this frame's, before they are held
    // The cells of take()'s grid that `r` reaches; false for none.
    bool cellsOf(const PixelRect& r, int& cx0, int& cy0, int& cx1, int& cy1) const;

    // Kept between frames for their memory:
    std::vector<PixelRect> layable_; // the areas where every moving item can be laid over
    std::vector<PixelRect> left_;    // and the others
    std::vector<PixelRect> pieces_, scratch_; // the first without overlaps
    std::vector<PixelRect> near_;    // the one an item is laid in
    std::vector<uint32_t> reaching_; // the moving items reaching a piece
    std::vector<size_t> seenIn_;     // per item, the piece it was last looked at for
    static constexpr int kCell = 128; // pixels a side of the cells take() sorts items into
    PixelRect grid_;                 // the frame's area the grid covers
    int columns_ = 0;
    std::vector<std::vector<uint32_t>> cells_; // per cell, the items reaching it
    std::vector<std::vector<uint32_t>> unheld_; // per cell of the whole frame, the items not held reaching it
    long long composedPixels_ = 0;
};

} // namespace platform::detail
