#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace platform {
class Graphics;
}

namespace net::reruveruz {

class Entity;
namespace masks {
class Masklist;
}

// The base of every collision mask; used by itself it stands for its
// entity's plain hit box (every entity owns one, HITBOX).
//
// Two masks are tested through check tables: each mask holds, per other
// mask class (by full dotted name), the test of itself against a mask of
// that class. collide() uses this mask's row for the other's class, else
// the other's row for this class with the roles swapped, else answers false.
class Mask : public Object {
public:
    using Check = std::function<bool(Mask&)>;
    static constexpr const char* CLASS_NAME = "net.reruveruz.Mask";

    Mask();
    ~Mask() override = default;
    // The check table's tests are bound to this object.
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    virtual bool collide(Mask& mask);
    // The two parents' hit boxes overlap (edges that only touch do not).
    virtual bool collideMask(Mask& other);
    // Asks the list, which asks each of its members.
    virtual bool collideMasklist(masks::Masklist& other);
    // Attaches the mask to an entity (or detaches it with null); an attached
    // mask that is in no mask list then updates itself.
    virtual void assignTo(Entity* parent);
    virtual void update() {}
    virtual void renderDebug(platform::Graphics& graphics) { (void)graphics; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    Entity* parent = nullptr;
    masks::Masklist* list = nullptr;
    // The full dotted name of the most derived engine mask class.
    std::string _class;
    std::vector<std::pair<std::string, Check>> _check;

protected:
    // Enters (or replaces) the test against masks of the class `key`.
    void setCheck(std::string key, Check check);
    const Check* findCheck(std::string_view key) const;
};

} // namespace net::reruveruz
