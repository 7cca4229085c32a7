#pragma once

// Small pictures scaled along the axes and laid at fractions of a pixel (a
// level's electrons circling their atoms) would be rasterised anew almost
// every frame. They are placed on a grid of eighths of a pixel instead, at
// most a sixteenth from where they are, and their rasters are kept in one
// store by what they show: every object showing the same pixels at the same
// scale, and every return to a fraction, finds its raster made.
//
// Whether a picture goes through here depends on its content and scale
// (and on its lying within a billion pixels of the frame), never on whether
// it moved, so a frame composed by areas shows it exactly as a whole
// composition does.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "platform/ColorTransform.h"
#include "platform/Matrix.h"
#include "platform/Rectangle.h"

namespace platform::detail {

class SharedPictures {
public:
    static constexpr int kSteps = 8;                // places per pixel
    static constexpr double kLargest = 64.0 * 64.0; // pixels of the largest picture kept
    static constexpr size_t kBudget = size_t(4) << 20; // bytes of pixels kept at most

    struct Key {
        uint64_t version = 0; // the content (with its smoothing and snapping)
        double a = 0, d = 0;  // the scale
        int stepX = 0, stepY = 0;
        ColorTransform colorTransform;
        bool operator==(const Key&) const = default;
    };
    struct Picture {
        cairo_surface_t* surface = nullptr;
        int originX = 0, originY = 0; // from the whole pixel the picture is laid at
        int width = 0, height = 0;
    };

    // Whether a picture of localBounds shown through m belongs here: scaled
    // along the axes, not one to one, small, and not far off the frame.
    static bool suits(const Matrix& m, const Rectangle& localBounds);
    // m with its translation put on the grid; wholeX and wholeY receive the
    // whole pixel and key its place on the grid.
    static Matrix onGrid(const Matrix& m, Key& key, double& wholeX, double& wholeY);

    // The store of the calling thread.
    static SharedPictures& local();

    SharedPictures() = default;
    SharedPictures(const SharedPictures&) = delete;
    SharedPictures& operator=(const SharedPictures&) = delete;
    ~SharedPictures();

    // The picture kept for key, or null.
    const Picture* find(const Key& key);
    // A cleared picture of w × h for key, making room for it; null when no
    // surface can be had.
    const Picture* make(const Key& key, int w, int h, int originX, int originY);
    size_t count() const { return index_.size(); }
    size_t bytes() const { return bytes_; }
    void clear();

private:
    struct Hash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        Key key;
        Picture picture;
    };
    void drop(std::list<Entry>::iterator it);

    std::list<Entry> recent_; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, Hash> index_;
    size_t bytes_ = 0;
};

} // namespace platform::detail
