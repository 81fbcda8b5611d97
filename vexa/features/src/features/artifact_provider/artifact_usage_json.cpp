#include "features/artifact_provider/artifact_usage_json.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include <json/value.h>

namespace vexa::system::serialization::json {

namespace {

using vexa::features::artifact_provider::ArtifactUsage;
namespace usage = vexa::features::artifact_provider;

struct UsageName {
    ArtifactUsage usage;
    const char* name;
};

// Indexed by the usage's value.
constexpr UsageName kUsageNames[] = {
    {usage::ArtifactUsageVirtualWall, "virtual_wall"},
    {usage::ArtifactUsageVirtualTrack, "virtual_track"},
    {usage::ArtifactUsageScheduleArea, "schedule_area"},
    {usage::ArtifactUsageMaintenanceArea, "maintenance_area"},
    {usage::ArtifactUsageForbiddenArea, "forbidden_area"},
    {usage::ArtifactUsageUltrasonicDisableArea, "ultrasonic_disable_area"},
    {usage::ArtifactUsageElevatorArea, "elevator_area"},
    {usage::ArtifactUsageDangerousArea, "dangerous_area"},
    {usage::ArtifactUsagePOI, "poi"},
    {usage::ArtifactUsageCoverageArea, "coverage_area"},
    {usage::ArtifactUsageRestrictedArea, "restricted_area"},
};

constexpr bool rows_in_value_order() {
    for (std::size_t i = 0; i < std::size(kUsageNames); ++i) {
        if (static_cast<std::size_t>(kUsageNames[i].usage) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_value_order(), "usage rows must stand in value order");
static_assert(std::size(kUsageNames) == usage::ArtifactUsageRestrictedArea + 1,
              "every usage has a name");

}  // namespace

Json::Value Serializer<ArtifactUsage>::serialize(const ArtifactUsage& value) {
    const int index = static_cast<int>(value);
    if (index < 0 || index >= static_cast<int>(std::size(kUsageNames))) {
        throw std::invalid_argument("value");
    }
    return Json::Value(kUsageNames[index].name);
}

ArtifactUsage Serializer<ArtifactUsage>::deserialize(const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("value");
    }
    const std::string name = value.asString();
    for (const UsageName& row : kUsageNames) {
        if (name == row.name) {
            return row.usage;
        }
    }
    throw std::invalid_argument("value");
}

}  // namespace vexa::system::serialization::json
