/*
 * Gives the velocity-control flag its JSON form: a table pairs each of the two enumerators with
 * its text, and the registration applies the strict reading to that table.
 */
#include "features/motion_planner/motion_planner_codes_json.h"

#include "system/serialization/json_enum_names.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::motion_planner;

namespace {

constexpr JsonEnumName<VelocityControlFlag> kVelocityControlFlagNames[] = {
    {VelocityControlFlagMonitoredByLocalizationQuality, "monitored_by_localization_quality"},
    {VelocityControlFlagNotMonitored, "not_monitored"},
};

}  // namespace

// The "value" given to JsonStrictNames is the text of the std::invalid_argument thrown for input
// with no row.
VEXA_JSON_ENUM_NAMES(VelocityControlFlag, kVelocityControlFlagNames, JsonStrictNames("value"));

}  // namespace vexa::system::serialization::json
