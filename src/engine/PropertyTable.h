#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Dynamic.h"

namespace net::reruveruz {

class Object;

// How a Dynamic becomes a member's type and back. Specialised for the kinds
// of value the engine's objects expose by name.
template <class V, class = void>
struct DynamicConv;

template <>
struct DynamicConv<Dynamic> {
    static Dynamic to(const Dynamic& v) { return v; }
    static Dynamic from(const Dynamic& v) { return v; }
};
template <>
struct DynamicConv<bool> {
    static Dynamic to(bool v) { return v; }
    static bool from(const Dynamic& v) { return v.toBool(); }
};
template <>
struct DynamicConv<int32_t> {
    static Dynamic to(int32_t v) { return v; }
    static int32_t from(const Dynamic& v) { return v.toInt(); }
};
template <>
struct DynamicConv<double> {
    static Dynamic to(double v) { return v; }
    static double from(const Dynamic& v) { return v.toDouble(); }
};
template <>
struct DynamicConv<std::string> {
    static Dynamic to(const std::string& v) { return v; }
    static std::string from(const Dynamic& v) { return v.toStringValue(); }
};
// Texts that may be null (an entity's type and name).
template <>
struct DynamicConv<std::optional<std::string>> {
    static Dynamic to(const std::optional<std::string>& v) { return v ? Dynamic(*v) : Dynamic(); }
    static std::optional<std::string> from(const Dynamic& v) {
        if (v.isNull()) return std::nullopt;
        return v.toStringValue();
    }
};
template <>
struct DynamicConv<Dynamic::Function> {
    static Dynamic to(const Dynamic::Function& v) { return v; }
    static Dynamic::Function from(const Dynamic& v) { return v.toFunction(); }
};
template <>
struct DynamicConv<Dynamic::EaseFunction> {
    static Dynamic to(const Dynamic::EaseFunction& v) { return v; }
    static Dynamic::EaseFunction from(const Dynamic& v) { return v.toEase(); }
};
template <class T>
struct DynamicConv<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static Dynamic to(const std::shared_ptr<T>& v) { return Dynamic(v); }
    static std::shared_ptr<T> from(const Dynamic& v) { return v.as<T>(); }
};

// The members of one class that can be read and written by name, in
// declaration order, after those of its base class. A read goes through the
// getter, a write through the setter; a read-only member has no setter.
//
// A class builds its table once:
//   static const PropertyTable table = PropertyTable(&Base::classProperties())
//       .field("x", &Thing::x)
//       .property("layer", &Thing::get_layer, &Thing::set_layer)
//       .readOnly("left", &Thing::get_left);
class PropertyTable {
public:
    using Getter = std::function<Dynamic(Object&)>;
    using Setter = std::function<void(Object&, const Dynamic&)>;
    struct Property {
        std::string name;
        Getter get;
        Setter set; // empty for read-only members
    };

    explicit PropertyTable(const PropertyTable* base = nullptr) : base_(base) {}

    // The member, this class's own first, then the base's; null when absent.
    const Property* find(std::string_view name) const;
    // Every name, base class first, each once, in declaration order.
    std::vector<std::string> names() const;

    PropertyTable& add(std::string name, Getter get, Setter set = nullptr);

    template <class T, class V>
    PropertyTable& field(std::string name, V T::*member) {
        return add(
            std::move(name), [member](Object& o) { return DynamicConv<V>::to(static_cast<T&>(o).*member); },
            [member](Object& o, const Dynamic& v) { static_cast<T&>(o).*member = DynamicConv<V>::from(v); });
    }

    template <class T, class V>
    PropertyTable& constant(std::string name, const V* value) {
        return add(std::move(name), [value](Object&) { return DynamicConv<V>::to(*value); });
    }

    template <class T, class G, class S>
    PropertyTable& property(std::string name, G getter, S setter) {
        using V = std::decay_t<std::invoke_result_t<G, T&>>;
        return add(
            std::move(name), [getter](Object& o) { return DynamicConv<V>::to(std::invoke(getter, static_cast<T&>(o))); },
            [setter](Object& o, const Dynamic& v) { std::invoke(setter, static_cast<T&>(o), DynamicConv<V>::from(v)); });
    }

    template <class T, class G>
    PropertyTable& readOnly(std::string name, G getter) {
        using V = std::decay_t<std::invoke_result_t<G, T&>>;
        return add(std::move(name),
                   [getter](Object& o) { return DynamicConv<V>::to(std::invoke(getter, static_cast<T&>(o))); });
    }

private:
    const PropertyTable* base_;
    std::vector<Property> own_;
    std::unordered_map<std::string, size_t> index_;
};

} // namespace net::reruveruz
