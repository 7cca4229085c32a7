#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Entity.h"
#include "engine/Tweener.h"
#include "platform/Point.h"

namespace net::reruveruz {

class Graphic;
class Mask;

// One screen of the game: owns its entities, updates them newest first,
// draws them layer by layer, and owns the camera the screen looks through.
// Additions, removals and recycling are queued and applied by updateLists,
// so entity code may add and remove entities while the lists are walked.
class World : public Tweener {
public:
    using EntityList = std::vector<std::shared_ptr<Entity>>;

    World();
    ~World() override;

    void update() override;
    virtual void begin() {}
    virtual void end() {}
    virtual void render();
    void focusGained() {}
    void focusLost() {}
    // Applies the queued removals, additions and recyclings, then the layer sort.
    void updateLists();

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> e) {
        _add.push_back(e);
        return e;
    }
    template <class T>
    std::shared_ptr<T> remove(std::shared_ptr<T> e) {
        _remove.push_back(e);
        return e;
    }
    void removeAll();
    template <class T>
    void addList(const std::vector<std::shared_ptr<T>>& list) {
        for (const auto& e : list) _add.push_back(e);
    }
    template <class T>
    void removeList(const std::vector<std::shared_ptr<T>>& list) {
        for (const auto& e : list) _remove.push_back(e);
    }
    // An inactive entity at (x, y) showing the graphic.
    std::shared_ptr<Entity> addGraphic(std::shared_ptr<Graphic> graphic, int32_t layer = 0, int32_t x = 0,
                                       int32_t y = 0);
    // An inactive, invisible entity at (x, y) with the mask and type.
    std::shared_ptr<Entity> addMask(std::shared_ptr<Mask> mask, const std::optional<std::string>& type,
                                    int32_t x = 0, int32_t y = 0);
    template <class T>
    std::shared_ptr<T> recycle(std::shared_ptr<T> e) {
        _recycle.push_back(e);
        _remove.push_back(e);
        return e;
    }
    // The most recently recycled T, or a new one; queued for addition unless told not to.
    template <class T>
    std::shared_ptr<T> create(bool addToWorld = true) {
        std::shared_ptr<Entity> e = takeRecycled(typeid(T));
        std::shared_ptr<T> t = e ? std::static_pointer_cast<T>(e) : std::make_shared<T>();
        if (addToWorld) _add.push_back(t);
        return t;
    }
    static void clearRecycled(std::type_index classType);
    template <class T>
    static void clearRecycled() {
        clearRecycled(typeid(T));
    }
    static void clearRecycledAll();

    // Link operations: used by updateLists and by the entity's setters.
    void addUpdate(const std::shared_ptr<Entity>& e);
    void removeUpdate(Entity& e);
    void addRender(Entity& e);
    void removeRender(Entity& e);
    void addType(Entity& e);
    void removeType(Entity& e);
    void registerName(Entity& e);
    void unregisterName(Entity& e);

    // ---- Queries ----
    // Only entities already in the world are seen. Layer arguments and
    // results are layer indices (layer + 12). Queries by type visit the
    // type's list from the entity linked most recently; by class and
    // getAll, the update list from the newest; getLayer, back to front.

    // The first collidable entity of the type containing the point.
    Entity* collidePoint(const std::string& type, double x, double y);
    // The first entity of the type touching the rectangle (collidable or not).
    Entity* collideRect(const std::string& type, double x, double y, double width, double height);
    // The first collidable entity of the type met stepping along the segment
    // `precision` pixels at a time; p receives the last free position.
    Entity* collideLine(const std::string& type, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                        int32_t precision = 1, platform::Point* p = nullptr);
    void collidePointInto(const std::string& type, double x, double y, EntityList& into);
    void collideRectInto(const std::string& type, double x, double y, double width, double height,
                         EntityList& into);
    // Nearest by squared distance; nothing 10000000 or more away is found,
    // and ties keep the earlier candidate.
    Entity* nearestToRect(const std::string& type, double x, double y, double width, double height,
                          const Entity* ignore = nullptr) const;
    Entity* nearestToEntity(const std::string& type, const Entity& e, bool useHitboxes = false) const;
    Entity* nearestToPoint(const std::string& type, double x, double y, bool useHitboxes = false) const;

