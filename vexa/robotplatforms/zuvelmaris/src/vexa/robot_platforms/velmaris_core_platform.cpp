/*
 * Implements VelmarisCorePlatform as a thin facade over one shared VelmarisCorePlatformImpl.
 * connect() builds the implementation and makes it connect. Every later operation resolves that
 * implementation through impl_(), takes one feature handle from it (artifacts, location, motion,
 * sweep, system resource, impact sensors, statistics) and hands arguments and result through
 * unchanged. A few operations (sensor masks, manual relocalisation, neighbour robots, firmware
 * update, composite maps) go to the implementation itself. Only addWalls and configurateNetwork
 * decide anything locally, and both do so before the implementation is resolved. The file also
 * defines the VelmarisActionFactory overload that turns a platform into its TCP client.
 */
#include "vexa/robot_platforms/velmaris_core_platform.h"

#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "message/schedule/neighbor_robot_info.h"
#include "system/util/log_scope.h"
#include "vexa/robot_platforms/composite_map_upload.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/objects/update_info.h"
#include "vexa/robot_platforms/detail/objects/update_progress.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/detail/platform/velmaris_platform_checks.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

// File-static, so the logger belongs to this translation unit alone and is built once, at static
// initialisation.
static vexa::system::util::LogScope s_logger("vexa.robot_platforms.VelmarisCorePlatform");

