#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ColorTransform.h"
#include "platform/EventDispatcher.h"
#include "platform/IBitmapDrawable.h"
#include "platform/Matrix.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

// cairo's own names, for the pictures passed through below.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class Bitmap;

class DisplayObjectContainer;
class Graphics;
class Stage;

namespace detail {
struct RenderWalk;
struct PixelRect;
}

// A node of the display list. Its placement (x, y, scale, rotation in
// degrees clockwise) is one matrix; alpha is the colour transform's alpha
// multiplier. Held by std::shared_ptr; a parent holds its children, a child
// points back at its parent without owning it.
class DisplayObject : public EventDispatcher, public IBitmapDrawable {
public:
    DisplayObject();
    ~DisplayObject() override;

    // The object as a container of others, or null (quicker than a cast on
    // paths walked every frame).
    virtual const DisplayObjectContainer* asContainer() const { return nullptr; }
    // This object as a Bitmap, without the cost of a cast (null: not one).
    virtual const Bitmap* asBitmap() const { return nullptr; }
    // Whether its own drawing, painted through `toPixels` with the colours
    // of `ct` and the normal blend, can be laid by layOver (with the
    // strength of `ct`'s alpha).
    virtual bool laysOver(const Matrix& toPixels, const ColorTransform& ct) const {
        (void)toPixels;
        (void)ct;
        return false;
    }
    // Lays its own drawing through `toPixels` (no colour transform but
    // `alpha`, the normal blend) over the plain 32-bit picture `frame`
    // (flushed) inside `areas`, which must not overlap: the very pixels
    // painting it there on the stage gives, by our own loops. False, having
    // laid nothing, for what is painted otherwise.
    virtual bool layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                         const std::vector<detail::PixelRect>& areas) const {
        (void)toPixels;
        (void)alpha;
        (void)frame;
        (void)areas;
        return false;
    }
    // The picture layOver lays through `toPixels` (ARGB32, flushed), its
    // corner at whole pixels (x, y) of the frame; no surface when it lays
    // none, or lays its drawing otherwise.
    struct LaidPicture {
        cairo_surface_t* surface = nullptr;
        int x = 0, y = 0;
    };
    virtual LaidPicture laidPicture(const Matrix& toPixels) const {
        (void)toPixels;
        return {};
    }

    double x() const { return matrix_.tx; }
    void setX(double value);
    double y() const { return matrix_.ty; }
    void setY(double value);
    double scaleX() const { return scaleX_; }
    void setScaleX(double value);
    double scaleY() const { return scaleY_; }
    void setScaleY(double value);
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    // Size of the bounds in the parent's coordinates. Setting it scales the object.
    virtual double width() const;
    virtual void setWidth(double value);
    virtual double height() const;
    virtual void setHeight(double value);

    double alpha() const { return colorTransform_.alphaMultiplier; }
    void setAlpha(double value);
    bool visible() const { return visible_; }
    void setVisible(bool value);
    // A BlendMode name; "" and "normal" draw normally. "layer" composes the
    // object's children in a layer of their own before it is laid down.
    const std::string& blendMode() const { return blendMode_; }
    void setBlendMode(const std::string& mode);
    const std::string& name() const { return name_; }
    void setName(const std::string& value) { name_ = value; }

    // The placement as a matrix (the object's `transform.matrix`).
    const Matrix& transformMatrix() const { return matrix_; }
    void setTransformMatrix(const Matrix& m);
    // The object's own colour transform (`transform.colorTransform`); alpha included.
    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct);
    // Local to stage (or to the top of the tree when not on a stage).
    Matrix concatenatedMatrix() const;

    // Bounds of the object and its children in the coordinates of `space`
    // (nullptr or the object itself: its own coordinates). getRect leaves out strokes.
    Rectangle getBounds(const DisplayObject* space) const;
    Rectangle getRect(const DisplayObject* space) const;
    Point globalToLocal(const Point& stagePoint) const;
    Point localToGlobal(const Point& localPoint) const;
    // The pointer's position in this object's coordinates.
    double mouseX() const;
    double mouseY() const;
    // Stage coordinates; with shapeFlag the drawn shape, otherwise the bounds.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const;
    // The topmost container above this object (itself when it has no parent).
    DisplayObject* root() const;

    // Only the parts of this object under the mask's drawn shape show.
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> maskObject);
    // Accepted for compatibility; drawing is cached where useful anyway.
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool value) { cacheAsBitmap_ = value; }
    // Shows only this rectangle of the object, moved to its origin.
    const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
    void setScrollRect(const std::optional<Rectangle>& rect);

    std::shared_ptr<DisplayObject> sharedDisplayObject();

    void drawInto(detail::RenderState& state) const override;
    Rectangle drawableBounds() const override { return getBounds(this); }

