/*
 * Registers the JSON record for a neighbouring robot, binding its four members to same-named
 * fields; the pose goes through the pose's own JSON form.
 */
#include "message/schedule/neighbor_robot_info_json.h"

#include "core/pose_json.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::message::schedule::NeighborRobotInfo, info) {
    field("device_id", info.device_id);
    field("pose", info.pose);
    field("robot_size", info.robot_size);
    field("timestamp", info.timestamp);
}

}  // namespace vexa::system::serialization::json
