// The one interface through which the platform reaches the robot's controller: every remote
// operation as an asynchronous call. A call starts the operation and returns; the outcome arrives
// through the completion, the last argument, normally on the transport's worker thread (a
// transport that fails a request at once may call it on the calling thread before returning).
// Code 0 means success; with any other code the value is the result type's default. A transport
// may also refuse an operation by throwing a platform exception from the call itself.
//
// Both transports implement every operation, in this order. Callers bind the leading arguments
// and wait with awaitFor (system/util/await_for.h).
#pragma once

// The interface names its records (velmaris_records_fwd.h) and passes them by reference; it
// includes only the enumerations and aliases that need their definition. A source that calls or
// implements an operation includes the records it uses.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/optional/optional_fwd.hpp>

#include "core/action_status.h"
#include "core/eigen_fwd.h"
#include "features/artifact_provider/artifact_usage.h"
#include "features/location_provider/aux_localization_status.h"
#include "features/motion_planner/motion_planner_codes.h"
#include "features/statistics_provider/statistics_option.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "service/auxiliary_mapping_status.h"
#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::robot_platforms::detail {

// Being privately noncopyable, a transport can be neither copied nor assigned, so it lives in one
// place and is reached through pointers or references. Every operation is pure virtual, so only a
// transport that overrides each one can be instantiated.
class VelmarisAsyncClient : private boost::noncopyable {
public:
    // The completion of an operation with result type T; Completion<Void> takes the code alone.
    template <class T>
    using Completion = typename Callback<T>::type;

