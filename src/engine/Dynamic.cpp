/*
 * A value whose kind is known only at run time, with checked access to it. The number, Boolean and
 * text getters throw when the kind does not fit and use toString to name the value in the message,
 * whereas the object and function getters return null. Printing and comparing both choose by the
 * position of the held kind in the variant.
 */
#include "engine/Dynamic.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Object.h"
#include "platform/Error.h"

namespace net::reruveruz {

// A null pointer is not stored, so it does not pass for an "[object]"; the function constructors
// treat an empty function the same way.
Dynamic::Dynamic(std::shared_ptr<Object> value) {
    if (value) v_ = std::move(value);
}

Dynamic::Dynamic(Function value) {
    if (value) v_ = std::move(value);
}

Dynamic::Dynamic(EaseFunction value) {
    if (value) v_ = std::move(value);
}

double Dynamic::toDouble() const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) return *d;
    throw platform::Error("Expected a number, got " + toString() + ".");
}

// Doubles are cut towards zero: 2.9 gives 2 and -2.9 gives -2. The range check allows for this, so
// -2147483648.5 is accepted and becomes -2147483648.
int32_t Dynamic::toInt() const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Casting a NaN or an out-of-range double to an integer is undefined.
        if (!(*d > -2147483649.0 && *d < 2147483648.0))
            throw platform::Error("Expected a 32-bit integer, got " + toString() + ".");
        return static_cast<int32_t>(*d);
    }
    throw platform::Error("Expected an integer, got " + toString() + ".");
}

bool Dynamic::toBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    throw platform::Error("Expected a Boolean, got " + toString() + ".");
}

// The reference points into this value and is good only while it lives and keeps its text.
const std::string& Dynamic::toStringValue() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    throw platform::Error("Expected a text, got " + toString() + ".");
}

std::shared_ptr<Object> Dynamic::toObject() const {
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&v_)) return *o;
    return nullptr;
}

Dynamic::Function Dynamic::toFunction() const {
    if (auto* f = std::get_if<Function>(&v_)) return *f;
    return nullptr;
}

Dynamic::EaseFunction Dynamic::toEase() const {
    if (auto* f = std::get_if<EaseFunction>(&v_)) return *f;
    return nullptr;
}

std::string Dynamic::toString() const {
    // The case numbers follow the order of the variant's alternatives; reordering those means
    // changing this switch and the one in operator==.
    switch (v_.index()) {
    case 0: return "null";
    case 1: return std::get<bool>(v_) ? "true" : "false";
    case 2: return std::to_string(std::get<int32_t>(v_));
    case 3: {
        double d = std::get<double>(v_);
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
        // Whole values print without a fraction, the rest in the shortest
        // form that reads back to the same double.
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
        // The shortest form of a double takes at most 24 characters, so the conversion cannot run
        // out of room.
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, res.ptr);
    }
    case 4: return std::get<std::string>(v_);
    case 5: return "[object]";
    default: return "[function]";
    }
}

// Apart from the two number kinds, values of different kinds are unequal, so true does not equal
// 1. NaN is unequal even to itself.
bool Dynamic::operator==(const Dynamic& other) const {
    if (v_.index() != other.v_.index()) {
        // An integer and a double holding the same number are equal.
        if (isNumeric() && other.isNumeric()) return toDouble() == other.toDouble();
        return false;
    }
    switch (v_.index()) {
    case 0: return true;
    case 1: return std::get<bool>(v_) == std::get<bool>(other.v_);
    case 2: return std::get<int32_t>(v_) == std::get<int32_t>(other.v_);
    case 3: return std::get<double>(v_) == std::get<double>(other.v_);
    case 4: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    // Objects are equal only when they are the same instance; their contents are not compared.
    case 5: return std::get<std::shared_ptr<Object>>(v_) == std::get<std::shared_ptr<Object>>(other.v_);
    // Functions cannot be compared, so a function value is unequal even to its own copy.
    default: return false;
    }
}

} // namespace net::reruveruz
