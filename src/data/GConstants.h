#pragma once

#include <array>
#include <string_view>
#include <utility>

// The constant part of the game's global class `G`: sizes, colours and the
// element tables. `G` derives from this struct, so `G::ATOM_LETTERS` works
// everywhere, while code that needs no window (level data, puzzle rules, the
// level tool) can include this header alone.
//
// Tile codes: 0 wall, 5 floor, 10 player switcher; atoms 1 H, 2 O, 3 N, 4 C,
// 15 P, 17 S, 19 He, and their player-controlled forms 6, 7, 8, 9, 16, 18, 20.
struct GConstants {
    // Size of one grid cell in pixels.
    static constexpr int TW = 60;

    // Colours are 24-bit RGB.
    static constexpr int BG_COLOR = 0xFDFDFD;
    static constexpr int FLOOR_COLOR = 0xF0F0F0;

    // Element tables, indexed by the atom index, which is the element's number
    // of free electrons: 0 He, 1 H, 2 O, 3 N, 4 C, 5 P, 6 S.
    static constexpr std::array<std::string_view, 7> ATOM_LETTERS = {
        "He", "H", "O", "N", "C", "P", "S"};
    static constexpr std::array<int, 7> ATOM_COLORS = {
        0xFFFFFF, 0xFE8A80, 0xA6C4FD, 0xAFDC8A, 0xFED776, 0xD43EFF, 0x999999};

    // (tile code, atom index) for every tile that holds an atom, plain and
    // player-controlled. Helium is listed as -1, not 0, so a scan that skips
    // index 0 still finds it. Codes not listed carry no atom.
    static constexpr std::array<std::pair<int, int>, 14> TILE_TO_ATOM = {{
        {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 1}, {7, 2}, {8, 3}, {9, 4},
        {15, 5}, {16, 5}, {17, 6}, {18, 6}, {19, -1}, {20, -1},
    }};
};
