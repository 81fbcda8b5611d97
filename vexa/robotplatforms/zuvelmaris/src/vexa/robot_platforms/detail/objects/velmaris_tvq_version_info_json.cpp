#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info_json.h"

#include "system/serialization/json_record.h"
#include "vexa/robot_platforms/detail/objects/wire_json_forms.h"

namespace vexa::system::serialization::json {

using robot_platforms::detail::objects::JsonUInt32TimestampForm;

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::VelmarisTvqVersionInfo, info) {
    field("timestamp", info.timestamp, JsonUInt32TimestampForm());
    field("tvq_version", info.tvqVersion);
}

}  // namespace vexa::system::serialization::json
