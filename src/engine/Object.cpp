/*
 * Answers reads, writes and queries by name from the table that the virtual properties() returns,
 * so a subclass only has to supply its table.
 */
#include "engine/Object.h"

namespace net::reruveruz {

const PropertyTable& Object::classProperties() {
    // Derived tables keep a pointer to this one, so it has to stay at one address.
    static const PropertyTable table;
    return table;
}

Dynamic Object::getProperty(std::string_view name) {
    const auto* p = properties().find(name);
    return p ? p->get(*this) : Dynamic();
}

bool Object::setProperty(std::string_view name, const Dynamic& value) {
    const auto* p = properties().find(name);
    if (!p || !p->set) return false;
    p->set(*this, value);
    return true;
}

bool Object::hasProperty(std::string_view name) const { return properties().find(name) != nullptr; }

std::vector<std::string> Object::propertyNames() const { return properties().names(); }

} // namespace net::reruveruz
