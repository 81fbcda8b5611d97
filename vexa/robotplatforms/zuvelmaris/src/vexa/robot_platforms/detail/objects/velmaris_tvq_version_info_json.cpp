/*
 * Binds VelmarisTvqVersionInfo to JSON: the version as text, and the 64-bit timestamp through
 * JsonLow32Form rather than as a plain member.
 */
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info_json.h"

#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

VEXA_JSON_RECORD(vexa::robot_platforms::detail::objects::VelmarisTvqVersionInfo, info) {
    field("timestamp", info.timestamp, JsonLow32Form());
    field("tvq_version", info.tvqVersion);
}

}  // namespace vexa::system::serialization::json
