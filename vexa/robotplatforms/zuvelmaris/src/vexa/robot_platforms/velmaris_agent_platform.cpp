/*
 * Gives applications a single handle on an agent-platform connection. connect builds the shared
 * implementation, connects it and wraps it; afterwards each operation either asks the
 * implementation directly through connected_ or fetches one feature object (artifacts, location,
 * motion, system resource, impact sensor) and forwards the call unchanged. The handle holds only a
 * shared pointer, so copies share one implementation and a disconnect through any copy reaches all
 * of them. Only addWalls and configurateNetwork check their arguments here before a feature is
 * reached, goHome passes the planner through detail::planner_to_go_home first, and the composite
 * map and line uploads run through the handle's own public operations.
 */
#include "vexa/robot_platforms/velmaris_agent_platform.h"

#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "actions/velocity_control_move_action.h"
#include "system/util/log_scope.h"
#include "vexa/robot_platforms/composite_map_upload.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/objects/update_info.h"
#include "vexa/robot_platforms/detail/objects/update_progress.h"
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"
#include "vexa/robot_platforms/detail/platform/velmaris_platform_checks.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

static vexa::system::util::LogScope s_logger("vexa.robot_platforms.VelmarisAgentPlatform");

namespace vexa::robot_platforms {

// This source is compiled alone (it keeps a file-static logger), so the aliases stay here.
namespace ap = features::artifact_provider;
namespace is = features::impact_sensor;
namespace lp = features::location_provider;
namespace mp = features::motion_planner;
namespace sr = features::system_resource;

// Returns a handle sharing ownership of the freshly connected implementation; whatever
// impl->connect throws reaches the caller, and no handle is made.
VelmarisAgentPlatform VelmarisAgentPlatform::connect(const std::string& host, int port) {
    // Should recording the host or starting the worker throw, the implementation goes with the
    // exception, and the system resource's clock thread with it.
    const boost::shared_ptr<detail::VelmarisAgentPlatformImpl> impl =
        boost::make_shared<detail::VelmarisAgentPlatformImpl>();
    // Connecting before wrapping means a handle is only ever built from an implementation whose
    // connect returned normally.
    impl->connect(host, port);
    return VelmarisAgentPlatform(impl);
}

// Holds no implementation: disconnect and getSDKVersion still work, while every other operation
// depends on what detail::connected_platform does with a null pointer.
VelmarisAgentPlatform::VelmarisAgentPlatform() {}

// Copies the shared pointer, so this handle and the caller refer to one implementation and keep it
// alive together.
VelmarisAgentPlatform::VelmarisAgentPlatform(
    const boost::shared_ptr<detail::VelmarisAgentPlatformImpl>& impl)
    : impl_(impl) {}

// Each feature getter and direct operation goes through here, so detail::connected_platform sees
// impl_ before every call, not just once at construction.
const boost::shared_ptr<detail::VelmarisAgentPlatformImpl>& VelmarisAgentPlatform::connected_()
    const {
    return detail::connected_platform(impl_);
}

// Does nothing on an empty handle; otherwise disconnects the shared implementation, which affects
// every copy of this handle since they share it.
void VelmarisAgentPlatform::disconnect() const {
    if (impl_) {
        impl_->disconnect();
    }
}

// Answers from a constant without touching impl_, so it works on an empty or disconnected handle
// as well.
std::string VelmarisAgentPlatform::getSDKVersion() const {
    return detail::kVelmarisSdkVersion;
}

// VelmarisActionFactory::constructAction below uses this client and refuses a null one.
boost::shared_ptr<detail::VelmarisHttpsClient> VelmarisAgentPlatform::getHttpsClient() const {
    return connected_()->getHttpsClient();
}

// The feature getters each return the feature by value from the connected implementation; the
// forwarding operations call them once per call.
features::ArtifactProvider VelmarisAgentPlatform::getArtifactProvider() const {
    return connected_()->getArtifactProvider();
}

features::LocationProvider VelmarisAgentPlatform::getLocationProvider() const {
    return connected_()->getLocationProvider();
}

features::MotionPlanner VelmarisAgentPlatform::getMotionPlanner() const {
    return connected_()->getMotionPlanner();
}

features::SystemResource VelmarisAgentPlatform::getSystemResource() const {
    return connected_()->getSystemResource();
}

features::ImpactSensor VelmarisAgentPlatform::getImpactSensor() const {
    return connected_()->getImpactSensor();
}

// Each operation below is that of one feature (or of the implementation), handed on unchanged;
// the handle copy keeps the feature alive for the call. The checks are the core platform's.

std::vector<ap::RectangleArea> VelmarisAgentPlatform::getRectangleAreas(
    ap::ArtifactUsage usage) const {
    // Fetching the feature inside each operation repeats the connected_ check every time; no
    // feature object is cached in the handle.
    return getArtifactProvider().getRectangleAreas(usage);
}

bool VelmarisAgentPlatform::addRectangleArea(ap::ArtifactUsage usage,
                                             const ap::RectangleArea& area) const {
    // The single-area form; addRectangleAreas below sends a whole list to the feature in one call,
    // with the same usage for all.
    return getArtifactProvider().addRectangleArea(usage, area);
}

bool VelmarisAgentPlatform::addRectangleAreas(ap::ArtifactUsage usage,
                                              const std::vector<ap::RectangleArea>& areas) const {
    return getArtifactProvider().addRectangleAreas(usage, areas);
}

bool VelmarisAgentPlatform::removeRectangleAreaByIds(ap::ArtifactUsage usage,
                                                     const std::vector<std::uint32_t>& ids) const {
    // The id list goes to the feature as given, whether empty or holding duplicates; this layer
    // does not check it.
    return getArtifactProvider().removeRectangleAreaByIds(usage, ids);
}

bool VelmarisAgentPlatform::clearRectangleAreas(ap::ArtifactUsage usage) const {
    return getArtifactProvider().clearRectangleAreas(usage);
}

std::vector<core::Line> VelmarisAgentPlatform::getLines(ap::ArtifactUsage usage) const {
    return getArtifactProvider().getLines(usage);
}

bool VelmarisAgentPlatform::addLine(ap::ArtifactUsage usage, const core::Line& line) const {
    // upload_replace_lines below calls this once per line, after clearLines, and stops at the
    // first false.
    return getArtifactProvider().addLine(usage, line);
}

bool VelmarisAgentPlatform::addLines(ap::ArtifactUsage usage,
                                     const std::vector<core::Line>& lines) const {
    return getArtifactProvider().addLines(usage, lines);
}

bool VelmarisAgentPlatform::removeLineById(ap::ArtifactUsage usage, std::uint32_t id) const {
    // Removes a single line by id; unlike rectangle areas there is no list form here.
    return getArtifactProvider().removeLineById(usage, id);
}

bool VelmarisAgentPlatform::clearLines(ap::ArtifactUsage usage) const {
    // The first step of upload_replace_lines; a false here ends that upload before any line is
    // sent.
    return getArtifactProvider().clearLines(usage);
}

bool VelmarisAgentPlatform::moveLine(ap::ArtifactUsage usage, const core::Line& line) const {
    return getArtifactProvider().moveLine(usage, line);
}

bool VelmarisAgentPlatform::moveLines(ap::ArtifactUsage usage,
                                      const std::vector<core::Line>& lines) const {
    // The list form of moveLine, forwarded as one call with the same usage for every line.
    return getArtifactProvider().moveLines(usage, lines);
}

std::vector<core::Line> VelmarisAgentPlatform::getWalls() const {
    // Walls take no usage argument, unlike lines and rectangle areas.
    return getArtifactProvider().getWalls();
}

bool VelmarisAgentPlatform::addWall(const core::Line& line) const {
    return getArtifactProvider().addWall(line);
}

bool VelmarisAgentPlatform::addWalls(const std::vector<core::Line>& lines) const {
    // When detail::walls_to_add answers false the call returns true without reaching the feature;
    // addWall, the single form, has no such check.
    if (!detail::walls_to_add(lines)) {
        return true;
    }
    return getArtifactProvider().addWalls(lines);
}

bool VelmarisAgentPlatform::clearWallById(const std::uint32_t& id) const {
    return getArtifactProvider().clearWallById(id);
}

bool VelmarisAgentPlatform::clearWalls() const {
    return getArtifactProvider().clearWalls();
}

std::vector<VelmarisAgentPlatform::RectangleF>
VelmarisAgentPlatform::getMapDiscrepancyMonitorAreas() const {
    return getArtifactProvider().getMapDiscrepancyMonitorAreas();
}

bool VelmarisAgentPlatform::addMapDiscrepancyMonitorArea(const RectangleF& area) const {
    // Monitor areas are plain RectangleF values, not RectangleArea entries with a usage.
    return getArtifactProvider().addMapDiscrepancyMonitorArea(area);
}

bool VelmarisAgentPlatform::addMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) const {
    return getArtifactProvider().addMapDiscrepancyMonitorAreas(areas);
}

