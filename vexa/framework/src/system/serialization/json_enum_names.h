// Enumerations that travel as names: one table of (value, name) rows per enumeration and its
// strict or lenient reading. Include from source files that define forms.
//
//     const JsonEnumName<ElevatorDoor> kDoorNames[] = {{front_door, "front_door"}, ...};
//     return write_strict_name(kDoorNames, value);
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

template <typename E>
struct JsonEnumName {
    E value;
    const char* name;
};

namespace detail {

template <typename E, std::size_t N>
const char* find_enum_name(const JsonEnumName<E> (&names)[N], E value) {
    for (const JsonEnumName<E>& row : names) {
        if (row.value == value) {
            return row.name;
        }
    }
    return nullptr;
}

// Exact, case-sensitive match; null for a non-string or an unknown name.
template <typename E, std::size_t N>
const JsonEnumName<E>* find_enum_row(const JsonEnumName<E> (&names)[N], const Json::Value& json) {
    if (!json.isString()) {
        return nullptr;
    }
    const std::string name = json.asString();
    for (const JsonEnumName<E>& row : names) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace detail

// Strict: a value outside the table, a non-string and an unknown name throw
// std::invalid_argument "value".
template <typename E, std::size_t N>
Json::Value write_strict_name(const JsonEnumName<E> (&names)[N], E value) {
    const char* name = detail::find_enum_name(names, value);
    if (name == nullptr) {
        throw std::invalid_argument("value");
    }
    return Json::Value(name);
}

template <typename E, std::size_t N>
E read_strict_name(const JsonEnumName<E> (&names)[N], const Json::Value& json) {
    const JsonEnumName<E>* row = detail::find_enum_row(names, json);
    if (row == nullptr) {
        throw std::invalid_argument("value");
    }
    return row->value;
}

// Lenient: a value outside the table writes `fallbackName`; a non-string or an unknown name
// reads `fallback`.
template <typename E, std::size_t N>
Json::Value write_lenient_name(const JsonEnumName<E> (&names)[N], E value,
                               const char* fallbackName) {
    const char* name = detail::find_enum_name(names, value);
    return Json::Value(name != nullptr ? name : fallbackName);
}

template <typename E, std::size_t N>
E read_lenient_name(const JsonEnumName<E> (&names)[N], const Json::Value& json, E fallback) {
    const JsonEnumName<E>* row = detail::find_enum_row(names, json);
    return row != nullptr ? row->value : fallback;
}

// Record field form that uses the type's own Serializer: for enumerations whose form is a name,
// which a field would otherwise write as a number.
template <typename T>
struct JsonSerializerForm {
    static Json::Value write(const T& value) { return Serializer<T>::serialize(value); }
    static T read(const Json::Value& json) { return Serializer<T>::deserialize(json); }
};

}  // namespace vexa::system::serialization::json
