// Member forms shared by the wire records' JSON forms. Include from source files only: it pulls
// in JsonCpp.
#pragma once

#include <cstdint>

#include <json/value.h>

namespace vexa::robot_platforms::detail::objects {

// A 64-bit timestamp as the controller's plain unsigned 32-bit number: the writer keeps the low
// 32 bits, the reader refuses anything outside 0 to 2^32 - 1.
struct JsonUInt32TimestampForm {
    static Json::Value write(std::uint64_t value) {
        return Json::Value(static_cast<Json::UInt>(value & 0xFFFFFFFFu));
    }
    static std::uint64_t read(const Json::Value& json) { return json.asUInt(); }
};

}  // namespace vexa::robot_platforms::detail::objects
