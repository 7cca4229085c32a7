#include "engine/World.h"

#include <algorithm>
#include <cmath>

#include "engine/FP.h"
#include "engine/Graphic.h"
#include "engine/IntMath.h"
#include "engine/Mask.h"
#include "engine/utils/Input.h"

namespace net::reruveruz {

std::unordered_map<std::type_index, std::shared_ptr<Entity>> World::_recycled;

World::World() = default;

World::~World() {
    // Lets go of the entities one by one (no chain of nested destructors),
    // and leaves any that live on elsewhere free to join another world.
    while (_updateFirst) {
        std::shared_ptr<Entity> e = std::move(_updateFirst);
        _updateFirst = std::move(e->_updateNext);
        if (_updateFirst) _updateFirst->_updatePrev = nullptr;
        e->_world = nullptr;
        e->_updatePrev = nullptr;
        e->_renderPrev = e->_renderNext = nullptr;
        e->_typePrev = e->_typeNext = nullptr;
    }
}

void World::update() {
    // Every frame this pass reads each entity and its graphic, most of them
    // idle and by then out of the processor's caches: one after the other
    // those reads would each wait the whole way to memory. So the entities
    // a few places ahead, and their graphics, are asked for early, from the
    // order kept beside the list, while the list stays as it was.
    if (_updateOrderStale) {
        _updateOrder.clear();
        for (Entity* e = _updateFirst.get(); e; e = e->_updateNext.get()) _updateOrder.push_back(e);
        _updateOrderStale = false;
    }
    constexpr size_t kEntityAhead = 8, kGraphicAhead = 4;
    size_t i = 0;
    // The pass goes by plain pointers. An entity taken out of the list
    // while the pass runs is kept alive by the world until the pass ends
    // (see removeUpdate), so the one whose update runs cannot be freed
    // under our feet, even by a world that applies its lists from inside it.
    ++_updatePasses;
    struct PassEnd {
        World& world;
        ~PassEnd() {
            if (--world._updatePasses == 0) world._unlinkedDuringPass.clear();
        }
    } passEnd{*this};
    for (Entity* e = _updateFirst.get(); e; e = e->_updateNext.get()) {
        // Only while the list is the order kept: an update can change it,
        // and the entities named there are then no longer sure to live.
        if (!_updateOrderStale && i < _updateOrder.size() && _updateOrder[i] == e) {
            if (i + kEntityAhead < _updateOrder.size()) {
                // The fields this pass reads span two cache lines at most.
                const char* ahead = reinterpret_cast<const char*>(_updateOrder[i + kEntityAhead]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            if (i + kGraphicAhead < _updateOrder.size())
                __builtin_prefetch(_updateOrder[i + kGraphicAhead]->_graphic.get());
            ++i;
        }
        if (e->active) {
            if (e->hasTweens()) e->updateTweens();
            e->update();
        }
        if (e->_graphic && e->_graphic->active) {
            // Held: its update may give the entity another graphic.
            std::shared_ptr<Graphic> g = e->_graphic;
            g->update();
        }
    }
}

void World::render() {
    // Farthest layer (largest index) first; within a layer from the back.
    for (size_t li = _layerList.size(); li-- > 0;) {
        if (li >= _layerList.size()) continue;
        int32_t index = _layerList[li];
        Entity* e = _renderLast[static_cast<size_t>(index)];
        while (e) {
            // As in update: the graphic of an entity two on is asked for
            // while this one draws. A drawing reads its placement, scale,
            // origin and picture, the first few lines of it; the entities
            // themselves are still near from the update pass.
            if (const Entity* next = e->_renderPrev)
                if (const Entity* after = next->_renderPrev)
                    if (const Graphic* g = after->_graphic.get()) {
                        const char* p = reinterpret_cast<const char*>(g);
                        __builtin_prefetch(p);
                        __builtin_prefetch(p + 64);
                        __builtin_prefetch(p + 128);
                        __builtin_prefetch(p + 191);
                    }
            if (e->visible) e->render();
            e = e->_renderPrev;
        }
    }
}

void World::updateLists() {
    // Each pass reads its queue's length afresh, so entities queued by a hook
    // during a pass over the same queue are handled in that pass.
    if (!_remove.empty()) {
        for (size_t i = 0; i < _remove.size(); ++i) {
            std::shared_ptr<Entity> e = _remove[i];
            if (!e) continue;
            if (!e->_world) {
                // Still waiting to be added: the addition is cancelled.
                auto it = std::find(_add.begin(), _add.end(), e);
                if (it != _add.end()) _add.erase(it);
                continue;
            }
            if (e->_world != this) continue;
            e->removed();
            e->_world = nullptr;
            removeUpdate(*e);
            removeRender(*e);
            if (e->_type) removeType(*e);
            if (e->_name) unregisterName(*e);
            if (e->autoClear && e->hasTweens()) e->clearTweens();
        }
        _remove = EntityList();
    }
    if (!_add.empty()) {
        for (size_t i = 0; i < _add.size(); ++i) {
            std::shared_ptr<Entity> e = _add[i];
            if (!e || e->_world) continue;
            addUpdate(e);
            addRender(*e);
            if (e->_type) addType(*e);
            if (e->_name) registerName(*e);
            e->_world = this;
            e->added();
        }
        _add = EntityList();
    }
    if (!_recycle.empty()) {
        for (size_t i = 0; i < _recycle.size(); ++i) {
            std::shared_ptr<Entity> e = _recycle[i];
            if (!e || e->_world || e->_recycleNext || e->_recycled) continue;
            std::shared_ptr<Entity>& head = _recycled[e->getClass()];
            e->_recycleNext = head;
            e->_recycled = true;
            head = e;
        }
        _recycle = EntityList();
    }
    if (_layerSort) {
        if (_layerList.size() > 1) FP::sort(_layerList, true);
        _layerSort = false;
    }
}

void World::removeAll() {
    for (std::shared_ptr<Entity> e = _updateFirst; e; e = e->_updateNext) _remove.push_back(e);
}

std::shared_ptr<Entity> World::addGraphic(std::shared_ptr<Graphic> graphic, int32_t layer, int32_t x, int32_t y) {
    auto e = std::make_shared<Entity>(x, y, std::move(graphic));
    if (layer != 0) e->set_layer(layer);
    e->active = false;
    _add.push_back(e);
    return e;
}

std::shared_ptr<Entity> World::addMask(std::shared_ptr<Mask> mask, const std::optional<std::string>& type,
                                       int32_t x, int32_t y) {
    auto e = std::make_shared<Entity>(x, y, nullptr, std::move(mask));
    if (type) e->set_type(type);
    e->active = e->visible = false;
    _add.push_back(e);
    return e;
}

std::shared_ptr<Entity> World::takeRecycled(std::type_index classType) {
    auto it = _recycled.find(classType);
    if (it == _recycled.end() || !it->second) return nullptr;
    std::shared_ptr<Entity> e = it->second;
    it->second = std::move(e->_recycleNext);
    e->_recycleNext = nullptr;
    e->_recycled = false;
    return e;
}

void World::clearRecycled(std::type_index classType) {
    auto it = _recycled.find(classType);
    if (it == _recycled.end()) return;
    std::shared_ptr<Entity> e = std::move(it->second);
    _recycled.erase(it);
    while (e) {
        std::shared_ptr<Entity> next = std::move(e->_recycleNext);
        e->_recycleNext = nullptr;
        e->_recycled = false;
        e = std::move(next);
    }
}

void World::clearRecycledAll() {
    while (!_recycled.empty()) clearRecycled(_recycled.begin()->first);
}

// ---- Links ----

void World::addUpdate(const std::shared_ptr<Entity>& e) {
    _updateOrderStale = true;
    e->_updateNext = _updateFirst;
    if (_updateFirst) _updateFirst->_updatePrev = e.get();
    e->_updatePrev = nullptr;
    _updateFirst = e;
    ++_count;
    ++_classCount[e->getClass()];
}

void World::removeUpdate(Entity& e) {
    // An entity that is not in this list has neither a predecessor nor the head.
    if (!e._updatePrev && _updateFirst.get() != &e) return;
    _updateOrderStale = true;
    std::shared_ptr<Entity>& holder = e._updatePrev ? e._updatePrev->_updateNext : _updateFirst;
    std::shared_ptr<Entity> self = holder; // keeps e alive until it is fully unlinked
    // An update pass may stand on e: it lives until the pass ends.
    if (_updatePasses > 0) _unlinkedDuringPass.push_back(self);
    if (e._updateNext) e._updateNext->_updatePrev = e._updatePrev;
    holder = e._updateNext;
    e._updateNext = nullptr;
    e._updatePrev = nullptr;
    --_count;
    --_classCount[e.getClass()];
}

void World::ensureLayer(int32_t index) {
    auto need = static_cast<size_t>(index) + 1;
    if (_renderFirst.size() < need) {
        _renderFirst.resize(need, nullptr);
        _renderLast.resize(need, nullptr);
        _layerCount.resize(need, 0);
    }
}

void World::addRender(Entity& e) {
    int32_t layer = e._layer;
    if (layer < 0) return; // unreachable through set_layer, which refuses such layers
    ensureLayer(layer);
    auto L = static_cast<size_t>(layer);
    if (Entity* f = _renderFirst[L]) {
        e._renderNext = f;
        f->_renderPrev = &e;
        ++_layerCount[L];
    } else {
        _renderLast[L] = &e;
        _layerList.push_back(layer);
        _layerSort = true;
        e._renderNext = nullptr;
        _layerCount[L] = 1;
    }
    _renderFirst[L] = &e;
    e._renderPrev = nullptr;
}

void World::removeRender(Entity& e) {
    int32_t layer = e._layer;
    if (layer < 0 || static_cast<size_t>(layer) >= _renderFirst.size()) return;
    auto L = static_cast<size_t>(layer);
    if (e._renderNext) e._renderNext->_renderPrev = e._renderPrev;
    else _renderLast[L] = e._renderPrev;
    if (e._renderPrev) {
        e._renderPrev->_renderNext = e._renderNext;
    } else {
        _renderFirst[L] = e._renderNext;
        if (!_renderFirst[L]) {
            // The layer is empty: its entry gives way to the list's last one.
            auto it = std::find(_layerList.begin(), _layerList.end(), layer);
            if (it != _layerList.end()) {
                if (_layerList.size() > 1) {
                    *it = _layerList.back();
                    _layerSort = true;
                }
                _layerList.pop_back();
            }
        }
    }
    --_layerCount[L];
    e._renderNext = nullptr;
    e._renderPrev = nullptr;
}

void World::addType(Entity& e) {
    const std::string& type = *e._type;
    Entity*& head = _typeFirst[type];
    if (head) {
        e._typeNext = head;
        head->_typePrev = &e;
        ++_typeCount[type];
    } else {
        e._typeNext = nullptr;
        _typeCount[type] = 1;
    }
    e._typePrev = nullptr;
    head = &e;
}

void World::removeType(Entity& e) {
    const std::string& type = *e._type;
    auto it = _typeFirst.find(type);
    if (it != _typeFirst.end() && it->second == &e) it->second = e._typeNext;
    if (e._typePrev) e._typePrev->_typeNext = e._typeNext;
    if (e._typeNext) e._typeNext->_typePrev = e._typePrev;
    e._typePrev = nullptr;
    e._typeNext = nullptr;
    --_typeCount[type];
}

void World::registerName(Entity& e) { _entityNames[*e._name] = &e; }

void World::unregisterName(Entity& e) {
    auto it = _entityNames.find(*e._name);
    if (it != _entityNames.end() && it->second == &e) _entityNames.erase(it);
}

int32_t World::get_mouseX() const {
    return detail::round(utils::Input::get_mouseX() + camera->x);
}

int32_t World::get_mouseY() const {
    return detail::round(utils::Input::get_mouseY() + camera->y);
}

const PropertyTable& World::properties() const { return classProperties(); }

const PropertyTable& World::classProperties() {
    static const PropertyTable table = PropertyTable(&Tweener::classProperties())
                                           .field("visible", &World::visible)
                                           .readOnly<World>("count", &World::get_count)
                                           .readOnly<World>("uniqueTypes", &World::get_uniqueTypes)
                                           .readOnly<World>("layers", &World::get_layers)
                                           .readOnly<World>("layerNearest", &World::get_layerNearest)
                                           .readOnly<World>("layerFarthest", &World::get_layerFarthest)
                                           .readOnly<World>("mouseX", &World::get_mouseX)
                                           .readOnly<World>("mouseY", &World::get_mouseY);
    return table;
}

} // namespace net::reruveruz
