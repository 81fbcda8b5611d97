// Enumerations that travel as names: one table of (value, name) rows per enumeration, rows in
// enumerator order, and one line that makes the table the enumeration's Serializer. Include from
// source files that define forms, inside namespace vexa::system::serialization::json:
//
//     constexpr JsonEnumName<ElevatorDoor> kDoorNames[] = {{ElevatorDoorFront, "front_door"}, ...};
//     VEXA_JSON_ENUM_NAMES(ElevatorDoor, kDoorNames, JsonStrictNames("value"));
//
// A field whose type has such a Serializer uses it without naming a form.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <json/value.h>

#include "system/serialization/json_serializer.h"

namespace vexa::system::serialization::json {

template <typename E>
struct JsonEnumName {
    E value;
    const char* name;
};

// True when every row's value is greater than the one before: each enumerator has one row, and
// the rows read in the order the enumeration declares them (bit order for flags).
template <typename E, std::size_t N>
constexpr bool json_enum_names_in_order(const JsonEnumName<E> (&names)[N]) {
    using Number = std::underlying_type_t<E>;
    for (std::size_t i = 1; i < N; ++i) {
        if (!(static_cast<Number>(names[i - 1].value) < static_cast<Number>(names[i].value))) {
            return false;
        }
    }
    return true;
}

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
// std::invalid_argument(error).
struct JsonStrictNames {
    explicit JsonStrictNames(const char* error) : error(error) {}

    template <typename E, std::size_t N>
    Json::Value write(const JsonEnumName<E> (&names)[N], E value) const {
        const char* name = detail::find_enum_name(names, value);
        if (name == nullptr) {
            throw std::invalid_argument(error);
        }
        return Json::Value(name);
    }
    template <typename E, std::size_t N>
    E read(const JsonEnumName<E> (&names)[N], const Json::Value& json) const {
        const JsonEnumName<E>* row = detail::find_enum_row(names, json);
        if (row == nullptr) {
            throw std::invalid_argument(error);
        }
        return row->value;
    }

    const char* error;
};

// Lenient: a value outside the table writes `fallbackName`; a non-string or an unknown name
// reads `fallback`. With textOnly(error), a non-string throws std::invalid_argument(error)
// instead.
template <typename E>
struct JsonLenientNames {
    JsonLenientNames(E fallback, const char* fallbackName)
        : fallback(fallback), fallbackName(fallbackName) {}

    JsonLenientNames textOnly(const char* error) const {
        JsonLenientNames names = *this;
        names.nonTextError = error;
        return names;
    }

    template <std::size_t N>
    Json::Value write(const JsonEnumName<E> (&names)[N], E value) const {
        const char* name = detail::find_enum_name(names, value);
        return Json::Value(name != nullptr ? name : fallbackName);
    }
    template <std::size_t N>
    E read(const JsonEnumName<E> (&names)[N], const Json::Value& json) const {
        if (nonTextError != nullptr && !json.isString()) {
            throw std::invalid_argument(nonTextError);
        }
        const JsonEnumName<E>* row = detail::find_enum_row(names, json);
        return row != nullptr ? row->value : fallback;
    }

    E fallback;
    const char* fallbackName;
    const char* nonTextError = nullptr;
};

template <typename E>
JsonLenientNames(E, const char*) -> JsonLenientNames<E>;

// Defines Serializer<Type> (declared in the type's form header) from a name table and its
// reading (JsonStrictNames or JsonLenientNames), and checks at compile time that the rows stand
// in enumerator order.
#define VEXA_JSON_ENUM_NAMES(Type, names, reading)                                            \
    static_assert(json_enum_names_in_order(names), #names " must stand in enumerator order"); \
    Json::Value Serializer<Type>::serialize(const Type& value) {                              \
        return reading.write(names, value);                                                   \
    }                                                                                         \
    Type Serializer<Type>::deserialize(const Json::Value& value) {                            \
        return reading.read(names, value);                                                    \
    }                                                                                         \
    static_assert(true, "")

}  // namespace vexa::system::serialization::json
