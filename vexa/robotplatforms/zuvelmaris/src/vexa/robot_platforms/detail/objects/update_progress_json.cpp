/*
 * Binds UpdateProgress to JSON through VEXA_JSON_RECORD. Each of its six members goes to one
 * snake_case key, keeping its own signed or unsigned integer type, and the step name is text.
 */
#include "vexa/robot_platforms/detail/objects/update_progress_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::UpdateProgress, progress) {
    field("current_step", progress.currentStep);
    field("total_steps", progress.totalSteps);
    field("current_step_name", progress.currentStepName);
    field("current_step_progress", progress.currentStepProgress);
    field("status", progress.status);
    field("error_code", progress.errorCode);
}

}  // namespace vexa::system::serialization::json