namespace vexa::robot_platforms {

// This source is compiled alone (it keeps a file-static logger), so the aliases stay here.
namespace ap = features::artifact_provider;
namespace dc = message::depth_camera;
namespace is = features::impact_sensor;
namespace lp = features::location_provider;
namespace mp = features::motion_planner;
namespace sr = features::system_resource;

// Builds a fresh implementation and makes it connect to host:port within timeoutMs before wrapping
// it, so a returned platform holds an implementation that has been through connect. Should
// impl->connect throw, the exception leaves this function, the new implementation is released with
// its only shared pointer, and no platform is returned.
VelmarisCorePlatform VelmarisCorePlatform::connect(const std::string& host, int port,
                                                   int timeoutMs) {
    const boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl =
        boost::make_shared<detail::VelmarisCorePlatformImpl>();
    impl->connect(host, port, timeoutMs);
    return VelmarisCorePlatform(impl);
}

// Leaves the RobotPlatform base without an implementation. On such a platform impl_() casts an
// empty handle, disconnect() does nothing and getSDKVersion() still answers.
VelmarisCorePlatform::VelmarisCorePlatform() {}

// Member-wise copy of the RobotPlatform base, and with it of the implementation handle getImpl()
// returns. Operations and disconnect() through either copy therefore reach the same
// implementation.
VelmarisCorePlatform::VelmarisCorePlatform(const VelmarisCorePlatform& other) = default;

// Wraps an implementation the caller already has and passes it to the base as is. No connect is
// made here, so whether the implementation is connected is up to the caller.
VelmarisCorePlatform::VelmarisCorePlatform(
    const boost::shared_ptr<detail::VelmarisCorePlatformImpl>& impl)
    : RobotPlatform(impl) {}

// Same member-wise rule as the copy constructor: after assignment both platforms share the
// right-hand side's implementation.
VelmarisCorePlatform& VelmarisCorePlatform::operator=(const VelmarisCorePlatform& other) = default;

VelmarisCorePlatform::~VelmarisCorePlatform() {}

// Resolved afresh on each call. The dynamic cast yields null when the base holds no implementation
// or one of another type, and that result goes through detail::connected_platform before any
// caller dereferences it with ->.
boost::shared_ptr<detail::VelmarisCorePlatformImpl> VelmarisCorePlatform::impl_() const {
    return detail::connected_platform(
        boost::dynamic_pointer_cast<detail::VelmarisCorePlatformImpl>(getImpl()));
}

// Casts without connected_platform, unlike impl_(). A platform with no VelmarisCorePlatformImpl
// therefore does nothing here instead of failing. With one, the call goes to the implementation
// every copy shares.
void VelmarisCorePlatform::disconnect() const {
    if (const boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl =
            boost::dynamic_pointer_cast<detail::VelmarisCorePlatformImpl>(getImpl())) {
        impl->disconnect();
    }
}

// Answers the built-in version constant without resolving the implementation, so it works on a
// default-constructed or disconnected platform too.
std::string VelmarisCorePlatform::getSDKVersion() const {
    return detail::kVelmarisSdkVersion;
}

// Each feature getter resolves the implementation through impl_() and returns the feature handle
// it gives. The forwarders below call a getter once per operation, so each operation repeats
// impl_() rather than caching a handle.
features::ArtifactProvider VelmarisCorePlatform::getArtifactProvider() const {
    return impl_()->getArtifactProvider();
}

features::LocationProvider VelmarisCorePlatform::getLocationProvider() const {
    return impl_()->getLocationProvider();
}

features::MotionPlanner VelmarisCorePlatform::getMotionPlanner() const {
    return impl_()->getMotionPlanner();
}

// The sweep planner is a separate feature from the motion planner; startSweep and startRegionSweep
// go through it.
features::SweepMotionPlanner VelmarisCorePlatform::getSweepMotionPlanner() const {
    return impl_()->getSweepMotionPlanner();
}

features::SystemResource VelmarisCorePlatform::getSystemResource() const {
    return impl_()->getSystemResource();
}

features::ImpactSensor VelmarisCorePlatform::getImpactSensor() const {
    return impl_()->getImpactSensor();
}

features::StatisticsProvider VelmarisCorePlatform::getStatisticsProvider() const {
    return impl_()->getStatisticsProvider();
}

// Hands out the implementation's TCP client; VelmarisActionFactory::constructAction at the end of
// this file reaches the client through it.
boost::shared_ptr<detail::VelmarisTcpClient> VelmarisCorePlatform::getTcpClient() const {
    return impl_()->getTcpClient();
}

// The feature list comes from the implementation, not from the feature getters above.
std::vector<core::Feature> VelmarisCorePlatform::getFeatures() const {
    return impl_()->getFeatures();
}

// Each operation below is that of one feature (or of the implementation), handed on unchanged;
// the handle copy keeps the feature alive for the call.

std::vector<ap::RectangleArea> VelmarisCorePlatform::getRectangleAreas(
    ap::ArtifactUsage usage) const {
    return getArtifactProvider().getRectangleAreas(usage);
}

bool VelmarisCorePlatform::addRectangleArea(ap::ArtifactUsage usage,
                                            const ap::RectangleArea& area) const {
    return getArtifactProvider().addRectangleArea(usage, area);
}

bool VelmarisCorePlatform::editRectangleArea(ap::ArtifactUsage usage,
                                             const ap::RectangleArea& area) const {
    // Like adding, editing takes the usage as a separate argument next to the area record.
    return getArtifactProvider().editRectangleArea(usage, area);
}

bool VelmarisCorePlatform::addRectangleAreas(ap::ArtifactUsage usage,
                                             const std::vector<ap::RectangleArea>& areas) const {
    return getArtifactProvider().addRectangleAreas(usage, areas);
}

bool VelmarisCorePlatform::removeRectangleAreaByIds(ap::ArtifactUsage usage,
                                                    const std::vector<std::uint32_t>& ids) const {
    // All ids go over in one feature call, in the order given.
    return getArtifactProvider().removeRectangleAreaByIds(usage, ids);
}

bool VelmarisCorePlatform::clearRectangleAreas(ap::ArtifactUsage usage) const {
    return getArtifactProvider().clearRectangleAreas(usage);
}

std::vector<core::Line> VelmarisCorePlatform::getLines(ap::ArtifactUsage usage) const {
    return getArtifactProvider().getLines(usage);
}

bool VelmarisCorePlatform::addLine(ap::ArtifactUsage usage, const core::Line& line) const {
    return getArtifactProvider().addLine(usage, line);
}

bool VelmarisCorePlatform::addLines(ap::ArtifactUsage usage,
                                    const std::vector<core::Line>& lines) const {
    return getArtifactProvider().addLines(usage, lines);
}

bool VelmarisCorePlatform::removeLineById(ap::ArtifactUsage usage, std::uint32_t id) const {
    return getArtifactProvider().removeLineById(usage, id);
}

bool VelmarisCorePlatform::clearLines(ap::ArtifactUsage usage) const {
    return getArtifactProvider().clearLines(usage);
}

bool VelmarisCorePlatform::moveLine(ap::ArtifactUsage usage, const core::Line& line) const {
    return getArtifactProvider().moveLine(usage, line);
}

bool VelmarisCorePlatform::moveLines(ap::ArtifactUsage usage,
                                     const std::vector<core::Line>& lines) const {
    return getArtifactProvider().moveLines(usage, lines);
}

std::vector<core::Line> VelmarisCorePlatform::getWalls() const {
    return getArtifactProvider().getWalls();
}

bool VelmarisCorePlatform::addWall(const core::Line& line) const {
    return getArtifactProvider().addWall(line);
}

bool VelmarisCorePlatform::addWalls(const std::vector<core::Line>& lines) const {
    // detail::walls_to_add decides first whether the list holds anything to add. When it does not,
    // the answer is true and neither getArtifactProvider() nor impl_() is reached, so even a
    // platform without an implementation accepts such a list.
    if (!detail::walls_to_add(lines)) {
        return true;
    }
    return getArtifactProvider().addWalls(lines);
}

bool VelmarisCorePlatform::clearWallById(const std::uint32_t& id) const {
    // The id is taken by const reference but handed on as a plain value.
    return getArtifactProvider().clearWallById(id);
}

bool VelmarisCorePlatform::clearWalls() const {
    return getArtifactProvider().clearWalls();
}

std::vector<VelmarisCorePlatform::RectangleF> VelmarisCorePlatform::getMapDiscrepancyMonitorAreas()
    const {
    // Monitor areas are plain RectangleF values, not RectangleArea records, so they carry no usage
    // or id. Removal therefore names the rectangles themselves.
    return getArtifactProvider().getMapDiscrepancyMonitorAreas();
}

bool VelmarisCorePlatform::addMapDiscrepancyMonitorArea(const RectangleF& area) const {
    return getArtifactProvider().addMapDiscrepancyMonitorArea(area);
}

bool VelmarisCorePlatform::addMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) const {
    return getArtifactProvider().addMapDiscrepancyMonitorAreas(areas);
}

