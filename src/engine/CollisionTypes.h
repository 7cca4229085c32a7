#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace net::reruveruz {

// The collision types an operation tests against: none (null), one type, or
// several tried in order. Lets callers write moveBy(1, 0, "solid") or
// moveBy(1, 0, {"solid", "door"}).
struct CollisionTypes {
    CollisionTypes() = default;
    CollisionTypes(std::nullptr_t) {}
    CollisionTypes(const char* type) : given(type != nullptr) {
        if (type) types.emplace_back(type);
    }
    CollisionTypes(std::string type) : types{std::move(type)}, given(true) {}
    CollisionTypes(std::vector<std::string> list) : types(std::move(list)), given(true) {}
    CollisionTypes(std::initializer_list<std::string> list) : types(list), given(true) {}

    bool isNull() const { return !given; }

    std::vector<std::string> types;
    bool given = false;
};

} // namespace net::reruveruz
