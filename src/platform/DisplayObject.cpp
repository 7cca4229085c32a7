/*
 * Holds the placement, colour, mask and clip state of a node in the display tree and answers
 * questions of geometry about it. A setter that changes the picture ends in invalidate, which
 * stamps the node and its ancestors so that changed branches can be told from unchanged ones.
 * Bounds, hit tests and pointer positions combine the matrices from the node up through its
 * parents, and bounds also recurse down into children. Enter-frame listeners sit in a shared list
 * of raw pointers, which an object must leave before it is gone.
 */
#include "platform/DisplayObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/DisplayObjectContainer.h"
#include "platform/Stage.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/Paint.h"
#include "platform/detail/Renderer.h"
#include "platform/detail/EnterFrame.h"

namespace platform {

namespace detail {

// Display objects listening for "enterFrame", in the order they started to.
namespace {
// The list gives the order, the set below a quick membership test; setFrameListener changes both
// together, so they hold the same objects.
std::vector<DisplayObject*>& frameListeners() {
    static std::vector<DisplayObject*> list;
    return list;
}
std::unordered_set<DisplayObject*>& frameListenerSet() {
    static std::unordered_set<DisplayObject*> set;
    return set;
}
} // namespace

void broadcastEnterFrame() {
    // Dispatching can add to or erase from the live list, which would break a loop over it. An
    // object that starts listening during the broadcast waits for the next one.
    std::vector<DisplayObject*> snapshot = frameListeners();
    for (DisplayObject* o : snapshot) {
        // A listener may have destroyed or unsubscribed a later object.
        if (!frameListenerSet().count(o)) continue;
        // Holds the object for the whole dispatch, in case its own listener drops the last other
        // reference.
        auto keep = o->weak_from_this().lock();
        Event e(Event::ENTER_FRAME);
        o->dispatchEvent(e);
    }
}

} // namespace detail

namespace {

void setFrameListener(DisplayObject* o, bool on) {
    auto& set = detail::frameListenerSet();
    auto& list = detail::frameListeners();
    if (on) {
        if (set.insert(o).second) list.push_back(o);
    } else if (set.erase(o)) {
        list.erase(std::find(list.begin(), list.end(), o));
    }
}

} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    // Without this the list would keep a pointer to a freed object and the next broadcast would
    // dispatch to it.
    setFrameListener(this, false);
    if (mask_) {
        mask_->maskUsers_ = std::max(0, mask_->maskUsers_ - 1);
        mask_->invalidate(); // drawn again once nothing masks with it
    }
}

// Const because only the mutable memo is written. Stamping up to the root makes a container's
// changedAt cover changes deep inside it, so its stamp alone speaks for the whole branch.
void DisplayObject::invalidate() const {
    detail::markPlaceChanged();
    for (const DisplayObject* o = this; o; o = o->parent_) o->walkMemo_.changedAt = detail::g_placeCounter;
}

void DisplayObject::listenersChanged(const std::string& type, bool any) {
    if (type == Event::ENTER_FRAME) setFrameListener(this, any);
}

EventDispatcher* DisplayObject::eventParent() const { return parent_; }

