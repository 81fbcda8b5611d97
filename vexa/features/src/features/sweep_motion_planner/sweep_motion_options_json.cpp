/*
 * Lists the sweep options' two members for the shared record writer and reader; the id list uses
 * the generic vector form.
 */
#include "features/sweep_motion_planner/sweep_motion_options_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::features::SweepMotionOptions, options) {
    field("region_ids", options.region_ids);
    field("spacing", options.spacing);
}

}  // namespace vexa::system::serialization::json
