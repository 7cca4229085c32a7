/*
 * Joins the picture groups into one list, in order.
 */
#include "Pictures.h"

namespace quorvane::gen {

std::vector<Picture> allPictures() {
    std::vector<Picture> all;
    // Each call returns a temporary vector, so its pictures can be moved out.
    for (auto group : {buttonPictures, padPictures, emblemPictures, consolePictures, tilePictures, bannerPictures})
        for (auto& p : group()) all.push_back(std::move(p));
    return all;
}

} // namespace quorvane::gen
