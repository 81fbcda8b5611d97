/*
 * Converts the geometry value types to and from JsonCpp values: most become flat objects of
 * numbers, while lines become packed little-endian byte records handed to the byte-vector
 * serializer, which stores them as one Base64 string. Every reader takes a const value and uses
 * the const lookup, so a missing member reads as 0 or an empty string instead of failing. Only the
 * rectangle and oriented-rectangle readers accept a second input form. The single-line and
 * line-list paths share append_line_record and read_line_record, so the record layout is defined
 * in one place; nested forms (the home pose and the door ends) delegate to the Pose and Eigen
 * vector serializers.
 */
#include "system/serialization/json_geometry_serializer.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "system/detail/little_endian.h"
#include "system/serialization/json_scalar_serializer.h"

namespace vexa::system::serialization::json {

namespace {

using vexa::system::detail::append_little_endian;
using vexa::system::detail::read_little_endian;
using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;
using IntRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2i>;
using OrientedRectangle = vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>;
using ByteVector = std::vector<std::uint8_t>;

// Bytes per packed line, as read_line_record decodes them: four 4-byte floats (start x, start y,
// end x, end y) at offsets 0, 4, 8 and 12, then a 32-bit id at offset 16.
constexpr std::size_t kLineRecordSize = 20;

// Appends one record to the end of the buffer, in exactly the order read_line_record reads it, so
// records of a list sit back to back; changing either side alone breaks round trips and any stored
// data.
void append_line_record(ByteVector& bytes, const vexa::core::Line& line) {
    for (float coordinate :
         {line.startP().x(), line.startP().y(), line.endP().x(), line.endP().y()}) {
        append_little_endian(bytes, coordinate);
    }
    append_little_endian(bytes, line.id());
}

// Decodes the record that starts at `record`; the caller must guarantee 20 readable bytes, which
// both Line readers check before calling.
vexa::core::Line read_line_record(const std::uint8_t* record) {
    return vexa::core::Line(
        vexa::core::Point(read_little_endian<float>(record), read_little_endian<float>(record + 4)),
        vexa::core::Point(read_little_endian<float>(record + 8),
                          read_little_endian<float>(record + 12)),
        read_little_endian<std::int32_t>(record + 16));
}

// Narrows through double, so a JSON integer or real becomes a float and a missing or null member
// becomes 0.0f.
float as_float(const Json::Value& value) {
    return static_cast<float>(value.asDouble());
}

// Rounds half up at two decimals: 2.346 gives floor(234.6 + 0.5) / 100 = 2.35, and -1.234 gives
// floor(-122.9) / 100 = -1.23. The result is still a binary double, only the nearest one to that
// decimal.
double round_to_hundredths(double value) {
    return std::floor(value * 100 + 0.5) / 100;
}

// Only an "x" that carries nothing (missing, null, [] or {}) selects the corner form; any other
// "x", even 0, means the origin-and-size form.
bool uses_corner_form(const Json::Value& value) {
    return value["x"].empty();
}

}  // namespace

Json::Value Serializer<vexa::core::Location>::serialize(const vexa::core::Location& value) {
    Json::Value result;
    result["x"] = value.x();
    result["y"] = value.y();
    result["z"] = value.z();
    return result;
}

// A missing coordinate reads as 0.
vexa::core::Location Serializer<vexa::core::Location>::deserialize(const Json::Value& value) {
    return vexa::core::Location(value["x"].asDouble(), value["y"].asDouble(),
                                value["z"].asDouble());
}

// Float coordinates are widened to double so JsonCpp stores them as reals.
Json::Value Serializer<vexa::core::Point>::serialize(const vexa::core::Point& value) {
    Json::Value result;
    result["x"] = static_cast<double>(value.x());
    result["y"] = static_cast<double>(value.y());
    return result;
}

vexa::core::Point Serializer<vexa::core::Point>::deserialize(const Json::Value& value) {
    return vexa::core::Point(as_float(value["x"]), as_float(value["y"]));
}

Json::Value Serializer<vexa::core::Quaternion>::serialize(const vexa::core::Quaternion& value) {
    Json::Value result;
    result["x"] = value.x();
    result["y"] = value.y();
    result["z"] = value.z();
    result["w"] = value.w();
    return result;
}

vexa::core::Quaternion Serializer<vexa::core::Quaternion>::deserialize(const Json::Value& value) {
    return vexa::core::Quaternion(value["x"].asDouble(), value["y"].asDouble(),
                                  value["z"].asDouble(), value["w"].asDouble());
}

Json::Value Serializer<vexa::core::Pose>::serialize(const vexa::core::Pose& value) {
    Json::Value result;
    result["x"] = value.x();
    result["y"] = value.y();
    result["z"] = value.z();
    result["yaw"] = value.yaw();
    result["pitch"] = value.pitch();
    result["roll"] = value.roll();
    return result;
}

// Every component is assigned even when its key is missing, so an absent key gives 0 whatever the
// default Pose held.
vexa::core::Pose Serializer<vexa::core::Pose>::deserialize(const Json::Value& value) {
    vexa::core::Pose pose;
    pose.x() = value["x"].asDouble();
    pose.y() = value["y"].asDouble();
    pose.z() = value["z"].asDouble();
    pose.yaw() = value["yaw"].asDouble();
    pose.pitch() = value["pitch"].asDouble();
    pose.roll() = value["roll"].asDouble();
    return pose;
}

// Always writes the origin-and-size form; the corner form is accepted only on input.
Json::Value Serializer<FloatRectangle>::serialize(const FloatRectangle& value) {
    Json::Value result;
    result["x"] = static_cast<double>(value.x());
    result["y"] = static_cast<double>(value.y());
    result["width"] = static_cast<double>(value.width());
    result["height"] = static_cast<double>(value.height());
    return result;
}

FloatRectangle Serializer<FloatRectangle>::deserialize(const Json::Value& value) {
    // Corner extents become origin and size: min_x 10 and max_x 30 give x 10 and width 20. A max
    // below its min yields a negative width, with no check.
    if (uses_corner_form(value)) {
        const float minX = as_float(value["min_x"]);
        const float minY = as_float(value["min_y"]);
        return FloatRectangle(minX, minY, as_float(value["max_x"]) - minX,
                              as_float(value["max_y"]) - minY);
    }
    return FloatRectangle(as_float(value["x"]), as_float(value["y"]), as_float(value["width"]),
                          as_float(value["height"]));
}

Json::Value Serializer<IntRectangle>::serialize(const IntRectangle& value) {
    Json::Value result;
    result["x"] = value.x();
    result["y"] = value.y();
    result["width"] = value.width();
    result["height"] = value.height();
    return result;
}

IntRectangle Serializer<IntRectangle>::deserialize(const Json::Value& value) {
    if (uses_corner_form(value)) {
        const std::int32_t minX = value["min_x"].asInt();
        const std::int32_t minY = value["min_y"].asInt();
        // 32-bit wrap-around instead of signed overflow for corners from the far ends of the
        // range.
        const auto span = [](std::int32_t max, std::int32_t min) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(max) -
                                             static_cast<std::uint32_t>(min));
        };
        // Example: min_x -3 and max_x 5 give width 8; min_x INT32_MIN and max_x INT32_MAX give
        // 0xFFFFFFFF as an unsigned difference, which comes back as -1.
        return IntRectangle(minX, minY, span(value["max_x"].asInt(), minX),
                            span(value["max_y"].asInt(), minY));
    }
    return IntRectangle(value["x"].asInt(), value["y"].asInt(), value["width"].asInt(),
                        value["height"].asInt());
}

