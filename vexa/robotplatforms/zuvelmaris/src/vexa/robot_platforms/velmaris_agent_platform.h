// The robot over the REST interface (HTTPS), as one object: connect() only records where the
// controller is, so the first operation is the first request. Operations reach the controller
// through one feature (or, for a few, the platform itself) and wait for the answer; copies share
// one client. The same operations as VelmarisCorePlatform, less sweeping, statistics and what the
// REST interface does not offer, plus the controller's scheduled tasks.
//
//     VelmarisAgentPlatform platform = VelmarisAgentPlatform::connect("robot.example", 443);
//     core::Pose pose = platform.getPose();
//     platform.disconnect();
//
// This header only names the records it passes; a source includes the headers of the records and
// handles it uses (features/..., actions/..., core/...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/optional/optional_fwd.hpp>
#include <boost/shared_ptr.hpp>

#include "core/action_status.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/motion_planner/motion_planner_codes.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::actions {
class MoveAction;
class VelocityControlMoveAction;
}  // namespace vexa::actions

namespace vexa::features {
class ArtifactProvider;
class ImpactSensor;
class LocationProvider;
class MotionPlanner;
class SystemResource;
}  // namespace vexa::features

namespace vexa::robot_platforms::detail {
class VelmarisAgentPlatformImpl;
class VelmarisHttpsClient;
namespace objects {
struct ScheduledTask;
}
}  // namespace vexa::robot_platforms::detail

namespace vexa::robot_platforms::objects {
class CompositeMap;
}

namespace vexa::robot_platforms {

// Every operation but getSDKVersion and disconnect needs a platform that connect() returned: on a
// default-constructed one they throw ConnectionFailException "not connected". The operations
// throw what the controller's answer maps to (velmaris_exceptions.h), or
// ConnectionTimeOutException "connection timeout" when no answer comes within 30 s. Any number of
// threads may call one platform at once.
class VelmarisAgentPlatform {
public:
    typedef features::location_provider::RectangleF RectangleF;

    // Builds the platform over a new REST client for host:port and starts the client's worker;
    // nothing is sent, so this succeeds whether or not a controller answers there. A host without
    // a scheme is reached over "https://". The controller's certificate and host name are
    // verified against the system's CA store or the bundle VEXA_HTTPS_CA_FILE names
    // (VEXA_HTTPS_INSECURE=1 turns verification off).
    static VelmarisAgentPlatform connect(const std::string& host, int port);

    // No platform.
    VelmarisAgentPlatform();
    explicit VelmarisAgentPlatform(
        const boost::shared_ptr<detail::VelmarisAgentPlatformImpl>& impl);

    // Closes the client for every copy: requests under way end with an error at once, later ones
    // fail with ConnectionFailException without reaching a controller; there is no reconnect.
    // Harmless when repeated, and on a default-constructed platform. Not to be called from a
    // completion of the client.
    void disconnect() const;
    std::string getSDKVersion() const;
    boost::shared_ptr<detail::VelmarisHttpsClient> getHttpsClient() const;

    features::ArtifactProvider getArtifactProvider() const;
    features::LocationProvider getLocationProvider() const;
    features::MotionPlanner getMotionPlanner() const;
    features::SystemResource getSystemResource() const;
    features::ImpactSensor getImpactSensor() const;

