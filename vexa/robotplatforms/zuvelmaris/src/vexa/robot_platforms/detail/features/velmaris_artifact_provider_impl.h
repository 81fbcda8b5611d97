// The artifact feature over the asynchronous client: lines (virtual walls and tracks), rectangle
// areas, map-discrepancy monitor areas and points of interest, each operation one awaited request
// whose answer is returned as the controller gave it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "features/artifact_provider/artifact_provider.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::robot_platforms::detail {

// The usage goes to the client unchanged: the client chooses between the wall and the line
// requests by it. Empty lists still make their request.
class VelmarisArtifactProviderImpl
    : public VelmarisFeatureImpl<features::detail::ArtifactProviderImpl> {
public:
    explicit VelmarisArtifactProviderImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    std::vector<features::artifact_provider::RectangleArea> getRectangleAreas(
        features::artifact_provider::ArtifactUsage usage) override;
    // The usage argument and the area's own usage are sent side by side, not compared.
    bool addRectangleArea(features::artifact_provider::ArtifactUsage usage,
                          const features::artifact_provider::RectangleArea& area) override;
    bool editRectangleArea(features::artifact_provider::ArtifactUsage usage,
                           const features::artifact_provider::RectangleArea& area) override;
    bool addRectangleAreas(
        features::artifact_provider::ArtifactUsage usage,
        const std::vector<features::artifact_provider::RectangleArea>& areas) override;
    bool removeRectangleAreaByIds(features::artifact_provider::ArtifactUsage usage,
                                  const std::vector<std::uint32_t>& ids) override;
    bool clearRectangleAreas(features::artifact_provider::ArtifactUsage usage) override;
    std::vector<core::Line> getLines(features::artifact_provider::ArtifactUsage usage) override;
    bool addLine(features::artifact_provider::ArtifactUsage usage, const core::Line& line) override;
    bool addLines(features::artifact_provider::ArtifactUsage usage,
                  const std::vector<core::Line>& lines) override;
    bool removeLineById(features::artifact_provider::ArtifactUsage usage,
                        std::uint32_t id) override;
    bool clearLines(features::artifact_provider::ArtifactUsage usage) override;
    bool moveLine(features::artifact_provider::ArtifactUsage usage,
                  const core::Line& line) override;
    bool moveLines(features::artifact_provider::ArtifactUsage usage,
                   const std::vector<core::Line>& lines) override;
    std::vector<RectangleF> getMapDiscrepancyMonitorAreas() override;
    bool addMapDiscrepancyMonitorArea(const RectangleF& area) override;
    bool addMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) override;
    bool removeMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) override;
    bool clearMapDiscrepancyMonitorAreas() override;
    bool setPOIs(const std::map<std::string, core::PoseEntry>& pois) override;
    std::map<std::string, core::PoseEntry> getPOIs() override;
    bool addPOI(const core::PoseEntry& poi) override;
    bool editPOI(const core::PoseEntry& poi) override;
    // The controller places the point at the robot's pose and reports the entry it added.
    core::PoseEntry addPOIOnCurrentPose(const std::string& name,
                                        const core::Metadata& metadata) override;
    std::pair<std::string, core::PoseEntry> queryPOI(const std::string& key) override;
    std::pair<std::string, core::PoseEntry> queryClosestPOI(const core::Pose& pose) override;
    bool erasePOI(const std::string& key) override;
    bool clearPOIs() override;
    bool adjustPOIs() override;
};

}  // namespace vexa::robot_platforms::detail
