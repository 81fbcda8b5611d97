/*
 * Maps the location-provider operations onto the asynchronous client, one awaited call each, and
 * returns the controller's answer unchanged. There are a few exceptions. getAvailableMaps answers
 * from a constant without asking. getMap hands the filtered kind to getFilteredMap_, which runs
 * three requests of its own. The out-parameter reads go through assignIfPresent, so an empty
 * answer gives false and leaves the argument alone. getRobotConfig and getVirtualLines are private
 * reads that feed getFilteredMap_.
 */
#include "vexa/robot_platforms/detail/features/velmaris_location_provider_impl.h"

#include <utility>

#include "features/location_provider/point_pdf.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace lp = features::location_provider;

VelmarisLocationProviderImpl::VelmarisLocationProviderImpl(
    boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

// No request is made: the answer is always the single 8-bit bitmap type.
std::vector<lp::MapType> VelmarisLocationProviderImpl::getAvailableMaps() {
    return {lp::MapTypeBitmap8Bit};
}

// Unlike getAvailableMaps, the kinds come from the controller.
std::vector<lp::MapKind> VelmarisLocationProviderImpl::getAvailableMapKinds() {
    return call(&VelmarisAsyncClient::asyncGetMapKinds);
}

lp::Map VelmarisLocationProviderImpl::getMap(lp::MapType type, lp::RectangleF area,
                                             lp::MapKind kind) {
    // The filtered kind is never sent as such. getFilteredMap_ fetches the plain explorer map and
    // cleans it locally.
    if (kind == lp::MapKindFilteredExplorerMap) {
        return getFilteredMap_(type, area);
    }
    // Every other kind goes to the controller unchanged, together with the type and area.
    return call(&VelmarisAsyncClient::asyncGetMap, type, area, kind);
}

bool VelmarisLocationProviderImpl::setMap(const lp::Map& map, lp::MapType type, lp::MapKind kind,
                                          bool partially) {
    // The bool is the controller's answer. Transport failures surface as exceptions from call, not
    // as false.
    return call(&VelmarisAsyncClient::asyncSetMap, map, type, kind, partially);
}

bool VelmarisLocationProviderImpl::setMapAndPose(const core::Pose& pose, const lp::Map& map,
                                                 const lp::MapType& type, const lp::MapKind& kind,
                                                 bool partially) {
    // The pose and the map travel in one request, not as a setPose followed by a setMap.
    return call(&VelmarisAsyncClient::asyncSetMapAndPose, pose, map, type, kind, partially);
}

lp::RectangleF VelmarisLocationProviderImpl::getKnownArea(lp::MapType type, lp::MapKind kind) {
    return call(&VelmarisAsyncClient::asyncGetKnownArea, type, kind);
}

bool VelmarisLocationProviderImpl::clearMap(lp::MapKind kind) {
    return call(&VelmarisAsyncClient::asyncClearMap, kind);
}

core::Location VelmarisLocationProviderImpl::getLocation() {
    return call(&VelmarisAsyncClient::asyncGetLocation);
}

core::Pose VelmarisLocationProviderImpl::getPose() {
    return call(&VelmarisAsyncClient::asyncGetPose);
}

bool VelmarisLocationProviderImpl::setPose(const core::Pose& pose) {
    return call(&VelmarisAsyncClient::asyncSetPose, pose);
}

bool VelmarisLocationProviderImpl::getMapLocalization() {
    return call(&VelmarisAsyncClient::asyncGetMapLocalization);
}

bool VelmarisLocationProviderImpl::setMapLocalization(bool enable) {
    return call(&VelmarisAsyncClient::asyncSetMapLocalization, enable);
}

bool VelmarisLocationProviderImpl::getMapUpdate(lp::MapKind kind) {
    return call(&VelmarisAsyncClient::asyncGetMapUpdate, kind);
}

bool VelmarisLocationProviderImpl::setMapUpdate(bool enable, lp::MapKind kind) {
    return call(&VelmarisAsyncClient::asyncSetMapUpdate, enable, kind);
}

bool VelmarisLocationProviderImpl::getMapLoopClosure() {
    return call(&VelmarisAsyncClient::asyncGetMapLoopClosure);
}

bool VelmarisLocationProviderImpl::setMapLoopClosure(bool enable) {
    return call(&VelmarisAsyncClient::asyncSetMapLoopClosure, enable);
}

int VelmarisLocationProviderImpl::getLocalizationQuality() {
    return call(&VelmarisAsyncClient::asyncGetLocalizationQuality);
}

lp::PointPDF VelmarisLocationProviderImpl::getAuxLocation() {
    return call(&VelmarisAsyncClient::asyncGetAuxLocation);
}

// An empty answer returns false and leaves `pose` untouched. Otherwise the whole pose is copied in
// and the result is true.
bool VelmarisLocationProviderImpl::getHomePose(core::Pose& pose) {
    return assignIfPresent(pose, call(&VelmarisAsyncClient::asyncGetHomePose));
}

bool VelmarisLocationProviderImpl::setHomePose(core::Pose pose) {
    return call(&VelmarisAsyncClient::asyncSetHomePose, pose);
}

std::vector<core::PoseEntry> VelmarisLocationProviderImpl::getHomeDocks() {
    return call(&VelmarisAsyncClient::asyncGetHomeDocks);
}

// The whole list goes in one request.
bool VelmarisLocationProviderImpl::setHomeDocks(const std::vector<core::PoseEntry>& docks) {
    return call(&VelmarisAsyncClient::asyncSetHomeDocks, docks);
}

// The returned entry is the controller's answer, not built from `metadata` here.
core::PoseEntry VelmarisLocationProviderImpl::registerHomeDock(const core::Metadata& metadata) {
    return call(&VelmarisAsyncClient::asyncRegisterHomeDock, metadata);
}

core::PoseEntry VelmarisLocationProviderImpl::addHomeDock(const core::PoseEntry& dock) {
    return call(&VelmarisAsyncClient::asyncAddHomeDock, dock);
}

bool VelmarisLocationProviderImpl::editHomeDock(const core::PoseEntry& dock) {
    return call(&VelmarisAsyncClient::asyncEditHomeDock, dock);
}

bool VelmarisLocationProviderImpl::eraseHomeDock(const std::string& id) {
    return call(&VelmarisAsyncClient::asyncEraseHomeDock, id);
}

bool VelmarisLocationProviderImpl::clearHomeDocks() {
    return call(&VelmarisAsyncClient::asyncClearHomeDocks);
}

lp::AuxLocalizationStatus VelmarisLocationProviderImpl::getAuxLocalizationStatus(
    lp::AuxLocalizationSource source) {
    return call(&VelmarisAsyncClient::asyncGetAuxLocalizationStatus, source);
}

// Same rule as getHomePose: an empty answer gives false and `imu` keeps its old contents.
bool VelmarisLocationProviderImpl::getImuInRobotCoordinate(core::Imu& imu) {
    return assignIfPresent(imu, call(&VelmarisAsyncClient::asyncGetImuInRobotCoordinate));
}

bool VelmarisLocationProviderImpl::updateRobotFloorStatus(const lp::RobotFloorStatus& status) {
    return call(&VelmarisAsyncClient::asyncUpdateRobotFloorStatus, status);
}

// When the answer holds a value, the whole status object is assigned, so every field the caller
// held is overwritten.
bool VelmarisLocationProviderImpl::getRobotFloorStatus(lp::RobotFloorStatus& status) {
    return assignIfPresent(status, call(&VelmarisAsyncClient::asyncGetRobotFloorStatus));
}

// The optional is passed through as is. An empty answer is not turned into false here, unlike the
// out-parameter reads.
boost::optional<core::VisualTagPose> VelmarisLocationProviderImpl::getTagPose() {
    return call(&VelmarisAsyncClient::asyncGetTagPose);
}

core::Location VelmarisLocationProviderImpl::searchAttainableTarget(const core::Location& start,
                                                                    const core::Location& end,
                                                                    float searchDistance) {
    // start, end and searchDistance are forwarded untouched. The returned location is whatever the
    // controller answers.
    return call(&VelmarisAsyncClient::asyncSearchAttainableTarget, start, end, searchDistance);
}

std::vector<core::Line> VelmarisLocationProviderImpl::getCorridorBoundaries(float minLength,
                                                                            float maxDistance) {
    return call(&VelmarisAsyncClient::asyncGetCorridorBoundaries, minLength, maxDistance);
}

// The raw configuration text. map_filter_params_from_robot_config parses it and falls back to
// defaults when the text has no usable section.
std::string VelmarisLocationProviderImpl::getRobotConfig() {
    return call(&VelmarisAsyncClient::asyncGetRobotConfig);
}

// Only lines of the virtual-track usage are requested. These are the lines getFilteredMap_ hands
// to the map filter.
std::vector<core::Line> VelmarisLocationProviderImpl::getVirtualLines() {
    return call(&VelmarisAsyncClient::asyncGetLines,
                features::artifact_provider::ArtifactUsageVirtualTrack);
}

}  // namespace vexa::robot_platforms::detail
