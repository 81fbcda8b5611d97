/*
 * Implements the artifact provider handle and the fixed metadata of its implementation. Each
 * handle method fetches the implementation with requireImpl_<ImplType>(), passes its arguments on
 * as given and returns the implementation's result unchanged. The wall helpers at the end do not
 * reach the implementation directly. They call the handle's own line methods with
 * ArtifactUsageVirtualWall, so they take the same requireImpl_ path. Both constructors call
 * nameHandleClass_ on the new handle; copy and assignment do not.
 */
#include "features/artifact_provider/artifact_provider.h"

namespace vexa::features {

using artifact_provider::ArtifactUsage;
using artifact_provider::ArtifactUsageVirtualWall;
using artifact_provider::RectangleArea;
using PoiMap = std::map<std::string, core::PoseEntry>;
using Poi = std::pair<std::string, core::PoseEntry>;
using RectangleF = detail::ArtifactProviderImpl::RectangleF;

namespace detail {

ArtifactProviderImpl::ArtifactProviderImpl() {}

ArtifactProviderImpl::~ArtifactProviderImpl() {}

std::string ArtifactProviderImpl::featureId() {
    // This is the location provider's identifier, not a separate one, so this feature is reported
    // under that id; the description below likewise speaks of pose and maps.
    return "vexa.features.location_provider";
}

std::string ArtifactProviderImpl::description() {
    return "Artifact provider provides robot pose and environment maps";
}

std::vector<std::string> ArtifactProviderImpl::dependencies() {
    // An empty list declares that this feature depends on no other feature.
    return {};
}

}  // namespace detail

// Builds a handle with no implementation, so any operation on it reaches requireImpl_ with none
// held.
ArtifactProvider::ArtifactProvider() {
    nameHandleClass_(this);
}

// The Feature base stores the given implementation before nameHandleClass_ runs on the finished
// handle.
ArtifactProvider::ArtifactProvider(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

// Defaulted, so copy and assignment copy the Feature base member-wise and skip nameHandleClass_.
ArtifactProvider::ArtifactProvider(const ArtifactProvider& other) = default;

ArtifactProvider& ArtifactProvider::operator=(const ArtifactProvider& other) = default;

ArtifactProvider::~ArtifactProvider() {}

// Every method from here through adjustPOIs is a pure forward: usage, ids, areas and POIs reach
// the implementation untouched, and its bool or value result comes back as is.
std::vector<RectangleArea> ArtifactProvider::getRectangleAreas(ArtifactUsage usage) const {
    return requireImpl_<ImplType>()->getRectangleAreas(usage);
}

bool ArtifactProvider::addRectangleArea(ArtifactUsage usage, const RectangleArea& area) const {
    return requireImpl_<ImplType>()->addRectangleArea(usage, area);
}

bool ArtifactProvider::editRectangleArea(ArtifactUsage usage, const RectangleArea& area) const {
    return requireImpl_<ImplType>()->editRectangleArea(usage, area);
}

bool ArtifactProvider::addRectangleAreas(ArtifactUsage usage,
                                         const std::vector<RectangleArea>& areas) const {
    return requireImpl_<ImplType>()->addRectangleAreas(usage, areas);
}

bool ArtifactProvider::removeRectangleAreaByIds(ArtifactUsage usage,
                                                const std::vector<std::uint32_t>& ids) const {
    return requireImpl_<ImplType>()->removeRectangleAreaByIds(usage, ids);
}

bool ArtifactProvider::clearRectangleAreas(ArtifactUsage usage) const {
    return requireImpl_<ImplType>()->clearRectangleAreas(usage);
}

std::vector<core::Line> ArtifactProvider::getLines(ArtifactUsage usage) const {
    return requireImpl_<ImplType>()->getLines(usage);
}

bool ArtifactProvider::addLine(ArtifactUsage usage, const core::Line& line) const {
    return requireImpl_<ImplType>()->addLine(usage, line);
}

bool ArtifactProvider::addLines(ArtifactUsage usage, const std::vector<core::Line>& lines) const {
    return requireImpl_<ImplType>()->addLines(usage, lines);
}

bool ArtifactProvider::removeLineById(ArtifactUsage usage, std::uint32_t id) const {
    return requireImpl_<ImplType>()->removeLineById(usage, id);
}

bool ArtifactProvider::clearLines(ArtifactUsage usage) const {
    return requireImpl_<ImplType>()->clearLines(usage);
}

bool ArtifactProvider::moveLine(ArtifactUsage usage, const core::Line& line) const {
    return requireImpl_<ImplType>()->moveLine(usage, line);
}

bool ArtifactProvider::moveLines(ArtifactUsage usage, const std::vector<core::Line>& lines) const {
    return requireImpl_<ImplType>()->moveLines(usage, lines);
}

// Monitor areas take no usage argument, unlike rectangle areas, and use the plain RectangleF type
// rather than the oriented rectangle of RectangleArea.
std::vector<RectangleF> ArtifactProvider::getMapDiscrepancyMonitorAreas() const {
    return requireImpl_<ImplType>()->getMapDiscrepancyMonitorAreas();
}

bool ArtifactProvider::addMapDiscrepancyMonitorArea(const RectangleF& area) const {
    return requireImpl_<ImplType>()->addMapDiscrepancyMonitorArea(area);
}

bool ArtifactProvider::addMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) const {
    return requireImpl_<ImplType>()->addMapDiscrepancyMonitorAreas(areas);
}

bool ArtifactProvider::removeMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) const {
    return requireImpl_<ImplType>()->removeMapDiscrepancyMonitorAreas(areas);
}

