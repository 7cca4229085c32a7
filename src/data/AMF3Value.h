#pragma once

#include <cstdint>

// One decoded AMF3 value. Booleans, numbers and dates are held here; text,
// byte arrays, XML and the values that hold other values are indexes into
// the AMF3Document they came from. So a reference in the file costs one of
// these, never a copy of what it refers to, and a value can hold itself
// without any ownership cycle.
struct AMF3Value {
    enum class Type : std::uint8_t {
        Null,      // undefined and null
        Boolean,
        Number,    // integers and doubles
        Text,
        Date,      // `number`: milliseconds since 1970-01-01 UTC
        Array,     // a dense part and a named part
        List,      // only the dense part of an array (the value of a top-level pair)
        Object,    // named members: anonymous and typed objects, dictionaries
        ByteArray,
        Xml,
    };

    Type type = Type::Null;
    bool boolean = false;
    // A Number that the file wrote as an AMF3 integer.
    bool integer = false;
    double number = 0;
    // Text, ByteArray, Xml: the document's text index. Array, List, Object:
    // the document's node index.
    std::uint32_t index = 0;
};