    // These aliases bring each record and enumeration into the class's scope, so the declarations
    // below, and the transports that override them, can name the types without their namespaces. A
    // parameter taken by value, such as the Pose of asyncSetHomePose, needs no complete type in a
    // pure virtual declaration. It needs one only where a transport defines or calls the
    // operation.
    typedef core::ActionStatus ActionStatus;
    typedef core::Direction Direction;
    typedef core::DisabledSensorMaskData DisabledSensorMaskData;
    typedef core::Imu Imu;
    typedef core::IMURawADCData IMURawADCData;
    typedef core::ImuTreshTestData ImuTreshTestData;
    typedef core::KeyFramePose KeyFramePose;
    typedef core::Line Line;
    typedef core::Location Location;
    typedef core::Metadata Metadata;
    typedef core::OstrivanShutdownParam OstrivanShutdownParam;
    typedef core::Pose Pose;
    typedef core::PoseEntry PoseEntry;
    typedef core::Rotation Rotation;
    typedef core::SensorBriefInfo SensorBriefInfo;
    typedef core::SensorMaskCtrlData SensorMaskCtrlData;
    typedef core::TimedPose TimedPose;
    typedef core::VisualTagPose VisualTagPose;
    typedef core::WeightedPose WeightedPose;
    typedef features::InternalEventMessage InternalEventMessage;
    typedef features::Region Region;
    typedef features::SweepMotionOptions SweepMotionOptions;
    typedef features::artifact_provider::ArtifactUsage ArtifactUsage;
    typedef features::artifact_provider::RectangleArea RectangleArea;
    typedef features::impact_sensor::ImpactSensorInfo ImpactSensorInfo;
    typedef features::impact_sensor::ImpactSensorValue ImpactSensorValue;
    typedef features::location_provider::AuxLocalizationSource AuxLocalizationSource;
    typedef features::location_provider::AuxLocalizationStatus AuxLocalizationStatus;
    typedef features::location_provider::Map Map;
    typedef features::location_provider::MapKind MapKind;
    typedef features::location_provider::MapType MapType;
    typedef features::location_provider::PointPDF PointPDF;
    typedef features::location_provider::RectangleF RectangleF;
    typedef features::location_provider::RobotFloorStatus RobotFloorStatus;
    typedef features::motion_planner::BackFromTagOptions BackFromTagOptions;
    typedef features::motion_planner::CheckOccupiedKinds CheckOccupiedKinds;
    typedef features::motion_planner::ElevatorDoor ElevatorDoor;
    typedef features::motion_planner::EnterElevatorActionOptions EnterElevatorActionOptions;
    typedef features::motion_planner::GoHomeOptions GoHomeOptions;
    typedef features::motion_planner::LeaveElevatorActionOptions LeaveElevatorActionOptions;
    typedef features::motion_planner::MoveOptions MoveOptions;
    typedef features::motion_planner::Path Path;
    typedef features::motion_planner::PoseToElevatorCalcFlag PoseToElevatorCalcFlag;
    typedef features::motion_planner::PositionalRelationToElevator PositionalRelationToElevator;
    typedef features::motion_planner::RecoverLocalizationOptions RecoverLocalizationOptions;
    typedef features::motion_planner::RemotePathFinderResource RemotePathFinderResource;
    typedef features::motion_planner::RemotePathFinderResult RemotePathFinderResult;
    typedef features::motion_planner::RotateActionOptions RotateActionOptions;
    typedef features::motion_planner::VelocityControlFlag VelocityControlFlag;
    typedef features::statistics_provider::StatisticsOption StatisticsOption;
    typedef features::system_resource::BaseHealthInfo BaseHealthInfo;
    typedef features::system_resource::CalibrationType CalibrationType;
    typedef features::system_resource::CameraType CameraType;
    typedef features::system_resource::DeviceInfo DeviceInfo;
    typedef features::system_resource::LaserScan LaserScan;
    typedef features::system_resource::LidarAutoTweakRequestResult LidarAutoTweakRequestResult;
    typedef features::system_resource::LidarAutoTweakStatus LidarAutoTweakStatus;
    typedef features::system_resource::LidarExtrinsicCalibrationData LidarExtrinsicCalibrationData;
    typedef features::system_resource::NetworkMode NetworkMode;
    typedef features::system_resource::NetworkStatus NetworkStatus;
    typedef features::system_resource::OperationAuditLog OperationAuditLog;
    typedef features::system_resource::PowerStatus PowerStatus;
    typedef features::system_resource::PrivateConfigType PrivateConfigType;
    typedef features::system_resource::RestartMode RestartMode;
    typedef features::system_resource::VelmarisPrivateConfig VelmarisPrivateConfig;
    typedef message::depth_camera::DepthCameraInfo DepthCameraInfo;
    typedef message::depth_camera::DepthCamImageFeature DepthCamImageFeature;
    // Keyed by camera id; Eigen's allocator keeps the matrices aligned.
    typedef message::depth_camera::DepthCameraExtrinsicsMap DepthCameraExtrinsics;
    typedef message::schedule::NeighborRobotInfo NeighborRobotInfo;
    typedef objects::MoveActionInfo MoveActionInfo;
    typedef objects::SystemResourceInfo SystemResourceInfo;
    typedef objects::UpdateInfo UpdateInfo;
    typedef objects::UpdateProgress UpdateProgress;
    typedef objects::VelmarisTvqVersionInfo VelmarisTvqVersionInfo;
    typedef robot_platforms::objects::RequestUserDefinedObject RequestUserDefinedObject;
    typedef robot_platforms::objects::ResponseUserDefinedObject ResponseUserDefinedObject;
    typedef service::AuxiliaryEventInfo AuxiliaryEventInfo;
    typedef service::AuxiliaryLocationInfo AuxiliaryLocationInfo;
    typedef service::AuxiliaryMappingStatus AuxiliaryMappingStatus;

    // Stops the transport's worker.
    virtual ~VelmarisAsyncClient() = default;

    // The controller host the transport was connected with; empty before it connected.
    virtual std::string getHost() = 0;

    // The stage of the running action, by its id.
    virtual void asyncGetStage(const unsigned int& actionId, Completion<std::string>) = 0;

