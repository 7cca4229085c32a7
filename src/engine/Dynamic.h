#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace net::reruveruz {

class Object;

// A value read or written by name: null, a Boolean, a 32-bit integer, a
// double, a text, an engine object, a callback or an easing function.
// Records such as tween options and property targets are built from these.
class Dynamic {
public:
    using Function = std::function<void()>;
    using EaseFunction = std::function<double(double)>;

    Dynamic() = default;
    Dynamic(std::nullptr_t) {}
    Dynamic(bool value) : v_(value) {}
    Dynamic(int32_t value) : v_(value) {}
    Dynamic(double value) : v_(value) {}
    Dynamic(const char* value) : v_(std::string(value)) {}
    Dynamic(std::string value) : v_(std::move(value)) {}
    Dynamic(std::shared_ptr<Object> value);
    template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
    Dynamic(std::shared_ptr<T> value) : Dynamic(std::static_pointer_cast<Object>(std::move(value))) {}
    Dynamic(Function value);
    Dynamic(EaseFunction value);
    Dynamic(double (*value)(double)) : Dynamic(value ? EaseFunction(value) : EaseFunction()) {}

    bool isNull() const { return v_.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int32_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    // An integer or a double: what property tweens accept.
    bool isNumeric() const { return isInt() || isFloat(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }
    bool isFunction() const { return std::holds_alternative<Function>(v_); }
    bool isEase() const { return std::holds_alternative<EaseFunction>(v_); }

    // Conversions. A wrong kind throws platform::Error naming what was
    // expected, so a bad record never turns into a silent zero.
    double toDouble() const;
    // Doubles are truncated towards zero; out-of-range values are refused.
    int32_t toInt() const;
    bool toBool() const;
    const std::string& toStringValue() const;
    // Null, or the object when it is one (no error).
    std::shared_ptr<Object> toObject() const;
    template <class T>
    std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(toObject());
    }
    // Null when the value is not a callback / not an easing function.
    Function toFunction() const;
    EaseFunction toEase() const;

    // The value as text, as a log line shows it: "null", "true", "12",
    // "0.5", the text itself, or "[object]" / "[function]".
    std::string toString() const;

    // Equal kinds and equal values; objects and functions compare by
    // identity (functions never compare equal unless both are empty).
    bool operator==(const Dynamic& other) const;

private:
    std::variant<std::monostate, bool, int32_t, double, std::string, std::shared_ptr<Object>, Function,
                 EaseFunction>
        v_;
};

} // namespace net::reruveruz
