/*
 * Cuts a sheet into equal cells and shows one of them by moving the clip rectangle shared with the
 * image part, then letting Image::updateBuffer rebuild the picture. Callers pick a cell directly,
 * which drops the current animation, or start a named one with play, after which update turns time
 * into steps through its frame list. _frame is a cell of the sheet, while _index is a position in
 * the current animation's list. The lists are wrapped once, in add, so play and update can copy
 * their entries into _frame unchecked.
 */
#include "engine/graphics/Spritemap.h"

#include <cmath>

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"

namespace net::reruveruz::graphics {

namespace {

// Wraps a remainder into 0 … count − 1; the caller has checked count.
int32_t wrap(int32_t value, int32_t count) {
    // The remainder can come back negative and then needs one more count: with 8 frames, −1 stays
    // −1 and becomes 7, while 9 gives 1.
    value = detail::mod(value, count);
    return value < 0 ? value + count : value;
}

} // namespace

Spritemap::Spritemap(const ImageSource& source, int32_t frameWidth, int32_t frameHeight, Callback callback)
    : Image(source, std::make_shared<platform::Rectangle>(0, 0, frameWidth, frameHeight)) {
    _rect = _sourceRect;
    if (frameWidth == 0) _rect->width = _source->width();
    if (frameHeight == 0) _rect->height = _source->height();
    _width = _source->width();
    _height = _source->height();
    // An empty sheet or a cell without pixels would give no frames (or a
    // negative count), and every frame choice would divide by zero.
    if (!(_rect->width > 0) || !(_rect->height > 0))
        throw platform::Error("Invalid sprite sheet: a frame needs at least one pixel.");
    // A cell cut off by the sheet's edge still counts: 100 pixels in cells of 32 give 3.125, so 4
    // columns. Zero frame sizes must have been replaced by now.
    _columns = detail::toInt32(std::ceil(_width / _rect->width));
    _rows = detail::toInt32(std::ceil(_height / _rect->height));
    _frameCount = _columns * _rows;
    this->callback = std::move(callback);
    updateBuffer();
    active = true;
}

// Callers may still hold animations that add returned, so those in the map lose their raw pointer
// to this object before it goes.
Spritemap::~Spritemap() {
    for (auto& entry : _anims)
        if (entry.second && entry.second->_parent == this) entry.second->_parent = nullptr;
}

void Spritemap::updateBuffer(bool clearBefore) {
    // With 4 columns of 16 by 16 cells, frame 5 is column 1, row 1, so x and y are both 16.
    // Flipped on a sheet 64 wide, x becomes 64 − 16 − 16 = 32.
    _rect->x = detail::mod(_frame, _columns) * _rect->width;
    _rect->y = std::floor(static_cast<double>(_frame) / _columns) * _rect->height;
    if (_flipped) _rect->x = _width - _rect->width - _rect->x;
    // The copy takes only the part of the cell inside the sheet; clearing
    // first keeps the last frame's pixels out of the rest.
    bool inside = _rect->x >= 0 && _rect->y >= 0 && _rect->x + _rect->width <= _width &&
                  _rect->y + _rect->height <= _height;
    Image::updateBuffer(clearBefore || !inside);
}

void Spritemap::update() {
    if (!_anim || complete || _anim->_frameCount == 0) return;
    std::shared_ptr<Anim> held = _anim; // a callback may drop it while we step
    double step = _anim->_frameRate * rate;
    if (!FP::timeInFrames) step *= FP::elapsed;
    // The timer counts list steps: a frame rate of 10 with 0.25 elapsed adds 2.5, so two entries
    // are passed and 0.5 stays for the next update.
    _timer += step;
    if (_timer < 1) return;
    while (_timer >= 1) {
        _index += 1;
        _timer -= 1;
        if (_index >= _anim->_frameCount) {
            if (_anim->_loop) {
                _index = 0;
                if (callback) callback();
            } else {
                // Both fields are settled before the callback runs, so a callback that calls play
                // keeps the state play sets. Since play also zeroes the timer, no leftover time is
                // spent on the new animation.
                complete = true;
                _index = _anim->_frameCount - 1;
                if (callback) callback();
                break;
            }
        }
        // The callback chose a frame (no animation left) or an empty one.
        if (!_anim || _anim->_frameCount == 0) break;
    }
    if (_anim && _index >= 0 && _index < _anim->_frameCount) _frame = _anim->_frames[static_cast<size_t>(_index)];
    updateBuffer();
}

std::shared_ptr<Anim> Spritemap::add(const std::string& name, std::vector<int32_t>& frames, double frameRate,
                                     bool loop) {
    for (int32_t& f : frames) f = wrap(f, _frameCount);
    auto anim = std::make_shared<Anim>(name, frames, frameRate, loop);
    // A plain pointer, which the destructor clears. Reusing a name replaces the map entry only; an
    // animation already playing under it runs on, held by _anim.
    anim->_parent = this;
    _anims[name] = anim;
    return anim;
}

std::shared_ptr<Anim> Spritemap::add(const std::string& name, std::vector<int32_t>&& frames, double frameRate,
                                     bool loop) {
    // A named rvalue reference is an lvalue, so this reaches the overload above and does not call
    // itself.
    return add(name, frames, frameRate, loop);
}

std::shared_ptr<Anim> Spritemap::play(const std::string& name, bool reset, int32_t frame) {
    // Also true of a finished animation: playing it again needs reset.
    if (!reset && _anim && _anim->_name == name) return _anim;
    auto it = _anims.find(name);
    _anim = it != _anims.end() ? it->second : nullptr;
    _index = 0;
    if (!_anim) {
        // An unknown name stops the animation and shows the first cell; complete keeps update
        // idle.
        _frame = 0;
        complete = true;
        updateBuffer();
        return nullptr;
    }
    _timer = 0;
    // A negative start counts back from the end of the list.
    _frame = _anim->_frames[static_cast<size_t>(wrap(frame, _anim->_frameCount))];
    complete = false;
    updateBuffer();
    return _anim;
}

int32_t Spritemap::getFrame(int32_t column, int32_t row) const {
    // With 4 columns and 2 rows, column 5 of row 3 wraps to column 1 of row 1, which is frame 5.
    int32_t r = detail::mod(row, _rows);
    return r * _columns + detail::mod(column, _columns);
}

void Spritemap::setFrame(int32_t column, int32_t row) {
    // Dropped before the comparison, so choosing the cell already on show still ends the
    // animation.
    _anim = nullptr;
    int32_t f = getFrame(column, row);
    if (f == _frame) return;
    _frame = f;
    _timer = 0;
    updateBuffer();
}

void Spritemap::randFrame() { set_frame(FP::rand(_frameCount)); }

void Spritemap::setAnimFrame(const std::string& name, int32_t index) {
    auto it = _anims.find(name);
    if (it == _anims.end() || !it->second) return;
    const std::vector<int32_t>& frames = it->second->_frames;
    int32_t i = wrap(index, static_cast<int32_t>(frames.size()));
    // Shows a single entry of the list without playing it, since set_frame drops the current
    // animation.
    set_frame(frames[static_cast<size_t>(i)]);
}

int32_t Spritemap::set_frame(int32_t value) {
    _anim = nullptr;
    value = wrap(value, _frameCount);
    if (value != _frame) {
        _frame = value;
        _timer = 0;
        updateBuffer();
    }
    return value;
}

int32_t Spritemap::set_index(int32_t value) {
    if (!_anim) return value;
    // A negative index counts back from the end of the list, so the entry
    // read always exists.
    value = wrap(value, _anim->_frameCount);
    if (value == _index) return value;
    // complete is left as it is, so moving the index of a finished animation does not set it going
    // again.
    _index = value;
    _frame = _anim->_frames[static_cast<size_t>(value)];
    _timer = 0;
    updateBuffer();
    return value;
}

const PropertyTable& Spritemap::properties() const { return classProperties(); }

const PropertyTable& Spritemap::classProperties() {
    // Built on the first call and chained to the image's table. frame and index go through their
    // setters, so assignment by name wraps and repaints as well.
    static const PropertyTable table = PropertyTable(&Image::classProperties())
                                           .field("complete", &Spritemap::complete)
                                           .field("callback", &Spritemap::callback)
                                           .field("rate", &Spritemap::rate)
                                           .property<Spritemap>("frame", &Spritemap::get_frame, &Spritemap::set_frame)
                                           .property<Spritemap>("index", &Spritemap::get_index, &Spritemap::set_index)
                                           .readOnly<Spritemap>("frameCount", &Spritemap::get_frameCount)
                                           .readOnly<Spritemap>("columns", &Spritemap::get_columns)
                                           .readOnly<Spritemap>("rows", &Spritemap::get_rows)
                                           .readOnly<Spritemap>("currentAnim", &Spritemap::get_currentAnim);
    return table;
}

} // namespace net::reruveruz::graphics