    int32_t get_count() const { return _count; }
    int32_t typeCount(const std::string& type) const;
    // Entities whose exact class is classType.
    int32_t classCount(std::type_index classType) const;
    template <class T>
    int32_t classCount() const {
        return classCount(typeid(T));
    }
    int32_t layerCount(int32_t index) const;
    // Types ever counted, including those whose entities have all left.
    int32_t get_uniqueTypes() const { return static_cast<int32_t>(_typeCount.size()); }
    int32_t get_layers() const { return static_cast<int32_t>(_layerList.size()); }
    Entity* get_first() const { return _updateFirst.get(); }
    Entity* typeFirst(const std::string& type) const;
    // The first instance of T or of a subclass, newest first.
    template <class T>
    T* classFirst() const {
        for (Entity* e = _updateFirst.get(); e; e = e->_updateNext.get())
            if (auto* t = dynamic_cast<T*>(e)) return t;
        return nullptr;
    }
    Entity* layerFirst(int32_t index) const;
    Entity* layerLast(int32_t index) const;
    // These four read the layer list unsorted: between a change of the set
    // of layers and the next updateLists it may be out of order.
    Entity* get_nearest() const;
    Entity* get_farthest() const;
    int32_t get_layerNearest() const;
    int32_t get_layerFarthest() const;
    Entity* getInstance(const std::string& name) const;

    // Collections append after what `into` already holds. They hold the
    // entities, so a list kept past the frame stays safe to read.
    void getType(const std::string& type, EntityList& into) const;
    template <class T>
    void getClass(std::vector<std::shared_ptr<T>>& into) const {
        for (std::shared_ptr<Entity> e = _updateFirst; e; e = e->_updateNext)
            if (auto t = std::dynamic_pointer_cast<T>(e)) into.push_back(std::move(t));
    }
    void getLayer(int32_t index, EntityList& into) const;
    void getAll(EntityList& into) const;
    // The world's own hold on one of its entities (null for any other).
    std::shared_ptr<Entity> shared(const Entity* e) const;

    // Drawing order inside a layer; false for an entity of another world or
    // one already where it would go.
    bool bringToFront(Entity& e);
    bool sendToBack(Entity& e);
    bool bringForward(Entity& e);
    bool sendBackward(Entity& e);
    bool isAtFront(const Entity& e) const { return e._renderPrev == nullptr; }
    bool isAtBack(const Entity& e) const { return e._renderNext == nullptr; }

    static double squarePoints(double x1, double y1, double x2, double y2);
    static double squarePointRect(double px, double py, double rx, double ry, double rw, double rh);
    static double squareRects(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                              double h2);

    // The mouse in world coordinates.
    int32_t get_mouseX() const;
    int32_t get_mouseY() const;

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    bool visible = true;
    // Becomes FP.camera while the world is current (the same object).
    std::shared_ptr<platform::Point> camera = std::make_shared<platform::Point>();

    // Engine internals.
    EntityList _add;
    EntityList _remove;
    EntityList _recycle;
    std::shared_ptr<Entity> _updateFirst;
    // The update list in order, to ask for the entities a few places ahead
    // early (see update()); remade after the list changes.
    std::vector<Entity*> _updateOrder;
    bool _updateOrderStale = true;
    // Update passes under way (an update may run one of its own), and what
    // left the list during them.
    int _updatePasses = 0;
    std::vector<std::shared_ptr<Entity>> _unlinkedDuringPass;
    int32_t _count = 0;
    std::vector<Entity*> _renderFirst;
    std::vector<Entity*> _renderLast;
    std::vector<int32_t> _layerList;
    std::vector<int32_t> _layerCount;
    bool _layerSort = false;
    std::unordered_map<std::type_index, int32_t> _classCount;
    std::unordered_map<std::string, Entity*> _typeFirst;
    std::unordered_map<std::string, int32_t> _typeCount;
    std::unordered_map<std::string, Entity*> _entityNames;
    // Parked instances per class, shared by every world.
    static std::unordered_map<std::type_index, std::shared_ptr<Entity>> _recycled;

private:
    static std::shared_ptr<Entity> takeRecycled(std::type_index classType);
    // Swaps e with its front neighbour f in their layer.
    void swapWithFront(Entity& e, Entity& f);
    void ensureLayer(int32_t index);
};

} // namespace net::reruveruz
