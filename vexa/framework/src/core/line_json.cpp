/*
 * Lines are packed into fixed 20-byte records by the packed-field helpers, and the bytes travel as
 * a byte-vector JSON string. A single field list drives both packing and unpacking, and the
 * static_assert ties that list to the record size.
 */
#include "core/line_json.h"

#include <cstdint>
#include <stdexcept>

#include <json/value.h>

#include "system/detail/packed_fields.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::pack_records;
using vexa::system::detail::packed_size;
using vexa::system::detail::unpack_record;
using vexa::system::detail::unpack_records;
using ByteVector = std::vector<std::uint8_t>;

// start x, start y, end x, end y (floats), id
constexpr auto kLineFields = [](auto& line, auto&& field) {
    // The order of this call is the wire order; reordering it changes the format.
    return field(line.startP().x(), line.startP().y(), line.endP().x(), line.endP().y(), line.id());
};
// Four 4-byte floats plus a 4-byte id make 20 bytes.
constexpr std::size_t kLineRecordSize = 20;
// The build fails if the field list stops adding up to 20 bytes.
static_assert(packed_size<vexa::core::Line>(kLineFields) == kLineRecordSize, "line record");

}  // namespace

Json::Value Serializer<vexa::core::Line>::serialize(const vexa::core::Line& value) {
    // The one value is packed as a one-element array starting at &value.
    return Serializer<ByteVector>::serialize(pack_records(kLineFields, &value, 1));
}

vexa::core::Line Serializer<vexa::core::Line>::deserialize(const Json::Value& value) {
    const ByteVector record = Serializer<ByteVector>::deserialize(value);
    // Any other length, empty included, throws std::invalid_argument.
    if (record.size() != kLineRecordSize) {
        throw std::invalid_argument("value");
    }
    return unpack_record<vexa::core::Line>(kLineFields, record.data());
}

Json::Value Serializer<std::vector<vexa::core::Line>>::serialize(
    const std::vector<vexa::core::Line>& value) {
    return Serializer<ByteVector>::serialize(pack_records(kLineFields, value));
}

std::vector<vexa::core::Line> Serializer<std::vector<vexa::core::Line>>::deserialize(
    const Json::Value& value) {
    const ByteVector records = Serializer<ByteVector>::deserialize(value["lines"]);
    // The length must be a multiple of 20: 40 bytes give two lines, while 41 throw.
    if (records.size() % kLineRecordSize != 0) {
        throw std::invalid_argument("value");
    }
    return unpack_records<vexa::core::Line>(kLineFields, records);
}

}  // namespace vexa::system::serialization::json