bool VelmarisCorePlatform::removeMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) const {
    return getArtifactProvider().removeMapDiscrepancyMonitorAreas(areas);
}

bool VelmarisCorePlatform::clearMapDiscrepancyMonitorAreas() const {
    return getArtifactProvider().clearMapDiscrepancyMonitorAreas();
}

std::map<std::string, core::PoseEntry> VelmarisCorePlatform::getPOIs() const {
    return getArtifactProvider().getPOIs();
}

bool VelmarisCorePlatform::setPOIs(const std::map<std::string, core::PoseEntry>& pois) const {
    // The whole keyed map goes over in one call, whereas addPOI and editPOI each pass a single
    // entry.
    return getArtifactProvider().setPOIs(pois);
}

bool VelmarisCorePlatform::addPOI(const core::PoseEntry& poi) const {
    return getArtifactProvider().addPOI(poi);
}

bool VelmarisCorePlatform::editPOI(const core::PoseEntry& poi) const {
    return getArtifactProvider().editPOI(poi);
}

core::PoseEntry VelmarisCorePlatform::addPOIOnCurrentPose(const std::string& name,
                                                          const core::Metadata& metadata) const {
    // Returns the entry the feature created at the robot's present pose from the given name and
    // metadata.
    return getArtifactProvider().addPOIOnCurrentPose(name, metadata);
}

std::pair<std::string, core::PoseEntry> VelmarisCorePlatform::queryPOI(
    const std::string& key) const {
    // Both POI queries answer a key and entry pair as the feature returns it.
    return getArtifactProvider().queryPOI(key);
}

std::pair<std::string, core::PoseEntry> VelmarisCorePlatform::queryClosestPOI(
    const core::Pose& pose) const {
    return getArtifactProvider().queryClosestPOI(pose);
}

bool VelmarisCorePlatform::erasePOI(const std::string& key) const {
    return getArtifactProvider().erasePOI(key);
}

bool VelmarisCorePlatform::clearPOIs() const {
    return getArtifactProvider().clearPOIs();
}

std::vector<lp::MapType> VelmarisCorePlatform::getAvailableMaps() const {
    return getLocationProvider().getAvailableMaps();
}

std::vector<lp::MapKind> VelmarisCorePlatform::getAvailableMapKinds() const {
    return getLocationProvider().getAvailableMapKinds();
}

bool VelmarisCorePlatform::setMap(const lp::Map& map, lp::MapType type, lp::MapKind kind,
                                  bool partially) const {
    return getLocationProvider().setMap(map, type, kind, partially);
}

bool VelmarisCorePlatform::setMapAndPose(const core::Pose& pose, const lp::Map& map,
                                         lp::MapType type, lp::MapKind kind, bool partially) const {
    return getLocationProvider().setMapAndPose(pose, map, type, kind, partially);
}

VelmarisCorePlatform::RectangleF VelmarisCorePlatform::getKnownArea(lp::MapType type,
                                                                    lp::MapKind kind) const {
    return getLocationProvider().getKnownArea(type, kind);
}

bool VelmarisCorePlatform::clearMap() const {
    // The overload without a kind leaves the choice of kind to the location provider.
    return getLocationProvider().clearMap();
}

bool VelmarisCorePlatform::clearMap(lp::MapKind kind) const {
    return getLocationProvider().clearMap(kind);
}

core::Location VelmarisCorePlatform::getLocation() const {
    return getLocationProvider().getLocation();
}

