/*
 * Binds UpdateInfo to JSON through VEXA_JSON_RECORD: each of its four text members goes to one
 * snake_case key.
 */
#include "vexa/robot_platforms/detail/objects/update_info_json.h"

#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

// The getfirmwareinfo reply of the line-protocol client is read into this record through these
// keys.
VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::UpdateInfo, info) {
    field("current_version", info.currentVersion);
    field("new_version", info.newVersion);
    field("new_version_release_date", info.newVersionReleaseDate);
    field("new_version_change_log", info.newVersionChangeLog);
}

}  // namespace vexa::system::serialization::json
