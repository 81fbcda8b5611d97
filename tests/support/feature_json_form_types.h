// The feature layer's JSON forms as type lists (see json_form_types.h for the framework's), shared
// by the form tests and the fuzz harness. Header-only; users link the feature library.
#pragma once

#include <map>

#include "features/artifact_provider/artifact_usage_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/internal_event_message_json.h"
#include "features/location_provider/aux_localization_status_json.h"
#include "features/location_provider/bitmap_map_json.h"
#include "features/location_provider/image_features_map_json.h"
#include "features/location_provider/map_json.h"
#include "features/location_provider/point_pdf_json.h"
#include "features/location_provider/points_map_json.h"
#include "features/location_provider/rectangle_area_map_json.h"
#include "features/location_provider/robot_floor_status_json.h"
#include "features/motion_planner/back_from_tag_options_json.h"
#include "features/motion_planner/elevator_options_json.h"
#include "features/motion_planner/go_home_options_json.h"
#include "features/motion_planner/motion_planner_codes_json.h"
#include "features/motion_planner/move_options_json.h"
#include "features/motion_planner/path_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "features/motion_planner/rotate_action_options_json.h"
#include "features/region_json.h"
#include "features/schedule/motion_status_report_json.h"
#include "features/schedule/neighbor_device_report_json.h"
#include "features/sweep_motion_planner/sweep_motion_options_json.h"
#include "features/system_resource/base_health_info_json.h"
#include "features/system_resource/device_info_json.h"
#include "features/system_resource/laser_scan_json.h"
#include "features/system_resource/lidar_extrinsic_calibration_data_json.h"
#include "features/system_resource/network_status_json.h"
#include "features/system_resource/operation_audit_log_json.h"
#include "features/system_resource/power_status_json.h"
#include "features/system_resource/system_resource_codes_json.h"
#include "features/system_resource/velmaris_private_config_json.h"
#include "support/json_form_types.h"

namespace vexa::test {

// Forms read by a record reader: null and {} read alike, and a value that is neither object nor
// null throws the library's logic error at the first member lookup.
using FeatureRecordForms = TypeList<
    features::system_resource::PowerStatus, features::system_resource::DeviceInfo,
    features::system_resource::BaseError, features::system_resource::BaseHealthInfo,
    features::system_resource::NetworkStatus, features::system_resource::RestartMode,
    features::system_resource::CalibrationType, features::system_resource::VelmarisPrivateConfig,
    features::system_resource::OperationAuditLog,
    features::system_resource::LidarExtrinsicCalibrationData, features::motion_planner::MoveOptions,
    features::motion_planner::GoHomeOptions, features::motion_planner::RecoverLocalizationOptions,
    features::motion_planner::RotateActionOptions,
    features::motion_planner::EnterElevatorActionOptions,
    features::motion_planner::LeaveElevatorActionOptions,
    features::motion_planner::BackFromTagOptions, features::motion_planner::Path,
    features::motion_planner::RemotePathFinderResult, features::SweepMotionOptions,
    features::schedule::MotionStatusReport, features::location_provider::PointPDF,
    features::location_provider::AuxLocalizationStatus,
    features::location_provider::RobotFloorStatus, features::location_provider::PointsMap,
    features::location_provider::RectangleAreaMap, features::artifact_provider::RectangleArea,
    features::impact_sensor::ImpactSensorInfo, features::impact_sensor::ImpactSensorValue,
    features::InternalEventMessage>;

// Every other form: names, flag arrays, keyed maps, records that refuse {} (a scan without points,
// a report without a device id, a region without its corners, the maps and observations whose
// byte vectors are required).
using FeatureOtherForms =
    TypeList<features::system_resource::DockingStatus, features::system_resource::SleepMode,
             features::system_resource::PowerStage, features::system_resource::LaserScan,
             features::motion_planner::MoveOptionFlag, features::motion_planner::GoHomeFlag,
             features::motion_planner::VelocityControlFlag,
             features::motion_planner::RecoverLocalizationMovement,
             features::motion_planner::ElevatorDoor, features::motion_planner::ElevatorStoppingYaw,
             features::motion_planner::PositionalRelationToElevator,
             features::motion_planner::PoseToElevatorCalcFlag,
             features::schedule::NeighborDeviceReport, features::artifact_provider::ArtifactUsage,
             std::map<int, features::impact_sensor::ImpactSensorValue>, features::Region,
             features::location_provider::ImageFeaturesObservation,
             features::location_provider::Map, features::location_provider::BitmapMap,
             features::location_provider::ImageFeaturesMap>;

}  // namespace vexa::test
