/*
 * Gives the rectangle types two JSON forms each. They always write a flat record: x, y, width and
 * height, or for the band sx, sy, ex, ey and halfwidth. They also read a second form: corners
 * (min_x, min_y, max_x, max_y), or for the band a nested start and end with half_width. The flat
 * records are declared once through field visitors, the axis-aligned one as a template shared by
 * float and int rectangles. deserialize picks the form by inspecting members before reading.
 */
#include "core/rectangle_json.h"

#include <cstdint>

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using FloatRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2f>;
using IntRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2i>;
using OrientedRectangle = vexa::core::detail::_OrientedRectangle<Eigen::Vector2f>;

// A partial specialisation lets one field list serve every vector type; the record helpers find it
// through JsonRecordFields.
template <typename Vector>
struct JsonRecordFields<vexa::core::detail::_Rectangle<Vector>> {
    template <typename Record, typename Field>
    static void visit(Record& rectangle, Field& field) {
        field("x", rectangle.x());
        field("y", rectangle.y());
        field("width", rectangle.width());
        field("height", rectangle.height());
    }
};

// The band's record holds only its defining fields; the cached bounds are not written.
VEXA_JSON_RECORD_FIELDS(OrientedRectangle, band) {
    field("sx", band.start().x());
    field("sy", band.start().y());
    field("ex", band.end().x());
    field("ey", band.end().y());
    field("halfwidth", band.halfWidth());
}

namespace {

float as_float(const Json::Value& value) {
    return static_cast<float>(value.asDouble());
}

// Only an "x" that carries nothing (missing, null, [] or {}) selects the corner form; any other
// "x", even 0, means the origin-and-size form.
bool uses_corner_form(const Json::Value& value) {
    // value is const here, so operator[] reports a missing "x" as null without adding a member.
    return value["x"].empty();
}

}  // namespace

Json::Value Serializer<FloatRectangle>::serialize(const FloatRectangle& value) {
    return write_json_record(value);
}

// For example, {"min_x": 1, "min_y": 2, "max_x": 4, "max_y": 7} gives x 1, y 2, width 3 and height
// 5; a missing corner reads as 0.
FloatRectangle Serializer<FloatRectangle>::deserialize(const Json::Value& value) {
    if (!uses_corner_form(value)) {
        return read_json_record<FloatRectangle>(value);
    }
    // Narrowed to float before subtracting, as the peers compute it.
    const float minX = as_float(value["min_x"]);
    const float minY = as_float(value["min_y"]);
    return FloatRectangle(minX, minY, as_float(value["max_x"]) - minX,
                          as_float(value["max_y"]) - minY);
}

Json::Value Serializer<IntRectangle>::serialize(const IntRectangle& value) {
    return write_json_record(value);
}

IntRectangle Serializer<IntRectangle>::deserialize(const Json::Value& value) {
    if (!uses_corner_form(value)) {
        return read_json_record<IntRectangle>(value);
    }
    const std::int32_t minX = value["min_x"].asInt();
    const std::int32_t minY = value["min_y"].asInt();
    // 32-bit wrap-around instead of signed overflow for corners from the far ends of the range.
    const auto span = [](std::int32_t max, std::int32_t min) {
        // For example, max 2147483647 and min -1 give 2147483648 modulo 2^32, which reads back as
        // -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(max) -
                                         static_cast<std::uint32_t>(min));
    };
    return IntRectangle(minX, minY, span(value["max_x"].asInt(), minX),
                        span(value["max_y"].asInt(), minY));
}

Json::Value Serializer<OrientedRectangle>::serialize(const OrientedRectangle& value) {
    return write_json_record(value);
}

OrientedRectangle Serializer<OrientedRectangle>::deserialize(const Json::Value& value) {
    // The nested form needs both members; if either is missing, the flat record is read instead.
    if (!value.isMember("start") || !value.isMember("end")) {
        return read_json_record<OrientedRectangle>(value);
    }
    // The band is filled through its mutable accessors, which do not recompute the cached bounds;
    // as the header says, reset() must run before x, y, width or height are read.
    OrientedRectangle band;
    band.start() = Serializer<Eigen::Vector2f>::deserialize(value["start"]);
    band.end() = Serializer<Eigen::Vector2f>::deserialize(value["end"]);
    // The nested form names this member "half_width", while the flat form uses "halfwidth".
    band.halfWidth() = as_float(value["half_width"]);
    return band;
}

}  // namespace vexa::system::serialization::json
