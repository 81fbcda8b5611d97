/*
 * Implements the artifact feature by forwarding every interface method to the matching
 * asynchronous client operation through the inherited call helper. The usage and the caller's
 * arguments are passed after the operation, in their given order. The class holds no state of its
 * own, so methods can be called in any order and each one reflects only the controller's current
 * contents.
 */
#include "vexa/robot_platforms/detail/features/velmaris_artifact_provider_impl.h"

#include <utility>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace ap = features::artifact_provider;

namespace {

// The two ways of adding a point of interest share a name.
constexpr auto kAddPoiEntry = static_cast<void (VelmarisAsyncClient::*)(
    const core::PoseEntry&, VelmarisAsyncClient::Completion<bool>)>(
    &VelmarisAsyncClient::asyncAddPOI);
// The static_cast picks one overload by its full signature: this one takes a name and metadata and
// completes with the PoseEntry the controller created, while the one above takes a ready entry and
// completes with a bool. A bare &VelmarisAsyncClient::asyncAddPOI handed to a template that
// deduces its type could not choose between them.
constexpr auto kAddPoiOnCurrentPose = static_cast<void (VelmarisAsyncClient::*)(
    const std::string&, const core::Metadata&, VelmarisAsyncClient::Completion<core::PoseEntry>)>(
    &VelmarisAsyncClient::asyncAddPOI);

}  // namespace

// Only hands the client to the feature base; nothing is cached, so every later method goes
// straight to the controller.
VelmarisArtifactProviderImpl::VelmarisArtifactProviderImpl(
    boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

std::vector<ap::RectangleArea> VelmarisArtifactProviderImpl::getRectangleAreas(
    ap::ArtifactUsage usage) {
    // One client operation serves every usage, since the usage is forwarded as an argument rather
    // than selecting a method here.
    return call(&VelmarisAsyncClient::asyncGetRectangleAreas, usage);
}

bool VelmarisArtifactProviderImpl::addRectangleArea(ap::ArtifactUsage usage,
                                                    const ap::RectangleArea& area) {
    // The area is forwarded unchanged, with no check here; the bool is the controller's own
    // answer.
    return call(&VelmarisAsyncClient::asyncAddRectangleArea, usage, area);
}

bool VelmarisArtifactProviderImpl::editRectangleArea(ap::ArtifactUsage usage,
                                                     const ap::RectangleArea& area) {
    return call(&VelmarisAsyncClient::asyncEditRectangleArea, usage, area);
}

bool VelmarisArtifactProviderImpl::addRectangleAreas(ap::ArtifactUsage usage,
                                                     const std::vector<ap::RectangleArea>& areas) {
    // The whole list goes in one request, so a single answer covers every area and there is no
    // per-area result.
    return call(&VelmarisAsyncClient::asyncAddRectangleAreas, usage, areas);
}

bool VelmarisArtifactProviderImpl::removeRectangleAreaByIds(ap::ArtifactUsage usage,
                                                            const std::vector<std::uint32_t>& ids) {
    return call(&VelmarisAsyncClient::asyncRemoveRectangleAreaByIds, usage, ids);
}

bool VelmarisArtifactProviderImpl::clearRectangleAreas(ap::ArtifactUsage usage) {
    return call(&VelmarisAsyncClient::asyncClearRectangleAreas, usage);
}

std::vector<core::Line> VelmarisArtifactProviderImpl::getLines(ap::ArtifactUsage usage) {
    return call(&VelmarisAsyncClient::asyncGetLines, usage);
}

bool VelmarisArtifactProviderImpl::addLine(ap::ArtifactUsage usage, const core::Line& line) {
    return call(&VelmarisAsyncClient::asyncAddLine, usage, line);
}

bool VelmarisArtifactProviderImpl::addLines(ap::ArtifactUsage usage,
                                            const std::vector<core::Line>& lines) {
    return call(&VelmarisAsyncClient::asyncAddLines, usage, lines);
}

bool VelmarisArtifactProviderImpl::removeLineById(ap::ArtifactUsage usage, std::uint32_t id) {
    // Removes a single line by id, unlike the rectangle removal, which takes a list of ids.
    return call(&VelmarisAsyncClient::asyncRemoveLineById, usage, id);
}

bool VelmarisArtifactProviderImpl::clearLines(ap::ArtifactUsage usage) {
    return call(&VelmarisAsyncClient::asyncClearLines, usage);
}

bool VelmarisArtifactProviderImpl::moveLine(ap::ArtifactUsage usage, const core::Line& line) {
    return call(&VelmarisAsyncClient::asyncMoveLine, usage, line);
}

bool VelmarisArtifactProviderImpl::moveLines(ap::ArtifactUsage usage,
                                             const std::vector<core::Line>& lines) {
    return call(&VelmarisAsyncClient::asyncMoveLines, usage, lines);
}

std::vector<VelmarisArtifactProviderImpl::RectangleF>
VelmarisArtifactProviderImpl::getMapDiscrepancyMonitorAreas() {
    // These areas take no usage argument, so the request carries no arguments at all.
    return call(&VelmarisAsyncClient::asyncGetMapDiscrepancyMonitorAreas);
}

bool VelmarisArtifactProviderImpl::addMapDiscrepancyMonitorArea(const RectangleF& area) {
    return call(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorArea, area);
}

bool VelmarisArtifactProviderImpl::addMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) {
    return call(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorAreas, areas);
}

