// The JSON form of framework types: one explicit specialisation of Serializer<T> per type, each
// with static `Json::Value serialize(const T&)` and `T deserialize(const Json::Value&)`.
// A type without its own specialisation has no JSON form; this header only names the family.
#pragma once

#include <cstdint>

namespace Json {
class Value;
}

namespace vexa::system::serialization::json {

template <typename T>
class Serializer;

// Declares the explicit specialisation for a type; the definitions go in a source file. Takes the
// type as variadic arguments so that types with commas (std::map<K, V>) pass through. Use it
// inside namespace vexa::system::serialization::json.
#define VEXA_DECLARE_JSON_SERIALIZER(...)                         \
    template <>                                                   \
    class Serializer<__VA_ARGS__> {                               \
    public:                                                       \
        static Json::Value serialize(const __VA_ARGS__& value);   \
        static __VA_ARGS__ deserialize(const Json::Value& value); \
    }

// 64-bit integers travel as decimal strings because JSON numbers lose precision above 2^53 in
// many peers.
Json::Value uint64ToJsonStringValue(std::uint64_t value);
Json::Value int64ToJsonStringValue(std::int64_t value);
// Null reads as 0; anything but a string throws Json::LogicError, malformed text
// boost::bad_lexical_cast.
std::uint64_t jsonStringValueToUInt64(const Json::Value& value);
std::int64_t jsonStringValueToInt64(const Json::Value& value);

}  // namespace vexa::system::serialization::json
