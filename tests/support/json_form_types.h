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
#include "core/sensor_type_json.h"
#include "system/serialization/eigen_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/serialization/log_data_json.h"
#include "system/serialization/uuid_json.h"

namespace vexa::test {

template <typename... T>
struct TypeList {};

// Calls `visit(static_cast<T*>(nullptr))` once for every type of the list.
template <typename... T, typename Visit>
void for_each_type(TypeList<T...>, Visit&& visit) {
    (visit(static_cast<T*>(nullptr)), ...);
}

// Forms read by a record reader: null and {} read as the all-zero record, and a value that is
// neither object nor null throws the library's logic error at the first member lookup.
using FrameworkRecordForms =
    TypeList<core::Location, core::Point, core::Quaternion, core::Pose,
             core::detail::_Rectangle<Eigen::Vector2f>, core::detail::_Rectangle<Eigen::Vector2i>,
             core::detail::_OrientedRectangle<Eigen::Vector2f>, core::HomeDesc, core::DoorDesc,
             core::WeightedPose, core::TimedPose, core::KeyFramePose, core::VisualTagPose,
             core::PoseEntry, std::pair<std::string, core::PoseEntry>,
             std::map<std::string, core::PoseEntry>, core::Imu, core::ActionStatus, Eigen::Vector2i,
             Eigen::Vector3i, Eigen::Vector4i, Eigen::Vector2f, Eigen::Vector3f, Eigen::Vector4f>;

// Every other form: bare strings and names, arrays, packed records, keyed maps, log records.
using FrameworkOtherForms =
    TypeList<core::Line, std::vector<core::Line>, std::vector<core::Location>,
             std::vector<core::KeyFramePose>, core::Metadata, core::SensorType, boost::uuids::uuid,
             Eigen::Matrix4d, std::vector<std::uint8_t>, system::util::LogLevel,
             system::util::LogData, boost::shared_ptr<const system::util::LogData>,
             boost::shared_ptr<system::util::LogData>>;

}  // namespace vexa::test
