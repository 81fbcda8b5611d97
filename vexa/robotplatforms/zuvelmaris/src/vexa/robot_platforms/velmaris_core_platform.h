// The robot over the line protocol, as one object: connect() opens the connection and returns the
// platform, whose operations each reach the controller through one feature (or, for a few, the
// platform itself) and wait for the answer. Copies share one connection.
//
//     VelmarisCorePlatform platform = VelmarisCorePlatform::connect("127.0.0.1", 1445, 10000);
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
#include "core/robot_platform.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/location_provider/aux_localization_status.h"
#include "features/motion_planner/motion_planner_codes.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::actions {
class MoveAction;
class SweepMoveAction;
class VelocityControlMoveAction;
}  // namespace vexa::actions

namespace vexa::features {
class ArtifactProvider;
class ImpactSensor;
class LocationProvider;
class MotionPlanner;
class StatisticsProvider;
class SweepMotionPlanner;
class SystemResource;
}  // namespace vexa::features

namespace vexa::robot_platforms::detail {
class VelmarisCorePlatformImpl;
class VelmarisTcpClient;
}  // namespace vexa::robot_platforms::detail

namespace vexa::robot_platforms::objects {
class CompositeMap;
class SystemEventProvider;
}  // namespace vexa::robot_platforms::objects

namespace vexa::robot_platforms {

// Every operation but getSDKVersion and disconnect needs a platform that connect() returned: on a
// default-constructed one they throw ConnectionFailException "not connected". The operations
// throw what the controller's answer maps to (velmaris_exceptions.h), or
// ConnectionTimeOutException "connection timeout" when no answer comes in time (30 s unless
// noted). Any number of threads may call one platform at once.
class VelmarisCorePlatform : public core::RobotPlatform {
public:
    typedef features::location_provider::RectangleF RectangleF;

    // Opens the connection to host:port and waits up to `timeoutMs` for it:
    // ConnectionTimeOutException "connection timeout" when it does not come in time, the mapped
    // exception (as a rule ConnectionFailException) when it fails. Nothing of a platform whose
    // connect failed survives.
    static VelmarisCorePlatform connect(const std::string& host, int port, int timeoutMs = 10000);

    // No platform.
    VelmarisCorePlatform();
    VelmarisCorePlatform(const VelmarisCorePlatform& other);
    explicit VelmarisCorePlatform(const boost::shared_ptr<detail::VelmarisCorePlatformImpl>& impl);
    VelmarisCorePlatform& operator=(const VelmarisCorePlatform& other);
    virtual ~VelmarisCorePlatform();

    // Closes the connection for every copy: requests still waiting fail at once, later ones fail
    // without reaching a controller; there is no reconnect. Harmless when repeated, and on a
    // default-constructed platform.
    void disconnect() const;
    std::string getSDKVersion() const;

    features::ArtifactProvider getArtifactProvider() const;
    features::LocationProvider getLocationProvider() const;
    features::MotionPlanner getMotionPlanner() const;
    features::SweepMotionPlanner getSweepMotionPlanner() const;
    features::SystemResource getSystemResource() const;
    features::ImpactSensor getImpactSensor() const;
    features::StatisticsProvider getStatisticsProvider() const;
    boost::shared_ptr<detail::VelmarisTcpClient> getTcpClient() const;
    // Artifacts, location, motion, sweeping, system resource, impact sensors, statistics.
    std::vector<core::Feature> getFeatures() const;
    // A new reader of the controller's system events with its own subscription, which the
    // controller drops after `timeoutInSeconds` without a read.
    boost::shared_ptr<objects::SystemEventProvider> createSystemEventProvider(
        int timeoutInSeconds) const;

