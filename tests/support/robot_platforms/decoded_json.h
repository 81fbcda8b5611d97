// A decoded reply value written as JSON, so that one text describes it whatever its type: lists as
// arrays, an empty optional as "none", maps as objects, pairs as two-element arrays, enumerations
// and numbers as numbers, records in their framework JSON form (whose header the test includes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "system/serialization/json_serializer.h"

namespace vexa::robot_platforms::test {

template <class T>
Json::Value decoded_json(const T& value);
template <class T>
Json::Value decoded_json(const std::vector<T>& list);
template <class T>
Json::Value decoded_json(const boost::optional<T>& value);
template <class K, class V>
Json::Value decoded_json(const std::map<K, V>& map);
template <class K, class V>
Json::Value decoded_json(const std::pair<K, V>& pair);

template <class T>
Json::Value decoded_json(const std::vector<T>& list) {
    Json::Value array(Json::arrayValue);
    for (const T& element : list) {
        array.append(decoded_json(element));
    }
    return array;
}

template <class T>
Json::Value decoded_json(const boost::optional<T>& value) {
    return value ? decoded_json(*value) : Json::Value("none");
}

template <class K, class V>
Json::Value decoded_json(const std::map<K, V>& map) {
    Json::Value object(Json::objectValue);
    for (const auto& entry : map) {
        object[decoded_json(entry.first).asString()] = decoded_json(entry.second);
    }
    return object;
}

template <class T>
Json::Value decoded_json(const T& value) {
    if constexpr (std::is_same<T, Json::Value>::value) {
        return value;
    } else if constexpr (std::is_enum<T>::value) {
        return Json::Value(static_cast<int>(value));
    } else if constexpr (std::is_same<T, std::string>::value || std::is_same<T, bool>::value ||
                         std::is_same<T, int>::value || std::is_same<T, unsigned int>::value) {
        return Json::Value(value);
    } else if constexpr (std::is_same<T, float>::value) {
        return Json::Value(static_cast<double>(value));
    } else if constexpr (std::is_same<T, std::uint8_t>::value) {
        return Json::Value(static_cast<int>(value));
    } else {
        return system::serialization::json::Serializer<T>::serialize(value);
    }
}

template <class K, class V>
Json::Value decoded_json(const std::pair<K, V>& pair) {
    Json::Value array(Json::arrayValue);
    array.append(decoded_json(pair.first));
    array.append(decoded_json(pair.second));
    return array;
}

}  // namespace vexa::robot_platforms::test
