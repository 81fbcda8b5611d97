// The line-protocol implementation of the asynchronous client: every operation becomes one
// command with its JSON arguments, sent over the client's one connection; the typed reply handler
// of the operation's result type decodes the answer and calls the completion on the connection's
// worker. Operations return at once and may be called from any thread. The connection hands the
// controller at most 13 requests it has not been seen to read (velmaris_tcp_connection.h); the
// rest wait in the client, so a burst of N requests against a controller that takes d over each
// completes in about N / 13 x d, not d.
//
// The core platform creates one client, connects it once and closes it. A client must not be
// destroyed from one of its own completions while other work is pending: its destructor then
// cannot wait for the worker it runs on, and lets the worker end by itself.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

// Carries every command of this client. Each request gets a fresh id, added to its frame under the
// connection's lock, and stays in a table until a reply naming that id arrives, its deadline
// passes or the link fails. Because replies are matched by id, frames may leave out of id order.
// Requests made before the connect, or behind others that wait, are held in arrival order and
// handed on as the controller shows it reads. A reply naming a request still held unwritten
// answers nothing. Any reply naming a written frame, even one that cannot be decoded, shows that
// every frame ahead of it in the stream was read.
class VelmarisTcpConnection;

// The connection decides how a completion fails. A request made after the link has failed gets the
// stored failure at once. One whose deadline passes gets connection_timeout from the single expiry
// timer, and if its deadline passed while it was still held, its frame is never written. A refused
// reply, or one whose status cannot be read, gives parse_invalid. A lost link gives
// connection_lost to every pending request and to every later one.
class VelmarisTcpClient : public VelmarisAsyncClient {
public:
    // Creates the connection; nothing is resolved, opened or started yet.
    VelmarisTcpClient();
    // Stops the connection and waits for its worker, which first answers every pending request.
    ~VelmarisTcpClient() override;

    // The host of the last asyncConnect; "" before.
    std::string getHost() override;

    // The one connection of this client: the callback gets success once connected or the
    // failure, on the worker; a later call gets already_connected at once and still replaces the
    // host that getHost returns.
    void asyncConnect(const std::string& host, int port,
                      boost::function<void(const boost::system::error_code&)> callback);
    // Closes the socket: pending requests fail with operation_aborted on the worker, later ones
    // at once. Does not wait.
    void close();
    // The connection underneath, for tests that look at how it treated the controller.
    const boost::shared_ptr<VelmarisTcpConnection>& connection() const { return connection_; }

    // The stage of the running action, by its id.
    void asyncGetStage(const unsigned int& actionId, Completion<std::string>) override;

    // Maps and localisation.
    void asyncGetMap(const MapType&, const RectangleF&, const MapKind&, Completion<Map>) override;
    void asyncSetMap(const Map&, const MapType&, const MapKind&, bool, Completion<bool>) override;
    void asyncSetMapAndPose(const Pose&, const Map&, const MapType&, const MapKind&, bool,
                            Completion<bool>) override;
    void asyncGetKnownArea(const MapType&, const MapKind&, Completion<RectangleF>) override;
    void asyncClearMap(const MapKind&, Completion<bool>) override;
    void asyncGetMapKinds(Completion<std::vector<MapKind>>) override;
    void asyncGetLocation(Completion<Location>) override;
    void asyncGetPose(Completion<Pose>) override;
    void asyncSetPose(const Pose&, Completion<bool>) override;
    void asyncGetMapLocalization(Completion<bool>) override;
    void asyncSetMapLocalization(bool, Completion<bool>) override;
    void asyncGetMapUpdate(MapKind, Completion<bool>) override;
    void asyncSetMapUpdate(bool, MapKind, Completion<bool>) override;
    void asyncGetMapLoopClosure(Completion<bool>) override;
    void asyncSetMapLoopClosure(bool, Completion<bool>) override;
    void asyncGetLocalizationQuality(Completion<int>) override;
    void asyncGetAuxLocation(Completion<PointPDF>) override;
    void asyncGetHomePose(Completion<boost::optional<Pose>>) override;
    void asyncSetHomePose(Pose, Completion<bool>) override;
    void asyncGetHomeDocks(Completion<std::vector<PoseEntry>>) override;
    void asyncSetHomeDocks(const std::vector<PoseEntry>&, Completion<bool>) override;
    void asyncAddHomeDock(const PoseEntry&, Completion<PoseEntry>) override;
    void asyncRegisterHomeDock(const Metadata&, Completion<PoseEntry>) override;
    void asyncEditHomeDock(const PoseEntry&, Completion<bool>) override;
    void asyncEraseHomeDock(const std::string&, Completion<bool>) override;
    void asyncClearHomeDocks(Completion<bool>) override;
    void asyncGetAuxLocalizationStatus(AuxLocalizationSource,
                                       Completion<AuxLocalizationStatus>) override;
    void asyncPublishAuxiliaryPose(const std::string&, const Pose&, Completion<Void>) override;

