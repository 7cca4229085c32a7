#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Anim.h"
#include "engine/graphics/Image.h"

namespace net::reruveruz::graphics {

// An image over a sprite sheet cut into equal cells (frames, numbered row
// by row from the top-left). It shows one frame at a time, chosen directly
// or by a named animation that it advances once per update.
class Spritemap : public Image {
public:
    using Callback = std::function<void()>;

    // A frame size of 0 takes the sheet's. Throws "Invalid source image."
    // for no source, and refuses a sheet or frame without pixels.
    explicit Spritemap(const ImageSource& source, int32_t frameWidth = 0, int32_t frameHeight = 0,
                       Callback callback = nullptr);
    ~Spritemap() override;

    void update() override;
    // Moves the clip onto the current frame's cell, then rebuilds. The part
    // of a cell outside the sheet shows transparent.
    void updateBuffer(bool clearBefore = false) override;

    // Wraps the entries into the frame range, in the caller's list too.
    std::shared_ptr<Anim> add(const std::string& name, std::vector<int32_t>& frames, double frameRate = 0,
                              bool loop = true);
    std::shared_ptr<Anim> add(const std::string& name, std::vector<int32_t>&& frames, double frameRate = 0,
                              bool loop = true);
    std::shared_ptr<Anim> play(const std::string& name = "", bool reset = false, int32_t frame = 0);
    int32_t getFrame(int32_t column = 0, int32_t row = 0) const;
    void setFrame(int32_t column = 0, int32_t row = 0);
    void randFrame();
    // Does nothing for a name with no animation.
    void setAnimFrame(const std::string& name, int32_t index);

    int32_t get_frame() const { return _frame; }
    int32_t set_frame(int32_t value);
    int32_t get_index() const { return _anim ? _index : 0; }
    int32_t set_index(int32_t value);
    int32_t get_frameCount() const { return _frameCount; }
    int32_t get_columns() const { return _columns; }
    int32_t get_rows() const { return _rows; }
    std::string get_currentAnim() const { return _anim ? _anim->_name : ""; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool complete = true;
    Callback callback;
    double rate = 1;

    // The current cell; the image's clip rectangle (the same object).
    std::shared_ptr<platform::Rectangle> _rect;
    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _columns = 1;
    int32_t _rows = 0;
    int32_t _frameCount = 0;
    std::map<std::string, std::shared_ptr<Anim>> _anims;
    std::shared_ptr<Anim> _anim;
    int32_t _index = 0;
    int32_t _frame = 0;
    double _timer = 0;
};

} // namespace net::reruveruz::graphics
