/*
 * Looks names up from the most derived table down to the root, while listing them runs the other
 * way, from the root up.
 */
#include "engine/PropertyTable.h"

#include <algorithm>

namespace net::reruveruz {

const PropertyTable::Property* PropertyTable::find(std::string_view name) const {
    for (const PropertyTable* t = this; t; t = t->base_) {
        auto it = t->index_.find(std::string(name));
        if (it != t->index_.end()) return &t->own_[it->second];
    }
    return nullptr;
}

std::vector<std::string> PropertyTable::names() const {
    std::vector<std::string> out = base_ ? base_->names() : std::vector<std::string>{};
    // A redeclared name keeps its base position: base a, b and own b, c list as a, b, c.
    for (const auto& p : own_)
        if (std::find(out.begin(), out.end(), p.name) == out.end()) out.push_back(p.name);
    return out;
}

PropertyTable& PropertyTable::add(std::string name, Getter get, Setter set) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        own_[it->second] = Property{std::move(name), std::move(get), std::move(set)};
    } else {
        // The size before the push is the new member's slot.
        index_.emplace(name, own_.size());
        own_.push_back(Property{std::move(name), std::move(get), std::move(set)});
    }
    return *this;
}

} // namespace net::reruveruz
