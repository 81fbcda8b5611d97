// Member forms of the motion option records: settings read only when the JSON value has the
// expected kind (anything else leaves them unset, or at a fixed fallback). Include only from the
// source files that define the motion forms.
#pragma once

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json::detail {

// An optional number, read only from a JSON number (an integer type truncates a real).
template <typename T>
struct JsonIfNumberForm {
    static Json::Value write(T value) { return JsonForm<T>::write(value); }
    static boost::optional<T> read(const Json::Value& json) {
        return json.isNumeric() ? boost::optional<T>(JsonForm<T>::read(json)) : boost::none;
    }
};

// An optional 32-bit integer, read only from a JSON integer that fits (2.0 does, 2.5 does not).
struct JsonIfInt32Form {
    static Json::Value write(std::int32_t value) { return Json::Value(value); }
    static boost::optional<std::int32_t> read(const Json::Value& json) {
        return json.isInt() ? boost::optional<std::int32_t>(json.asInt()) : boost::none;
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

}  // namespace vexa::system::serialization::json::detail
