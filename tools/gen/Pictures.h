#pragma once

#include "Canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::gen {

// One generated picture: where it goes, its size and how it is drawn.
struct Picture {
    std::string path;
    int width;
    int height;
    std::function<void(Canvas&)> draw;
};

// The game's palette, shared by every picture.
namespace palette {
constexpr uint32_t background = 0xFDFDFD;
constexpr uint32_t floor = 0xF0F0F0;
constexpr uint32_t wall = 0xB3B3B3;
constexpr uint32_t ink = 0x202020;
constexpr uint32_t prompt = 0xA0A0A0;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t glyph = 0x5C5C5C;  // pad button bodies
constexpr uint32_t splitter = 0xE24641;
constexpr uint32_t bonder = 0x17BF4E;
constexpr uint32_t rotator = 0x0096FF;
// Element colours by free-electron count: He, H, O, N, C, P, S.
constexpr uint32_t atoms[7] = {0xFFFFFF, 0xFE8A80, 0xA6C4FD, 0xAFDC8A, 0xFED776, 0xD43EFF, 0x999999};
} // namespace palette

std::vector<Picture> buttonPictures();
std::vector<Picture> padPictures();
std::vector<Picture> emblemPictures();
std::vector<Picture> consolePictures();
std::vector<Picture> tilePictures();
std::vector<Picture> bannerPictures();

// Every picture the game loads.
std::vector<Picture> allPictures();

} // namespace quorvane::gen
