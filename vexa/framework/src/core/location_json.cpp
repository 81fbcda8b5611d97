#include "core/location_json.h"

#include <cmath>

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

double round_to_hundredths(double value) {
    return std::floor(value * 100 + 0.5) / 100;
}

}  // namespace

VEXA_JSON_RECORD(vexa::core::Location, location) {
    field("x", location.x());
    field("y", location.y());
    field("z", location.z());
}

Json::Value Serializer<std::vector<vexa::core::Location>>::serialize(
    const std::vector<vexa::core::Location>& value) {
    Json::Value result;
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
    if (!value.isArray()) {
        return locations;
    }
    locations.reserve(value.size());
    for (const Json::Value& point : value) {
        locations.emplace_back(point[0u].asDouble(), point[1u].asDouble(), 0.0);
    }
    return locations;
}

}  // namespace vexa::system::serialization::json
