#pragma once

#include <vector>

// A width × height grid of cell values: the tiles of a level and the layout
// of a pack. It behaves like the opaque bitmap the values used to live in:
// a stored value keeps only its low 24 bits (so -1 reads back as 0xFFFFFF),
// reads outside the grid give 0 and writes outside it are ignored, so no
// caller can index out of range.
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

    int width() const { return width_; }
    int height() const { return height_; }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int get(int x, int y) const { return contains(x, y) ? cells_[index(x, y)] : 0; }

    void set(int x, int y, int value) {
        if (contains(x, y)) {
            cells_[index(x, y)] = value & 0xFFFFFF;
        }
    }

    bool operator==(const CellGrid&) const = default;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<int> cells_;
};