Json::Value Serializer<OrientedRectangle>::serialize(const OrientedRectangle& value) {
    Json::Value result;
    result["sx"] = static_cast<double>(value.start().x());
    result["sy"] = static_cast<double>(value.start().y());
    result["ex"] = static_cast<double>(value.end().x());
    result["ey"] = static_cast<double>(value.end().y());
    result["halfwidth"] = static_cast<double>(value.halfWidth());
    return result;
}

OrientedRectangle Serializer<OrientedRectangle>::deserialize(const Json::Value& value) {
    OrientedRectangle rectangle;
    // The nested form needs both keys; with only one of them the flat keys are read instead, and
    // if those are absent too the rectangle has both ends at the origin and a zero half width.
    if (value.isMember("start") && value.isMember("end")) {
        rectangle.start() = Serializer<Eigen::Vector2f>::deserialize(value["start"]);
        rectangle.end() = Serializer<Eigen::Vector2f>::deserialize(value["end"]);
        rectangle.halfWidth() = as_float(value["half_width"]);
    } else {
        rectangle.start() = Eigen::Vector2f(as_float(value["sx"]), as_float(value["sy"]));
        rectangle.end() = Eigen::Vector2f(as_float(value["ex"]), as_float(value["ey"]));
        rectangle.halfWidth() = as_float(value["halfwidth"]);
    }
    return rectangle;
}

