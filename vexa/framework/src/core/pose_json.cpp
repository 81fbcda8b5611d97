/*
 * Binds a pose's JSON record to six flat members, the location's x, y and z and the rotation's
 * yaw, pitch and roll, through Pose's reference accessors.
 */
#include "core/pose_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::core::Pose, pose) {
    field("x", pose.x());
    field("y", pose.y());
    field("z", pose.z());
    field("yaw", pose.yaw());
    field("pitch", pose.pitch());
    field("roll", pose.roll());
}

}  // namespace vexa::system::serialization::json