bool ArtifactProvider::clearMapDiscrepancyMonitorAreas() const {
    return requireImpl_<ImplType>()->clearMapDiscrepancyMonitorAreas();
}

bool ArtifactProvider::setPOIs(const PoiMap& pois) const {
    return requireImpl_<ImplType>()->setPOIs(pois);
}

PoiMap ArtifactProvider::getPOIs() const {
    return requireImpl_<ImplType>()->getPOIs();
}

bool ArtifactProvider::addPOI(const core::PoseEntry& poi) const {
    return requireImpl_<ImplType>()->addPOI(poi);
}

bool ArtifactProvider::editPOI(const core::PoseEntry& poi) const {
    return requireImpl_<ImplType>()->editPOI(poi);
}

// Returns the new entry itself rather than a bool, so the caller learns what the implementation
// stored.
core::PoseEntry ArtifactProvider::addPOIOnCurrentPose(const std::string& name,
                                                      const core::Metadata& metadata) const {
    return requireImpl_<ImplType>()->addPOIOnCurrentPose(name, metadata);
}

Poi ArtifactProvider::queryPOI(const std::string& key) const {
    return requireImpl_<ImplType>()->queryPOI(key);
}

// Returns the implementation's key and entry pair; which POI counts as closest is decided by the
// implementation.
Poi ArtifactProvider::queryClosestPOI(const core::Pose& pose) const {
    return requireImpl_<ImplType>()->queryClosestPOI(pose);
}

bool ArtifactProvider::erasePOI(const std::string& key) const {
    return requireImpl_<ImplType>()->erasePOI(key);
}

bool ArtifactProvider::clearPOIs() const {
    return requireImpl_<ImplType>()->clearPOIs();
}

bool ArtifactProvider::adjustPOIs() const {
    return requireImpl_<ImplType>()->adjustPOIs();
}

// getWalls(), for example, returns exactly getLines(ArtifactUsageVirtualWall); walls added here
// and lines added with usage 0 are the same set.
std::vector<core::Line> ArtifactProvider::getWalls() const {
    return getLines(ArtifactUsageVirtualWall);
}

bool ArtifactProvider::addWall(const core::Line& line) const {
    return addLine(ArtifactUsageVirtualWall, line);
}

bool ArtifactProvider::addWalls(const std::vector<core::Line>& lines) const {
    return addLines(ArtifactUsageVirtualWall, lines);
}

// Removes a single wall by id, not all walls; the id is copied into removeLineById's by-value
// parameter.
bool ArtifactProvider::clearWallById(const std::uint32_t& id) const {
    return removeLineById(ArtifactUsageVirtualWall, id);
}

// Clears only usage-0 lines; lines of other usages such as virtual tracks are left alone.
bool ArtifactProvider::clearWalls() const {
    return clearLines(ArtifactUsageVirtualWall);
}

}  // namespace vexa::features