core::Pose VelmarisCorePlatform::getPose() const {
    return getLocationProvider().getPose();
}

bool VelmarisCorePlatform::setPose(const core::Pose& pose) const {
    return getLocationProvider().setPose(pose);
}

bool VelmarisCorePlatform::getMapLocalization() const {
    return getLocationProvider().getMapLocalization();
}

bool VelmarisCorePlatform::setMapLocalization(bool enable) const {
    return getLocationProvider().setMapLocalization(enable);
}

bool VelmarisCorePlatform::getMapUpdate(lp::MapKind kind) const {
    return getLocationProvider().getMapUpdate(kind);
}

bool VelmarisCorePlatform::setMapUpdate(bool enable, lp::MapKind kind) const {
    return getLocationProvider().setMapUpdate(enable, kind);
}

bool VelmarisCorePlatform::getMapLoopClosure() const {
    return getLocationProvider().getMapLoopClosure();
}

bool VelmarisCorePlatform::setMapLoopClosure(bool enable) const {
    return getLocationProvider().setMapLoopClosure(enable);
}

int VelmarisCorePlatform::getLocalizationQuality() const {
    return getLocationProvider().getLocalizationQuality();
}

lp::PointPDF VelmarisCorePlatform::getAuxLocation() const {
    return getLocationProvider().getAuxLocation();
}

bool VelmarisCorePlatform::getHomePose(core::Pose& pose) const {
    // The pose is an out-parameter the feature fills; the bool is the feature's answer.
    return getLocationProvider().getHomePose(pose);
}

bool VelmarisCorePlatform::setHomePose(core::Pose pose) const {
    // The pose arrives by value and that copy is handed on.
    return getLocationProvider().setHomePose(pose);
}

lp::AuxLocalizationStatus VelmarisCorePlatform::getAuxLocalizationStatus(
    lp::AuxLocalizationSource source) const {
    // One status per auxiliary localization source, chosen by the argument.
    return getLocationProvider().getAuxLocalizationStatus(source);
}

bool VelmarisCorePlatform::getImuInRobotCoordinate(core::Imu& imu) const {
    return getLocationProvider().getImuInRobotCoordinate(imu);
}

bool VelmarisCorePlatform::updateRobotFloorStatus(const lp::RobotFloorStatus& status) const {
    // The floor status goes in by const reference here, and comes back through an out-parameter in
    // getRobotFloorStatus.
    return getLocationProvider().updateRobotFloorStatus(status);
}

bool VelmarisCorePlatform::getRobotFloorStatus(lp::RobotFloorStatus& status) const {
    return getLocationProvider().getRobotFloorStatus(status);
}

boost::optional<core::VisualTagPose> VelmarisCorePlatform::getTagPose() const {
    // The optional is returned exactly as the feature gave it, empty or not.
    return getLocationProvider().getTagPose();
}

core::Location VelmarisCorePlatform::searchAttainableTarget(const core::Location& start,
                                                            const core::Location& end,
                                                            float searchDistance) const {
    return getLocationProvider().searchAttainableTarget(start, end, searchDistance);
}

std::vector<core::PoseEntry> VelmarisCorePlatform::getHomeDocks() const {
    return getLocationProvider().getHomeDocks();
}

bool VelmarisCorePlatform::setHomeDocks(const std::vector<core::PoseEntry>& docks) const {
    return getLocationProvider().setHomeDocks(docks);
}

core::PoseEntry VelmarisCorePlatform::registerHomeDock(const core::Metadata& metadata) const {
    // Takes only metadata and returns the entry the feature built, whereas addHomeDock takes a
    // complete entry and also answers one.
    return getLocationProvider().registerHomeDock(metadata);
}

core::PoseEntry VelmarisCorePlatform::addHomeDock(const core::PoseEntry& dock) const {
    return getLocationProvider().addHomeDock(dock);
}

bool VelmarisCorePlatform::editHomeDock(const core::PoseEntry& dock) const {
    return getLocationProvider().editHomeDock(dock);
}

bool VelmarisCorePlatform::eraseHomeDock(const std::string& id) const {
    return getLocationProvider().eraseHomeDock(id);
}

bool VelmarisCorePlatform::clearHomeDocks() const {
    return getLocationProvider().clearHomeDocks();
}

std::vector<core::Line> VelmarisCorePlatform::getCorridorBoundaries(float minLength,
                                                                    float maxDistance) const {
    // Both thresholds go to the location provider unchanged; they are not checked here.
    return getLocationProvider().getCorridorBoundaries(minLength, maxDistance);
}

