/*
 * Maps SystemResourceInfo to JSON field by field. Only the temperature needs a form of its own,
 * which scales degrees to tenths on the way out and back to degrees on the way in.
 */
#include "vexa/robot_platforms/detail/objects/system_resource_info_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {
namespace {

struct TenthsOfADegreeForm {
    // Widened so that no temperature overflows on the way out.
    static Json::Value write(std::int32_t degrees) {
        return Json::Value(static_cast<Json::Int64>(degrees) * 10);
    }
    // Integer division: 235 reads as 23, and a written 23 goes out as 230.
    static std::int32_t read(const Json::Value& json) { return json.asInt() / 10; }
};

}  // namespace

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::SystemResourceInfo, info) {
    field("battery_percentage", info.batteryPercentage);
    field("board_temperature10", info.boardTemperature, TenthsOfADegreeForm());
    field("is_charging", info.isCharging);
    field("dcin_connected", info.dcInConnected);
    field("on_dock", info.onDock);
}

}  // namespace vexa::system::serialization::json
