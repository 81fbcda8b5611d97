/*
 * Maps a region to a JSON object. Two local forms cover what the generic ones do not: the fixed
 * set of four corners, written as an array of vector forms, and the number, written unsigned. The
 * record lists the members through the region's reference accessors, so reading writes into the
 * region in place.
 */
#include "features/region_json.h"

#include <array>
#include <stdexcept>

#include <json/value.h>

#include "system/serialization/eigen_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

namespace {

using Corners = std::array<Eigen::Vector2f, 4>;

struct CornersForm {
    static Json::Value write(const Corners& corners) {
        Json::Value result(Json::arrayValue);
        for (const Eigen::Vector2f& corner : corners) {
            result.append(Serializer<Eigen::Vector2f>::serialize(corner));
        }
        return result;
    }
    static Corners read(const Json::Value& json) {
        // Checked before any element is read, so a short array fails before any corner is
        // converted; elements past the fourth are never looked at.
        if (!json.isArray() || json.size() < 4) {
            throw std::invalid_argument("value");
        }
        Corners corners;
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            corners[i] = Serializer<Eigen::Vector2f>::deserialize(json[i]);
        }
        return corners;
    }
};

// Written as an unsigned number, as peers expect; read as a signed one, where a number above
// the signed range is the unsigned writing of a negative one.
struct NumberForm {
    static Json::Value write(std::int32_t number) {
        return Json::Value(static_cast<Json::UInt>(number));
    }
    static std::int32_t read(const Json::Value& json) {
        // Example: -1 is written as 4294967295; on reading, that value is a UInt but not an Int,
        // so it goes through asUInt and back to -1. Values inside the int range take the asInt
        // path.
        if (json.isUInt() && !json.isInt()) {
            return static_cast<std::int32_t>(json.asUInt());
        }
        return json.asInt();
    }
};

}  // namespace

VEXA_JSON_RECORD(vexa::features::Region, region) {
    field("id", region.id());
    field("label", region.label());
    field("points", region.points(), CornersForm());
    field("rad", region.rad());
    field("type", region.type());
    field("number", region.number(), NumberForm());
}

}  // namespace vexa::system::serialization::json
