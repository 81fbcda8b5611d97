#include "core/line_json.h"

#include <cstdint>
#include <stdexcept>

#include <json/value.h>

#include "system/detail/little_endian.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::append_little_endian;
using vexa::system::detail::read_little_endian;
using ByteVector = std::vector<std::uint8_t>;

constexpr std::size_t kLineRecordSize = 20;

void append_line_record(ByteVector& bytes, const vexa::core::Line& line) {
    for (float coordinate :
         {line.startP().x(), line.startP().y(), line.endP().x(), line.endP().y()}) {
        append_little_endian(bytes, coordinate);
    }
    append_little_endian(bytes, line.id());
}

vexa::core::Line read_line_record(const std::uint8_t* record) {
    return vexa::core::Line(
        vexa::core::Point(read_little_endian<float>(record), read_little_endian<float>(record + 4)),
        vexa::core::Point(read_little_endian<float>(record + 8),
                          read_little_endian<float>(record + 12)),
        read_little_endian<std::int32_t>(record + 16));
}

}  // namespace

Json::Value Serializer<vexa::core::Line>::serialize(const vexa::core::Line& value) {
    ByteVector record;
    record.reserve(kLineRecordSize);
    append_line_record(record, value);
    return Serializer<ByteVector>::serialize(record);
}

vexa::core::Line Serializer<vexa::core::Line>::deserialize(const Json::Value& value) {
    const ByteVector record = Serializer<ByteVector>::deserialize(value);
    if (record.size() != kLineRecordSize) {
        throw std::invalid_argument("value");
    }
    return read_line_record(record.data());
}

Json::Value Serializer<std::vector<vexa::core::Line>>::serialize(
    const std::vector<vexa::core::Line>& value) {
    ByteVector records;
    records.reserve(value.size() * kLineRecordSize);
    for (const vexa::core::Line& line : value) {
        append_line_record(records, line);
    }
    return Serializer<ByteVector>::serialize(records);
}

std::vector<vexa::core::Line> Serializer<std::vector<vexa::core::Line>>::deserialize(
    const Json::Value& value) {
    const ByteVector records = Serializer<ByteVector>::deserialize(value["lines"]);
    if (records.size() % kLineRecordSize != 0) {
        throw std::invalid_argument("value");
    }
    std::vector<vexa::core::Line> lines;
    lines.reserve(records.size() / kLineRecordSize);
    for (std::size_t offset = 0; offset < records.size(); offset += kLineRecordSize) {
        lines.push_back(read_line_record(records.data() + offset));
    }
    return lines;
}

}  // namespace vexa::system::serialization::json
