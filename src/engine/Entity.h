#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/CollisionTypes.h"
#include "engine/Tweener.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz {

class Graphic;
class Mask;
class World;
namespace graphics {
class Image;
}

// A positioned object living in a world: position, hit box, an optional
// graphic and mask, a collision type, a render layer and a name. Worlds
// link it into their lists; its layer, type and name setters relink it at
// once while it is in one.
class Entity : public Tweener {
public:
    // The smallest layer; a layer is stored as layer − LOWEST_LAYER.
    static constexpr int32_t LOWEST_LAYER = -12;
    // Worlds index per-layer tables by layer directly, so the range is bounded
    // far above anything drawn to keep a stray value from allocating gigabytes.
    static constexpr int32_t HIGHEST_LAYER = 100000;

    explicit Entity(double x = 0, double y = 0, std::shared_ptr<Graphic> graphic = nullptr,
                    std::shared_ptr<Mask> mask = nullptr);
    ~Entity() override;

    void update() override {}
    // Called by the world once the entity is linked into its lists.
    virtual void added() {}
    // Draws the graphic against the camera of the entity's world.
    virtual void render();
    // Called by the world while unlinking the entity.
    void removed() {}

    // Appends to the graphic list the entity shows, making one when needed.
    std::shared_ptr<Graphic> addGraphic(std::shared_ptr<Graphic> graphic);
    // The entity's exact run-time class.
    std::type_index getClass() const { return typeid(*this); }

    World* get_world() const { return _world; }
    double get_halfWidth() const { return width * 0.5; }
    double get_halfHeight() const { return height * 0.5; }
    double get_centerX() const { return x - originX + width * 0.5; }
    double get_centerY() const { return y - originY + height * 0.5; }
    double get_left() const { return x - originX; }
    double get_right() const { return x - originX + width; }
    double get_top() const { return y - originY; }
    double get_bottom() const { return y - originY + height; }
    int32_t get_layer() const { return _layer + LOWEST_LAYER; }
    // Layers outside −12 … HIGHEST_LAYER are refused with platform::Error.
    int32_t set_layer(int32_t value);
    const std::optional<std::string>& get_type() const { return _type; }
    std::optional<std::string> set_type(std::optional<std::string> value);
    const std::shared_ptr<Mask>& get_mask() const { return _mask; }
    std::shared_ptr<Mask> set_mask(std::shared_ptr<Mask> value);
    const std::shared_ptr<Graphic>& get_graphic() const { return _graphic; }
    std::shared_ptr<Graphic> set_graphic(std::shared_ptr<Graphic> value);
    const std::optional<std::string>& get_name() const { return _name; }
    std::optional<std::string> set_name(std::optional<std::string> value);

    // ---- Collision and movement ----
    // Each test places the entity at (x, y) for its duration and puts it
    // back. Entity-to-entity overlaps are strict (touching edges do not
    // hit); rectangle tests count touching edges.

    // The first collidable entity of the type (not this one) hit at (x, y).
    Entity* collide(const std::string& type, double x, double y);
    // The types in order; the first type that yields a hit decides.
    Entity* collideTypes(const CollisionTypes& types, double x, double y);
    // e when this entity at (x, y) hits it and e is collidable.
    Entity* collideWith(Entity& e, double x, double y);
    bool collideRect(double x, double y, double rX, double rY, double rWidth, double rHeight);
    // Left and top edges of the box included, right and bottom excluded.
    bool collidePoint(double x, double y, double pX, double pY);
    // Appends every hit entity of the type, in type-list order.
    void collideInto(const std::string& type, double x, double y, std::vector<std::shared_ptr<Entity>>& array);
    void collideTypesInto(const std::vector<std::string>& types, double x, double y,
                          std::vector<std::shared_ptr<Entity>>& array);
    double distanceFrom(const Entity& e, bool useHitboxes = false) const;
    double distanceToPoint(double px, double py, bool useHitbox = false) const;
    double distanceToRect(double rx, double ry, double rwidth, double rheight) const;
    // Moves by whole pixels, carrying the fraction to the next call. With
    // solid types the horizontal part runs first, then the vertical; each
    // stops flush against the first solid entity in its way. Without sweep
    // a free destination is reached even past solid entities between.
    void moveBy(double x, double y, const CollisionTypes& solidType = {}, bool sweep = false);
    void moveTo(double x, double y, const CollisionTypes& solidType = {}, bool sweep = false);
    // At most `amount` pixels towards the point (away from it when negative).
    void moveTowards(double x, double y, double amount, const CollisionTypes& solidType = {}, bool sweep = false);
    // Whether a move stops at e; true for every entity unless overridden.
    virtual bool moveCollideX(Entity& e);
    virtual bool moveCollideY(Entity& e);
    // When the box is wider than the room, the right (bottom) bound wins.
    void clampHorizontal(double left, double right, double padding = 0);
    void clampVertical(double top, double bottom, double padding = 0);
    void setHitbox(int32_t width = 0, int32_t height = 0, int32_t originX = 0, int32_t originY = 0);
    void setHitboxTo(const platform::Rectangle& o);
    void setHitboxTo(graphics::Image& o);
    // Any object: width, height and origin read by name where it has them.
    void setHitboxTo(Object& o);
    void setOrigin(int32_t x = 0, int32_t y = 0);
    void centerOrigin();
    // Whether the hit box (and mask) touches the view of the entity's world;
    // an entity in no world is seen through a camera at (0, 0).
    bool get_onCamera();

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool visible = true;
    bool collidable = true;
    // Engine internals the world's passes read for every entity every frame,
    // kept beside the flags above and the tween list before them: an idle
    // entity then costs those passes two cache lines at most.
    std::shared_ptr<Entity> _updateNext; // the update list owns the entities of a world
    std::shared_ptr<Graphic> _graphic;
    Entity* _renderPrev = nullptr;
    double x = 0;
    double y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    // Where render() draws; null means the screen buffer FP.buffer.
    std::shared_ptr<platform::BitmapData> renderTarget;

    // Engine internals: the world owns and writes the links.
    World* _world = nullptr;
    std::optional<std::string> _type;
    std::optional<std::string> _name;
    int32_t _layer = -LOWEST_LAYER;
    Entity* _updatePrev = nullptr;
    Entity* _renderNext = nullptr;
    Entity* _typePrev = nullptr;
    Entity* _typeNext = nullptr;
    std::shared_ptr<Entity> _recycleNext; // a recycled chain owns its entities
    // Whether the entity is parked in its class's recycled chain; the chain
    // test alone cannot tell the chain's last entity from a free one.
    bool _recycled = false;
    std::shared_ptr<Mask> HITBOX;
    std::shared_ptr<Mask> _mask;
    double _x = 0;
    double _y = 0;
    double _moveX = 0;
    double _moveY = 0;
    // The shared scratch points FP.point and FP.point2.
    platform::Point& _point;
    platform::Point& _camera;
};

} // namespace net::reruveruz