lp::Map VelmarisCorePlatform::getMap(lp::MapType type, RectangleF area, lp::MapKind kind) const {
    // The area is taken by value and handed on together with type and kind.
    return getLocationProvider().getMap(type, area, kind);
}

actions::MoveAction VelmarisCorePlatform::moveTo(const std::vector<core::Location>& points,
                                                 bool appending) const {
    // The bool overloads pass appending straight to the planner; the options overloads pass the
    // options record unchanged.
    return getMotionPlanner().moveTo(points, appending);
}

actions::MoveAction VelmarisCorePlatform::moveTo(const core::Location& target,
                                                 bool appending) const {
    return getMotionPlanner().moveTo(target, appending);
}

actions::MoveAction VelmarisCorePlatform::moveTo(const std::vector<core::Location>& points,
                                                 const mp::MoveOptions& options) const {
    return getMotionPlanner().moveTo(points, options);
}

actions::MoveAction VelmarisCorePlatform::moveTo(const core::Location& target,
                                                 const mp::MoveOptions& options) const {
    return getMotionPlanner().moveTo(target, options);
}

actions::MoveAction VelmarisCorePlatform::moveBy(const core::Direction& direction) const {
    return getMotionPlanner().moveBy(direction);
}

actions::MoveAction VelmarisCorePlatform::moveBy(const core::Direction& direction,
                                                 const mp::MoveOptions& options) const {
    return getMotionPlanner().moveBy(direction, options);
}

actions::MoveAction VelmarisCorePlatform::moveBy(float theta,
                                                 const mp::MoveOptions& options) const {
    return getMotionPlanner().moveBy(theta, options);
}

actions::MoveAction VelmarisCorePlatform::rotateTo(const core::Rotation& orientation) const {
    return getMotionPlanner().rotateTo(orientation);
}

actions::MoveAction VelmarisCorePlatform::rotateTo(const core::Rotation& orientation,
                                                   const mp::RotateActionOptions& options) const {
    return getMotionPlanner().rotateTo(orientation, options);
}

actions::MoveAction VelmarisCorePlatform::rotate(const core::Rotation& rotation) const {
    return getMotionPlanner().rotate(rotation);
}

actions::MoveAction VelmarisCorePlatform::rotate(const core::Rotation& rotation,
                                                 const mp::RotateActionOptions& options) const {
    return getMotionPlanner().rotate(rotation, options);
}

std::vector<std::string> VelmarisCorePlatform::getElevatorIDList() const {
    // The elevator operations all key on the elevator id string, which is handed on without being
    // checked here.
    return getMotionPlanner().getElevatorIDList();
}

std::vector<core::Pose> VelmarisCorePlatform::getElevatorSchedulingPoses(
    const std::string& elevatorId, mp::ElevatorDoor door) const {
    return getMotionPlanner().getElevatorSchedulingPoses(elevatorId, door);
}

mp::PositionalRelationToElevator VelmarisCorePlatform::getPoseRelationToElevator(
    const std::string& elevatorId, mp::PoseToElevatorCalcFlag flag) const {
    return getMotionPlanner().getPoseRelationToElevator(elevatorId, flag);
}

actions::MoveAction VelmarisCorePlatform::enterElevator(const std::string& elevatorId) const {
    return getMotionPlanner().enterElevator(elevatorId);
}

actions::MoveAction VelmarisCorePlatform::enterElevator(
    const std::string& elevatorId, const mp::EnterElevatorActionOptions& options) const {
    return getMotionPlanner().enterElevator(elevatorId, options);
}

actions::MoveAction VelmarisCorePlatform::leaveElevator(const std::string& elevatorId,
                                                        const core::Location& target) const {
    return getMotionPlanner().leaveElevator(elevatorId, target);
}

actions::MoveAction VelmarisCorePlatform::leaveElevator(
    const std::string& elevatorId, const core::Location& target,
    const mp::LeaveElevatorActionOptions& options) const {
    return getMotionPlanner().leaveElevator(elevatorId, target, options);
}

actions::MoveAction VelmarisCorePlatform::moveToTag(
    const core::VisualTagPose& tag, const boost::optional<core::Pose>& targetPose) const {
    // The optional target pose is passed on as given, empty or not.
    return getMotionPlanner().moveToTag(tag, targetPose);
}

actions::MoveAction VelmarisCorePlatform::backUpAfterMoveToTag(
    const mp::BackFromTagOptions& options) const {
    return getMotionPlanner().backUpAfterMoveToTag(options);
}

bool VelmarisCorePlatform::searchElevatorPath(const std::string& elevatorId, int timeout) const {
    // Answers the planner's bool for the elevator path search within the given timeout.
    return getMotionPlanner().searchElevatorPath(elevatorId, timeout);
}

