// The artifact-provider feature: virtual walls and tracks, rectangle areas, map-discrepancy
// monitor areas and points of interest that users draw on the robot's map. The handle forwards
// every call unchanged to the implementation the platform supplies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "core/line.h"
#include "core/metadata.h"
#include "core/pose.h"
#include "core/pose_entry.h"
#include "core/rectangle.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/artifact_provider/rectangle_area.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl. Bool
// results report whether the robot accepted the change.
class ArtifactProviderImpl : public core::detail::FeatureImpl {
public:
    // A plain rectangle of float 2-D vectors, used only by the map-discrepancy monitor areas;
    // rectangle areas use the oriented type instead.
    typedef core::detail::_Rectangle<Eigen::Vector2f> RectangleF;

    ArtifactProviderImpl();
    ~ArtifactProviderImpl() override;

    // The location provider's identifier: peers have always reported this one.
    std::string featureId() override;
    // Overrides the FeatureImpl slot; the handle does not forward to it.
    std::string description() override;
    std::vector<std::string> dependencies() override;

    // These are pure virtual, so a concrete implementation must override every one; each is
    // reached only through the handle method of the same name.
    virtual std::vector<artifact_provider::RectangleArea> getRectangleAreas(
        artifact_provider::ArtifactUsage usage) = 0;
    virtual bool addRectangleArea(artifact_provider::ArtifactUsage usage,
                                  const artifact_provider::RectangleArea& area) = 0;
    virtual bool editRectangleArea(artifact_provider::ArtifactUsage usage,
                                   const artifact_provider::RectangleArea& area) = 0;
    virtual bool addRectangleAreas(artifact_provider::ArtifactUsage usage,
                                   const std::vector<artifact_provider::RectangleArea>& areas) = 0;
    // Removal takes a list of ids here but a single id for lines, and monitor areas are removed by
    // passing the rectangles themselves.
    virtual bool removeRectangleAreaByIds(artifact_provider::ArtifactUsage usage,
                                          const std::vector<std::uint32_t>& ids) = 0;
    virtual bool clearRectangleAreas(artifact_provider::ArtifactUsage usage) = 0;
    virtual std::vector<core::Line> getLines(artifact_provider::ArtifactUsage usage) = 0;
    virtual bool addLine(artifact_provider::ArtifactUsage usage, const core::Line& line) = 0;
    virtual bool addLines(artifact_provider::ArtifactUsage usage,
                          const std::vector<core::Line>& lines) = 0;
    virtual bool removeLineById(artifact_provider::ArtifactUsage usage, std::uint32_t id) = 0;
    virtual bool clearLines(artifact_provider::ArtifactUsage usage) = 0;
    // The line is passed whole, without a separate id.
    virtual bool moveLine(artifact_provider::ArtifactUsage usage, const core::Line& line) = 0;
    virtual bool moveLines(artifact_provider::ArtifactUsage usage,
                           const std::vector<core::Line>& lines) = 0;
    virtual std::vector<RectangleF> getMapDiscrepancyMonitorAreas() = 0;
    virtual bool addMapDiscrepancyMonitorArea(const RectangleF& area) = 0;
    virtual bool addMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) = 0;
    virtual bool removeMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) = 0;
    virtual bool clearMapDiscrepancyMonitorAreas() = 0;
    // POIs are keyed by string; queryPOI and erasePOI take that same key.
    virtual bool setPOIs(const std::map<std::string, core::PoseEntry>& pois) = 0;
    virtual std::map<std::string, core::PoseEntry> getPOIs() = 0;
    virtual bool addPOI(const core::PoseEntry& poi) = 0;
    virtual bool editPOI(const core::PoseEntry& poi) = 0;
    // Unlike the other additions, this returns the created entry instead of a bool.
    virtual core::PoseEntry addPOIOnCurrentPose(const std::string& name,
                                                const core::Metadata& metadata) = 0;
    // Returns the key together with its entry.
    virtual std::pair<std::string, core::PoseEntry> queryPOI(const std::string& key) = 0;
    virtual std::pair<std::string, core::PoseEntry> queryClosestPOI(const core::Pose& pose) = 0;
    virtual bool erasePOI(const std::string& key) = 0;
    virtual bool clearPOIs() = 0;
    virtual bool adjustPOIs() = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation; exceptions of the