bool VelmarisAgentPlatform::removeMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas) const {
    // Removal is by the rectangles themselves, not by ids as for rectangle areas.
    return getArtifactProvider().removeMapDiscrepancyMonitorAreas(areas);
}

bool VelmarisAgentPlatform::clearMapDiscrepancyMonitorAreas() const {
    return getArtifactProvider().clearMapDiscrepancyMonitorAreas();
}

std::map<std::string, core::PoseEntry> VelmarisAgentPlatform::getPOIs() const {
    // POIs come as a map keyed by string; setPOIs takes the same shape.
    return getArtifactProvider().getPOIs();
}

bool VelmarisAgentPlatform::setPOIs(const std::map<std::string, core::PoseEntry>& pois) const {
    return getArtifactProvider().setPOIs(pois);
}

bool VelmarisAgentPlatform::addPOI(const core::PoseEntry& poi) const {
    return getArtifactProvider().addPOI(poi);
}

core::PoseEntry VelmarisAgentPlatform::addPOIOnCurrentPose(const std::string& name,
                                                           const core::Metadata& metadata) const {
    // Only the name and metadata come from the caller; the returned entry is the one the feature
    // built.
    return getArtifactProvider().addPOIOnCurrentPose(name, metadata);
}

std::pair<std::string, core::PoseEntry> VelmarisAgentPlatform::queryPOI(
    const std::string& key) const {
    return getArtifactProvider().queryPOI(key);
}

