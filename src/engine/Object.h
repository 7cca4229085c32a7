#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/PropertyTable.h"

namespace net::reruveruz {

// Base of every engine object whose members can be reached by name: the
// property tweens, option records and the debug console's watch list read
// and write through this interface. A class exposes its members by
// overriding properties() with its own table, chained to its base's.
class Object {
public:
    virtual ~Object() = default;

    // The table of this object's run-time class.
    virtual const PropertyTable& properties() const { return classProperties(); }
    // The (empty) table of the root class, the base of every other table.
    static const PropertyTable& classProperties();

    // A name the object lacks reads as null.
    virtual Dynamic getProperty(std::string_view name);
    // Writes through the setter. False when the object has no such member or
    // the member is read-only; a value of the wrong kind throws platform::Error.
    virtual bool setProperty(std::string_view name, const Dynamic& value);
    virtual bool hasProperty(std::string_view name) const;
    // Member names in declaration order.
    virtual std::vector<std::string> propertyNames() const;
};

} // namespace net::reruveruz