// Turns scale and rotation into a to d and leaves tx and ty alone. Scales 2 and 3 at 90 degrees
// give a = 0, b = 2, c = -3, d = 0.
void DisplayObject::rebuildMatrix() {
    double r = std::fmod(rotation_, 360.0);
    // fmod keeps the sign, so -90 becomes 270 here and reaches the exact case for that turn.
    if (r < 0) r += 360;
    double cs, sn;
    // Quarter turns are exact, so turned pixels stay on the grid.
    if (r == 0) { cs = 1; sn = 0; }
    else if (r == 90) { cs = 0; sn = 1; }
    else if (r == 180) { cs = -1; sn = 0; }
    else if (r == 270) { cs = 0; sn = -1; }
    else {
        double rad = rotation_ * M_PI / 180;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    const double a = scaleX_ * cs, b = scaleX_ * sn, c = -scaleY_ * sn, d = scaleY_ * cs;
    // Setting a scale or turn the object already has shows nothing new.
    auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
    if (same(matrix_.a, a) && same(matrix_.b, b) && same(matrix_.c, c) && same(matrix_.d, d)) return;
    matrix_.a = a;
    matrix_.b = b;
    matrix_.c = c;
    matrix_.d = d;
    invalidate();
}

void DisplayObject::setX(double value) {
    if (matrix_.tx == value) return;
    matrix_.tx = value;
    invalidate();
}

void DisplayObject::setY(double value) {
    if (matrix_.ty == value) return;
    matrix_.ty = value;
    invalidate();
}

void DisplayObject::setScaleX(double value) {
    scaleX_ = value;
    rebuildMatrix();
}

void DisplayObject::setScaleY(double value) {
    scaleY_ = value;
    rebuildMatrix();
}

void DisplayObject::setRotation(double degrees) {
    // Kept in −180 … 180 like every reading of it.
    double r = std::fmod(degrees, 360.0);
    // 270 becomes -90 and -190 becomes 170, while 180 and -180 both stay as they are.
    if (r > 180) r -= 360;
    else if (r < -180) r += 360;
    rotation_ = r;
    rebuildMatrix();
}

// Takes the matrix as given and derives scale and rotation from it for the getters and later
// rebuilds. A skew lasts only until a scale or rotation setter rebuilds the matrix from these
// three numbers.
void DisplayObject::setTransformMatrix(const Matrix& m) {
    matrix_ = m;
    scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
    scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
    // A negative determinant means a mirrored object, and the flip is booked on scaleY. A
    // left-right mirror (-1, 0, 0, 1) thus reads as scaleY -1 at 180 degrees, which rebuilds to
    // the same matrix.
    if (m.a * m.d - m.b * m.c < 0) scaleY_ = -scaleY_;
    rotation_ = (m.a == 0 && m.b == 0) ? 0 : std::atan2(m.b, m.a) * 180 / M_PI;
    invalidate();
}

double DisplayObject::width() const {
    return detail::transformBounds(matrix_, getBounds(this)).width;
}

double DisplayObject::height() const {
    return detail::transformBounds(matrix_, getBounds(this)).height;
}

void DisplayObject::setWidth(double value) {
    Rectangle local = getBounds(this);
    if (local.width == 0) return;
    if (rotation_ == 0) {
        setScaleX(value / local.width);
    } else {
        double cur = width();
        if (cur != 0) setScaleX(scaleX_ * value / cur);
    }
}

void DisplayObject::setHeight(double value) {
    Rectangle local = getBounds(this);
    if (local.height == 0) return;
    if (rotation_ == 0) {
        setScaleY(value / local.height);
    } else {
        double cur = height();
        if (cur != 0) setScaleY(scaleY_ * value / cur);
    }
}

void DisplayObject::setAlpha(double value) {
    if (colorTransform_.alphaMultiplier == value) return;
    colorTransform_.alphaMultiplier = value;
    invalidate();
}

void DisplayObject::setVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    invalidate();
}

void DisplayObject::setBlendMode(const std::string& mode) {
    if (blendMode_ == mode) return;
    blendMode_ = mode;
    invalidate();
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
    colorTransform_ = ct;
    invalidate();
}

// maskUsers_ counts the objects that mask with this one, so replacing a mask lowers one count and
// raises another. Null takes the mask away; an object passed as its own mask is ignored.
void DisplayObject::setMask(std::shared_ptr<DisplayObject> maskObject) {
    if (maskObject.get() == this) return;
    // A mask is not drawn where it stands: both masks change their branches.
    if (mask_) {
        // The old mask is updated before mask_ is overwritten, since that may release its last
        // reference.
        mask_->maskUsers_ = std::max(0, mask_->maskUsers_ - 1);
        mask_->invalidate();
    }
    mask_ = std::move(maskObject);
    if (mask_) {
        ++mask_->maskUsers_;
        mask_->invalidate();
    }
    invalidate();
}

void DisplayObject::setScrollRect(const std::optional<Rectangle>& rect) {
    scrollRect_ = rect;
    invalidate();
}

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_ && !dynamic_cast<const Stage*>(o->parent_)) o = o->parent_;
    return const_cast<DisplayObject*>(o);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m;
    // The stage's own placement is not part of stage coordinates. Only a
    // root can be the stage, so only the root is asked.
    for (const DisplayObject* o = this; o && (o->parent_ || !dynamic_cast<const Stage*>(o)); o = o->parent_) {
        Matrix local = o->matrix_;
        // The scroll rectangle's corner moves to the object's origin before its own matrix
        // applies. With a rectangle at (10, 20), local point (10, 20) lands where (0, 0) would
        // have been.
        if (o->scrollRect_) local = detail::multiply(Matrix(1, 0, 0, 1, -o->scrollRect_->x, -o->scrollRect_->y), local);
        m.concat(local);
    }
    return m;
}

