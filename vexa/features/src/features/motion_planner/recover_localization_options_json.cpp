/*
 * Gives relocalisation its JSON form. A name table with a lenient reading covers the movement
 * kind. A record covers the three optional settings, and the observation goes through the
 * laser-scan form included above.
 */
#include "features/motion_planner/recover_localization_options_json.h"

#include "features/system_resource/laser_scan_json.h"
#include "system/serialization/json_enum_names.h"
#include "system/serialization/json_member_forms.h"
#include "system/serialization/json_record.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

// Unknown has no row. It is reached only through the fallback, which both writes and reads it.
constexpr JsonEnumName<RecoverLocalizationMovement> kMovementNames[] = {
    {RecoverLocalizationMovementNoMove, "NoMove"},
    {RecoverLocalizationMovementRotateOnly, "RotateOnly"},
    {RecoverLocalizationMovementAny, "Any"},
};

}  // namespace

VEXA_JSON_ENUM_NAMES(RecoverLocalizationMovement, kMovementNames,
                     JsonLenientNames(RecoverLocalizationMovementUnknown, "Unknown"));

VEXA_JSON_RECORD(RecoverLocalizationOptions, options) {
    // A member that is present but not a number leaves the time unset instead of failing the read.
    field("max_recover_time", options.max_recover_time, JsonIfNumberForm<std::int32_t>());
    field("recover_movement_type", options.recover_movement_type);
    field("observation", options.observation);
}

}  // namespace vexa::system::serialization::json
