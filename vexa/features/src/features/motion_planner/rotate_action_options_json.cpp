/*
 * Lists the three members of the turn-in-place options for the shared record writer and reader,
 * each with the form that limits what it accepts.
 */
#include "features/motion_planner/rotate_action_options_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::motion_planner::RotateActionOptions, options) {
    // Only a value that fits int32 sets the time-out; anything else leaves it unset.
    field("timeout_in_ms", options.timeout_in_ms, JsonIfInt32Form());
    field("if_rotate_circumcircle_collide", options.if_rotate_circumcircle_collide,
          JsonBoolOrForm<false>());
    field("wait_after_can_rotate", options.wait_after_can_rotate, JsonBoolOrForm<false>());
}

}  // namespace vexa::system::serialization::json
