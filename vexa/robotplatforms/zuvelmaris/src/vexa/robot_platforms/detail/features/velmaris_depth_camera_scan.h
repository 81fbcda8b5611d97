// The steps of the system resource's depth-camera publishing, free of the client and of the clock:
// reading the cameras' settings from the robot configuration (and writing a caller's settings into
// it), the per-camera rate gate, and turning a frame into the thinned scan the controller takes.
// velmaris_system_resource_depth_camera.cpp puts them together around the requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional/optional_fwd.hpp>

#include "core/pose.h"
#include "message/depth_camera/depth_camera_frame.h"
#include "message/depth_camera/flatten_depth_camera_scan_point.h"

namespace Json {
class Value;
}  // namespace Json

namespace vexa::robot_platforms::detail {

typedef std::map<int, message::depth_camera::DepthCameraTransformParameters> DepthCameraSettings;

// A configuration number: a text with an optional unit ("15 cm", "5 deg"), written only when it
// parses, or any other value through the JSON number conversion (null is 0; an object throws
// Json::LogicError). Returns whether `out` was written.
bool parseAsFloat(const Json::Value& value, float& out);

// A configuration pose: each of "x", "y", "z", "roll", "yaw", "pitch" that is present and reads
// as a number, through single precision; the other components 0.
core::Pose parsePose(const Json::Value& pose);

// What the robot configuration says about the depth cameras.
struct DepthCameraConfig {
    core::Pose lidarInstallationPose;
    DepthCameraSettings cameras;
    // The configuration asks for the scan form with heights and blind distances.
    bool useNewLandmarkMethod = false;
};

// Reads the depth-camera settings from the robot configuration `document`. With caller
// `settings`, these are written into the document's sensor list instead (the entry of each camera
// overwritten, or appended when the list has none) for the caller to write back, and they become
// the settings, whatever other cameras the list holds. False, with the document untouched, when it
// lacks "lidar" and "base" objects, "base"."sensors" as an array, or has a lidar pose that is no
// object. Values of the wrong kind (an "id" that is no number) throw Json::LogicError.
bool loadDepthCameraConfig(Json::Value& document,
                           const boost::optional<DepthCameraSettings>& settings,
                           DepthCameraConfig& config);

// Keeps each camera at one scan per 66 ms and drops the first frame after a pause of more than a
// second, which only starts the count again.
enum class DepthCameraGate {
    Prime,  // the frame is not sent; its time is the camera's new last time
    Hold,   // the frame is not sent; the last time stays
    Send,   // the frame is sent; its time is the camera's new last time
};
// `lastMs` is the camera's last time (0 for a camera not seen yet), updated as the answer says.
DepthCameraGate passDepthCameraGate(std::uint64_t& lastMs, std::uint64_t nowMs);

// A camera pitched by more than 5 degrees either way is projected with its pitch and scanned in
// the tilted mode.
bool isDepthCameraTilted(const core::Pose& installation);

// The height band used when the configuration leaves a bound unset (negative): from 0.1 m up to
// 2.3 times the mounting height.
message::depth_camera::DepthCameraTransformParameters withDefaultFilterHeights(
    message::depth_camera::DepthCameraTransformParameters settings);

// Points per degree of the scan's first step, which thinning keeps one of: at least 1, and 1 when
// the first two bearings coincide or are no numbers; at most the number of points.
std::size_t depthCameraScanStride(
    const std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points);

// The older form: every `stride`-th point from each return on; points without a return (distance
// exactly 0) are skipped one at a time. Here and in the level mode a stride of 0 counts as 1.
std::vector<message::depth_camera::LegacyFlattenDepthCameraScanPoint> thinLegacyDepthCameraScan(
    const std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points,
    std::size_t stride);

// The tilted mode: every return, the first and last point, and the first and last point of each
// run of two or more points without a return.
std::vector<message::depth_camera::FlattenDepthCameraScanPoint> thinTiltedDepthCameraScan(
    const std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points);

// The level mode: as the tilted mode, but only one return in each `stride` points, unless a run
// without returns, or the scan's end, begins within those points.
std::vector<message::depth_camera::FlattenDepthCameraScanPoint> thinLevelDepthCameraScan(
    const std::vector<message::depth_camera::FlattenDepthCameraScanPoint>& points,
    std::size_t stride);

// The controller's topic for a camera's scans: its own while it is the only configured camera,
// else the one shared by all cameras.
std::string depthCameraScanTopic(int cameraId, std::size_t cameraCount);

// The data type the controller expects on that topic for the scan form.
std::string depthCameraScanTypeText(bool useNewLandmarkMethod);

// The thinned scan of `frame` in its JSON form, as sent: the form and projection follow the
// configuration flag, the camera's settings and its pitch; with several cameras the newer form is
// moved into the robot's frame. A frame that yields no points gives the form of an empty list.
Json::Value depthCameraScanData(const message::depth_camera::DepthCameraFrame& frame,
                                const message::depth_camera::DepthCameraTransformParameters& camera,
                                bool useNewLandmarkMethod, bool severalCameras);

}  // namespace vexa::robot_platforms::detail
