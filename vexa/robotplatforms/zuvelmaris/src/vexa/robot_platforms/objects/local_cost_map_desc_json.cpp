#include "vexa/robot_platforms/objects/local_cost_map_desc_json.h"

#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "system/serialization/json_record.h"
#include "vexa/robot_platforms/objects/sparse_grid_map_2d_json.h"

namespace vexa::system::serialization::json {

// Binds each LocalCostMapDesc member to its JSON key through the record macro; each value goes
// through the serializer that its type's included JSON header provides.
VEXA_JSON_RECORD(vexa::robot_platforms::objects::LocalCostMapDesc, desc) {
    field("costmap", desc.costmap);
    field("pose", desc.pose);
    field("valid_boundary", desc.validBoundary);
}

}  // namespace vexa::system::serialization::json
