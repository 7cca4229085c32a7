#pragma once

#include <charconv>
#include <string>

// The key of a door in a pack's door map: "x1,y1:x2,y2", from cell (x1, y1)
// to the neighbouring cell (x2, y2). A door is kept under both of its keys,
// so it is found from either side.
inline std::string doorKey(int x1, int y1, int x2, int y2) {
    // Written in place: the map asks for keys several times per hidden cell
    // every frame.
    char key[4 * 11 + 3];
    char* at = key;
    char* const end = key + sizeof key;
    const int parts[4] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *at++ = i == 2 ? ':' : ',';
        at = std::to_chars(at, end, parts[i]).ptr;
    }
    return std::string(key, at);
}
