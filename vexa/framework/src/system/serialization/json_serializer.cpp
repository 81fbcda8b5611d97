#include "system/serialization/json_serializer.h"

#include <limits>
#include <string>
#include <typeinfo>

#include <json/value.h>
#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace vexa::system::serialization::json {

namespace {

template <typename Target>
[[noreturn]] void throw_bad_decimal() {
    throw boost::bad_lexical_cast(typeid(std::string), typeid(Target));
}

// Parses [+|-]digits into a magnitude that may be at most `limit`; nothing else is accepted.
template <typename Target>
std::uint64_t parse_decimal(const Json::Value& value, std::uint64_t limit, bool& negative) {
    const char* text = value.asCString();
    if (*text == '\0') {
        throw_bad_decimal<Target>();
    }
    negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    if (*text == '\0') {
        throw_bad_decimal<Target>();
    }
    std::uint64_t magnitude = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            throw_bad_decimal<Target>();
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(*text - '0');
        if (magnitude > (limit - digit) / 10) {
            throw_bad_decimal<Target>();
        }
        magnitude = magnitude * 10 + digit;
    }
    return magnitude;
}

}  // namespace

Json::Value uint64ToJsonStringValue(std::uint64_t value) {
    return Json::Value(std::to_string(value));
}

Json::Value int64ToJsonStringValue(std::int64_t value) {
    return Json::Value(std::to_string(value));
}

std::uint64_t jsonStringValueToUInt64(const Json::Value& value) {
    if (value.isNull()) {
        return 0;
    }
    bool negative = false;
    const std::uint64_t magnitude =
        parse_decimal<std::uint64_t>(value, std::numeric_limits<std::uint64_t>::max(), negative);
    // Unsigned wrap-around: "-1" is the largest value, as the peers' parsers read it.
    return negative ? 0 - magnitude : magnitude;
}

std::int64_t jsonStringValueToInt64(const Json::Value& value) {
    if (value.isNull()) {
        return 0;
    }
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    bool negative = false;
    // The magnitude limit depends on the sign, which parsing finds first; read with the wider
    // limit and check afterwards.
    const std::uint64_t magnitude = parse_decimal<std::int64_t>(value, kMaxPositive + 1, negative);
    if (!negative) {
        if (magnitude > kMaxPositive) {
            throw_bad_decimal<std::int64_t>();
        }
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude == kMaxPositive + 1) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return -static_cast<std::int64_t>(magnitude);
}

}  // namespace vexa::system::serialization::json