    // Maps and localisation.
    virtual void asyncGetMap(const MapType&, const RectangleF&, const MapKind&,
                             Completion<Map>) = 0;
    // On any non-zero code the bool delivered is false, the default. So every Completion<bool> in
    // this interface needs its code read before its value. Otherwise a false with code 0 and a
    // false from a failed call look the same.
    virtual void asyncSetMap(const Map&, const MapType&, const MapKind&, bool,
                             Completion<bool>) = 0;
    // The pose comes first, followed by the same map, type, kind and bool as asyncSetMap in the
    // same order. A caller moving between the two adds or drops only the leading pose.
    virtual void asyncSetMapAndPose(const Pose&, const Map&, const MapType&, const MapKind&, bool,
                                    Completion<bool>) = 0;
    // A failed call delivers a default-constructed RectangleF. Only the code separates that from
    // an area the controller reported.
    virtual void asyncGetKnownArea(const MapType&, const MapKind&, Completion<RectangleF>) = 0;
    virtual void asyncClearMap(const MapKind&, Completion<bool>) = 0;
    // A failed call gives an empty vector, the same value as a reply that lists no kinds, so only
    // the code tells them apart.
    virtual void asyncGetMapKinds(Completion<std::vector<MapKind>>) = 0;
    virtual void asyncGetLocation(Completion<Location>) = 0;
    virtual void asyncGetPose(Completion<Pose>) = 0;
    virtual void asyncSetPose(const Pose&, Completion<bool>) = 0;
    virtual void asyncGetMapLocalization(Completion<bool>) = 0;
    virtual void asyncSetMapLocalization(bool, Completion<bool>) = 0;
    // MapKind goes by value here and in asyncSetMapUpdate, but by const reference in asyncGetMap
    // and asyncClearMap. A const reference binds temporaries too, so a caller can pass a temporary
    // to either form.
    virtual void asyncGetMapUpdate(MapKind, Completion<bool>) = 0;
    virtual void asyncSetMapUpdate(bool, MapKind, Completion<bool>) = 0;
    virtual void asyncGetMapLoopClosure(Completion<bool>) = 0;
    virtual void asyncSetMapLoopClosure(bool, Completion<bool>) = 0;
    // A failed call gives 0, the default int, which is also a number a real reading could carry.
    // Read the code before the quality.
    virtual void asyncGetLocalizationQuality(Completion<int>) = 0;
    virtual void asyncGetAuxLocation(Completion<PointPDF>) = 0;
    // On failure the optional is empty, its default. Only an empty optional delivered with code 0
    // comes from the controller's reply.
    virtual void asyncGetHomePose(Completion<boost::optional<Pose>>) = 0;
    // The Pose is taken by value, so it is copied or moved into the call, unlike the const
    // reference of asyncSetPose.
    virtual void asyncSetHomePose(Pose, Completion<bool>) = 0;
    virtual void asyncGetHomeDocks(Completion<std::vector<PoseEntry>>) = 0;
    virtual void asyncSetHomeDocks(const std::vector<PoseEntry>&, Completion<bool>) = 0;
    // Edit and erase report a bool, but adding a dock delivers a PoseEntry. On failure that entry
    // is default-constructed, so its fields mean nothing unless the code is 0.
    // asyncRegisterHomeDock follows the same rule.
    virtual void asyncAddHomeDock(const PoseEntry&, Completion<PoseEntry>) = 0;
    virtual void asyncRegisterHomeDock(const Metadata&, Completion<PoseEntry>) = 0;
    virtual void asyncEditHomeDock(const PoseEntry&, Completion<bool>) = 0;
    virtual void asyncEraseHomeDock(const std::string&, Completion<bool>) = 0;
    virtual void asyncClearHomeDocks(Completion<bool>) = 0;
    virtual void asyncGetAuxLocalizationStatus(AuxLocalizationSource,
                                               Completion<AuxLocalizationStatus>) = 0;
    // Completion<Void> carries only the code, so success here is code 0 and nothing else comes
    // back.
    virtual void asyncPublishAuxiliaryPose(const std::string&, const Pose&, Completion<Void>) = 0;

    // The running action, by its id.
    virtual void asyncGetRemainingPath(const unsigned int& actionId, Completion<Path>) = 0;
    virtual void asyncGetRemainingMilestones(const unsigned int& actionId, Completion<Path>) = 0;
    virtual void asyncGetActionReason(const unsigned int& actionId, Completion<std::string>) = 0;
    // The int and float results of this group fall back to 0 on failure. That is the same number a
    // genuine zero reading gives, so check the code first.
    virtual void asyncGetRunTime(const unsigned int& actionId, Completion<int>) = 0;
    virtual void asyncGetSweepTimeById(const unsigned int& actionId, Completion<int>) = 0;
    virtual void asyncGetSweepAreaById(const unsigned int& actionId, Completion<float>) = 0;

