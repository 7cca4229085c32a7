#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/masks/Hitbox.h"

namespace net::reruveruz::masks {

// A compound mask: it hits when any of its members does, and keeps its own
// box as the bounding box of its Hitbox members, which always holds the
// entity's position (0, 0 in mask space).
class Masklist : public Hitbox {
public:
    static constexpr const char* CLASS_NAME = "net.reruveruz.masks.Masklist";

    explicit Masklist(const std::vector<std::shared_ptr<Mask>>& masks = {});
    ~Masklist() override;

    // Refuses a null mask and a list that would end up inside itself.
    std::shared_ptr<Mask> add(std::shared_ptr<Mask> mask);
    // Removes every occurrence; the removed masks lose their list and parent.
    std::shared_ptr<Mask> remove(const std::shared_ptr<Mask>& mask);
    // The index is taken modulo the member count (a negative one matches
    // nothing). The survivors end up in reverse order, and the removed mask
    // keeps its parent. Throws "Mod by 0 Error." on an empty list.
    void removeAt(int32_t index);
    // The removed masks keep their parent.
    void removeAll();
    // Null for a negative index; throws "Mod by 0 Error." on an empty list.
    std::shared_ptr<Mask> getMask(int32_t index) const;

    bool collide(Mask& mask) override;
    bool collideMasklist(Masklist& other) override;
    void assignTo(Entity* parent) override;
    void update() override;
    void renderDebug(platform::Graphics& graphics) override;

    int32_t get_count() const { return _count; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    std::vector<std::shared_ptr<Mask>> _masks;
    std::vector<std::shared_ptr<Mask>> _temp;
    int32_t _count = 0;
};

} // namespace net::reruveruz::masks