std::pair<std::string, core::PoseEntry> VelmarisAgentPlatform::queryClosestPOI(
    const core::Pose& pose) const {
    // Given a pose rather than a key; the answer has the same string-and-entry pair shape as
    // queryPOI.
    return getArtifactProvider().queryClosestPOI(pose);
}

bool VelmarisAgentPlatform::erasePOI(const std::string& key) const {
    return getArtifactProvider().erasePOI(key);
}

bool VelmarisAgentPlatform::clearPOIs() const {
    return getArtifactProvider().clearPOIs();
}

std::vector<lp::MapType> VelmarisAgentPlatform::getAvailableMaps() const {
    return getLocationProvider().getAvailableMaps();
}

std::vector<lp::MapKind> VelmarisAgentPlatform::getAvailableMapKinds() const {
    return getLocationProvider().getAvailableMapKinds();
}

bool VelmarisAgentPlatform::setMap(const lp::Map& map, lp::MapType type, lp::MapKind kind,
                                   bool partially) const {
    // partially is passed through untouched; what it changes is up to the location feature.
    return getLocationProvider().setMap(map, type, kind, partially);
}

bool VelmarisAgentPlatform::setMapAndPose(const core::Pose& pose, const lp::Map& map,
                                          const lp::MapType& type, const lp::MapKind& kind,
                                          bool partially) const {
    // Here the pose comes first and type and kind come by reference, unlike setMap; all five are
    // forwarded in the order received.
    return getLocationProvider().setMapAndPose(pose, map, type, kind, partially);
}

VelmarisAgentPlatform::RectangleF VelmarisAgentPlatform::getKnownArea(lp::MapType type,
                                                                      lp::MapKind kind) const {
    // Type then kind; getMap below puts an area between them.
    return getLocationProvider().getKnownArea(type, kind);
}

bool VelmarisAgentPlatform::clearMap() const {
    // The kind-less overload; the one below narrows the clear to one map kind, each reaching the
    // location feature's matching overload.
    return getLocationProvider().clearMap();
}

bool VelmarisAgentPlatform::clearMap(lp::MapKind kind) const {
    return getLocationProvider().clearMap(kind);
}

core::Location VelmarisAgentPlatform::getLocation() const {
    return getLocationProvider().getLocation();
}

core::Pose VelmarisAgentPlatform::getPose() const {
    return getLocationProvider().getPose();
}

