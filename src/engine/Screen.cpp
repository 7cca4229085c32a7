/*
 * Draws into one of two buffers and makes it visible in place of the other once the frame is done.
 * A frame runs swap, refresh, the drawing with its addGraphic, advance and setLayerAlpha calls,
 * then redraw, which relies on the counters that swap reset. Drawing code finds its target in
 * FP::buffer, which swap and advance repoint. Versions noted after a clear let redraw recognise
 * buffers nobody has drawn into. Position, origin, scale and angle affect only the sprite's
 * matrix, not the pixels.
 */
#include "engine/Screen.h"

#include "engine/Engine.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/graphics/Image.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Sprite.h"
#include "platform/Stage.h"

namespace net::reruveruz {

// resize() has to run here, because the other methods index _bitmap without checking that it is
// filled.
Screen::Screen()
    : _graphicContainer(std::make_shared<platform::Sprite>()), _sprite(std::make_shared<platform::Sprite>()) {
    if (FP::engine) FP::engine->addChild(_sprite);
    resize();
    update();
}

Screen::~Screen() = default;

// Takes the size from FP at the time of the call, so resize() must follow a change of FP::width or
// FP::height before another layer is added.
std::shared_ptr<platform::Bitmap> Screen::makeBuffer() const {
    auto data = std::make_shared<platform::BitmapData>(FP::width, FP::height, true, 0x00000000);
    return std::make_shared<platform::Bitmap>(data, "never", false);
}

// Both bitmaps start hidden and on top of all earlier children; redraw shows the one that was
// used. The two vectors grow together, since they share the layer index.
void Screen::addAdvancePair() {
    std::array<std::shared_ptr<platform::Bitmap>, 2> pair{makeBuffer(), makeBuffer()};
    for (auto& b : pair) {
        _sprite->addChild(b);
        b->setVisible(false);
    }
    _bitmapAdvance.push_back(pair);
    _layerClearedAt.push_back({pair[0]->bitmapData()->version(), pair[1]->bitmapData()->version()});
}

void Screen::resize() {
    // False on the constructor's call, when there is nothing to take down yet. Later, the old
    // bitmaps leave the sprite before their data is disposed of, so pixel data kept from before a
    // resize must not be used afterwards.
    if (!_bitmap.empty() && _bitmap[0]) {
        for (auto& b : _bitmap) {
            _sprite->removeChild(b);
            b->bitmapData()->dispose();
        }
        _sprite->removeChild(_graphicContainer);
        _graphicContainer->removeChildren();
        for (auto& pair : _bitmapAdvance)
            for (auto& b : pair) {
                _sprite->removeChild(b);
                b->bitmapData()->dispose();
            }
    }
    // The order of adding is the stacking order: display objects lowest, then the two buffers,
    // then the layers.
    _sprite->addChild(_graphicContainer);
    _bitmap = {makeBuffer(), makeBuffer()};
    _sprite->addChild(_bitmap[0]);
    _bitmap[0]->setVisible(true);
    _sprite->addChild(_bitmap[1]);
    _bitmap[1]->setVisible(false);
    _clearedAt = {_bitmap[0]->bitmapData()->version(), _bitmap[1]->bitmapData()->version()};
    _bitmapAdvance.clear();
    _layerClearedAt.clear();
    addAdvancePair();
    FP::buffer = _bitmap[0]->bitmapData();
    _width = FP::width;
    _height = FP::height;
    _advanced = 0;
    _current = 0;
    _shown = 0;
    _shownLayers = 0;
    _graphicsAdded = 0;
}

void Screen::swap() {
    _current = 1 - _current;
    auto c = static_cast<size_t>(_current);
    FP::buffer = _bitmap[c]->bitmapData();
    // Opacity set during an earlier frame would otherwise carry over, as the bitmaps are reused.
    _bitmap[c]->setAlpha(1);
    for (auto& pair : _bitmapAdvance) pair[c]->setAlpha(1);
    _graphicContainer->setAlpha(1);
    // The application shows its display objects again during each render
    // (addGraphic); those it does not go at the redraw.
    _graphicsAdded = 0;
    _advanced = 0;
}

void Screen::refresh() {
    if (!FP::buffer) return;
    FP::buffer->fillRect(FP::bounds, 0x00000000);
    const auto c = static_cast<size_t>(_current);
    // The version is read after the fill, so the clearing itself does not count as drawing. When
    // FP::buffer is a layer or some other bitmap, the main buffer's mark stays as it was.
    if (FP::buffer == _bitmap[c]->bitmapData()) _clearedAt[c] = FP::buffer->version();
}

void Screen::advance() {
    // The first advance of a frame uses layer 0, the second layer 1, which is created here if no
    // earlier frame needed it. Layers are then kept for later frames until a resize.
    if (static_cast<size_t>(_advanced) >= _bitmapAdvance.size()) addAdvancePair();
    const auto layer = static_cast<size_t>(_advanced);
    const auto c = static_cast<size_t>(_current);
    FP::buffer = _bitmapAdvance[layer][c]->bitmapData();
    ++_advanced;
    FP::buffer->fillRect(FP::bounds, 0x00000000);
    _layerClearedAt[layer][c] = FP::buffer->version();
}

void Screen::setLayerAlpha(double alpha) {
    auto c = static_cast<size_t>(_current);
    // Before any advance, the display objects and the main buffer fade together. Afterwards
    // _advanced - 1 is the layer being drawn: after two advances, layer 1.
    if (_advanced == 0) {
        _graphicContainer->setAlpha(alpha);
        _bitmap[c]->setAlpha(alpha);
    } else {
        _bitmapAdvance[static_cast<size_t>(_advanced - 1)][c]->setAlpha(alpha);
    }
}

// `layers` must not exceed the number of existing pairs, as it bounds the index into both vectors.
bool Screen::clear(size_t b, int32_t layers) const {
    if (_bitmap[b]->bitmapData()->version() != _clearedAt[b]) return false;
    for (size_t i = 0; i < static_cast<size_t>(layers); ++i)
        if (_bitmapAdvance[i][b]->bitmapData()->version() != _layerClearedAt[i][b]) return false;
    return true;
}

void Screen::redraw() {
    // The objects shown in this frame fill the first _graphicsAdded places, so everything from
    // that index on is left over from before. This runs ahead of the early return, since display
    // objects can change while the buffers stay empty.
    _graphicContainer->removeChildren(_graphicsAdded);
    auto c = static_cast<size_t>(_current);
    // Transparent buffers look alike whatever their opacity: the display
    // keeps the one it has.
    if (clear(c, _advanced) && clear(_shown, _shownLayers)) return;
    _bitmap[c]->setVisible(true);
    for (size_t i = 0; i < static_cast<size_t>(_advanced); ++i) _bitmapAdvance[i][c]->setVisible(true);
    // Layers of this buffer that went unused stay hidden from the previous redraw.
    _bitmap[1 - c]->setVisible(false);
    for (auto& pair : _bitmapAdvance) pair[1 - c]->setVisible(false);
    for (size_t i = static_cast<size_t>(_advanced); i < _bitmapAdvance.size(); ++i) _bitmapAdvance[i][c]->setVisible(false);
    // Recorded only when the display really switched, so after skipped frames this still names the
    // visible buffer.
    _shown = c;
    _shownLayers = _advanced;
}

bool Screen::takeInPlace(const platform::DisplayObject* object) {
    // Most frames show the same objects in the same order as the last:
    // each is found already in its place, without a search.
    const auto& shown = _graphicContainer->children();
    // The count doubles as the index where the next object is expected.
    if (static_cast<size_t>(_graphicsAdded) >= shown.size() || shown[static_cast<size_t>(_graphicsAdded)].get() != object)
        return false;
    ++_graphicsAdded;
    return true;
}

void Screen::addGraphic(const std::shared_ptr<platform::DisplayObject>& object) {
    if (object && !takeInPlace(object.get())) place(object);
}

// Keeps the objects shown so far at the front, in order. With A, B, C in the container and a frame
// that shows A then C, C moves from index 2 to 1 and the count becomes 2, leaving B for redraw to
// remove. Showing A, B, A moves A to index 1 and leaves the count at 2.
void Screen::place(const std::shared_ptr<platform::DisplayObject>& object) {
    platform::DisplayObjectContainer& container = *_graphicContainer;
    const int at = container.getChildIndex(object.get());
    if (at >= 0 && at < _graphicsAdded) {
        // Shown twice in one frame: it lies where it was shown last.
        container.setChildIndex(object, _graphicsAdded - 1);
        return;
    }
    if (at >= 0) container.setChildIndex(object, _graphicsAdded); // unchanged when already in its place
    else container.addChildAt(object, _graphicsAdded);
    ++_graphicsAdded;
}

// Scales and rotates about the origin, then puts the origin back at its scaled place plus the
// position. With originX 100, scaleX 2, scale 1 and x 10, tx goes from -200 to 10 when the angle
// is 0, so the origin matters only once the screen turns.
void Screen::update() {
    // An earlier rotation leaves values in b and c, so they are reset before the matrix is
    // rebuilt.
    _matrix.b = _matrix.c = 0;
    _matrix.a = _scaleX * _scale;
    _matrix.d = _scaleY * _scale;
    _matrix.tx = -_originX * _matrix.a;
    _matrix.ty = -_originY * _matrix.d;
    if (_angle != 0) _matrix.rotate(_angle);
    _matrix.tx += _originX * _scaleX * _scale + _x;
    _matrix.ty += _originY * _scaleY * _scale + _y;
    _sprite->setTransformMatrix(_matrix);
}

std::shared_ptr<graphics::Image> Screen::capture() const {
    // Cloning keeps the image unchanged when the buffer is drawn into again. Advance layers and
    // display objects are not part of it.
    return std::make_shared<graphics::Image>(_bitmap[static_cast<size_t>(_current)]->bitmapData()->clone());
}

int32_t Screen::set_x(int32_t value) {
    if (_x == value) return value;
    _x = value;
    update();
    return value;
}

int32_t Screen::set_y(int32_t value) {
    if (_y == value) return value;
    _y = value;
    update();
    return value;
}

int32_t Screen::set_originX(int32_t value) {
    if (_originX == value) return value;
    _originX = value;
    update();
    return value;
}

int32_t Screen::set_originY(int32_t value) {
    if (_originY == value) return value;
    _originY = value;
    update();
    return value;
}

// A NaN never equals the stored value, so writing one always rebuilds.
double Screen::set_scaleX(double value) {
    if (_scaleX == value) return value;
    _scaleX = value;
    update();
    return value;
}

double Screen::set_scaleY(double value) {
    if (_scaleY == value) return value;
    _scaleY = value;
    update();
    return value;
}

double Screen::set_scale(double value) {
    if (_scale == value) return value;
    _scale = value;
    update();
    return value;
}

double Screen::get_angle() const { return _angle * FP::DEG; }

double Screen::set_angle(double value) {
    // Stored and compared in radians, while callers pass and read degrees.
    double radians = value * FP::RAD;
    if (_angle == radians) return value;
    _angle = radians;
    update();
    return value;
}

uint32_t Screen::set_color(uint32_t value) {
    // The alpha byte is forced to opaque, yet the caller gets its own value back: 0x00FF00 is
    // stored as 0xFF00FF00 and returned as 0x00FF00.
    _color = value | 0xFF000000;
    return value;
}

bool Screen::get_smoothing() const { return _bitmap[0]->smoothing(); }

// Both buffers must match, or the picture would alternate between smoothed and unsmoothed; the
// getter reads only buffer 0.
bool Screen::set_smoothing(bool value) {
    _bitmap[1]->setSmoothing(value);
    _bitmap[0]->setSmoothing(value);
    return value;
}

int32_t Screen::get_mouseX() const { return detail::round(_sprite->mouseX()); }
int32_t Screen::get_mouseY() const { return detail::round(_sprite->mouseY()); }

std::array<int32_t, 2> Screen::get_mouse() const {
    const platform::Stage* stage = _sprite->stage();
    // Off the stage there is no pointer to read, so the answer is 0, 0.
    if (!stage) return {0, 0};
    const platform::Point p = _sprite->globalToLocal({stage->stageMouseX(), stage->stageMouseY()});
    return {detail::round(p.x), detail::round(p.y)};
}

const PropertyTable& Screen::properties() const { return classProperties(); }

const PropertyTable& Screen::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .property<Screen>("x", &Screen::get_x, &Screen::set_x)
                                           .property<Screen>("y", &Screen::get_y, &Screen::set_y)
                                           .property<Screen>("originX", &Screen::get_originX, &Screen::set_originX)
                                           .property<Screen>("originY", &Screen::get_originY, &Screen::set_originY)
                                           .property<Screen>("scaleX", &Screen::get_scaleX, &Screen::set_scaleX)
                                           .property<Screen>("scaleY", &Screen::get_scaleY, &Screen::set_scaleY)
                                           .property<Screen>("scale", &Screen::get_scale, &Screen::set_scale)
                                           .property<Screen>("angle", &Screen::get_angle, &Screen::set_angle)
                                           .add("color",
                                                [](Object& o) {
                                                    // By name the colour is a signed integer, so the
                                                    // default 0xFFFDFDFD reads as -131587; the setter
                                                    // casts it back to the same bits.
                                                    return Dynamic(static_cast<int32_t>(static_cast<Screen&>(o).get_color()));
                                                },
                                                [](Object& o, const Dynamic& v) {
                                                    static_cast<Screen&>(o).set_color(static_cast<uint32_t>(v.toInt()));
                                                })
                                           .property<Screen>("smoothing", &Screen::get_smoothing, &Screen::set_smoothing)
                                           .readOnly<Screen>("width", &Screen::get_width)
                                           .readOnly<Screen>("height", &Screen::get_height)
                                           .readOnly<Screen>("mouseX", &Screen::get_mouseX)
                                           .readOnly<Screen>("mouseY", &Screen::get_mouseY);
    return table;
}

} // namespace net::reruveruz
