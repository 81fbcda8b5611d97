// Named member forms for the wire quirks a field list passes as its third argument:
//
//     field("timeout_in_ms", options.timeout_in_ms, JsonIfInt32Form());
//
// The default kinds are in json_record.h; every other member form lives here. Include only from
// source files that define forms.
#pragma once

#include <cstdint>
#include <type_traits>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// An enumeration that travels as its number: a JSON integer, read with the library's integer
// conversion. Named at the field so that the choice shows in the field list.
template <typename E>
struct JsonEnumNumberForm {
    static_assert(std::is_enum<E>::value, "JsonEnumNumberForm is for enumerations");
    static Json::Value write(E value) { return Json::Value(static_cast<Json::Int>(value)); }
    static E read(const Json::Value& json) { return static_cast<E>(json.asInt()); }
};

// A 64-bit size, offset or timestamp that travels as a plain unsigned 32-bit number: the writer
// keeps the low 32 bits; the reader takes 0 to 2^32 - 1 and throws the library's logic error for
// a number outside it or a text.
struct JsonLow32Form {
    static Json::Value write(std::uint64_t value) {
        return Json::Value(static_cast<Json::UInt>(value & 0xFFFFFFFFu));
    }
    static std::uint64_t read(const Json::Value& json) { return json.asUInt(); }
};

// Optional settings read only when the JSON value has the expected kind: anything else leaves
// them unset (the peer then uses its default) instead of failing.

// An optional 32-bit integer, read only from a JSON integer that fits (2.0 does, 2.5 does not).
struct JsonIfInt32Form {
    static Json::Value write(std::int32_t value) { return Json::Value(value); }
    static boost::optional<std::int32_t> read(const Json::Value& json) {
        return json.isInt() ? boost::optional<std::int32_t>(json.asInt()) : boost::none;
    }
};

// An optional number, read only from a JSON number (an integer type truncates a real).
template <typename T>
struct JsonIfNumberForm {
    static Json::Value write(T value) { return JsonForm<T>::write(value); }
    static boost::optional<T> read(const Json::Value& json) {
        return json.isNumeric() ? boost::optional<T>(JsonForm<T>::read(json)) : boost::none;
    }
};

// An optional flag, read only from a JSON boolean.
struct JsonIfBoolForm {
    static Json::Value write(bool value) { return Json::Value(value); }
    static boost::optional<bool> read(const Json::Value& json) {
        return json.isBool() ? boost::optional<bool>(json.asBool()) : boost::none;
    }
};

// A flag that reads `Fallback` unless the JSON value is a boolean.
template <bool Fallback>
struct JsonBoolOrForm {
    static Json::Value write(bool value) { return Json::Value(value); }
    static bool read(const Json::Value& json) { return json.isBool() ? json.asBool() : Fallback; }
};

// Any JSON value (free-form event data, private configuration documents): written and read
// unchanged, null when absent.
struct JsonValueForm {
    static Json::Value write(const Json::Value& value) { return value; }
    static Json::Value read(const Json::Value& json) { return json; }
};

}  // namespace vexa::system::serialization::json