    // The running action, by its id.
    void asyncGetRemainingPath(const unsigned int& actionId, Completion<Path>) override;
    void asyncGetRemainingMilestones(const unsigned int& actionId, Completion<Path>) override;
    void asyncGetActionReason(const unsigned int& actionId, Completion<std::string>) override;
    void asyncGetRunTime(const unsigned int& actionId, Completion<int>) override;
    void asyncGetSweepTimeById(const unsigned int& actionId, Completion<int>) override;
    void asyncGetSweepAreaById(const unsigned int& actionId, Completion<float>) override;

    // Motion.
    void asyncSweepSpot(const Location&, Completion<MoveActionInfo>) override;
    void asyncMoveTo(const std::vector<Location>&, const MoveOptions&,
                     Completion<MoveActionInfo>) override;
    void asyncMoveBy(const Direction&, const MoveOptions&, Completion<MoveActionInfo>) override;
    void asyncMoveByTheta(float, const MoveOptions&, Completion<MoveActionInfo>) override;
    void asyncRotateTo(const Rotation&, const RotateActionOptions&,
                       Completion<MoveActionInfo>) override;
    void asyncRotate(const Rotation&, const RotateActionOptions&,
                     Completion<MoveActionInfo>) override;
    void asyncGetElevatorIDList(Completion<std::vector<std::string>>) override;
    void asyncGetElevatorSchedulingPoses(const std::string&, ElevatorDoor,
                                         Completion<std::vector<Pose>>) override;
    void asyncGetPoseRelationToElevator(const std::string&, PoseToElevatorCalcFlag,
                                        Completion<PositionalRelationToElevator>) override;
    void asyncEnterElevator(const std::string&, const EnterElevatorActionOptions&,
                            Completion<MoveActionInfo>) override;
    void asyncLeaveElevator(const std::string&, const Location&, const LeaveElevatorActionOptions&,
                            Completion<MoveActionInfo>) override;
    void asyncSearchElevatorPath(const std::string&, int, Completion<bool>) override;
    void asyncCheckOccupied(const Pose&, CheckOccupiedKinds, Completion<bool>) override;
    void asyncRecoverLocalization(const RectangleF&, const RecoverLocalizationOptions&,
                                  Completion<MoveActionInfo>) override;
    void asyncRecoverLocalizationByDock(Completion<MoveActionInfo>) override;
    void asyncVelocityControl(VelocityControlFlag, Completion<MoveActionInfo>) override;
    void asyncCancel(const unsigned int& actionId, Completion<Void>) override;
    void asyncGetStatus(const unsigned int& actionId, Completion<ActionStatus>) override;
    void asyncGetCurrentAction(Completion<MoveActionInfo>) override;
    void asyncSearchPath(const Location&, int, Completion<Path>) override;
    void asyncSearchPathByRemote(const Location&, const Location&, const RemotePathFinderResource&,
                                 Completion<RemotePathFinderResult>) override;
    void asyncCancelRemotePathfinder(Completion<bool>) override;
    void asyncSetMovementEnable(bool, Completion<bool>) override;
    void asyncGetMovementEnable(Completion<bool>) override;
    void asyncPause(const unsigned int& actionId, Completion<Void>) override;
    void asyncResume(const unsigned int& actionId, Completion<Void>) override;
    void asyncSetVelocity(const unsigned int& actionId, float vx, float vy, float omega,
                          Completion<Void>) override;
    void asyncEnumSupportedMotionStrategies(Completion<std::vector<std::string>>) override;
    void asyncMoveToTag(const VisualTagPose&, const boost::optional<Pose>&,
                        Completion<MoveActionInfo>) override;
    void asyncBackUpAfterMoveToTag(const BackFromTagOptions&, Completion<MoveActionInfo>) override;
    void asyncDoMultTaskDispatch(boost::optional<Location>&, std::vector<Location>,
                                 boost::optional<Location>&,
                                 Completion<std::vector<Location>>) override;
    void asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>&, Completion<Void>) override;

    // System resource.
    void asyncGetSystemResource(Completion<SystemResourceInfo>) override;
    void asyncGetBatteryPercentage(Completion<int>) override;
    void asyncGetBatteryIsCharging(Completion<bool>) override;
    void asyncGetDCIsConnected(Completion<bool>) override;
    void asyncGetPowerStatus(Completion<PowerStatus>) override;
    void asyncWakeUp(Completion<Void>) override;
    void asyncHibernate(Completion<Void>) override;
    void asyncGetBoardTemperature(Completion<int>) override;
    void asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo>) override;
    void asyncGetLaserScan(Completion<LaserScan>) override;
    void asyncGetDeviceInfo(Completion<DeviceInfo>) override;
    void asyncGetImuThreshData(Completion<ImuTreshTestData>) override;
    void asyncGetImuRawADCData(Completion<IMURawADCData>) override;
    void asyncRestartModule(RestartMode, Completion<bool>) override;
    void asyncStartCalibration(CalibrationType, Completion<Void>) override;
    void asyncStopCalibration(Completion<Void>) override;
    void asyncSetSystemParameter(const std::string&, const std::string&, Completion<bool>) override;
    void asyncGetSystemParameterVal(const std::string&, Completion<std::string>) override;
    void asyncGetRobotHealth(Completion<BaseHealthInfo>) override;
    void asyncClearRobotHealth(int, Completion<Void>) override;
    void asyncConfigurateNetwork(NetworkMode, const std::map<std::string, std::string>&,
                                 Completion<bool>) override;
    void asyncGetNetworkStatus(Completion<NetworkStatus>) override;
    void asyncStartHeartBeat(int, Completion<unsigned int>) override;
    void asyncRefreshHeartBeat(unsigned int, Completion<Void>) override;
    void asyncStopHeartBeat(unsigned int, Completion<Void>) override;
    void asyncSyncTime(Completion<Json::Value>) override;
    void asyncGetBinaryConfig(Completion<std::string>) override;
    void asyncGetRobotConfig(Completion<std::string>) override;
    void asyncUpdateBinaryConfig(const Json::Value&, Completion<bool>) override;
    void asyncUpdateRobotConfig(const Json::Value&, Completion<bool>) override;
    void asyncSetPrivateConfig(const VelmarisPrivateConfig&, Completion<bool>) override;
    void asyncGetPrivateConfig(PrivateConfigType, Completion<VelmarisPrivateConfig>) override;
    void asyncGetRobotFeaturesInfo(Completion<std::string>) override;
    void asyncSendInternalEvent(const InternalEventMessage&, Completion<Void>) override;
    void asyncGetOperationAuditLogs(Completion<std::vector<OperationAuditLog>>) override;
    void asyncSendAndRecvUserDefinedCBUSMessage(const RequestUserDefinedObject&,
                                                Completion<ResponseUserDefinedObject>) override;
    void asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>>) override;

    // Artifacts: rectangle areas, lines, monitor areas.
    void asyncGetRectangleAreas(ArtifactUsage, Completion<std::vector<RectangleArea>>) override;
    void asyncAddRectangleArea(ArtifactUsage, const RectangleArea&, Completion<bool>) override;
    void asyncEditRectangleArea(ArtifactUsage, const RectangleArea&, Completion<bool>) override;
    void asyncAddRectangleAreas(ArtifactUsage, const std::vector<RectangleArea>&,
                                Completion<bool>) override;
    void asyncRemoveRectangleAreaByIds(ArtifactUsage, const std::vector<unsigned int>&,
                                       Completion<bool>) override;
    void asyncClearRectangleAreas(ArtifactUsage, Completion<bool>) override;
    void asyncGetLines(ArtifactUsage, Completion<std::vector<Line>>) override;
    void asyncAddLine(ArtifactUsage, const Line&, Completion<bool>) override;
    void asyncAddLines(ArtifactUsage, const std::vector<Line>&, Completion<bool>) override;
    void asyncRemoveLineById(ArtifactUsage, unsigned int, Completion<bool>) override;
    void asyncClearLines(ArtifactUsage, Completion<bool>) override;
    void asyncMoveLine(ArtifactUsage, const Line&, Completion<bool>) override;
    void asyncMoveLines(ArtifactUsage, const std::vector<Line>&, Completion<bool>) override;
    void asyncGetMapDiscrepancyMonitorAreas(Completion<std::vector<RectangleF>>) override;
    void asyncAddMapDiscrepancyMonitorArea(const RectangleF&, Completion<bool>) override;
    void asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                            Completion<bool>) override;
    void asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                               Completion<bool>) override;
    void asyncClearMapDiscrepancyMonitorAreas(Completion<bool>) override;

    // Points of interest and tags.
    void asyncGetPOIs(Completion<std::map<std::string, PoseEntry>>) override;
    void asyncSetPOIs(const std::map<std::string, PoseEntry>&, Completion<bool>) override;
    void asyncAddPOI(const PoseEntry&, Completion<bool>) override;
    void asyncAddPOI(const std::string&, const Metadata&, Completion<PoseEntry>) override;
    void asyncEditPOI(const PoseEntry&, Completion<bool>) override;
    void asyncQueryPOI(const std::string&, Completion<std::pair<std::string, PoseEntry>>) override;
    void asyncQueryClosestPOI(const Pose&, Completion<std::pair<std::string, PoseEntry>>) override;
    void asyncErasePOI(const std::string&, Completion<bool>) override;
    void asyncClearPOIs(Completion<bool>) override;
    void asyncAdjustPOIs(Completion<bool>) override;
    void asyncGetTagPose(Completion<boost::optional<VisualTagPose>>) override;
    void asyncSearchAttainableTarget(const Location&, const Location&, float,
                                     Completion<Location>) override;

    // Sweeping and going home.
    void asyncStartSweep(Completion<MoveActionInfo>) override;
    void asyncGoHome(const GoHomeOptions&, Completion<MoveActionInfo>) override;
    void asyncGoHome(Completion<MoveActionInfo>) override;

    // Impact sensors.
    void asyncGetSensors(Completion<std::vector<ImpactSensorInfo>>) override;
    void asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>>) override;
    void asyncGetSensorValuesById(const std::vector<int>&,
                                  Completion<std::vector<ImpactSensorValue>>) override;
    void asyncGetSensorValue(int, Completion<ImpactSensorValue>) override;

    // Firmware, diagnosis and sweeping regions.
    void asyncGetUpdateInfo(Completion<UpdateInfo>) override;
    void asyncStartFirmwareUpdate(Completion<bool>) override;
    void asyncGetFirmwareUpdateProgress(Completion<UpdateProgress>) override;
    void asyncDiagnosisRequest(const std::string&, const Json::Value&,
                               Completion<Json::Value>) override;
    void asyncGetRobotTrack(int, Completion<Path>) override;
    void asyncGetSweepArea(Completion<float>) override;
    void asyncStartRegionSweep(const SweepMotionOptions&, Completion<MoveActionInfo>) override;
    void asyncInsertRegions(const std::vector<Region>&, Completion<Void>) override;
    void asyncRemoveRegions(const std::vector<unsigned long>&, Completion<Void>) override;
    void asyncUpdateRegions(const std::vector<Region>&, Completion<Void>) override;
    void asyncGetRegions(Completion<std::vector<Region>>) override;
    void asyncGetSweepingRegions(Completion<std::vector<Region>>) override;
    void asyncStartFollowPathSweep(const Path&, Completion<MoveActionInfo>) override;
    void asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>&,
                                    Completion<MoveActionInfo>) override;
    void asyncGetPaintedSweepPath(Completion<Path>) override;
    void asyncGetPaintedSweepPaths(Completion<std::vector<Path>>) override;
    void asyncVoiceRespond(Completion<Void>) override;
    void asyncGetStatistics(StatisticsOption, Completion<Json::Value>) override;
    // The image travels as an argument in the command's one frame, so the frame grows with it.
    // Once the connection has measured the controller's pace, it hands a frame only if the
    // controller can read the frame and everything unread by the time left plus the read target
    // (the reach). A frame larger than the reach is handed only while the callers' unread bytes
    // fit in it. Example: a pace of 1000 bytes/s and 4 s of time left plus read target give a
    // reach of 4000 bytes. A 3000-byte frame then goes while at most 1000 bytes are unread, and a
    // 10000-byte one while callers' unread bytes are at most 4000.
    void asyncStartFirmwareUpgrade(const std::vector<unsigned char>&, Completion<Void>) override;
    void asyncPublishSensorData(const std::string&, const std::string&, const Json::Value&,
                                Completion<Void>) override;

    // Sensors, lidar tuning and cameras.
    void asyncGetDisabledSensorsMaskData(Completion<std::vector<DisabledSensorMaskData>>) override;
    void asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>&,
                                     Completion<bool>) override;
    void asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>>) override;
    void asyncShutdownOstrivan(const OstrivanShutdownParam&, Completion<bool>) override;
    void asyncCustomerLogRequest(const std::string&, const Json::Value&,
                                 Completion<Json::Value>) override;
    void asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult>) override;
    void asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus>) override;
    void asyncAcceptLidarTweakResult(Completion<bool>) override;
    void asyncResetLidarTweakResult(Completion<Void>) override;
    void asyncCancelLidarTweak(Completion<Void>) override;
    void asyncGetCameraImage(CameraType, Completion<std::vector<unsigned char>>) override;
    void asyncGetDynamicObstacleDistance(Completion<float>) override;
    void asyncGetCorridorBoundaries(float, float, Completion<std::vector<Line>>) override;
    void asyncLidarExtrinsicCalibrationStart(Completion<Void>) override;
    void asyncLidarExtrinsicCalibrationDone(Completion<LidarExtrinsicCalibrationData>) override;
    void asyncGetMappingStatus(Completion<AuxiliaryMappingStatus>) override;
    void asyncSetMappingStatus(AuxiliaryMappingStatus, Completion<bool>) override;

    // Auxiliary localisation and mapping.
    void asyncMakeObservation(const TimedPose&, Completion<Void>) override;
    void asyncMakeKeyFrameObservation(const KeyFramePose&, Completion<Void>) override;
    void asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>&, Completion<bool>) override;
    void asyncUpdateKeyFramePose(const std::vector<KeyFramePose>&, Completion<bool>) override;
    void asyncQueryLocalization(Completion<std::vector<WeightedPose>>) override;
    void asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo>) override;
    void asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>>) override;

    // Floors, depth cameras and manual relocalisation.
    void asyncUpdateRobotFloorStatus(const RobotFloorStatus&, Completion<bool>) override;
    void asyncGetRobotFloorStatus(Completion<boost::optional<RobotFloorStatus>>) override;
    void asyncGetDepthCameraSnapshots(Completion<std::vector<DepthCamImageFeature>>) override;
    void asyncGetDepthCameraInfos(Completion<std::map<std::string, DepthCameraInfo>>) override;
    void asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics&, Completion<bool>) override;
    void asyncRecoverlocalizationbymanual(const RectangleF&, const RecoverLocalizationOptions&,
                                          Completion<Void>) override;
    void asyncGetManualReLocalizationStatus(Completion<ActionStatus>) override;
    void asyncCancelManualReLocalization(Completion<Void>) override;

private:
    // The one road of every command: the request goes to the connection, and the reply handler
    // of the completion's result type decodes the answer for it.
    template <class Done>
    void asyncRequest(const std::string& command, const Json::Value& args, const Done& completion);

    // Held through a shared pointer because the connection's expiry timer binds a weak pointer
    // made by shared_from_this, which needs shared ownership. A timer that fires after the
    // connection is gone does nothing. Besides this client's commands, the connection may hand the
    // controller a query from its own list when a written frame stays unread past its caller's
    // deadline, or when a request has been held for the read target. The query's answer reaches no
    // completion, and a command carried by such an overdue frame is not chosen.
    const boost::shared_ptr<VelmarisTcpConnection> connection_;
    // Written by asyncConnect while the clock-offset thread of the system resource may read it.
    mutable boost::mutex hostMutex_;
    // getHost returns std::string by value, so what it hands back is a copy that a later
    // asyncConnect does not change.
    std::string host_;
};

}  // namespace vexa::robot_platforms::detail
