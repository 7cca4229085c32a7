#pragma once

// A point on the 11 × 11 lattice of cell corners: corner (x, y) is the
// upper-left corner of cell (x, y). Held as doubles because the editor and
// the level place pieces in pixel space; the level reader only ever stores
// whole numbers from 0 to 10.
struct CornerPoint {
    double x = 0;
    double y = 0;

    bool operator==(const CornerPoint&) const = default;
};
