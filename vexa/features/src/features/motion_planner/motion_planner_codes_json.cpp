#include "features/motion_planner/motion_planner_codes_json.h"

#include "system/serialization/json_enum_names.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

const JsonEnumName<VelocityControlFlag> kVelocityControlFlagNames[] = {
    {VelocityControlFlagMonitoredByLocalizationQuality, "monitored_by_localization_quality"},
    {VelocityControlFlagNotMonitored, "not_monitored"},
};

}  // namespace

Json::Value Serializer<VelocityControlFlag>::serialize(const VelocityControlFlag& value) {
    return write_strict_name(kVelocityControlFlagNames, value);
}

VelocityControlFlag Serializer<VelocityControlFlag>::deserialize(const Json::Value& value) {
    return read_strict_name(kVelocityControlFlagNames, value);
}

}  // namespace vexa::system::serialization::json