    // Artifacts (virtual walls are the lines of usage 0).
    std::vector<features::artifact_provider::RectangleArea> getRectangleAreas(
        features::artifact_provider::ArtifactUsage usage) const;
    bool addRectangleArea(features::artifact_provider::ArtifactUsage usage,
                          const features::artifact_provider::RectangleArea& area) const;
    bool editRectangleArea(features::artifact_provider::ArtifactUsage usage,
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
    bool editPOI(const core::PoseEntry& poi) const;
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
                       features::location_provider::MapType type,
                       features::location_provider::MapKind kind, bool partially) const;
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
    // Without a kind: map kind 0.
    bool getMapUpdate(
        features::location_provider::MapKind kind = features::location_provider::MapKind(0)) const;
    bool setMapUpdate(bool enable, features::location_provider::MapKind kind =
                                       features::location_provider::MapKind(0)) const;
    bool getMapLoopClosure() const;
    bool setMapLoopClosure(bool enable) const;
    int getLocalizationQuality() const;
    features::location_provider::PointPDF getAuxLocation() const;
    // The out-parameter queries write their argument only when they return true.
    bool getHomePose(core::Pose& pose) const;
    bool setHomePose(core::Pose pose) const;
    features::location_provider::AuxLocalizationStatus getAuxLocalizationStatus(
        features::location_provider::AuxLocalizationSource source) const;
    bool getImuInRobotCoordinate(core::Imu& imu) const;
    bool updateRobotFloorStatus(const features::location_provider::RobotFloorStatus& status) const;
    bool getRobotFloorStatus(features::location_provider::RobotFloorStatus& status) const;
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
    std::vector<core::Line> getCorridorBoundaries(float minLength, float maxDistance) const;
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
    std::vector<std::string> getElevatorIDList() const;
    std::vector<core::Pose> getElevatorSchedulingPoses(
        const std::string& elevatorId, features::motion_planner::ElevatorDoor door) const;
    features::motion_planner::PositionalRelationToElevator getPoseRelationToElevator(
        const std::string& elevatorId, features::motion_planner::PoseToElevatorCalcFlag flag) const;
    actions::MoveAction enterElevator(const std::string& elevatorId) const;
    actions::MoveAction enterElevator(
        const std::string& elevatorId,
        const features::motion_planner::EnterElevatorActionOptions& options) const;
    actions::MoveAction leaveElevator(const std::string& elevatorId,
                                      const core::Location& target) const;
    actions::MoveAction leaveElevator(
        const std::string& elevatorId, const core::Location& target,
        const features::motion_planner::LeaveElevatorActionOptions& options) const;
    actions::MoveAction moveToTag(const core::VisualTagPose& tag,
                                  const boost::optional<core::Pose>& targetPose) const;
    actions::MoveAction backUpAfterMoveToTag(
        const features::motion_planner::BackFromTagOptions& options) const;
    bool searchElevatorPath(const std::string& elevatorId, int timeout) const;
    actions::MoveAction recoverLocalization(
        const RectangleF& area,
        const features::motion_planner::RecoverLocalizationOptions& options) const;
    actions::MoveAction recoverLocalizationByDock() const;
    actions::MoveAction getCurrentAction() const;
    features::motion_planner::Path searchPath(const core::Location& target,
                                              int timeout = 10000) const;
    actions::MoveAction goHome() const;
    // UnauthorizedRequestException "Unauthorized request" when the platform has no motion
    // planner.
    actions::MoveAction goHome(const features::motion_planner::GoHomeOptions& options) const;
    std::vector<std::string> enumSupportedMotionStrategies() const;
    bool setMotionStrategy(const std::string& name) const;
    std::string getCurrentMotionStrategy() const;
    // Start and end are read and written back; the pass points are passed as a copy.
    std::vector<core::Location> doMultTaskDispatch(boost::optional<core::Location>& startPoint,
                                                   std::vector<core::Location> passPoints,
                                                   boost::optional<core::Location>& endPoint) const;
    actions::VelocityControlMoveAction velocityControl(
        features::motion_planner::VelocityControlFlag flag =
            features::motion_planner::VelocityControlFlagMonitoredByLocalizationQuality) const;

