#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Graphic.h"

namespace net::reruveruz::graphics {

// A graphic made of other graphics, updated and drawn in order, each offset
// by the list's position and seen through its scroll factors.
class Graphiclist : public Graphic {
public:
    using List = std::vector<std::shared_ptr<Graphic>>;

    explicit Graphiclist(const List& graphics = {});

    std::shared_ptr<Graphic> add(std::shared_ptr<Graphic> graphic);
    // Removes every occurrence.
    std::shared_ptr<Graphic> remove(const std::shared_ptr<Graphic>& graphic);
    // The index wraps past the end; a negative one removes nothing.
    void removeAt(int32_t index = 0);
    void removeAll();
    // `active` becomes whether any child is active.
    void updateCheck();

    void update() override;
    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override;

    // The list itself, not a copy.
    List& get_children() { return *_graphics; }
    int32_t get_count() const { return _count; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    // Held by pointer so a pass that is running when `remove` swaps in a new
    // list finishes on the list it started with.
    std::shared_ptr<List> _graphics = std::make_shared<List>();
    std::shared_ptr<List> _temp = std::make_shared<List>();
    int32_t _count = 0;
    platform::Point _camera;
};

} // namespace net::reruveruz::graphics