bool VelmarisAgentPlatform::setPose(const core::Pose& pose) const {
    return getLocationProvider().setPose(pose);
}

bool VelmarisAgentPlatform::getMapLocalization() const {
    return getLocationProvider().getMapLocalization();
}

bool VelmarisAgentPlatform::setMapLocalization(bool enable) const {
    return getLocationProvider().setMapLocalization(enable);
}

bool VelmarisAgentPlatform::getMapUpdate(lp::MapKind kind) const {
    // Reads the map-update flag of one map kind; setMapUpdate takes the flag first, then the kind.
    return getLocationProvider().getMapUpdate(kind);
}

bool VelmarisAgentPlatform::setMapUpdate(bool enable, lp::MapKind kind) const {
    return getLocationProvider().setMapUpdate(enable, kind);
}

int VelmarisAgentPlatform::getLocalizationQuality() const {
    // The quality number comes straight from the feature; no range is applied here.
    return getLocationProvider().getLocalizationQuality();
}

lp::PointPDF VelmarisAgentPlatform::getAuxLocation() const {
    return getLocationProvider().getAuxLocation();
}

bool VelmarisAgentPlatform::getHomePose(core::Pose& pose) const {
    // pose goes to the feature by reference; the bool is its answer, and this layer writes nothing
    // into pose itself.
    return getLocationProvider().getHomePose(pose);
}

bool VelmarisAgentPlatform::setHomePose(core::Pose pose) const {
    // Takes the pose by value and hands that copy on.
    return getLocationProvider().setHomePose(pose);
}

bool VelmarisAgentPlatform::getImuInRobotCoordinate(core::Imu& imu) const {
    // Same out-parameter pattern as getHomePose: imu goes to the feature by reference and the bool
    // is the feature's answer.
    return getLocationProvider().getImuInRobotCoordinate(imu);
}

boost::optional<core::VisualTagPose> VelmarisAgentPlatform::getTagPose() const {
    // Returned as the feature gives it, an empty optional included.
    return getLocationProvider().getTagPose();
}

core::Location VelmarisAgentPlatform::searchAttainableTarget(const core::Location& start,
                                                             const core::Location& end,
                                                             float searchDistance) const {
    // Start, end and search distance go on unchanged; the location returned is the feature's.
    return getLocationProvider().searchAttainableTarget(start, end, searchDistance);
}

std::vector<core::PoseEntry> VelmarisAgentPlatform::getHomeDocks() const {
    return getLocationProvider().getHomeDocks();
}

bool VelmarisAgentPlatform::setHomeDocks(const std::vector<core::PoseEntry>& docks) const {
    return getLocationProvider().setHomeDocks(docks);
}

core::PoseEntry VelmarisAgentPlatform::registerHomeDock(const core::Metadata& metadata) const {
    // Only metadata comes from the caller; the returned entry is what the feature registered.
    return getLocationProvider().registerHomeDock(metadata);
}

core::PoseEntry VelmarisAgentPlatform::addHomeDock(const core::PoseEntry& dock) const {
    // Unlike registerHomeDock, the caller supplies the whole entry; the feature's entry is
    // returned.
    return getLocationProvider().addHomeDock(dock);
}

bool VelmarisAgentPlatform::editHomeDock(const core::PoseEntry& dock) const {
    return getLocationProvider().editHomeDock(dock);
}

bool VelmarisAgentPlatform::eraseHomeDock(const std::string& id) const {
    // Erases by the dock's string id.
    return getLocationProvider().eraseHomeDock(id);
}

bool VelmarisAgentPlatform::clearHomeDocks() const {
    return getLocationProvider().clearHomeDocks();
}

lp::Map VelmarisAgentPlatform::getMap(lp::MapType type, RectangleF area, lp::MapKind kind) const {
    return getLocationProvider().getMap(type, area, kind);
}

actions::MoveAction VelmarisAgentPlatform::moveTo(const std::vector<core::Location>& points,
                                                  bool appending) const {
    // Four moveTo overloads: a list of points or one target, each either with an appending flag or
    // with MoveOptions; every one returns the feature's MoveAction.
    return getMotionPlanner().moveTo(points, appending);
}

actions::MoveAction VelmarisAgentPlatform::moveTo(const core::Location& target,
                                                  bool appending) const {
    return getMotionPlanner().moveTo(target, appending);
}