protected:
    friend class DisplayObjectContainer;
    friend class Graphics;
    friend struct detail::RenderWalk;

    EventDispatcher* eventParent() const override;
    void listenersChanged(const std::string& type, bool any) override;

    // Bounds of the object's own drawing (not its children) in its own coordinates.
    virtual Rectangle contentBounds(bool withStrokes) const;
    // True when the object's own drawing covers the local point.
    virtual bool contentHit(double localX, double localY, bool shapeFlag) const;
    // Paints the object's own drawing (not its children).
    virtual void renderContent(detail::RenderState& state) const;
    // A key of what renderContent paints (0: nothing): equal keys paint alike
    // under equal states.
    virtual uint64_t contentKey() const { return 0; }
    // Local bounds of every pixel renderContent can touch under `toPixels`.
    virtual Rectangle contentPaintBounds(const Matrix& toPixels) const {
        (void)toPixels;
        return contentBounds(true);
    }
    // Marks the picture as changed so the stage draws again, and this
    // object's branch as the place of the change.
    void invalidate() const;

    bool boundsIncludingChildren(const Matrix& toSpace, bool withStrokes, Rectangle& out) const;

private:
    void rebuildMatrix();
    Rectangle boundsIn(const DisplayObject* space, bool withStrokes) const;

    DisplayObjectContainer* parent_ = nullptr;
    Matrix matrix_;
    double scaleX_ = 1;
    double scaleY_ = 1;
    double rotation_ = 0;
    ColorTransform colorTransform_;
    bool visible_ = true;
    bool cacheAsBitmap_ = false;
    std::string blendMode_;
    std::string name_;
    std::shared_ptr<DisplayObject> mask_;
    int maskUsers_ = 0; // objects using this one as their mask; a mask is not drawn itself
    std::optional<Rectangle> scrollRect_;
    // The state the stage last collected this object in, and that state's
    // key: most objects are collected alike frame after frame.
    struct StateMemo {
        Matrix matrix;
        ColorTransform colorTransform;
        int op = -1;
        uint64_t clipKey = 0;
        uint64_t key = 0;
    };
    mutable StateMemo stateMemo_;
    // What the stage's walk of the display list knows of this object's
    // branch, so that a branch in which nothing changed can take its items
    // from the last frame instead of being walked again.
    struct WalkMemo {
        uint64_t changedAt = 0; // the change that last touched this branch
        uint64_t walk = 0;      // this object's last walk of its children
        uint64_t placedBy = 0;  // the parent's walk that placed this object's items
        uint32_t offset = 0;    // where they start, from the start of the parent's
        uint32_t count = 0;
        bool takeable = false;  // none of them is a layer (made from what lies inside)
        // The state the last walk collected the children in.
        Matrix matrix;
        ColorTransform colorTransform;
        int op = -1;
        int clip[4] = {0, 0, 0, 0};
        uint64_t clipKey = 0;
    };
    mutable WalkMemo walkMemo_;
};

} // namespace platform
