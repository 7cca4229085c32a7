/*
 * Lets a graphic's position, scroll factors, flags and callback be read and written by name,
 * through one table chained to the root class's.
 */
#include "engine/Graphic.h"

namespace net::reruveruz {

const PropertyTable& Graphic::properties() const { return classProperties(); }

const PropertyTable& Graphic::classProperties() {
    // Built on the first call, then shared by all graphics. "assign" goes through its accessors,
    // unlike the plain fields.
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .field("active", &Graphic::active)
                                           .field("visible", &Graphic::visible)
                                           .field("x", &Graphic::x)
                                           .field("y", &Graphic::y)
                                           .field("scrollX", &Graphic::scrollX)
                                           .field("scrollY", &Graphic::scrollY)
                                           .field("relative", &Graphic::relative)
                                           .property<Graphic>("assign", &Graphic::get_assign, &Graphic::set_assign);
    return table;
}

} // namespace net::reruveruz