    // Artifacts (virtual walls are the lines of usage 0). The REST interface takes lines one at a
    // time: addLines, addWalls with walls to add and removeRectangleAreaByIds throw
    // UnsupportedCommandException at once, before anything is sent.
    std::vector<features::artifact_provider::RectangleArea> getRectangleAreas(
        features::artifact_provider::ArtifactUsage usage) const;
    bool addRectangleArea(features::artifact_provider::ArtifactUsage usage,
                          const features::artifact_provider::RectangleArea& area) const;
    bool addRectangleAreas(
        features::artifact_provider::ArtifactUsage usage,
        const std::vector<features::artifact_provider::RectangleArea>& areas) const;
    bool removeRectangleAreaByIds(features::artifact_provider::ArtifactUsage usage,
                                  const std::vector<std::uint32_t>& ids) const;
    bool clearRectangleAreas(features::artifact_provider::ArtifactUsage usage) const;
    std::vector<core::Line> getLines(features::artifact_provider::ArtifactUsage usage) const;
    bool addLine(features::artifact_provider::ArtifactUsage usage, const core::Line& line) const;
    bool addLines(features::artifact_provider::ArtifactUsage usage,
                  const std::vector<core::Line>& lines) const;
    bool removeLineById(features::artifact_provider::ArtifactUsage usage, std::uint32_t id) const;
    bool clearLines(features::artifact_provider::ArtifactUsage usage) const;
    bool moveLine(features::artifact_provider::ArtifactUsage usage, const core::Line& line) const;
    bool moveLines(features::artifact_provider::ArtifactUsage usage,
                   const std::vector<core::Line>& lines) const;
    std::vector<core::Line> getWalls() const;
    bool addWall(const core::Line& line) const;
    // An empty list is accepted at once, without a request.
    bool addWalls(const std::vector<core::Line>& lines) const;
    bool clearWallById(const std::uint32_t& id) const;
    bool clearWalls() const;
    std::vector<RectangleF> getMapDiscrepancyMonitorAreas() const;
    bool addMapDiscrepancyMonitorArea(const RectangleF& area) const;
    bool addMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) const;
    bool removeMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas) const;
    bool clearMapDiscrepancyMonitorAreas() const;
    std::map<std::string, core::PoseEntry> getPOIs() const;
    bool setPOIs(const std::map<std::string, core::PoseEntry>& pois) const;
    bool addPOI(const core::PoseEntry& poi) const;
    core::PoseEntry addPOIOnCurrentPose(const std::string& name,
                                        const core::Metadata& metadata) const;
    std::pair<std::string, core::PoseEntry> queryPOI(const std::string& key) const;
    std::pair<std::string, core::PoseEntry> queryClosestPOI(const core::Pose& pose) const;
    bool erasePOI(const std::string& key) const;
    bool clearPOIs() const;

    // Location and maps.
    std::vector<features::location_provider::MapType> getAvailableMaps() const;
    std::vector<features::location_provider::MapKind> getAvailableMapKinds() const;
    // `partially` asks for a partial update.
    bool setMap(const features::location_provider::Map& map,
                features::location_provider::MapType type,
                features::location_provider::MapKind kind, bool partially) const;
    bool setMapAndPose(const core::Pose& pose, const features::location_provider::Map& map,
                       const features::location_provider::MapType& type,
                       const features::location_provider::MapKind& kind, bool partially) const;
    RectangleF getKnownArea(features::location_provider::MapType type,
                            features::location_provider::MapKind kind) const;
    // Map kind 0.
    bool clearMap() const;
    bool clearMap(features::location_provider::MapKind kind) const;
    core::Location getLocation() const;
    core::Pose getPose() const;
    bool setPose(const core::Pose& pose) const;
    bool getMapLocalization() const;
    bool setMapLocalization(bool enable) const;
    bool getMapUpdate(features::location_provider::MapKind kind) const;
    bool setMapUpdate(bool enable, features::location_provider::MapKind kind) const;
    int getLocalizationQuality() const;
    features::location_provider::PointPDF getAuxLocation() const;
    // The out-parameter queries write their argument only when they return true.
    bool getHomePose(core::Pose& pose) const;
    bool setHomePose(core::Pose pose) const;
    bool getImuInRobotCoordinate(core::Imu& imu) const;
    boost::optional<core::VisualTagPose> getTagPose() const;
    core::Location searchAttainableTarget(const core::Location& start, const core::Location& end,
                                          float searchDistance) const;
    std::vector<core::PoseEntry> getHomeDocks() const;
    bool setHomeDocks(const std::vector<core::PoseEntry>& docks) const;
    core::PoseEntry registerHomeDock(const core::Metadata& metadata) const;
    core::PoseEntry addHomeDock(const core::PoseEntry& dock) const;
    bool editHomeDock(const core::PoseEntry& dock) const;
    bool eraseHomeDock(const std::string& id) const;
    bool clearHomeDocks() const;
    features::location_provider::Map getMap(features::location_provider::MapType type,
                                            RectangleF area,
                                            features::location_provider::MapKind kind) const;

    // Motion; each start returns the action the controller started.
    // `appending` sets only the appending flag of default move options.
    actions::MoveAction moveTo(const std::vector<core::Location>& points, bool appending) const;
    actions::MoveAction moveTo(const core::Location& target, bool appending) const;
    actions::MoveAction moveTo(const std::vector<core::Location>& points,
                               const features::motion_planner::MoveOptions& options) const;
    actions::MoveAction moveTo(const core::Location& target,
                               const features::motion_planner::MoveOptions& options) const;
    actions::MoveAction moveBy(const core::Direction& direction) const;
    actions::MoveAction moveBy(const core::Direction& direction,
                               const features::motion_planner::MoveOptions& options) const;
    actions::MoveAction moveBy(float theta,
                               const features::motion_planner::MoveOptions& options) const;
    actions::MoveAction rotateTo(const core::Rotation& orientation) const;
    actions::MoveAction rotateTo(
        const core::Rotation& orientation,
        const features::motion_planner::RotateActionOptions& options) const;
    actions::MoveAction rotate(const core::Rotation& rotation) const;
    actions::MoveAction rotate(const core::Rotation& rotation,
                               const features::motion_planner::RotateActionOptions& options) const;
    actions::MoveAction recoverLocalization(
        const RectangleF& area,
        const features::motion_planner::RecoverLocalizationOptions& options) const;
    actions::MoveAction recoverLocalizationByDock() const;
    actions::MoveAction getCurrentAction() const;
    features::motion_planner::Path searchPath(const core::Location& target, int timeout) const;
    // UnauthorizedRequestException "Unauthorized request" when the platform has no motion
    // planner.
    actions::MoveAction goHome(const features::motion_planner::GoHomeOptions& options) const;
    // Start and end are read and written back; the pass points are passed as a copy.
    std::vector<core::Location> doMultTaskDispatch(boost::optional<core::Location>& startPoint,
                                                   std::vector<core::Location> passPoints,
                                                   boost::optional<core::Location>& endPoint) const;
    actions::VelocityControlMoveAction velocityControl(
        features::motion_planner::VelocityControlFlag flag) const;

    // System resource.
    int getBatteryPercentage() const;
    bool getBatteryIsCharging() const;
    bool getDCIsConnected() const;
    features::system_resource::PowerStatus getPowerStatus() const;
    void wakeUp() const;
    void hibernate() const;
    int getBoardTemperature() const;
    std::string getTVQVersion() const;
    features::system_resource::LaserScan getLaserScan() const;
    bool restartModule(features::system_resource::RestartMode mode) const;
    bool setSystemParameter(const std::string& name, const std::string& value) const;
    std::string getSystemParameter(const std::string& name) const;
    bool updateBinaryConfig(const Json::Value& config) const;
    bool shutdownOstrivan(const core::OstrivanShutdownParam& param) const;
    features::system_resource::DeviceInfo getDeviceInfo() const;
    features::system_resource::BaseHealthInfo getRobotHealth() const;
    void clearRobotHealth(int id) const;
    features::system_resource::NetworkStatus getNetworkStatus() const;
    // The heartbeats are not offered over REST: UnauthorizedRequestException at once.
    std::uint32_t startHeartBeat(int timeout) const;
    void refreshHeartBeat(std::uint32_t token) const;
    void stopHeartBeat(std::uint32_t token) const;
    std::vector<features::system_resource::OperationAuditLog> getOperationAuditLogs() const;
    // Sends `size` bytes from `data`, fills `reply` and returns the robot's result code.
    int sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                          std::vector<std::uint8_t>& reply) const;
    float getDynamicObstacleDistance() const;
    // Mode 1 needs a non-empty "ssid" option: without one the answer is false, and nothing is
    // sent.
    bool configurateNetwork(features::system_resource::NetworkMode mode,
                            const std::map<std::string, std::string>& options) const;

    // Impact sensors.
    bool getSensors(std::vector<features::impact_sensor::ImpactSensorInfo>& sensors) const;
    bool getSensorValues(std::map<int, features::impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValues(const std::vector<int>& ids,
                         std::vector<features::impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValue(int id, features::impact_sensor::ImpactSensorValue& value) const;

    // Manual relocalisation and firmware update.
    void recoverLocalizationByManual(
        const RectangleF& area,
        const features::motion_planner::RecoverLocalizationOptions& options) const;
    void cancelManualReLocalization() const;
    core::ActionStatus getManualReLocalizationStatus() const;
    bool startFirmwareUpdate() const;
    detail::objects::UpdateProgress getFirmwareUpdateProgress() const;
    detail::objects::UpdateInfo getUpdateInfo() const;

    // Composite maps. The download waits for each layer in turn (at most 30 s each) and throws
    // OperationFailException "operation fail" should it end without a map. The upload returns
    // false when the conditions select no layer, the controller refuses the pose or the map's
    // virtual walls or tracks did not take the place of the controller's, true once the
    // controller serves the uploaded map (ConnectionTimeOutException after two minutes without).
    // Virtual walls and tracks go up one line at a time.
    objects::CompositeMap getCompositeMap() const;
    bool setCompositeMap(const objects::CompositeMap& map, const core::Pose& pose) const;
    bool setCompositeMap(const objects::CompositeMap& map, const core::Pose& pose,
                         const std::map<std::string, std::string>& conditions) const;

    // The controller's scheduled tasks. updateScheduledTask answers the task as the controller
    // stored it, which may differ from the one sent.
    bool addScheduledTask(const detail::objects::ScheduledTask& task) const;
    bool deleteScheduledTask(int id) const;
    detail::objects::ScheduledTask getScheduledTask(int id) const;
    detail::objects::ScheduledTask updateScheduledTask(
        const detail::objects::ScheduledTask& task) const;
    std::vector<detail::objects::ScheduledTask> getScheduledTasks() const;

private:
    const boost::shared_ptr<detail::VelmarisAgentPlatformImpl>& connected_() const;

    boost::shared_ptr<detail::VelmarisAgentPlatformImpl> impl_;
};

}  // namespace vexa::robot_platforms