std::shared_ptr<DisplayObject> DisplayObject::sharedDisplayObject() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
}

Rectangle DisplayObject::contentBounds(bool) const { return {}; }
bool DisplayObject::contentHit(double, double, bool) const { return false; }
void DisplayObject::renderContent(detail::RenderState&) const {}

// Joins the boxes of the object's own drawing and of its children, mapped through toSpace. out is
// written only when the result is true, so an empty branch cannot pull the box towards (0, 0).
// Hidden children count too.
bool DisplayObject::boundsIncludingChildren(const Matrix& toSpace, bool withStrokes, Rectangle& out) const {
    bool any = false;
    Rectangle own = contentBounds(withStrokes);
    if (own.width > 0 || own.height > 0) {
        out = detail::transformBounds(toSpace, own);
        any = true;
    }
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this)) {
        for (const auto& child : c->children_) {
            Matrix m = child->matrix_;
            if (child->scrollRect_) m = detail::multiply(Matrix(1, 0, 0, 1, -child->scrollRect_->x, -child->scrollRect_->y), m);
            Rectangle r;
            if (child->scrollRect_) {
                // A scroll rectangle bounds the child by itself, so the child's content is not
                // walked, even when it is smaller or empty.
                const Rectangle& sr = *child->scrollRect_;
                r = detail::transformBounds(detail::multiply(m, toSpace), sr);
            } else if (!child->boundsIncludingChildren(detail::multiply(m, toSpace), withStrokes, r)) {
                continue;
            }
            if (!any) out = r;
            else {
                double x0 = std::min(out.x, r.x), y0 = std::min(out.y, r.y);
                double x1 = std::max(out.right(), r.right()), y1 = std::max(out.bottom(), r.bottom());
                out = {x0, y0, x1 - x0, y1 - y0};
            }
            any = true;
        }
    }
    return any;
}

Rectangle DisplayObject::boundsIn(const DisplayObject* space, bool withStrokes) const {
    // Stays the identity for the object's own coordinates. Otherwise points go up to stage
    // coordinates and down again through the inverse of the target's matrix, so both objects
    // should hang in the same tree.
    Matrix m;
    if (space && space != this) {
        Matrix inv = space->concatenatedMatrix();
        inv.invert();
        m = detail::multiply(concatenatedMatrix(), inv);
    }
    Rectangle r;
    if (!boundsIncludingChildren(m, withStrokes, r)) return {};
    return r;
}

Rectangle DisplayObject::getBounds(const DisplayObject* space) const { return boundsIn(space, true); }

Rectangle DisplayObject::getRect(const DisplayObject* space) const { return boundsIn(space, false); }

Point DisplayObject::globalToLocal(const Point& p) const {
    Matrix inv = concatenatedMatrix();
    inv.invert();
    return inv.transformPoint(p);
}

Point DisplayObject::localToGlobal(const Point& p) const { return concatenatedMatrix().transformPoint(p); }

double DisplayObject::mouseX() const {
    Stage* s = stage();
    return s ? globalToLocal({s->stageMouseX(), s->stageMouseY()}).x : 0;
}

double DisplayObject::mouseY() const {
    Stage* s = stage();
    return s ? globalToLocal({s->stageMouseX(), s->stageMouseY()}).y : 0;
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    if (shapeFlag) return detail::HitTester::hitsShape(*this, x, y);
    // The local box is boxed again on the stage, so a turned object also answers for the empty
    // corners around it.
    Rectangle r = getBounds(nullptr);
    Matrix m = concatenatedMatrix();
    return detail::transformBounds(m, r).contains(x, y);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    Rectangle a = detail::transformBounds(concatenatedMatrix(), getBounds(this));
    Rectangle b = detail::transformBounds(other.concatenatedMatrix(), other.getBounds(&other));
    return a.intersects(b);
}

void DisplayObject::drawInto(detail::RenderState& state) const { detail::Renderer::renderRoot(state, *this); }

} // namespace platform
