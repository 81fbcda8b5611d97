/*
 * Binds each back-from-tag option to the JSON member named after its field, in the order mode,
 * distance, tag pose, angle. Only the distance goes through an explicit member form.
 */
#include "features/motion_planner/back_from_tag_options_json.h"

#include "core/pose_variants_json.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::motion_planner::BackFromTagOptions, options) {
    field("backup_mode", options.backup_mode);
    field("backup_distance", options.backup_distance, JsonIfNumberForm<float>());
    field("visual_tag_pose", options.visual_tag_pose);
    field("back_up_angle", options.back_up_angle);
}

}  // namespace vexa::system::serialization::json
