#include "features/motion_planner/recover_localization_options_json.h"

#include "features/motion_planner/detail/motion_json_forms.h"
#include "features/system_resource/laser_scan_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

const JsonEnumName<RecoverLocalizationMovement> kMovementNames[] = {
    {RecoverLocalizationMovementNoMove, "NoMove"},
    {RecoverLocalizationMovementRotateOnly, "RotateOnly"},
    {RecoverLocalizationMovementAny, "Any"},
};

}  // namespace

Json::Value Serializer<RecoverLocalizationMovement>::serialize(
    const RecoverLocalizationMovement& value) {
    return write_lenient_name(kMovementNames, value, "Unknown");
}

RecoverLocalizationMovement Serializer<RecoverLocalizationMovement>::deserialize(
    const Json::Value& value) {
    return read_lenient_name(kMovementNames, value, RecoverLocalizationMovementUnknown);
}

VEXA_JSON_RECORD(RecoverLocalizationOptions, options) {
    field("max_recover_time", options.max_recover_time, detail::JsonIfNumberForm<std::int32_t>());
    field("recover_movement_type", options.recover_movement_type,
          JsonSerializerForm<RecoverLocalizationMovement>());
    field("observation", options.observation);
}

}  // namespace vexa::system::serialization::json
