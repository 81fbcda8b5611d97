// The purpose of a line or rectangle area drawn on the robot's map.
#pragma once

#include <cstdint>

namespace vexa::features::artifact_provider {

// Eleven values, 0 to 10.
enum ArtifactUsage : std::int32_t {
    ArtifactUsageVirtualWall = 0,
    ArtifactUsageVirtualTrack = 1,
    ArtifactUsageScheduleArea = 2,
    ArtifactUsageMaintenanceArea = 3,
    ArtifactUsageForbiddenArea = 4,
    ArtifactUsageUltrasonicDisableArea = 5,
    ArtifactUsageElevatorArea = 6,
    ArtifactUsageDangerousArea = 7,
    ArtifactUsagePOI = 8,
    ArtifactUsageCoverageArea = 9,
    ArtifactUsageRestrictedArea = 10,
};

}  // namespace vexa::features::artifact_provider