actions::MoveAction VelmarisAgentPlatform::moveTo(const std::vector<core::Location>& points,
                                                  const mp::MoveOptions& options) const {
    return getMotionPlanner().moveTo(points, options);
}

actions::MoveAction VelmarisAgentPlatform::moveTo(const core::Location& target,
                                                  const mp::MoveOptions& options) const {
    return getMotionPlanner().moveTo(target, options);
}

actions::MoveAction VelmarisAgentPlatform::moveBy(const core::Direction& direction) const {
    // moveBy comes by direction, by direction with options, or by an angle theta with options.
    return getMotionPlanner().moveBy(direction);
}

actions::MoveAction VelmarisAgentPlatform::moveBy(const core::Direction& direction,
                                                  const mp::MoveOptions& options) const {
    return getMotionPlanner().moveBy(direction, options);
}

actions::MoveAction VelmarisAgentPlatform::moveBy(float theta,
                                                  const mp::MoveOptions& options) const {
    return getMotionPlanner().moveBy(theta, options);
}

actions::MoveAction VelmarisAgentPlatform::rotateTo(const core::Rotation& orientation) const {
    // rotateTo and rotate each come with and without RotateActionOptions; both return the
    // planner's MoveAction.
    return getMotionPlanner().rotateTo(orientation);
}

actions::MoveAction VelmarisAgentPlatform::rotateTo(const core::Rotation& orientation,
                                                    const mp::RotateActionOptions& options) const {
    return getMotionPlanner().rotateTo(orientation, options);
}

actions::MoveAction VelmarisAgentPlatform::rotate(const core::Rotation& rotation) const {
    return getMotionPlanner().rotate(rotation);
}

actions::MoveAction VelmarisAgentPlatform::rotate(const core::Rotation& rotation,
                                                  const mp::RotateActionOptions& options) const {
    return getMotionPlanner().rotate(rotation, options);
}

actions::MoveAction VelmarisAgentPlatform::recoverLocalization(
    const RectangleF& area, const mp::RecoverLocalizationOptions& options) const {
    // The motion planner's recovery returns a MoveAction; recoverLocalizationByManual below goes
    // to the implementation instead and returns nothing.
    return getMotionPlanner().recoverLocalization(area, options);
}

actions::MoveAction VelmarisAgentPlatform::recoverLocalizationByDock() const {
    return getMotionPlanner().recoverLocalizationByDock();
}

actions::MoveAction VelmarisAgentPlatform::getCurrentAction() const {
    return getMotionPlanner().getCurrentAction();
}

mp::Path VelmarisAgentPlatform::searchPath(const core::Location& target, int timeout) const {
    // timeout is forwarded in whatever unit the feature takes.
    return getMotionPlanner().searchPath(target, timeout);
}

actions::MoveAction VelmarisAgentPlatform::goHome(const mp::GoHomeOptions& options) const {
    // The only motion operation that does not call the planner directly: the planner first passes
    // through detail::planner_to_go_home, and goHome is called on what that returns.
    return detail::planner_to_go_home(getMotionPlanner()).goHome(options);
}

std::vector<core::Location> VelmarisAgentPlatform::doMultTaskDispatch(
    boost::optional<core::Location>& startPoint, std::vector<core::Location> passPoints,
    boost::optional<core::Location>& endPoint) const {
    // The start and end optionals come by non-const reference; the pass points arrive as a copy.
    return getMotionPlanner().doMultTaskDispatch(startPoint, passPoints, endPoint);
}

actions::VelocityControlMoveAction VelmarisAgentPlatform::velocityControl(
    mp::VelocityControlFlag flag) const {
    // Returns a VelocityControlMoveAction, not the MoveAction of the other motion operations.
    return getMotionPlanner().velocityControl(flag);
}

int VelmarisAgentPlatform::getBatteryPercentage() const {
    return getSystemResource().getBatteryPercentage();
}

bool VelmarisAgentPlatform::getBatteryIsCharging() const {
    return getSystemResource().getBatteryIsCharging();
}

bool VelmarisAgentPlatform::getDCIsConnected() const {
    return getSystemResource().getDCIsConnected();
}

sr::PowerStatus VelmarisAgentPlatform::getPowerStatus() const {
    return getSystemResource().getPowerStatus();
}

void VelmarisAgentPlatform::wakeUp() const {
    // wakeUp and hibernate give no result back.
    getSystemResource().wakeUp();
}