bool VelmarisArtifactProviderImpl::removeMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) {
    return call(&VelmarisAsyncClient::asyncRemoveMapDiscrepancyMonitorAreas, areas);
}

bool VelmarisArtifactProviderImpl::clearMapDiscrepancyMonitorAreas() {
    return call(&VelmarisAsyncClient::asyncClearMapDiscrepancyMonitorAreas);
}

bool VelmarisArtifactProviderImpl::setPOIs(const std::map<std::string, core::PoseEntry>& pois) {
    // The whole map is sent in one request; its keys are the point names the later key-based
    // queries and erasures use.
    return call(&VelmarisAsyncClient::asyncSetPOIs, pois);
}

std::map<std::string, core::PoseEntry> VelmarisArtifactProviderImpl::getPOIs() {
    return call(&VelmarisAsyncClient::asyncGetPOIs);
}

bool VelmarisArtifactProviderImpl::addPOI(const core::PoseEntry& poi) {
    // Uses the entry overload chosen above, so the caller learns only whether the controller
    // accepted the point.
    return call(kAddPoiEntry, poi);
}

bool VelmarisArtifactProviderImpl::editPOI(const core::PoseEntry& poi) {
    return call(&VelmarisAsyncClient::asyncEditPOI, poi);
}

core::PoseEntry VelmarisArtifactProviderImpl::addPOIOnCurrentPose(const std::string& name,
                                                                  const core::Metadata& metadata) {
    // The returned entry is the only way the caller learns the pose the controller recorded for
    // the new point.
    return call(kAddPoiOnCurrentPose, name, metadata);
}

std::pair<std::string, core::PoseEntry> VelmarisArtifactProviderImpl::queryPOI(
    const std::string& key) {
    return call(&VelmarisAsyncClient::asyncQueryPOI, key);
}

std::pair<std::string, core::PoseEntry> VelmarisArtifactProviderImpl::queryClosestPOI(
    const core::Pose& pose) {
    // The pair also carries the matching key, which is the only way this query reveals which point
    // was closest.
    return call(&VelmarisAsyncClient::asyncQueryClosestPOI, pose);
}

bool VelmarisArtifactProviderImpl::erasePOI(const std::string& key) {
    return call(&VelmarisAsyncClient::asyncErasePOI, key);
}

bool VelmarisArtifactProviderImpl::clearPOIs() {
    return call(&VelmarisAsyncClient::asyncClearPOIs);
}

bool VelmarisArtifactProviderImpl::adjustPOIs() {
    // Takes no arguments: any adjustment works on the points the controller already stores.
    return call(&VelmarisAsyncClient::asyncAdjustPOIs);
}

}  // namespace vexa::robot_platforms::detail
