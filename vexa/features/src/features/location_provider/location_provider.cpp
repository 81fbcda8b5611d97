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
using Impl = detail::LocationProviderImpl;

namespace detail {

LocationProviderImpl::LocationProviderImpl() {}

LocationProviderImpl::~LocationProviderImpl() {}

std::string LocationProviderImpl::featureId() {
    return "vexa.features.location_provider";
}

std::string LocationProviderImpl::description() {
    return "Location provider provides robot pose and environment maps";
}

std::vector<std::string> LocationProviderImpl::dependencies() {
    return {};
}

}  // namespace detail

LocationProvider::LocationProvider() {}

LocationProvider::LocationProvider(const boost::shared_ptr<Impl>& impl) : Feature(impl) {}

LocationProvider::LocationProvider(const LocationProvider& other) = default;

LocationProvider& LocationProvider::operator=(const LocationProvider& other) = default;

LocationProvider::~LocationProvider() {}

std::vector<MapType> LocationProvider::getAvailableMaps() const {
    return requireImpl_<Impl>()->getAvailableMaps();
}

std::vector<MapKind> LocationProvider::getAvailableMapKinds() const {
    return requireImpl_<Impl>()->getAvailableMapKinds();
}

Map LocationProvider::getMap(MapType type, RectangleF area, MapKind kind) const {
    return requireImpl_<Impl>()->getMap(type, area, kind);
}

bool LocationProvider::setMap(const Map& map, MapType type, MapKind kind, bool partially) const {
    return requireImpl_<Impl>()->setMap(map, type, kind, partially);
}

bool LocationProvider::setMapAndPose(const core::Pose& pose, const Map& map, const MapType& type,
                                     const MapKind& kind, bool partially) const {
    return requireImpl_<Impl>()->setMapAndPose(pose, map, type, kind, partially);
}

RectangleF LocationProvider::getKnownArea(MapType type, MapKind kind) const {
    return requireImpl_<Impl>()->getKnownArea(type, kind);
}

bool LocationProvider::clearMap() const {
    return clearMap(MapKindExplorerMap);
}

bool LocationProvider::clearMap(MapKind kind) const {
    return requireImpl_<Impl>()->clearMap(kind);
}

core::Location LocationProvider::getLocation() const {
    return requireImpl_<Impl>()->getLocation();
}

core::Pose LocationProvider::getPose() const {
    return requireImpl_<Impl>()->getPose();
}

bool LocationProvider::setPose(const core::Pose& pose) const {
    return requireImpl_<Impl>()->setPose(pose);
}

bool LocationProvider::getMapLocalization() const {
    return requireImpl_<Impl>()->getMapLocalization();
}

bool LocationProvider::setMapLocalization(bool enable) const {
    return requireImpl_<Impl>()->setMapLocalization(enable);
}

bool LocationProvider::getMapUpdate(MapKind kind) const {
    return requireImpl_<Impl>()->getMapUpdate(kind);
}

bool LocationProvider::setMapUpdate(bool enable, MapKind kind) const {
    return requireImpl_<Impl>()->setMapUpdate(enable, kind);
}

bool LocationProvider::getMapLoopClosure() const {
    return requireImpl_<Impl>()->getMapLoopClosure();
}

bool LocationProvider::setMapLoopClosure(bool enable) const {
    return requireImpl_<Impl>()->setMapLoopClosure(enable);
}

int LocationProvider::getLocalizationQuality() const {
    return requireImpl_<Impl>()->getLocalizationQuality();
}

PointPDF LocationProvider::getAuxLocation() const {
    return requireImpl_<Impl>()->getAuxLocation();
}

bool LocationProvider::getHomePose(core::Pose& pose) const {
    return requireImpl_<Impl>()->getHomePose(pose);
}

bool LocationProvider::setHomePose(core::Pose pose) const {
    return requireImpl_<Impl>()->setHomePose(pose);
}

std::vector<core::PoseEntry> LocationProvider::getHomeDocks() const {
    return requireImpl_<Impl>()->getHomeDocks();
}

bool LocationProvider::setHomeDocks(const std::vector<core::PoseEntry>& docks) const {
    return requireImpl_<Impl>()->setHomeDocks(docks);
}

core::PoseEntry LocationProvider::registerHomeDock(const core::Metadata& metadata) const {
    return requireImpl_<Impl>()->registerHomeDock(metadata);
}

core::PoseEntry LocationProvider::addHomeDock(const core::PoseEntry& dock) const {
    return requireImpl_<Impl>()->addHomeDock(dock);
}

bool LocationProvider::editHomeDock(const core::PoseEntry& dock) const {
    return requireImpl_<Impl>()->editHomeDock(dock);
}

bool LocationProvider::eraseHomeDock(const std::string& id) const {
    return requireImpl_<Impl>()->eraseHomeDock(id);
}

bool LocationProvider::clearHomeDocks() const {
    return requireImpl_<Impl>()->clearHomeDocks();
}

AuxLocalizationStatus LocationProvider::getAuxLocalizationStatus(
    AuxLocalizationSource source) const {
    return requireImpl_<Impl>()->getAuxLocalizationStatus(source);
}

bool LocationProvider::getImuInRobotCoordinate(core::Imu& imu) const {
    return requireImpl_<Impl>()->getImuInRobotCoordinate(imu);
}

bool LocationProvider::updateRobotFloorStatus(const RobotFloorStatus& status) const {
    return requireImpl_<Impl>()->updateRobotFloorStatus(status);
}

bool LocationProvider::getRobotFloorStatus(RobotFloorStatus& status) const {
    return requireImpl_<Impl>()->getRobotFloorStatus(status);
}

boost::optional<core::VisualTagPose> LocationProvider::getTagPose() const {
    return requireImpl_<Impl>()->getTagPose();
}

core::Location LocationProvider::searchAttainableTarget(const core::Location& start,
                                                        const core::Location& end,
                                                        float searchDistance) const {
    return requireImpl_<Impl>()->searchAttainableTarget(start, end, searchDistance);
}

std::vector<core::Line> LocationProvider::getCorridorBoundaries(float minLength,
                                                                float maxDistance) const {
    return requireImpl_<Impl>()->getCorridorBoundaries(minLength, maxDistance);
}

}  // namespace vexa::features