actions::MoveAction VelmarisCorePlatform::recoverLocalization(
    const RectangleF& area, const mp::RecoverLocalizationOptions& options) const {
    return getMotionPlanner().recoverLocalization(area, options);
}

actions::MoveAction VelmarisCorePlatform::recoverLocalizationByDock() const {
    return getMotionPlanner().recoverLocalizationByDock();
}

actions::MoveAction VelmarisCorePlatform::getCurrentAction() const {
    return getMotionPlanner().getCurrentAction();
}

mp::Path VelmarisCorePlatform::searchPath(const core::Location& target, int timeout) const {
    return getMotionPlanner().searchPath(target, timeout);
}

actions::MoveAction VelmarisCorePlatform::goHome() const {
    // Uses the motion planner's own goHome directly, without the helper the options overload goes
    // through.
    return getMotionPlanner().goHome();
}

actions::MoveAction VelmarisCorePlatform::goHome(const mp::GoHomeOptions& options) const {
    // getMotionPlanner() first passes through detail::planner_to_go_home, and goHome(options) is
    // called on what that helper returns rather than on the planner itself.
    return detail::planner_to_go_home(getMotionPlanner()).goHome(options);
}

std::vector<std::string> VelmarisCorePlatform::enumSupportedMotionStrategies() const {
    return getMotionPlanner().enumSupportedMotionStrategies();
}

bool VelmarisCorePlatform::setMotionStrategy(const std::string& name) const {
    return getMotionPlanner().setMotionStrategy(name);
}

std::string VelmarisCorePlatform::getCurrentMotionStrategy() const {
    return getMotionPlanner().getCurrentMotionStrategy();
}

std::vector<core::Location> VelmarisCorePlatform::doMultTaskDispatch(
    boost::optional<core::Location>& startPoint, std::vector<core::Location> passPoints,
    boost::optional<core::Location>& endPoint) const {
    // passPoints arrives by value and that copy is handed on. startPoint and endPoint are
    // non-const references, so whatever the planner writes to them reaches the caller.
    return getMotionPlanner().doMultTaskDispatch(startPoint, passPoints, endPoint);
}

actions::VelocityControlMoveAction VelmarisCorePlatform::velocityControl(
    mp::VelocityControlFlag flag) const {
    // The result is a VelocityControlMoveAction, not a MoveAction.
    return getMotionPlanner().velocityControl(flag);
}

actions::SweepMoveAction VelmarisCorePlatform::startSweep() const {
    // Sweep actions come back as SweepMoveAction, built by the sweep planner rather than the
    // motion planner.
    return getSweepMotionPlanner().startSweep();
}

actions::SweepMoveAction VelmarisCorePlatform::startRegionSweep(
    const features::SweepMotionOptions& options) const {
    return getSweepMotionPlanner().startRegionSweep(options);
}

int VelmarisCorePlatform::getBatteryPercentage() const {
    return getSystemResource().getBatteryPercentage();
}

bool VelmarisCorePlatform::getBatteryIsCharging() const {
    return getSystemResource().getBatteryIsCharging();
}

bool VelmarisCorePlatform::getDCIsConnected() const {
    return getSystemResource().getDCIsConnected();
}

sr::PowerStatus VelmarisCorePlatform::getPowerStatus() const {
    return getSystemResource().getPowerStatus();
}

void VelmarisCorePlatform::wakeUp() const {
    // wakeUp and hibernate return nothing, so any failure can reach the caller only as an
    // exception from the feature.
    getSystemResource().wakeUp();
}

void VelmarisCorePlatform::hibernate() const {
    getSystemResource().hibernate();
}

int VelmarisCorePlatform::getBoardTemperature() const {
    return getSystemResource().getBoardTemperature();
}

std::string VelmarisCorePlatform::getTVQVersion() const {
    return getSystemResource().getTVQVersion();
}

sr::LaserScan VelmarisCorePlatform::getLaserScan() const {
    return getSystemResource().getLaserScan();
}

bool VelmarisCorePlatform::restartModule(sr::RestartMode mode) const {
    return getSystemResource().restartModule(mode);
}

bool VelmarisCorePlatform::setSystemParameter(const std::string& name,
                                              const std::string& value) const {
    return getSystemResource().setSystemParameter(name, value);
}

std::string VelmarisCorePlatform::getSystemParameter(const std::string& name) const {
    return getSystemResource().getSystemParameter(name);
}

bool VelmarisCorePlatform::updateBinaryConfig(const Json::Value& config) const {
    // The JSON value goes to the system resource as a whole.
    return getSystemResource().updateBinaryConfig(config);
}