    // Sweeping.
    actions::SweepMoveAction startSweep() const;
    actions::SweepMoveAction startRegionSweep(const features::SweepMotionOptions& options) const;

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
    // `path`: the cube configuration file to upload.
    bool setCubeConfig(const std::string& path) const;
    bool shutdownOstrivan(const core::OstrivanShutdownParam& param) const;
    features::system_resource::DeviceInfo getDeviceInfo() const;
    core::ImuTreshTestData getImuThreshData() const;
    core::IMURawADCData getImuRawADCData() const;
    features::system_resource::BaseHealthInfo getRobotHealth() const;
    void clearRobotHealth(int id) const;
    features::system_resource::NetworkStatus getNetworkStatus() const;
    std::uint32_t startHeartBeat(int timeout) const;
    void refreshHeartBeat(std::uint32_t token) const;
    void stopHeartBeat(std::uint32_t token) const;
    // `path`: the firmware image file.
    void startFirmwareUpgrade(const std::string& path) const;
    void publishDepthCamFrame(const features::location_provider::BitmapMap& map) const;
    std::vector<features::system_resource::OperationAuditLog> getOperationAuditLogs() const;
    // Sends `size` bytes from `data`, fills `reply` and returns the robot's result code.
    int sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                          std::vector<std::uint8_t>& reply) const;
    features::system_resource::LidarAutoTweakRequestResult beginLidarAutoTweak() const;
    features::system_resource::LidarAutoTweakStatus getLidarAutoTweakStatus() const;
    bool acceptLidarTweakResult() const;
    void resetLidarTweakResult() const;
    void cancelLidarAutoTweak() const;
    std::vector<std::uint8_t> getCameraImage(features::system_resource::CameraType camera) const;
    float getDynamicObstacleDistance() const;
    // Mode 1 needs a non-empty "ssid" option: without one the answer is false, and nothing is
    // sent.
    bool configurateNetwork(features::system_resource::NetworkMode mode,
                            const std::map<std::string, std::string>& options) const;
    void publishDepthCamFrame(
        int cameraId, const message::depth_camera::DepthCameraFrame& frame,
        boost::optional<std::map<int, message::depth_camera::DepthCameraTransformParameters>>
            transforms) const;
    std::vector<core::DisabledSensorMaskData> getDisabledSensorsMaskData() const;
    bool setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) const;

    // Impact sensors.
    bool getSensors(std::vector<features::impact_sensor::ImpactSensorInfo>& sensors) const;
    bool getSensorValues(std::map<int, features::impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValues(const std::vector<int>& ids,
                         std::vector<features::impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValue(int id, features::impact_sensor::ImpactSensorValue& value) const;

    // Statistics.
    double getOdometry() const;
    double getSystemRunningTime() const;
    int getLocalTimeSinceEpoch() const;

    // Manual relocalisation, neighbours and firmware update.
    void recoverLocalizationByManual(
        const RectangleF& area,
        const features::motion_planner::RecoverLocalizationOptions& options) const;
    void cancelManualReLocalization() const;
    core::ActionStatus getManualReLocalizationStatus() const;
    // Waits at most 5 s.
    void setNeighborRobots(const std::vector<message::schedule::NeighborRobotInfo>& robots) const;
    bool startFirmwareUpdate() const;
    detail::objects::UpdateProgress getFirmwareUpdateProgress() const;
    detail::objects::UpdateInfo getUpdateInfo() const;

    // Composite maps. The download waits for each layer in turn (at most 30 s each) and throws
    // OperationFailException "operation fail" should it end without a map. The upload returns
    // false when the conditions select no layer, the controller refuses the pose or the map's
    // virtual walls or tracks did not take the place of the controller's, true once the
    // controller serves the uploaded map (ConnectionTimeOutException after two minutes without).
    objects::CompositeMap getCompositeMap() const;
    bool setCompositeMap(const objects::CompositeMap& map, const core::Pose& pose) const;
    bool setCompositeMap(const objects::CompositeMap& map, const core::Pose& pose,
                         const std::map<std::string, std::string>& conditions) const;

private:
    boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl_() const;
};

}  // namespace vexa::robot_platforms
