/*
 * Keeps drawn pictures for reuse under a byte budget, giving up the least recently used first.
 * suits() decides whether a placement belongs here, and onGrid() rounds the position to a fraction
 * of a pixel and writes scale and fraction into the key. find() looks a key up, while make() adds
 * a blank surface for it. recent_ owns the surfaces in order of use and index_ points into it, so
 * both must change together with bytes_.
 */
#include "platform/detail/SharedPictures.h"

#include <cmath>

#include "platform/detail/KeyHash.h"

namespace platform::detail {

bool SharedPictures::suits(const Matrix& m, const Rectangle& localBounds) {
    if (m.b != 0 || m.c != 0 || (m.a == 1 && m.d == 1)) return false;
    // Far off the frame an eighth of a pixel is lost to rounding.
    if (!(std::fabs(m.tx) < 1e9 && std::fabs(m.ty) < 1e9)) return false;
    // The picture's size from the scale alone, so that where the picture
    // sits never decides whether it is kept here (see the header).
    const double w = std::fabs(m.a) * localBounds.width + 3, h = std::fabs(m.d) * localBounds.height + 3;
    return w * h <= kLargest;
}

Matrix SharedPictures::onGrid(const Matrix& m, Key& key, double& wholeX, double& wholeY) {
    // Splits a coordinate into a whole pixel and a step within it. With eight steps, -0.3 gives
    // whole -1 and step 6, which is -0.25.
    auto place = [](double t, double& whole, int& step) {
        whole = std::floor(t);
        step = int(std::lround((t - whole) * kSteps));
        // Rounding can reach the next pixel: 2.97 gives 7.76, rounded to 8, and becomes whole 3,
        // step 0.
        if (step == kSteps) {
            whole += 1;
            step = 0;
        }
    };
    place(m.tx, wholeX, key.stepX);
    place(m.ty, wholeY, key.stepY);
    key.a = m.a;
    key.d = m.d;
    return Matrix(m.a, 0, 0, m.d, wholeX + double(key.stepX) / kSteps, wholeY + double(key.stepY) / kSteps);
}

SharedPictures& SharedPictures::local() {
    thread_local SharedPictures store;
    return store;
}

SharedPictures::~SharedPictures() { clear(); }

size_t SharedPictures::Hash::operator()(const Key& key) const {
    return size_t(KeyHash()
                      .add(key.version)
                      .add(key.a)
                      .add(key.d)
                      .add(uint64_t(uint32_t(key.stepX)) << 32 | uint32_t(key.stepY))
                      .add(key.colorTransform)
                      .value());
}

const SharedPictures::Picture* SharedPictures::find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so index_ needs no update.
    if (it->second != recent_.begin()) recent_.splice(recent_.begin(), recent_, it->second);
    return &it->second->picture;
}

// The result points into the store and lasts until its entry is dropped, which a later make() may
// do.
const SharedPictures::Picture* SharedPictures::make(const Key& key, int w, int h, int originX, int originY) {
    if (w < 1 || h < 1) return nullptr;
    if (auto it = index_.find(key); it != index_.end()) drop(it->second);
    const size_t size = size_t(w) * size_t(h) * 4;
    while (!recent_.empty() && bytes_ + size > kBudget) drop(std::prev(recent_.end()));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // A new image surface starts cleared.
    recent_.push_front({key, {s, originX, originY, w, h}});
    index_[key] = recent_.begin();
    bytes_ += size;
    return &recent_.front().picture;
}

void SharedPictures::drop(std::list<Entry>::iterator it) {
    const Picture& p = it->picture;
    bytes_ -= size_t(p.width) * size_t(p.height) * 4;
    cairo_surface_destroy(p.surface);
    // The key is read from the list entry, so the index must be erased first.
    index_.erase(it->key);
    recent_.erase(it);
}

void SharedPictures::clear() {
    while (!recent_.empty()) drop(recent_.begin());
}

} // namespace platform::detail
