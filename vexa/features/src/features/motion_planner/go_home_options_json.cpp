/*
 * Names the go-home flag for JSON and maps the go-home options onto a record. The move options are
 * nested through their own serializer.
 */
#include "features/motion_planner/go_home_options_json.h"

#include "features/motion_planner/move_options_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

constexpr JsonEnumName<GoHomeFlag> kGoHomeFlagNames[] = {
    {GoHomeFlagDock, "dock"},
    {GoHomeFlagNoDock, "no_dock"},
};

}  // namespace

VEXA_JSON_ENUM_NAMES(GoHomeFlag, kGoHomeFlagNames, JsonStrictNames("value"));

// The three optional settings pass through kind-checked forms, so a mistyped value leaves them
// unset. A wrong flag name throws instead, because the flag is a strict name.
VEXA_JSON_RECORD_KEEPING_DEFAULTS(GoHomeOptions, options) {
    field("flag", options.flag);
    field("move_options", options.move_options);
    field("back_to_landing", options.back_to_landing, JsonIfBoolForm());
    field("charging_retry_count", options.charging_retry_count, JsonIfInt32Form());
    field("stop_distance_if_no_dock", options.stop_distance_if_no_dock, JsonIfNumberForm<float>());
}

}  // namespace vexa::system::serialization::json
