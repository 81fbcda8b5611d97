// The argument rules of the controller's operations, shared by every transport: how one value, a
// list or a set of named members becomes the JSON the controller reads. Scalars travel by the
// record mechanism's member forms, so a number or a text reads the same as inside any record.
// Include it from the source file that builds requests (it pulls in JsonCpp):
//
//     asyncRequest("setvelocity", members("id", id, "vx", vx, "vy", vy, "omega", omega), done);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"
#include "system/serialization/json_serializer.h"

namespace vexa::robot_platforms::detail {

// "args" of the operations without arguments: null.
inline const Json::Value kNone;

// One argument: numbers, truth values and texts by their member forms (floats widened to double);
// every other type by its own JSON form: records, named enumerations, and the lists and maps the
// controller reads whole (rows of numbers, packed records, a "payload" object). An enumeration
// without a named form does not compile: send it with integer(). JSON values go in unchanged.
template <class T>
Json::Value arg(const T& value) {
    if constexpr (std::is_arithmetic<T>::value || std::is_same<T, std::string>::value) {
        return system::serialization::json::JsonForm<T>::write(value);
    } else {
        return system::serialization::json::Serializer<T>::serialize(value);
    }
}
inline Json::Value arg(const char* value) {
    return Json::Value(value);
}
inline Json::Value arg(const Json::Value& value) {
    return value;
}

// Plain enumerations, which have no named form, travel as their number.
template <class E>
Json::Value integer(E value) {
    return system::serialization::json::JsonEnumNumberForm<E>::write(value);
}

// A list built element by element, in list order; an empty list is an empty array.
template <class T>
Json::Value list_of(const std::vector<T>& list) {
    Json::Value array(Json::arrayValue);
    for (const T& element : list) {
        array.append(arg(element));
    }
    return array;
}

// A set optional argument is its value's form marked "optional": true, unless that form is an
// array; an empty one leaves its member out (see put).
template <class T>
Json::Value optional_arg(const T& value) {
    Json::Value form = arg(value);
    if (!form.isArray()) {
        form["optional"] = true;
    }
    return form;
}

template <class T>
void put(Json::Value& object, const char* key, const T& value) {
    object[key] = arg(value);
}
template <class T>
void put(Json::Value& object, const char* key, const boost::optional<T>& value) {
    if (value) {
        object[key] = optional_arg(*value);
    }
}

inline void put_members(Json::Value&) {}
template <class Value, class... Rest>
void put_members(Json::Value& object, const char* key, const Value& value, const Rest&... rest) {
    put(object, key, value);
    put_members(object, rest...);
}

// An object from key, value pairs: members("id", id, "vx", vx).
template <class... Members>
Json::Value members(const Members&... keysAndValues) {
    Json::Value object(Json::objectValue);
    put_members(object, keysAndValues...);
    return object;
}

// One member per entry; an empty map stays null.
inline Json::Value string_map(const std::map<std::string, std::string>& entries) {
    return system::serialization::json::JsonForm<std::map<std::string, std::string>>::write(
        entries);
}

// The controller keys regions by 32 bits; the ids travel cut to their low half.
inline Json::Value low_32_bits(const std::vector<unsigned long>& ids) {
    Json::Value array(Json::arrayValue);
    for (const unsigned long id : ids) {
        array.append(Json::UInt(static_cast<std::uint32_t>(id)));
    }
    return array;
}

// Pairs as {"first", "second"} objects, in list order; an empty list is an empty array.
template <class First, class Second>
Json::Value pairs_of(const std::vector<std::pair<First, Second>>& pairs) {
    Json::Value array(Json::arrayValue);
    for (const auto& [first, second] : pairs) {
        array.append(members("first", first, "second", second));
    }
    return array;
}

}  // namespace vexa::robot_platforms::detail