void VelmarisAgentPlatform::hibernate() const {
    getSystemResource().hibernate();
}

int VelmarisAgentPlatform::getBoardTemperature() const {
    return getSystemResource().getBoardTemperature();
}

std::string VelmarisAgentPlatform::getTVQVersion() const {
    return getSystemResource().getTVQVersion();
}

sr::LaserScan VelmarisAgentPlatform::getLaserScan() const {
    return getSystemResource().getLaserScan();
}

bool VelmarisAgentPlatform::restartModule(sr::RestartMode mode) const {
    // The restart mode goes on unchanged; the bool is the feature's answer.
    return getSystemResource().restartModule(mode);
}

bool VelmarisAgentPlatform::setSystemParameter(const std::string& name,
                                               const std::string& value) const {
    // Name and value are strings on both sides; getSystemParameter reads one back by the same
    // name.
    return getSystemResource().setSystemParameter(name, value);
}

std::string VelmarisAgentPlatform::getSystemParameter(const std::string& name) const {
    return getSystemResource().getSystemParameter(name);
}

bool VelmarisAgentPlatform::updateBinaryConfig(const Json::Value& config) const {
    // The JSON configuration is forwarded as is; no shape is checked here.
    return getSystemResource().updateBinaryConfig(config);
}

bool VelmarisAgentPlatform::shutdownOstrivan(const core::OstrivanShutdownParam& param) const {
    return getSystemResource().shutdownOstrivan(param);
}

sr::DeviceInfo VelmarisAgentPlatform::getDeviceInfo() const {
    return getSystemResource().getDeviceInfo();
}

sr::BaseHealthInfo VelmarisAgentPlatform::getRobotHealth() const {
    return getSystemResource().getRobotHealth();
}

void VelmarisAgentPlatform::clearRobotHealth(int id) const {
    getSystemResource().clearRobotHealth(id);
}

sr::NetworkStatus VelmarisAgentPlatform::getNetworkStatus() const {
    return getSystemResource().getNetworkStatus();
}

std::uint32_t VelmarisAgentPlatform::startHeartBeat(int timeout) const {
    // Returns the token that refreshHeartBeat and stopHeartBeat take to name this heartbeat.
    return getSystemResource().startHeartBeat(timeout);
}

void VelmarisAgentPlatform::refreshHeartBeat(std::uint32_t token) const {
    getSystemResource().refreshHeartBeat(token);
}

void VelmarisAgentPlatform::stopHeartBeat(std::uint32_t token) const {
    getSystemResource().stopHeartBeat(token);
}

std::vector<sr::OperationAuditLog> VelmarisAgentPlatform::getOperationAuditLogs() const {
    return getSystemResource().getOperationAuditLogs();
}

int VelmarisAgentPlatform::sendAndRecvUserDefinedCBUSMessage(
    const void* data, std::size_t size, std::vector<std::uint8_t>& reply) const {
    // data and size describe the raw message and reply is passed on by reference; the int is the
    // feature's answer.
    return getSystemResource().sendAndRecvUserDefinedCBUSMessage(data, size, reply);
}

float VelmarisAgentPlatform::getDynamicObstacleDistance() const {
    return getSystemResource().getDynamicObstacleDistance();
}

bool VelmarisAgentPlatform::configurateNetwork(
    sr::NetworkMode mode, const std::map<std::string, std::string>& options) const {
    // detail::network_options_complete must accept the options for the mode; otherwise false comes
    // back at once, and the system resource feature is never asked.
    if (!detail::network_options_complete(mode, options)) {
        return false;
    }
    return getSystemResource().configurateNetwork(mode, options);
}

bool VelmarisAgentPlatform::getSensors(std::vector<is::ImpactSensorInfo>& sensors) const {
    // The impact-sensor operations pass their out-parameters on by reference and return the
    // feature's bool.
    return getImpactSensor().getSensors(sensors);
}

bool VelmarisAgentPlatform::getSensorValues(std::map<int, is::ImpactSensorValue>& values) const {
    return getImpactSensor().getSensorValues(values);
}

bool VelmarisAgentPlatform::getSensorValues(const std::vector<int>& ids,
                                            std::vector<is::ImpactSensorValue>& values) const {
    // Values for the given ids go into a vector, rather than into the map of every sensor that the
    // overload above fills.
    return getImpactSensor().getSensorValues(ids, values);
}