bool VelmarisCorePlatform::setCubeConfig(const std::string& path) const {
    return getSystemResource().setCubeConfig(path);
}

bool VelmarisCorePlatform::shutdownOstrivan(const core::OstrivanShutdownParam& param) const {
    return getSystemResource().shutdownOstrivan(param);
}

sr::DeviceInfo VelmarisCorePlatform::getDeviceInfo() const {
    return getSystemResource().getDeviceInfo();
}

core::ImuTreshTestData VelmarisCorePlatform::getImuThreshData() const {
    return getSystemResource().getImuThreshData();
}

core::IMURawADCData VelmarisCorePlatform::getImuRawADCData() const {
    return getSystemResource().getImuRawADCData();
}

sr::BaseHealthInfo VelmarisCorePlatform::getRobotHealth() const {
    return getSystemResource().getRobotHealth();
}

void VelmarisCorePlatform::clearRobotHealth(int id) const {
    getSystemResource().clearRobotHealth(id);
}

sr::NetworkStatus VelmarisCorePlatform::getNetworkStatus() const {
    return getSystemResource().getNetworkStatus();
}

std::uint32_t VelmarisCorePlatform::startHeartBeat(int timeout) const {
    // Answers the token that refreshHeartBeat and stopHeartBeat later take; tokens are not checked
    // or kept here.
    return getSystemResource().startHeartBeat(timeout);
}

void VelmarisCorePlatform::refreshHeartBeat(std::uint32_t token) const {
    getSystemResource().refreshHeartBeat(token);
}

void VelmarisCorePlatform::stopHeartBeat(std::uint32_t token) const {
    getSystemResource().stopHeartBeat(token);
}

void VelmarisCorePlatform::startFirmwareUpgrade(const std::string& path) const {
    // Distinct from startFirmwareUpdate further down: this one goes to the system resource with a
    // path and returns nothing.
    getSystemResource().startFirmwareUpgrade(path);
}

void VelmarisCorePlatform::publishDepthCamFrame(const lp::BitmapMap& map) const {
    // First of two publishDepthCamFrame overloads: this one takes a bitmap map; the other takes a
    // camera id, a frame and optional transforms.
    getSystemResource().publishDepthCamFrame(map);
}

std::vector<sr::OperationAuditLog> VelmarisCorePlatform::getOperationAuditLogs() const {
    return getSystemResource().getOperationAuditLogs();
}

int VelmarisCorePlatform::sendAndRecvUserDefinedCBUSMessage(
    const void* data, std::size_t size, std::vector<std::uint8_t>& reply) const {
    // The raw buffer and its length are handed on as they are. The feature fills reply, and the
    // int returned is its result code.
    return getSystemResource().sendAndRecvUserDefinedCBUSMessage(data, size, reply);
}

sr::LidarAutoTweakRequestResult VelmarisCorePlatform::beginLidarAutoTweak() const {
    // The lidar auto tweak operations are separate feature calls; this platform keeps no state
    // between begin, status, accept, reset and cancel.
    return getSystemResource().beginLidarAutoTweak();
}

sr::LidarAutoTweakStatus VelmarisCorePlatform::getLidarAutoTweakStatus() const {
    return getSystemResource().getLidarAutoTweakStatus();
}

bool VelmarisCorePlatform::acceptLidarTweakResult() const {
    return getSystemResource().acceptLidarTweakResult();
}

void VelmarisCorePlatform::resetLidarTweakResult() const {
    getSystemResource().resetLidarTweakResult();
}

void VelmarisCorePlatform::cancelLidarAutoTweak() const {
    getSystemResource().cancelLidarAutoTweak();
}

std::vector<std::uint8_t> VelmarisCorePlatform::getCameraImage(sr::CameraType camera) const {
    // The image comes back as raw bytes for the chosen camera type.
    return getSystemResource().getCameraImage(camera);
}

float VelmarisCorePlatform::getDynamicObstacleDistance() const {
    return getSystemResource().getDynamicObstacleDistance();
}

bool VelmarisCorePlatform::configurateNetwork(
    sr::NetworkMode mode, const std::map<std::string, std::string>& options) const {
    // detail::network_options_complete is asked first. When it rejects the mode and options, the
    // answer is false without getSystemResource() or impl_() being reached, so an unconnected
    // platform also answers false here instead of failing.
    if (!detail::network_options_complete(mode, options)) {
        return false;
    }
    return getSystemResource().configurateNetwork(mode, options);
}

void VelmarisCorePlatform::publishDepthCamFrame(
    int cameraId, const dc::DepthCameraFrame& frame,
    boost::optional<std::map<int, dc::DepthCameraTransformParameters>> transforms) const {
    // The optional transform map, keyed by int, is taken by value and that copy is handed on.
    getSystemResource().publishDepthCamFrame(cameraId, frame, transforms);
}

