/*
 * Registers the JSON names of every artifact usage. A constexpr table pairs each enum value with a
 * snake_case string, and a compile-time check ties its length to the enum. The macro then binds
 * the table to the ArtifactUsage serializer with strict name handling.
 */
#include "features/artifact_provider/artifact_usage_json.h"

#include <iterator>

#include "system/serialization/json_enum_names.h"

namespace vexa::system::serialization::json {

using namespace vexa::features::artifact_provider;

namespace {

constexpr JsonEnumName<ArtifactUsage> kUsageNames[] = {
    {ArtifactUsageVirtualWall, "virtual_wall"},
    {ArtifactUsageVirtualTrack, "virtual_track"},
    {ArtifactUsageScheduleArea, "schedule_area"},
    {ArtifactUsageMaintenanceArea, "maintenance_area"},
    {ArtifactUsageForbiddenArea, "forbidden_area"},
    {ArtifactUsageUltrasonicDisableArea, "ultrasonic_disable_area"},
    {ArtifactUsageElevatorArea, "elevator_area"},
    {ArtifactUsageDangerousArea, "dangerous_area"},
    {ArtifactUsagePOI, "poi"},
    {ArtifactUsageCoverageArea, "coverage_area"},
    {ArtifactUsageRestrictedArea, "restricted_area"},
};
// Only the count is checked. For example, adding usage 11 without a row gives 11 against 12 and
// stops the build, but the order or uniqueness of rows is not checked.
static_assert(std::size(kUsageNames) == ArtifactUsageRestrictedArea + 1, "every usage has a name");

}  // namespace

VEXA_JSON_ENUM_NAMES(ArtifactUsage, kUsageNames, JsonStrictNames("value"));

}  // namespace vexa::system::serialization::json