    // Motion.
    virtual void asyncSweepSpot(const Location&, Completion<MoveActionInfo>) = 0;
    // A failed call delivers a default-constructed MoveActionInfo. None of its fields can be
    // relied on unless the code is 0, and this holds for every motion call below that completes
    // with MoveActionInfo.
    virtual void asyncMoveTo(const std::vector<Location>&, const MoveOptions&,
                             Completion<MoveActionInfo>) = 0;
    virtual void asyncMoveBy(const Direction&, const MoveOptions&, Completion<MoveActionInfo>) = 0;
    virtual void asyncMoveByTheta(float, const MoveOptions&, Completion<MoveActionInfo>) = 0;
    // asyncRotateTo and asyncRotate have identical parameter lists, so only the name picks the
    // operation. Calling one in place of the other compiles without complaint.
    virtual void asyncRotateTo(const Rotation&, const RotateActionOptions&,
                               Completion<MoveActionInfo>) = 0;
    virtual void asyncRotate(const Rotation&, const RotateActionOptions&,
                             Completion<MoveActionInfo>) = 0;
    virtual void asyncGetElevatorIDList(Completion<std::vector<std::string>>) = 0;
    // The elevator is named by a std::string here and in the elevator calls that follow. A failed
    // call gives an empty vector of poses.
    virtual void asyncGetElevatorSchedulingPoses(const std::string&, ElevatorDoor,
                                                 Completion<std::vector<Pose>>) = 0;
    virtual void asyncGetPoseRelationToElevator(const std::string&, PoseToElevatorCalcFlag,
                                                Completion<PositionalRelationToElevator>) = 0;
    virtual void asyncEnterElevator(const std::string&, const EnterElevatorActionOptions&,
                                    Completion<MoveActionInfo>) = 0;
    virtual void asyncLeaveElevator(const std::string&, const Location&,
                                    const LeaveElevatorActionOptions&,
                                    Completion<MoveActionInfo>) = 0;
    virtual void asyncSearchElevatorPath(const std::string&, int, Completion<bool>) = 0;
    virtual void asyncCheckOccupied(const Pose&, CheckOccupiedKinds, Completion<bool>) = 0;
    virtual void asyncRecoverLocalization(const RectangleF&, const RecoverLocalizationOptions&,
                                          Completion<MoveActionInfo>) = 0;
    virtual void asyncRecoverLocalizationByDock(Completion<MoveActionInfo>) = 0;
    virtual void asyncVelocityControl(VelocityControlFlag, Completion<MoveActionInfo>) = 0;
    // Cancel, pause and resume each take the action id by const reference and report only a code.
    // Because their signatures match, the compiler cannot catch one used in place of another.
    virtual void asyncCancel(const unsigned int& actionId, Completion<Void>) = 0;
    // On failure the status delivered is ActionStatus's default, so it reflects the action only
    // when the code is 0.
    virtual void asyncGetStatus(const unsigned int& actionId, Completion<ActionStatus>) = 0;
    virtual void asyncGetCurrentAction(Completion<MoveActionInfo>) = 0;
    virtual void asyncSearchPath(const Location&, int, Completion<Path>) = 0;
    // The two Locations have the same type, so passing them in swapped order still compiles. The
    // parameter order is the only guard.
    virtual void asyncSearchPathByRemote(const Location&, const Location&,
                                         const RemotePathFinderResource&,
                                         Completion<RemotePathFinderResult>) = 0;
    virtual void asyncCancelRemotePathfinder(Completion<bool>) = 0;
    virtual void asyncSetMovementEnable(bool, Completion<bool>) = 0;
    virtual void asyncGetMovementEnable(Completion<bool>) = 0;
    virtual void asyncPause(const unsigned int& actionId, Completion<Void>) = 0;
    virtual void asyncResume(const unsigned int& actionId, Completion<Void>) = 0;
    // The argument rules' own example builds this request as members("id", id, "vx", vx, "vy", vy,
    // "omega", omega). Each float travels widened to double, so 0.1f arrives as about
    // 0.10000000149.
    virtual void asyncSetVelocity(const unsigned int& actionId, float vx, float vy, float omega,
                                  Completion<Void>) = 0;
    virtual void asyncEnumSupportedMotionStrategies(Completion<std::vector<std::string>>) = 0;
    // If the request is built with members(), an empty optional Pose leaves its member out. A set
    // one goes as its form marked "optional": true, unless that form is an array.
    virtual void asyncMoveToTag(const VisualTagPose&, const boost::optional<Pose>&,
                                Completion<MoveActionInfo>) = 0;
    virtual void asyncBackUpAfterMoveToTag(const BackFromTagOptions&,
                                           Completion<MoveActionInfo>) = 0;
    // Both optional Locations are taken by non-const lvalue reference, so callers must pass named
    // variables, never temporaries. The list between them goes by value, copied from an lvalue or
    // moved from an rvalue at the call.
    virtual void asyncDoMultTaskDispatch(boost::optional<Location>&, std::vector<Location>,
                                         boost::optional<Location>&,
                                         Completion<std::vector<Location>>) = 0;
    virtual void asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>&,
                                        Completion<Void>) = 0;

    // System resource.
    virtual void asyncGetSystemResource(Completion<SystemResourceInfo>) = 0;
    // A failed call gives 0 percent, which a genuinely empty battery could also report. The two
    // bool queries below give false on failure.
    virtual void asyncGetBatteryPercentage(Completion<int>) = 0;
    virtual void asyncGetBatteryIsCharging(Completion<bool>) = 0;
    virtual void asyncGetDCIsConnected(Completion<bool>) = 0;
    virtual void asyncGetPowerStatus(Completion<PowerStatus>) = 0;
    virtual void asyncWakeUp(Completion<Void>) = 0;
    virtual void asyncHibernate(Completion<Void>) = 0;
    virtual void asyncGetBoardTemperature(Completion<int>) = 0;
    virtual void asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo>) = 0;
    virtual void asyncGetLaserScan(Completion<LaserScan>) = 0;
    virtual void asyncGetDeviceInfo(Completion<DeviceInfo>) = 0;
    virtual void asyncGetImuThreshData(Completion<ImuTreshTestData>) = 0;
    virtual void asyncGetImuRawADCData(Completion<IMURawADCData>) = 0;
    virtual void asyncRestartModule(RestartMode, Completion<bool>) = 0;
    virtual void asyncStartCalibration(CalibrationType, Completion<Void>) = 0;
    virtual void asyncStopCalibration(Completion<Void>) = 0;
    // The name and the value are both std::string, so a swapped pair still compiles. A failed
    // asyncGetSystemParameterVal delivers an empty string.
    virtual void asyncSetSystemParameter(const std::string&, const std::string&,
                                         Completion<bool>) = 0;
    virtual void asyncGetSystemParameterVal(const std::string&, Completion<std::string>) = 0;
    virtual void asyncGetRobotHealth(Completion<BaseHealthInfo>) = 0;
    virtual void asyncClearRobotHealth(int, Completion<Void>) = 0;
    // A std::map holds each key at most once and walks keys in sorted order, so the settings sent
    // carry no duplicates. The argument rules' string_map writes such a map one member per entry.
    virtual void asyncConfigurateNetwork(NetworkMode, const std::map<std::string, std::string>&,
                                         Completion<bool>) = 0;
    virtual void asyncGetNetworkStatus(Completion<NetworkStatus>) = 0;
    // A failed start delivers 0, the default unsigned int, with a non-zero code. Refresh and stop
    // take an unsigned int of the same type, so only a value from a start with code 0 came from
    // the controller.
    virtual void asyncStartHeartBeat(int, Completion<unsigned int>) = 0;
    virtual void asyncRefreshHeartBeat(unsigned int, Completion<Void>) = 0;
    virtual void asyncStopHeartBeat(unsigned int, Completion<Void>) = 0;
    // A failed call delivers a default-constructed Json::Value, which in JsonCpp is null. The same
    // holds for every Completion<Json::Value> in this interface.
    virtual void asyncSyncTime(Completion<Json::Value>) = 0;
    // Both config reads deliver an empty string on failure, so an empty text with a non-zero code
    // is a failed call, not an empty configuration.
    virtual void asyncGetBinaryConfig(Completion<std::string>) = 0;
    virtual void asyncGetRobotConfig(Completion<std::string>) = 0;
    virtual void asyncUpdateBinaryConfig(const Json::Value&, Completion<bool>) = 0;
    virtual void asyncUpdateRobotConfig(const Json::Value&, Completion<bool>) = 0;
    virtual void asyncSetPrivateConfig(const VelmarisPrivateConfig&, Completion<bool>) = 0;
    virtual void asyncGetPrivateConfig(PrivateConfigType, Completion<VelmarisPrivateConfig>) = 0;
    virtual void asyncGetRobotFeaturesInfo(Completion<std::string>) = 0;
    virtual void asyncSendInternalEvent(const InternalEventMessage&, Completion<Void>) = 0;
    virtual void asyncGetOperationAuditLogs(Completion<std::vector<OperationAuditLog>>) = 0;
    virtual void asyncSendAndRecvUserDefinedCBUSMessage(const RequestUserDefinedObject&,
                                                        Completion<ResponseUserDefinedObject>) = 0;
    // An empty optional is also what a failed call delivers, so the code decides whether the
    // emptiness came from the reply.
    virtual void asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>>) = 0;

    // Artifacts: rectangle areas, lines, monitor areas.
    virtual void asyncGetRectangleAreas(ArtifactUsage, Completion<std::vector<RectangleArea>>) = 0;
    // Add and edit share one signature, so only the name selects the operation.
    virtual void asyncAddRectangleArea(ArtifactUsage, const RectangleArea&, Completion<bool>) = 0;
    virtual void asyncEditRectangleArea(ArtifactUsage, const RectangleArea&, Completion<bool>) = 0;
    virtual void asyncAddRectangleAreas(ArtifactUsage, const std::vector<RectangleArea>&,
                                        Completion<bool>) = 0;
    // Rectangle-area ids are unsigned int, unlike the unsigned long ids of asyncRemoveRegions. The
    // two lists are not interchangeable without a conversion.
    virtual void asyncRemoveRectangleAreaByIds(ArtifactUsage, const std::vector<unsigned int>&,
                                               Completion<bool>) = 0;
    virtual void asyncClearRectangleAreas(ArtifactUsage, Completion<bool>) = 0;
    virtual void asyncGetLines(ArtifactUsage, Completion<std::vector<Line>>) = 0;
    virtual void asyncAddLine(ArtifactUsage, const Line&, Completion<bool>) = 0;
    virtual void asyncAddLines(ArtifactUsage, const std::vector<Line>&, Completion<bool>) = 0;
    virtual void asyncRemoveLineById(ArtifactUsage, unsigned int, Completion<bool>) = 0;
    virtual void asyncClearLines(ArtifactUsage, Completion<bool>) = 0;
    virtual void asyncMoveLine(ArtifactUsage, const Line&, Completion<bool>) = 0;
    virtual void asyncMoveLines(ArtifactUsage, const std::vector<Line>&, Completion<bool>) = 0;
    virtual void asyncGetMapDiscrepancyMonitorAreas(Completion<std::vector<RectangleF>>) = 0;
    virtual void asyncAddMapDiscrepancyMonitorArea(const RectangleF&, Completion<bool>) = 0;
    virtual void asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                                    Completion<bool>) = 0;
    virtual void asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>&,
                                                       Completion<bool>) = 0;
    virtual void asyncClearMapDiscrepancyMonitorAreas(Completion<bool>) = 0;

    // Points of interest and tags.
    virtual void asyncGetPOIs(Completion<std::map<std::string, PoseEntry>>) = 0;
    // Keys of a std::map are unique, so one POI name cannot appear twice in the set sent. The POIs
    // are iterated in sorted key order.
    virtual void asyncSetPOIs(const std::map<std::string, PoseEntry>&, Completion<bool>) = 0;
    virtual void asyncAddPOI(const PoseEntry&, Completion<bool>) = 0;
    // This overload differs from the PoseEntry form by its leading arguments, a name and Metadata,
    // which decide overload resolution. On failure it delivers a default-constructed PoseEntry
    // instead of false.
    virtual void asyncAddPOI(const std::string&, const Metadata&, Completion<PoseEntry>) = 0;
    virtual void asyncEditPOI(const PoseEntry&, Completion<bool>) = 0;
    // On failure both halves of the pair are defaults: an empty name and a default-constructed
    // PoseEntry. asyncQueryClosestPOI follows the same rule.
    virtual void asyncQueryPOI(const std::string&,
                               Completion<std::pair<std::string, PoseEntry>>) = 0;
    virtual void asyncQueryClosestPOI(const Pose&,
                                      Completion<std::pair<std::string, PoseEntry>>) = 0;
    virtual void asyncErasePOI(const std::string&, Completion<bool>) = 0;
    virtual void asyncClearPOIs(Completion<bool>) = 0;
    virtual void asyncAdjustPOIs(Completion<bool>) = 0;
    virtual void asyncGetTagPose(Completion<boost::optional<VisualTagPose>>) = 0;
    // The two Locations share a type, so their order is not checked by the compiler. A failed call
    // gives a default-constructed Location.
    virtual void asyncSearchAttainableTarget(const Location&, const Location&, float,
                                             Completion<Location>) = 0;

    // Sweeping and going home.
    virtual void asyncStartSweep(Completion<MoveActionInfo>) = 0;
    virtual void asyncGoHome(const GoHomeOptions&, Completion<MoveActionInfo>) = 0;
    // This overload drops the GoHomeOptions, and the lack of a leading argument chooses it over
    // the form above.
    virtual void asyncGoHome(Completion<MoveActionInfo>) = 0;

    // Impact sensors.
    virtual void asyncGetSensors(Completion<std::vector<ImpactSensorInfo>>) = 0;
    // Each sensor id appears at most once in the std::map. asyncGetSensorValuesById instead
    // answers with a vector for the ids it is given.
    virtual void asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>>) = 0;
    virtual void asyncGetSensorValuesById(const std::vector<int>&,
                                          Completion<std::vector<ImpactSensorValue>>) = 0;
    virtual void asyncGetSensorValue(int, Completion<ImpactSensorValue>) = 0;

    // Firmware, diagnosis and sweeping regions.
    virtual void asyncGetUpdateInfo(Completion<UpdateInfo>) = 0;
    virtual void asyncStartFirmwareUpdate(Completion<bool>) = 0;
    virtual void asyncGetFirmwareUpdateProgress(Completion<UpdateProgress>) = 0;
    virtual void asyncDiagnosisRequest(const std::string&, const Json::Value&,
                                       Completion<Json::Value>) = 0;
    virtual void asyncGetRobotTrack(int, Completion<Path>) = 0;
    virtual void asyncGetSweepArea(Completion<float>) = 0;
    virtual void asyncStartRegionSweep(const SweepMotionOptions&, Completion<MoveActionInfo>) = 0;
    virtual void asyncInsertRegions(const std::vector<Region>&, Completion<Void>) = 0;
    // The argument rules offer low_32_bits for exactly this vector type. Through it, an id of
    // 4294967301 (2^32 + 5) travels as 5, so ids that differ only above bit 31 name the same
    // region.
    virtual void asyncRemoveRegions(const std::vector<unsigned long>&, Completion<Void>) = 0;
    virtual void asyncUpdateRegions(const std::vector<Region>&, Completion<Void>) = 0;
    virtual void asyncGetRegions(Completion<std::vector<Region>>) = 0;
    virtual void asyncGetSweepingRegions(Completion<std::vector<Region>>) = 0;
    virtual void asyncStartFollowPathSweep(const Path&, Completion<MoveActionInfo>) = 0;
    // asyncStartFollowPathSweep takes one Path, while this overload-like sibling takes several
    // paths, each as a list of Locations. The two have distinct names, so a caller picks the form
    // explicitly.
    virtual void asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>&,
                                            Completion<MoveActionInfo>) = 0;
    virtual void asyncGetPaintedSweepPath(Completion<Path>) = 0;
    virtual void asyncGetPaintedSweepPaths(Completion<std::vector<Path>>) = 0;
    virtual void asyncVoiceRespond(Completion<Void>) = 0;
    virtual void asyncGetStatistics(StatisticsOption, Completion<Json::Value>) = 0;
    // The firmware image is passed as raw bytes by const reference, so the caller keeps the
    // buffer.
    virtual void asyncStartFirmwareUpgrade(const std::vector<unsigned char>&, Completion<Void>) = 0;
    // Two std::string parameters lead, so swapping them still compiles.
    virtual void asyncPublishSensorData(const std::string&, const std::string&, const Json::Value&,
                                        Completion<Void>) = 0;

    // Sensors, lidar tuning and cameras.
    virtual void asyncGetDisabledSensorsMaskData(
        Completion<std::vector<DisabledSensorMaskData>>) = 0;
    virtual void asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>&,
                                             Completion<bool>) = 0;
    virtual void asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>>) = 0;
    virtual void asyncShutdownOstrivan(const OstrivanShutdownParam&, Completion<bool>) = 0;
    virtual void asyncCustomerLogRequest(const std::string&, const Json::Value&,
                                         Completion<Json::Value>) = 0;
    virtual void asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult>) = 0;
    virtual void asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus>) = 0;
    virtual void asyncAcceptLidarTweakResult(Completion<bool>) = 0;
    virtual void asyncResetLidarTweakResult(Completion<Void>) = 0;
    virtual void asyncCancelLidarTweak(Completion<Void>) = 0;
    // A failed call delivers an empty byte vector.
    virtual void asyncGetCameraImage(CameraType, Completion<std::vector<unsigned char>>) = 0;
    virtual void asyncGetDynamicObstacleDistance(Completion<float>) = 0;
    // The two float parameters share a type, so their order is unchecked at compile time. A failed
    // call gives an empty list of lines.
    virtual void asyncGetCorridorBoundaries(float, float, Completion<std::vector<Line>>) = 0;
    virtual void asyncLidarExtrinsicCalibrationStart(Completion<Void>) = 0;
    virtual void asyncLidarExtrinsicCalibrationDone(Completion<LidarExtrinsicCalibrationData>) = 0;

    // Auxiliary localisation and mapping.
    virtual void asyncGetMappingStatus(Completion<AuxiliaryMappingStatus>) = 0;
    virtual void asyncSetMappingStatus(AuxiliaryMappingStatus, Completion<bool>) = 0;
    virtual void asyncMakeObservation(const TimedPose&, Completion<Void>) = 0;
    virtual void asyncMakeKeyFrameObservation(const KeyFramePose&, Completion<Void>) = 0;
    // The argument rules' pairs_of writes exactly this kind of vector as {"first", "second"}
    // objects in list order. An empty vector becomes an empty array.
    virtual void asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>&, Completion<bool>) = 0;
    virtual void asyncUpdateKeyFramePose(const std::vector<KeyFramePose>&, Completion<bool>) = 0;
    virtual void asyncQueryLocalization(Completion<std::vector<WeightedPose>>) = 0;
    virtual void asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo>) = 0;
    virtual void asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>>) = 0;

    // Floors, depth cameras and manual relocalisation.
    virtual void asyncUpdateRobotFloorStatus(const RobotFloorStatus&, Completion<bool>) = 0;
    // On failure the optional is empty, the same value a reply without a floor status would give,
    // so check the code.
    virtual void asyncGetRobotFloorStatus(Completion<boost::optional<RobotFloorStatus>>) = 0;
    virtual void asyncGetDepthCameraSnapshots(Completion<std::vector<DepthCamImageFeature>>) = 0;
    virtual void asyncGetDepthCameraInfos(Completion<std::map<std::string, DepthCameraInfo>>) = 0;
    virtual void asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics&, Completion<bool>) = 0;
    // This takes the same RectangleF and RecoverLocalizationOptions as asyncRecoverLocalization.
    // Its completion carries only a code, not a MoveActionInfo.
    virtual void asyncRecoverlocalizationbymanual(const RectangleF&,
                                                  const RecoverLocalizationOptions&,
                                                  Completion<Void>) = 0;
    // A failed call delivers a default ActionStatus, which says nothing about the relocalisation
    // unless the code is 0.
    virtual void asyncGetManualReLocalizationStatus(Completion<ActionStatus>) = 0;
    virtual void asyncCancelManualReLocalization(Completion<Void>) = 0;
};

}  // namespace vexa::robot_platforms::detail