std::vector<core::DisabledSensorMaskData> VelmarisCorePlatform::getDisabledSensorsMaskData() const {
    // Sensor masks are not a feature: both mask operations go to the implementation itself.
    return impl_()->getDisabledSensorsMaskData();
}

bool VelmarisCorePlatform::setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) const {
    return impl_()->setSensorMask(masks);
}

bool VelmarisCorePlatform::getSensors(std::vector<is::ImpactSensorInfo>& sensors) const {
    // The impact sensor queries fill their out-parameters through the feature and answer its bool.
    return getImpactSensor().getSensors(sensors);
}

bool VelmarisCorePlatform::getSensorValues(std::map<int, is::ImpactSensorValue>& values) const {
    return getImpactSensor().getSensorValues(values);
}

bool VelmarisCorePlatform::getSensorValues(const std::vector<int>& ids,
                                           std::vector<is::ImpactSensorValue>& values) const {
    return getImpactSensor().getSensorValues(ids, values);
}

bool VelmarisCorePlatform::getSensorValue(int id, is::ImpactSensorValue& value) const {
    return getImpactSensor().getSensorValue(id, value);
}

double VelmarisCorePlatform::getOdometry() const {
    // Odometry, running time and local time come from the statistics provider, which is reached
    // like the other features.
    return getStatisticsProvider().getOdometry();
}

double VelmarisCorePlatform::getSystemRunningTime() const {
    return getStatisticsProvider().getSystemRunningTime();
}

int VelmarisCorePlatform::getLocalTimeSinceEpoch() const {
    return getStatisticsProvider().getLocalTimeSinceEpoch();
}

void VelmarisCorePlatform::recoverLocalizationByManual(
    const RectangleF& area, const mp::RecoverLocalizationOptions& options) const {
    // Manual relocalisation is driven through the implementation. It starts here,
    // cancelManualReLocalization stops it and getManualReLocalizationStatus reports it; none of
    // the three returns a MoveAction.
    impl_()->recoverLocalizationByManual(area, options);
}

void VelmarisCorePlatform::cancelManualReLocalization() const {
    impl_()->cancelManualReLocalization();
}

core::ActionStatus VelmarisCorePlatform::getManualReLocalizationStatus() const {
    return impl_()->getManualReLocalizationStatus();
}

void VelmarisCorePlatform::setNeighborRobots(
    const std::vector<message::schedule::NeighborRobotInfo>& robots) const {
    // The whole neighbour list goes to the implementation in one call.
    impl_()->setNeighborRobots(robots);
}

bool VelmarisCorePlatform::startFirmwareUpdate() const {
    // Firmware update start, progress and info all go to the implementation, not to the system
    // resource.
    return impl_()->startFirmwareUpdate();
}

detail::objects::UpdateProgress VelmarisCorePlatform::getFirmwareUpdateProgress() const {
    return impl_()->getFirmwareUpdateProgress();
}

detail::objects::UpdateInfo VelmarisCorePlatform::getUpdateInfo() const {
    return impl_()->getUpdateInfo();
}

objects::CompositeMap VelmarisCorePlatform::getCompositeMap() const {
    return impl_()->getCompositeMap();
}

bool VelmarisCorePlatform::setCompositeMap(const objects::CompositeMap& map,
                                           const core::Pose& pose) const {
    // The empty braces build an empty conditions map, so this overload behaves exactly like the
    // three-argument one with no conditions.
    return setCompositeMap(map, pose, {});
}

bool VelmarisCorePlatform::setCompositeMap(
    const objects::CompositeMap& map, const core::Pose& pose,
    const std::map<std::string, std::string>& conditions) const {
    // The namespace qualification is needed: unqualified, the name would find these member
    // overloads first and hide the namespace-scope function. That function receives this platform
    // through the const this pointer.
    return robot_platforms::setCompositeMap(this, map, pose, conditions);
}

namespace detail {

// The platform arrives by value. getTcpClient() resolves the implementation through impl_() first,
// and once a client is at hand, the overload taking the client builds the action from info.
actions::MoveAction VelmarisActionFactory::constructAction(VelmarisCorePlatform platform,
                                                           const objects::MoveActionInfo& info) {
    const boost::shared_ptr<VelmarisTcpClient> client = platform.getTcpClient();
    // A null client ends here with ConnectionFailException, before the client overload is reached.
    if (!client) {
        throw ConnectionFailException("no line-protocol client");
    }
    return constructAction(client, info);
}

}  // namespace detail

}  // namespace vexa::robot_platforms
