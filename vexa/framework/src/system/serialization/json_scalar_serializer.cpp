/*
 * Turns uuids, fixed-size Eigen int and float vectors and the 4x4 double matrix into JSON values
 * and back, and defines the decimal-string readers and writers for 64-bit integers. Both vector
 * templates map component i to key kVectorKeys[i], keeping ints as JSON integers and carrying
 * floats as doubles. The two 64-bit readers share parse_decimal, which bounds the magnitude digit
 * by digit and reports bad text with boost::bad_lexical_cast, and then apply the sign themselves.
 */
#include "system/serialization/json_scalar_serializer.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "system/util/log_scope.h"

// The module's scope exists for configuration by name; serializers report failures only by
// exceptions and never log.
static vexa::system::util::LogScope s_logger("vexa.system.serialization.json");

namespace vexa::system::serialization::json {

namespace {

// Component i of a vector uses key i, so a Vector2 writes only "x" and "y" and a Vector4 all four.
const char* const kVectorKeys[] = {"x", "y", "z", "w"};

template <typename Target>
[[noreturn]] void throw_bad_decimal() {
    // Names std::string as the source and Target as the target, so a catcher can tell from
    // target_type() which width was requested.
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
    // A lone sign such as "-" or "+" is empty once skipped and throws here.
    if (*text == '\0') {
        throw_bad_decimal<Target>();
    }
    std::uint64_t magnitude = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            throw_bad_decimal<Target>();
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(*text - '0');
        // Equivalent to magnitude * 10 + digit <= limit without overflowing: with limit 2^63,
        // 922337203685477580 followed by 8 gives (limit - 8) / 10 = 922337203685477580 and passes,
        // while a 9 gives 922337203685477579 and throws.
        if (magnitude > (limit - digit) / 10) {
            throw_bad_decimal<Target>();
        }
        magnitude = magnitude * 10 + digit;
    }
    return magnitude;
}

template <typename Vector>
Json::Value serialize_vector(const Vector& vector) {
    Json::Value result;
    for (int i = 0; i < Vector::RowsAtCompileTime; ++i) {
        if constexpr (std::is_same_v<typename Vector::Scalar, int>) {
            result[kVectorKeys[i]] = vector[i];
        } else {
            result[kVectorKeys[i]] = static_cast<double>(vector[i]);
        }
    }
    return result;
}

template <typename Vector>
Vector deserialize_vector(const Json::Value& value) {
    // Eigen leaves the components uninitialised, but the loop assigns every one; a missing key
    // reads as null and so as 0.
    Vector vector;
    for (int i = 0; i < Vector::RowsAtCompileTime; ++i) {
        if constexpr (std::is_same_v<typename Vector::Scalar, int>) {
            vector[i] = value[kVectorKeys[i]].asInt();
        } else {
            vector[i] = static_cast<float>(value[kVectorKeys[i]].asDouble());
        }
    }
    return vector;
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
    // The full unsigned range is allowed, so "-18446744073709551615" wraps to 1 and "-0" stays 0.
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
        // "9223372036854775808" gets through parsing under the wider limit and is rejected here.
        if (magnitude > kMaxPositive) {
            throw_bad_decimal<std::int64_t>();
        }
        return static_cast<std::int64_t>(magnitude);
    }
    // 2^63 has no positive int64 form and cannot be negated, so the minimum is returned directly.
    if (magnitude == kMaxPositive + 1) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return -static_cast<std::int64_t>(magnitude);
}

Json::Value Serializer<boost::uuids::uuid>::serialize(const boost::uuids::uuid& value) {
    return Json::Value(boost::uuids::to_string(value));
}

boost::uuids::uuid Serializer<boost::uuids::uuid>::deserialize(const Json::Value& value) {
    // asString turns null into an empty string, so a missing member reaches the generator and
    // throws there.
    return boost::uuids::string_generator()(value.asString());
}

#define VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Vector)                     \
    Json::Value Serializer<Vector>::serialize(const Vector& value) {   \
        return serialize_vector(value);                                \
    }                                                                  \
    Vector Serializer<Vector>::deserialize(const Json::Value& value) { \
        return deserialize_vector<Vector>(value);                      \
    }

// Each line defines serialize and deserialize for one vector type by forwarding to the templates
// above.
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector2i)
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector3i)
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector4i)
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector2f)
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector3f)
VEXA_DEFINE_JSON_VECTOR_SERIALIZER(Eigen::Vector4f)

#undef VEXA_DEFINE_JSON_VECTOR_SERIALIZER

Json::Value Serializer<Eigen::Matrix4d>::serialize(const Eigen::Matrix4d& value) {
    Json::Value result(Json::arrayValue);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Cell (row, column) lands at index 4 * row + column, e.g. (1, 2) at 6; the reader
            // maps index i back to (i / 4, i % 4).
            result.append(value(row, column));
        }
    }
    return result;
}

Eigen::Matrix4d Serializer<Eigen::Matrix4d>::deserialize(const Json::Value& value) {
    // Starts from the identity so that cells the input does not supply keep identity values.
    Eigen::Matrix4d matrix = Eigen::Matrix4d::Identity();
    if (!value.isArray()) {
        return matrix;
    }
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(value.size(), 16);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        matrix(i / 4, i % 4) = value[i].asDouble();
    }
    return matrix;
}

}  // namespace vexa::system::serialization::json