bool VelmarisAgentPlatform::getSensorValue(int id, is::ImpactSensorValue& value) const {
    return getImpactSensor().getSensorValue(id, value);
}

void VelmarisAgentPlatform::recoverLocalizationByManual(
    const RectangleF& area, const mp::RecoverLocalizationOptions& options) const {
    // The manual relocalization operations bypass the features and call the connected
    // implementation directly.
    connected_()->recoverLocalizationByManual(area, options);
}

void VelmarisAgentPlatform::cancelManualReLocalization() const {
    connected_()->cancelManualReLocalization();
}

core::ActionStatus VelmarisAgentPlatform::getManualReLocalizationStatus() const {
    return connected_()->getManualReLocalizationStatus();
}

bool VelmarisAgentPlatform::startFirmwareUpdate() const {
    // The firmware update goes to the implementation too; its progress and info come from the two
    // getters below.
    return connected_()->startFirmwareUpdate();
}

detail::objects::UpdateProgress VelmarisAgentPlatform::getFirmwareUpdateProgress() const {
    return connected_()->getFirmwareUpdateProgress();
}

detail::objects::UpdateInfo VelmarisAgentPlatform::getUpdateInfo() const {
    return connected_()->getUpdateInfo();
}

objects::CompositeMap VelmarisAgentPlatform::getCompositeMap() const {
    return connected_()->getCompositeMap();
}

bool VelmarisAgentPlatform::setCompositeMap(const objects::CompositeMap& map,
                                            const core::Pose& pose) const {
    // Forwards with an empty condition map.
    return setCompositeMap(map, pose, {});
}

bool VelmarisAgentPlatform::setCompositeMap(
    const objects::CompositeMap& map, const core::Pose& pose,
    const std::map<std::string, std::string>& conditions) const {
    // Handed to the free robot_platforms::setCompositeMap together with this handle, which can
    // then use the handle's own public operations; nothing here goes through connected_.
    return robot_platforms::setCompositeMap(this, map, pose, conditions);
}

// The first line the controller does not take ends the upload of the layer.
bool detail::upload_replace_lines(const VelmarisAgentPlatform* platform, ap::ArtifactUsage usage,
                                  const std::vector<core::Line>& lines) {
    // Clearing first makes the layer hold exactly the given lines on success; if clearing fails
    // nothing is sent and false comes back.
    if (!platform->clearLines(usage)) {
        return false;
    }
    // Lines go one by one in order: of three lines where the second is refused, only the first
    // stays and the third is never sent; an empty list leaves the layer cleared and returns true.
    for (const core::Line& line : lines) {
        if (!platform->addLine(usage, line)) {
            return false;
        }
    }
    return true;
}

bool VelmarisAgentPlatform::addScheduledTask(const detail::objects::ScheduledTask& task) const {
    // Scheduled tasks are handled by the implementation itself, each by its int id.
    return connected_()->addScheduledTask(task);
}

bool VelmarisAgentPlatform::deleteScheduledTask(int id) const {
    return connected_()->deleteScheduledTask(id);
}

detail::objects::ScheduledTask VelmarisAgentPlatform::getScheduledTask(int id) const {
    return connected_()->getScheduledTask(id);
}

detail::objects::ScheduledTask VelmarisAgentPlatform::updateScheduledTask(
    const detail::objects::ScheduledTask& task) const {
    // Returns the task as the implementation gives it back after the update.
    return connected_()->updateScheduledTask(task);
}

std::vector<detail::objects::ScheduledTask> VelmarisAgentPlatform::getScheduledTasks() const {
    return connected_()->getScheduledTasks();
}

namespace detail {

// Takes the platform by value; the copy shares the implementation, so the connection it sees is
// the caller's.
actions::MoveAction VelmarisActionFactory::constructAction(VelmarisAgentPlatform platform,
                                                           const objects::MoveActionInfo& info) {
    const boost::shared_ptr<VelmarisHttpsClient> client = platform.getHttpsClient();
    // A null client becomes ConnectionFailException here instead of reaching the client-based
    // overload.
    if (!client) {
        throw ConnectionFailException("no HTTPS client");
    }
    return constructAction(client, info);
}

}  // namespace detail

}  // namespace vexa::robot_platforms
