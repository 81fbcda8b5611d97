/*
 * Implements the location-provider handle and the fixed identity of its implementation base.
 * LocationProviderImpl supplies the feature id, description and dependency list; its remaining
 * operations are pure and come from the platform. Each LocationProvider method fetches the
 * implementation through requireImpl_<ImplType>, passes its arguments unchanged and returns the
 * result as is. The handle keeps no state of its own, so every piece of state lives behind the
 * shared implementation.
 */
#include "features/location_provider/location_provider.h"

namespace vexa::features {

using location_provider::AuxLocalizationSource;
using location_provider::AuxLocalizationStatus;
using location_provider::Map;
using location_provider::MapKind;
using location_provider::MapKindExplorerMap;
using location_provider::MapType;
using location_provider::PointPDF;
using location_provider::RectangleF;
using location_provider::RobotFloorStatus;

namespace detail {

// Nothing to set up: all state belongs to the platform's subclass.
LocationProviderImpl::LocationProviderImpl() {}

LocationProviderImpl::~LocationProviderImpl() {}

// The fixed identifier under which this feature is known; platform subclasses inherit it unless
// they override it.
std::string LocationProviderImpl::featureId() {
    return "vexa.features.location_provider";
}

std::string LocationProviderImpl::description() {
    return "Location provider provides robot pose and environment maps";
}

// An empty list: no other feature is named as a prerequisite of this one.
std::vector<std::string> LocationProviderImpl::dependencies() {
    return {};
}

}  // namespace detail

// A handle built this way holds no implementation, and every operation below needs one.
LocationProvider::LocationProvider() {
    nameHandleClass_(this);
}

// The handle takes the given implementation; calls go to whatever object that pointer names.
LocationProvider::LocationProvider(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

// Copy and assignment are memberwise. The handle has no fields of its own, so what a copy shares
// follows the Feature base.
LocationProvider::LocationProvider(const LocationProvider& other) = default;

LocationProvider& LocationProvider::operator=(const LocationProvider& other) = default;

LocationProvider::~LocationProvider() {}

std::vector<MapType> LocationProvider::getAvailableMaps() const {
    return requireImpl_<ImplType>()->getAvailableMaps();
}

std::vector<MapKind> LocationProvider::getAvailableMapKinds() const {
    return requireImpl_<ImplType>()->getAvailableMapKinds();
}

// The area and kind reach the implementation unchanged; which map comes back, and of which type,
// is decided there.
Map LocationProvider::getMap(MapType type, RectangleF area, MapKind kind) const {
    return requireImpl_<ImplType>()->getMap(type, area, kind);
}

bool LocationProvider::setMap(const Map& map, MapType type, MapKind kind, bool partially) const {
    return requireImpl_<ImplType>()->setMap(map, type, kind, partially);
}

bool LocationProvider::setMapAndPose(const core::Pose& pose, const Map& map, const MapType& type,
                                     const MapKind& kind, bool partially) const {
    return requireImpl_<ImplType>()->setMapAndPose(pose, map, type, kind, partially);
}

RectangleF LocationProvider::getKnownArea(MapType type, MapKind kind) const {
    return requireImpl_<ImplType>()->getKnownArea(type, kind);
}

// MapKindExplorerMap is 0, so this is the same as clearMap(0).
bool LocationProvider::clearMap() const {
    return clearMap(MapKindExplorerMap);
}

bool LocationProvider::clearMap(MapKind kind) const {
    return requireImpl_<ImplType>()->clearMap(kind);
}

core::Location LocationProvider::getLocation() const {
    return requireImpl_<ImplType>()->getLocation();
}

core::Pose LocationProvider::getPose() const {
    return requireImpl_<ImplType>()->getPose();
}

// The returned flag is the implementation's answer. The handle does not read the pose back to
// check it.
bool LocationProvider::setPose(const core::Pose& pose) const {
    return requireImpl_<ImplType>()->setPose(pose);
}

bool LocationProvider::getMapLocalization() const {
    return requireImpl_<ImplType>()->getMapLocalization();
}

bool LocationProvider::setMapLocalization(bool enable) const {
    return requireImpl_<ImplType>()->setMapLocalization(enable);
}

bool LocationProvider::getMapUpdate(MapKind kind) const {
    return requireImpl_<ImplType>()->getMapUpdate(kind);
}

bool LocationProvider::setMapUpdate(bool enable, MapKind kind) const {
    return requireImpl_<ImplType>()->setMapUpdate(enable, kind);
}

bool LocationProvider::getMapLoopClosure() const {
    return requireImpl_<ImplType>()->getMapLoopClosure();
}

bool LocationProvider::setMapLoopClosure(bool enable) const {
    return requireImpl_<ImplType>()->setMapLoopClosure(enable);
}

int LocationProvider::getLocalizationQuality() const {
    return requireImpl_<ImplType>()->getLocalizationQuality();
}

PointPDF LocationProvider::getAuxLocation() const {
    return requireImpl_<ImplType>()->getAuxLocation();
}

// pose is handed straight through; when the call returns false, its contents are whatever the
// implementation left.
bool LocationProvider::getHomePose(core::Pose& pose) const {
    return requireImpl_<ImplType>()->getHomePose(pose);
}

// The pose is taken by value here and passed by value again.
bool LocationProvider::setHomePose(core::Pose pose) const {
    return requireImpl_<ImplType>()->setHomePose(pose);
}

std::vector<core::PoseEntry> LocationProvider::getHomeDocks() const {
    return requireImpl_<ImplType>()->getHomeDocks();
}

bool LocationProvider::setHomeDocks(const std::vector<core::PoseEntry>& docks) const {
    return requireImpl_<ImplType>()->setHomeDocks(docks);
}

// The caller gives only metadata. The whole returned entry, pose and id included, is what the
// implementation builds.
core::PoseEntry LocationProvider::registerHomeDock(const core::Metadata& metadata) const {
    return requireImpl_<ImplType>()->registerHomeDock(metadata);
}

core::PoseEntry LocationProvider::addHomeDock(const core::PoseEntry& dock) const {
    return requireImpl_<ImplType>()->addHomeDock(dock);
}

bool LocationProvider::editHomeDock(const core::PoseEntry& dock) const {
    return requireImpl_<ImplType>()->editHomeDock(dock);
}

// Docks are addressed by their string id. No lookup or check happens in the handle.
bool LocationProvider::eraseHomeDock(const std::string& id) const {
    return requireImpl_<ImplType>()->eraseHomeDock(id);
}

bool LocationProvider::clearHomeDocks() const {
    return requireImpl_<ImplType>()->clearHomeDocks();
}

AuxLocalizationStatus LocationProvider::getAuxLocalizationStatus(
    AuxLocalizationSource source) const {
    return requireImpl_<ImplType>()->getAuxLocalizationStatus(source);
}

// imu is written by the implementation, and the result says whether that happened.
bool LocationProvider::getImuInRobotCoordinate(core::Imu& imu) const {
    return requireImpl_<ImplType>()->getImuInRobotCoordinate(imu);
}

bool LocationProvider::updateRobotFloorStatus(const RobotFloorStatus& status) const {
    return requireImpl_<ImplType>()->updateRobotFloorStatus(status);
}

bool LocationProvider::getRobotFloorStatus(RobotFloorStatus& status) const {
    return requireImpl_<ImplType>()->getRobotFloorStatus(status);
}

// An empty optional from the implementation reaches the caller as is.
boost::optional<core::VisualTagPose> LocationProvider::getTagPose() const {
    return requireImpl_<ImplType>()->getTagPose();
}

// start, end and searchDistance pass unchanged; any snapping of the target happens in the
// implementation.
core::Location LocationProvider::searchAttainableTarget(const core::Location& start,
                                                        const core::Location& end,
                                                        float searchDistance) const {
    return requireImpl_<ImplType>()->searchAttainableTarget(start, end, searchDistance);
}

// Both thresholds reach the implementation without any range check in the handle.
std::vector<core::Line> LocationProvider::getCorridorBoundaries(float minLength,
                                                                float maxDistance) const {
    return requireImpl_<ImplType>()->getCorridorBoundaries(minLength, maxDistance);
}

}  // namespace vexa::features