// implementation reach the caller unchanged. Virtual walls are the lines of usage 0.
class ArtifactProvider : public core::Feature {
public:
    // Names the type that requireImpl_ retrieves in every forward.
    typedef detail::ArtifactProviderImpl ImplType;
    // Re-exported so callers can write ArtifactProvider::RectangleF for monitor areas.
    typedef detail::ArtifactProviderImpl::RectangleF RectangleF;

    // The default handle holds no implementation.
    ArtifactProvider();
    // Explicit, so a shared pointer does not convert silently into a handle.
    explicit ArtifactProvider(const boost::shared_ptr<detail::ArtifactProviderImpl>& impl);
    ArtifactProvider(const ArtifactProvider& other);
    ArtifactProvider& operator=(const ArtifactProvider& other);
    ~ArtifactProvider();

    // These methods are const because they change no member of the handle itself; any change is
    // made by the implementation.
    std::vector<artifact_provider::RectangleArea> getRectangleAreas(
        artifact_provider::ArtifactUsage usage) const;
    bool addRectangleArea(artifact_provider::ArtifactUsage usage,
                          const artifact_provider::RectangleArea& area) const;
    bool editRectangleArea(artifact_provider::ArtifactUsage usage,
                           const artifact_provider::RectangleArea& area) const;
    bool addRectangleAreas(artifact_provider::ArtifactUsage usage,
                           const std::vector<artifact_provider::RectangleArea>& areas) const;
    bool removeRectangleAreaByIds(artifact_provider::ArtifactUsage usage,
                                  const std::vector<std::uint32_t>& ids) const;
    bool clearRectangleAreas(artifact_provider::ArtifactUsage usage) const;
    std::vector<core::Line> getLines(artifact_provider::ArtifactUsage usage) const;
    bool addLine(artifact_provider::ArtifactUsage usage, const core::Line& line) const;
    bool addLines(artifact_provider::ArtifactUsage usage,
                  const std::vector<core::Line>& lines) const;
    bool removeLineById(artifact_provider::ArtifactUsage usage, std::uint32_t id) const;
    bool clearLines(artifact_provider::ArtifactUsage usage) const;
    bool moveLine(artifact_provider::ArtifactUsage usage, const core::Line& line) const;
    bool moveLines(artifact_provider::ArtifactUsage usage,
                   const std::vector<core::Line>& lines) const;
    std::vector<RectangleF> getMapDiscrepancyMonitorAreas() const;
    bool addMapDiscrepancyMonitorArea(const RectangleF& area) const;
    bool addMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) const;
    bool removeMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) const;
    bool clearMapDiscrepancyMonitorAreas() const;
    bool setPOIs(const std::map<std::string, core::PoseEntry>& pois) const;
    std::map<std::string, core::PoseEntry> getPOIs() const;
    bool addPOI(const core::PoseEntry& poi) const;
    bool editPOI(const core::PoseEntry& poi) const;
    core::PoseEntry addPOIOnCurrentPose(const std::string& name,
                                        const core::Metadata& metadata) const;
    std::pair<std::string, core::PoseEntry> queryPOI(const std::string& key) const;
    std::pair<std::string, core::PoseEntry> queryClosestPOI(const core::Pose& pose) const;
    bool erasePOI(const std::string& key) const;
    bool clearPOIs() const;
    bool adjustPOIs() const;

    // The wall helpers take no usage and have no move counterparts; moving a wall needs moveLine
    // with usage 0.
    std::vector<core::Line> getWalls() const;
    bool addWall(const core::Line& line) const;
    bool addWalls(const std::vector<core::Line>& lines) const;
    // Takes the id by const reference, unlike removeLineById, and removes one wall.
    bool clearWallById(const std::uint32_t& id) const;
    bool clearWalls() const;
};

}  // namespace vexa::features