// Encodes a single record and lets the byte-vector serializer turn it into a string; reserving the
// record size avoids regrowth.
Json::Value Serializer<vexa::core::Line>::serialize(const vexa::core::Line& value) {
    ByteVector record;
    record.reserve(kLineRecordSize);
    append_line_record(record, value);
    return Serializer<ByteVector>::serialize(record);
}

vexa::core::Line Serializer<vexa::core::Line>::deserialize(const Json::Value& value) {
    const ByteVector record = Serializer<ByteVector>::deserialize(value);
    // Anything but exactly one record, an empty string included, is rejected before
    // read_line_record touches the buffer.
    if (record.size() != kLineRecordSize) {
        throw std::invalid_argument("value");
    }
    return read_line_record(record.data());
}

Json::Value Serializer<std::vector<vexa::core::Line>>::serialize(
    const std::vector<vexa::core::Line>& value) {
    // Records are packed with no count or separator; the reader recovers the count as size / 20.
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
    // A trailing partial record throws instead of being dropped, while an empty payload passes (0
    // % 20 == 0) and yields no lines. Example: 60 bytes give three lines at offsets 0, 20 and 40.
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

Json::Value Serializer<std::vector<vexa::core::Location>>::serialize(
    const std::vector<vexa::core::Location>& value) {
    Json::Value result;
    // Each location becomes a two-element array; z is discarded, so reading it back gives z = 0.
    for (const vexa::core::Location& location : value) {
        Json::Value point(Json::arrayValue);
        point.append(round_to_hundredths(location.x()));
        point.append(round_to_hundredths(location.y()));
        result.append(point);
    }
    return result;
}

// An element shorter than two entries, or null, reads its missing coordinates as 0: the const
// index access yields null past the end instead of reading beyond the element. A scalar or
// object element throws Json::LogicError.
std::vector<vexa::core::Location> Serializer<std::vector<vexa::core::Location>>::deserialize(
    const Json::Value& value) {
    std::vector<vexa::core::Location> locations;
    // A top-level null, object or scalar gives an empty list instead of throwing.
    if (!value.isArray()) {
        return locations;
    }
    locations.reserve(value.size());
    for (const Json::Value& point : value) {
        locations.emplace_back(point[0u].asDouble(), point[1u].asDouble(), 0.0);
    }
    return locations;
}

Json::Value Serializer<vexa::core::HomeDesc>::serialize(const vexa::core::HomeDesc& value) {
    Json::Value result;
    // The pose is nested as its own object under "pose".
    result["pose"] = Serializer<vexa::core::Pose>::serialize(value.pose);
    result["length"] = value.length;
    result["name"] = value.name;
    return result;
}

vexa::core::HomeDesc Serializer<vexa::core::HomeDesc>::deserialize(const Json::Value& value) {
    vexa::core::HomeDesc home;
    // A missing "pose" reads as a Pose of zeros, since the Pose reader takes a null value member
    // by member.
    home.pose = Serializer<vexa::core::Pose>::deserialize(value["pose"]);
    home.length = value["length"].asDouble();
    home.name = value["name"].asString();
    return home;
}

Json::Value Serializer<vexa::core::DoorDesc>::serialize(const vexa::core::DoorDesc& value) {
    Json::Value result;
    // The ends use the Serializer<Eigen::Vector2f> form, the same one the nested
    // oriented-rectangle reader takes, so both accept the same end-point objects.
    result["start"] = Serializer<Eigen::Vector2f>::serialize(value.start);
    result["end"] = Serializer<Eigen::Vector2f>::serialize(value.end);
    result["type"] = value.type;
    return result;
}

vexa::core::DoorDesc Serializer<vexa::core::DoorDesc>::deserialize(const Json::Value& value) {
    vexa::core::DoorDesc door;
    door.start = Serializer<Eigen::Vector2f>::deserialize(value["start"]);
    door.end = Serializer<Eigen::Vector2f>::deserialize(value["end"]);
    // asInt truncates a real and throws for a text.
    door.type = value["type"].asInt();
    return door;
}

}  // namespace vexa::system::serialization::json
