// The framework's JSON forms as type lists, shared by the form tests and the fuzz harness so that
// a new form is listed once and both pick it up. Header-only: the fuzz targets include it without
// linking the test support library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/action_status_json.h"
#include "core/diagnosis_info_json.h"
#include "core/door_desc_json.h"
#include "core/home_desc_json.h"
#include "core/imu_json.h"
#include "core/line_json.h"
#include "core/location_json.h"
#include "core/metadata_json.h"
#include "core/point_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/quaternion_json.h"
#include "core/rectangle_json.h"
#include "core/sensor_records_json.h"
#include "core/sensor_type_json.h"
#include "message/base/motion_request_json.h"
#include "message/base/movement_estimation_json.h"
#include "message/depth_camera/depth_cam_image_feature_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"
#include "message/imu/imu_all_sensor_data_json.h"
#include "message/lidar/lidar_scan_point_json.h"
#include "message/message_seq_num_range_json.h"
#include "message/schedule/neighbor_robot_info_json.h"
#include "message/subscription_options_json.h"
#include "service/auxiliary_localization_info_json.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/serialization/eigen_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/log_data_json.h"
#include "system/serialization/uuid_json.h"
#include "system/util/diagnosis_message/device_record_messages_json.h"
#include "system/util/diagnosis_message/snapshot_messages_json.h"
#include "system/util/diagnosis_message/stash_messages_json.h"
#include "system/util/diagnosis_message/subscription_messages_json.h"

namespace vexa::test {

// Holds types only, never values: it is an empty struct whose pack is recovered by pattern
// matching, as for_each_type does by deducing T... from its by-value parameter. That fold calls
// visit once per listed type in list order, passing a null T* so visit can name T without any T
// being constructed. A type listed twice is visited twice, and an empty list visits nothing.
template <typename... T>
struct TypeList {};

// Calls `visit(static_cast<T*>(nullptr))` once for every type of the list.
template <typename... T, typename Visit>
void for_each_type(TypeList<T...>, Visit&& visit) {
    (visit(static_cast<T*>(nullptr)), ...);
}

// Forms read by a record reader: null and {} read as the all-zero record, and a value that is
// neither object nor null throws the library's logic error at the first member lookup.
using FrameworkRecordForms = TypeList<
    core::Location, core::Point, core::Quaternion, core::Pose,
    core::detail::_Rectangle<Eigen::Vector2f>, core::detail::_Rectangle<Eigen::Vector2i>,
    core::detail::_OrientedRectangle<Eigen::Vector2f>, core::HomeDesc, core::DoorDesc,
    core::WeightedPose, core::TimedPose, core::KeyFramePose, core::VisualTagPose, core::PoseEntry,
    std::pair<std::string, core::PoseEntry>, std::map<std::string, core::PoseEntry>, core::Imu,
    core::ActionStatus, Eigen::Vector2i, Eigen::Vector3i, Eigen::Vector4i, Eigen::Vector2f,
    Eigen::Vector3f, Eigen::Vector4f, message::depth_camera::Intrinsics,
    message::depth_camera::DepthCameraInfo, message::depth_camera::DepthCameraInfoMap,
    message::depth_camera::DepthCameraExtrinsicsMap, message::schedule::NeighborRobotInfo,
    message::base::MotionRequest, message::base::MovementEstimation, message::imu::ImuAllSensorData,
    service::AuxiliaryHealthInfo, service::AuxiliaryEventInfo, service::AuxiliaryLocationInfo,
    core::DisabledSensorMaskData, core::SensorMaskCtrlData, core::SensorBriefInfo,
    core::OstrivanShutdownParam, core::SetChargeControl, core::GetChargeControlStatus,
    core::ImuTreshTestData, core::IMURawADCData, core::DiagnosisInfoScanData,
    core::DiagnosisInfoDepthCamScanData, core::DiagnosisInfoLidarScan,
    core::DiagnosisInfoDepthCameraScan, core::DiagnosisInfoSensor,
    core::DiagnosisInfoInternalSystemEvent, core::DiagnosisInfoMapDiscrepancy,
    message::message_seq_num_range_t, system::util::diagnosis::LogData,
    system::util::diagnosis_message::SubscribeResponse,
    system::util::diagnosis_message::UnsubscribeReqest,
    system::util::diagnosis_message::ReadRequest,
    system::util::diagnosis_message::ResumableReadRequest,
    system::util::diagnosis_message::ResumableReadResponseInfo,
    system::util::diagnosis_message::ResumableAckRequest,
    system::util::diagnosis_message::ResumableAckResponse,
    system::util::diagnosis_message::UpdateSnapshotResponse,
    system::util::diagnosis_message::GetSnapshotSizeRequest,
    system::util::diagnosis_message::GetSnapshotSizeResponse,
    system::util::diagnosis_message::ReadSnapshotRequest,
    system::util::diagnosis_message::ReleaseSnapshotRequest,
    system::util::diagnosis_message::CreateStashResponse,
    system::util::diagnosis_message::GetStashSizeResponse,
    system::util::diagnosis_message::ReadStashRequest,
    system::util::diagnosis_message::SupportDeviceRecordResponse,
    system::util::diagnosis_message::SupportDeviceRecordLoopSaveResponse,
    system::util::diagnosis_message::GetWritingDeviceRecordIdResponse,
    system::util::diagnosis_message::CreateDeviceRecordResponse,
    system::util::diagnosis_message::DeviceRecordInfo, message::Message<std::string>,
    system::util::diagnosis_message::WriteDeviceRecordRequest,
    system::util::diagnosis_message::WriteDeviceRecordResponse,
    system::util::diagnosis_message::GetDeviceRecordInfoListResponse,
    system::util::diagnosis_message::ReadDeviceRecordRequest,
    system::util::diagnosis_message::DeleteDeviceRecordRequest,
    system::util::diagnosis_message::DeleteDeviceRecordResponse,
    system::util::diagnosis_message::GetDeviceRecordAvailableSizeResponse,
    system::util::diagnosis_message::GetRollRecordFlagResponse,
    system::util::diagnosis_message::MergeDeviceRecordResponse,
    system::util::diagnosis_message::TriangleLidarModel>;

// Every other form: bare strings and names, arrays, packed records, keyed maps, log records, and
// records with a required quality of service or byte vector.
using FrameworkOtherForms =
    TypeList<core::Line, std::vector<core::Line>, std::vector<core::Location>,
             std::vector<core::KeyFramePose>, core::Metadata, core::SensorType, boost::uuids::uuid,
             Eigen::Matrix4d, std::vector<std::uint8_t>, system::util::LogLevel,
             system::util::LogData, boost::shared_ptr<const system::util::LogData>,
             boost::shared_ptr<system::util::LogData>, core::SensorMaskDataPermanencyType,
             message::depth_camera::DepthCamImageFeature,
             std::vector<message::depth_camera::LegacyFlattenDepthCameraScanPoint>,
             std::vector<message::depth_camera::FlattenDepthCameraScanPoint>,
             message::depth_camera::FlattenDepthCameraScanPoint,
             std::vector<message::lidar::LidarScanPoint>, message::SubscriptionQos,
             message::SubscriptionOptions, system::util::diagnosis_message::SubscribeRequest,
             system::util::diagnosis_message::ResumableSubscribeRequest,
             system::util::diagnosis_message::ResumableSubscribeResponse,
             system::util::diagnosis_message::ReadSnapshotResponse,
             system::util::diagnosis_message::ReadStashResponse,
             system::util::diagnosis_message::ReadDeviceRecordResponse>;

}  // namespace vexa::test
