// The records that the asynchronous client and the platforms pass, declared only, so that their
// interfaces need not include the records (and Eigen and JsonCpp behind them). A source that
// builds, reads or passes on a record by value includes its header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/eigen_fwd.h"

namespace Json {
class Value;
}

namespace vexa::core {
class Direction;
class Imu;
class KeyFramePose;
class Line;
class Location;
class Metadata;
class Pose;
class PoseEntry;
class Rotation;
class TimedPose;
class WeightedPose;
struct DisabledSensorMaskData;
struct IMURawADCData;
struct ImuTreshTestData;
struct OstrivanShutdownParam;
struct SensorBriefInfo;
struct SensorMaskCtrlData;
struct VisualTagPose;
namespace detail {
template <class V>
class _Rectangle;
}
}  // namespace vexa::core

namespace vexa::features {
class InternalEventMessage;
class Region;
struct SweepMotionOptions;
}  // namespace vexa::features

namespace vexa::features::artifact_provider {
class RectangleArea;
}

namespace vexa::features::impact_sensor {
class ImpactSensorInfo;
class ImpactSensorValue;
}  // namespace vexa::features::impact_sensor

namespace vexa::features::location_provider {
// The enumerations and the rectangle live in map.h, beside the map classes and Eigen.
enum MapType : std::int32_t;
enum MapKind : std::int32_t;
typedef core::detail::_Rectangle<Eigen::Vector2f> RectangleF;
class BitmapMap;
class Map;
class PointPDF;
class RobotFloorStatus;
}  // namespace vexa::features::location_provider

namespace vexa::features::motion_planner {
// Defined in elevator_options.h with the elevator actions' options.
enum ElevatorDoor : std::int32_t;
enum PoseToElevatorCalcFlag : std::int32_t;
enum PositionalRelationToElevator : std::int32_t;
class Path;
struct BackFromTagOptions;
struct EnterElevatorActionOptions;
struct GoHomeOptions;
struct LeaveElevatorActionOptions;
struct MoveOptions;
struct RecoverLocalizationOptions;
struct RemotePathFinderResource;
struct RemotePathFinderResult;
struct RotateActionOptions;
}  // namespace vexa::features::motion_planner

namespace vexa::features::system_resource {
class DeviceInfo;
class LaserScan;
struct BaseHealthInfo;
struct LidarExtrinsicCalibrationData;
struct OperationAuditLog;
struct PowerStatus;
struct VelmarisPrivateConfig;
}  // namespace vexa::features::system_resource

namespace vexa::message::depth_camera {
struct DepthCameraFrame;
struct DepthCameraInfo;
struct DepthCameraTransformParameters;
struct DepthCamImageFeature;
// Defined in depth_camera_info.h, which includes Eigen.
typedef std::map<std::string, Eigen::Matrix4d, std::less<std::string>,
                 Eigen::aligned_allocator<std::pair<const std::string, Eigen::Matrix4d>>>
    DepthCameraExtrinsicsMap;
}  // namespace vexa::message::depth_camera

namespace vexa::message::schedule {
struct NeighborRobotInfo;
}

namespace vexa::service {
struct AuxiliaryEventInfo;
struct AuxiliaryLocationInfo;
}  // namespace vexa::service

namespace vexa::robot_platforms::detail::objects {
struct MoveActionInfo;
struct SystemResourceInfo;
struct UpdateInfo;
struct UpdateProgress;
struct VelmarisTvqVersionInfo;
}  // namespace vexa::robot_platforms::detail::objects

namespace vexa::robot_platforms::objects {
struct RequestUserDefinedObject;
struct ResponseUserDefinedObject;
}  // namespace vexa::robot_platforms::objects
