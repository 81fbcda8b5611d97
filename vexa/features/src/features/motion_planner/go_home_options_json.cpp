#include "features/motion_planner/go_home_options_json.h"

#include "features/motion_planner/detail/motion_json_forms.h"
#include "features/motion_planner/move_options_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

const JsonEnumName<GoHomeFlag> kGoHomeFlagNames[] = {
    {GoHomeFlagDock, "dock"},
    {GoHomeFlagNoDock, "no_dock"},
};

}  // namespace

Json::Value Serializer<GoHomeFlag>::serialize(const GoHomeFlag& value) {
    return write_strict_name(kGoHomeFlagNames, value);
}

GoHomeFlag Serializer<GoHomeFlag>::deserialize(const Json::Value& value) {
    return read_strict_name(kGoHomeFlagNames, value);
}

VEXA_JSON_RECORD_KEEPING_DEFAULTS(GoHomeOptions, options) {
    field("flag", options.flag, JsonSerializerForm<GoHomeFlag>());
    field("move_options", options.move_options);
    field("back_to_landing", options.back_to_landing, detail::JsonIfBoolForm());
    field("charging_retry_count", options.charging_retry_count, detail::JsonIfInt32Form());
    field("stop_distance_if_no_dock", options.stop_distance_if_no_dock,
          detail::JsonIfNumberForm<float>());
}

}  // namespace vexa::system::serialization::json
