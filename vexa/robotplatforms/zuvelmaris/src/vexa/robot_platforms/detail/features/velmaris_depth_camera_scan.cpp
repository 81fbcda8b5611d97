/*
 * Turns depth-camera frames into the scans the controller takes, in stages that share only plain
 * values. loadDepthCameraConfig reads per-camera transform settings from the robot configuration,
 * or writes a caller's settings into it. passDepthCameraGate decides for each frame, from the
 * camera's last time, whether to send it. depthCameraScanData projects the frame, derives a stride
 * from its first bearing step, and thins the points in the legacy, tilted or level manner before
 * serializing. The settings reader and writer walk one shared field list, so both directions cover
 * the same members in the same order.
 */
#include "vexa/robot_platforms/detail/features/velmaris_depth_camera_scan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <json/value.h>
#include <boost/optional/optional.hpp>

#include "algorithm/scan_projection.h"
#include "core/pose_config.h"
#include "core/sensor_type_json.h"
#include "message/depth_camera/flatten_depth_camera_scan_point_json.h"
#include "system/util/units.h"

namespace vexa::robot_platforms::detail {

using message::depth_camera::DepthCameraFrame;
using message::depth_camera::DepthCameraTransformParameters;
using message::depth_camera::FlattenDepthCameraScanPoint;
using message::depth_camera::LegacyFlattenDepthCameraScanPoint;

namespace {

// The controller's own constants, in the precisions it computes them in.
constexpr double kDepthCamTiltLimit = static_cast<double>(0.0872664600610733f);  // 5 degrees
constexpr double kDepthCamPi = 3.141592653589793;
// A distance below this counts as no return in the tilted and level thinning; the legacy thinning
// tests for exactly 0 instead.
constexpr float kDepthCamNoReturn = 1e-4f;
constexpr float kDepthCamDefaultMinHeight = 0.1f;
// Doubled in withDefaultFilterHeights, which gives the 2.3 times the mounting height.
constexpr double kDepthCamHeightMargin = static_cast<double>(1.15f);

constexpr std::uint64_t kDepthCamMinIntervalMs = 66;
constexpr std::uint64_t kDepthCamMaxPauseMs = 1000;

const char kDepthCamSensorsKey[] = "sensors";

bool depth_cam_is_camera(const Json::Value& sensor) {
    return system::serialization::json::Serializer<core::SensorType>::deserialize(sensor["type"]) ==
           core::SensorTypeDepthCamera;
}

// An element of the sensor list that names a depth camera.
bool depth_cam_is_camera_entry(const Json::Value& sensor) {
    // Membership is checked before the type is read, so an entry without "type" or "id" is never
    // handed to the serializer.
    return sensor.isObject() && sensor.isMember("type") && sensor.isMember("id") &&
           depth_cam_is_camera(sensor);
}

// The members of a camera's entry that the settings own, in reading order; other members of the
// entry stay as they are. Both directions walk this list.
constexpr auto kDepthCamSettingFields = [](auto& settings, auto&& field) {
    // Each member's type selects the matching overload of the reader or writer. The generic auto&
    // lets the writer take const settings while the reader fills mutable ones.
    field("enable_use_filter", settings.enable_use_filter);
    field("enable_use_morphology_filter", settings.enable_use_morphology_filter);
    field("installation_pose", settings.installation_pose);
    field("min_filter_height", settings.min_filter_height);
    field("max_filter_height", settings.max_filter_height);
    field("inversion", settings.inversion);
};

// A member present in the entry: flags as JSON truth values, heights as configuration numbers, the
// pose only when it is an object.
struct DepthCamSettingReader {
    // Held by reference, so a reader lives only for the one pass over the field list made in
    // depth_cam_read_settings.
    const Json::Value& entry;

    void operator()(const char* key, bool& flag) const {
        if (entry.isMember(key)) {
            flag = entry[key].asBool();
        }
    }
    // A string that fails to parse leaves the height unchanged, which is the -1 default when
    // called from depth_cam_read_settings.
    void operator()(const char* key, float& height) const {
        if (entry.isMember(key)) {
            parseAsFloat(entry[key], height);
        }
    }
    // A pose of any other kind is ignored rather than read as zeros, so the default pose remains.
    void operator()(const char* key, core::Pose& pose) const {
        if (entry.isMember(key) && entry[key].isObject()) {
            pose = parsePose(entry[key]);
        }
    }
};

struct DepthCamSettingWriter {
    Json::Value& entry;

    void operator()(const char* key, bool flag) const { entry[key] = flag; }
    void operator()(const char* key, float height) const {
        // Heights are widened to double before they are stored in the entry.
        entry[key] = static_cast<double>(height);
    }
    void operator()(const char* key, const core::Pose& pose) const {
        entry[key] = system::config::ConfigParser<core::Pose>::generate(pose, false);
    }
};

void depth_cam_write_settings(const DepthCameraTransformParameters& settings, Json::Value& entry) {
    kDepthCamSettingFields(settings, DepthCamSettingWriter{entry});
}

void depth_cam_write_all_settings(const DepthCameraSettings& settings, Json::Value& sensors) {
    // The map is ordered by id, so cameras missing from the list are appended in ascending id
    // order.
    for (const auto& [id, camera] : settings) {
        Json::Value* entry = nullptr;
        // Only the first camera entry with this id is overwritten, which matches the reading side,
        // where the first entry wins.
        for (Json::Value& sensor : sensors) {
            // The kind is asked before the id, so that another sensor's odd id does no harm.
            if (depth_cam_is_camera_entry(sensor) && sensor["id"].asInt() == id) {
                entry = &sensor;
                break;
            }
        }
        if (entry == nullptr) {
            // The new entry gets its id and the camera type so that depth_cam_is_camera_entry
            // finds it when the document is read back.
            Json::Value appended(Json::objectValue);
            appended["id"] = id;
            appended["type"] = system::serialization::json::Serializer<core::SensorType>::serialize(
                core::SensorTypeDepthCamera);
            entry = &sensors.append(appended);
        }
        depth_cam_write_settings(camera, *entry);
    }
}

// A camera's entry, with the defaults of the keys it leaves out.
DepthCameraTransformParameters depth_cam_read_settings(const Json::Value& entry) {
    // Heights of -1 mark a bound as unset for withDefaultFilterHeights; the morphology filter is
    // on unless the entry turns it off.
    DepthCameraTransformParameters settings;
    settings.enable_use_filter = false;
    settings.enable_use_morphology_filter = true;
    settings.installation_pose = core::Pose();
    settings.min_filter_height = -1.0f;
    settings.max_filter_height = -1.0f;
    settings.inversion = false;
    kDepthCamSettingFields(settings, DepthCamSettingReader{entry});
    return settings;
}

// The first entry of a camera id wins.
DepthCameraSettings depth_cam_read_all_settings(const Json::Value& sensors) {
    DepthCameraSettings settings;
    for (const Json::Value& sensor : sensors) {
        if (depth_cam_is_camera_entry(sensor)) {
            settings.emplace(sensor["id"].asInt(), depth_cam_read_settings(sensor));
        }
    }
    return settings;
}

bool depth_cam_uses_new_landmark_method(const Json::Value& document) {
    // The document is const here, so a missing "landmark" reads as null instead of being added;
    // null is not an object, and the answer is false, as it is when the flag is absent.
    const Json::Value& landmark = document["landmark"];
    return landmark.isObject() &&
           landmark["enable_use_new_depth_camera_landmark_generation_method"].asBool();
}

}  // namespace

bool parseAsFloat(const Json::Value& value, float& out) {
    if (value.isString()) {
        // Only this path can fail, and on failure `out` keeps whatever value it had.
        return system::util::try_parse_with_unit(value.asString(), out);
    }
    out = value.asFloat();
    return true;
}

core::Pose parsePose(const Json::Value& pose) {
    core::Pose result;
    if (!pose.isObject()) {
        return result;
    }
    // Pointers into result let one loop fill all six components; this needs the accessors to
    // return references.
    const std::pair<const char*, double*> components[] = {
        {"x", &result.x()},       {"y", &result.y()},     {"z", &result.z()},
        {"roll", &result.roll()}, {"yaw", &result.yaw()}, {"pitch", &result.pitch()},
    };
    for (const auto& [key, component] : components) {
        // Each value passes through float, so a configured 0.1 comes back as its nearest
        // single-precision value, not the double 0.1.
        float value = 0.0f;
        // A missing key, or a string that does not parse, leaves that component at 0.
        if (pose.isMember(key) && parseAsFloat(pose[key], value)) {
            *component = value;
        }
    }
    return result;
}

bool loadDepthCameraConfig(Json::Value& document,
                           const boost::optional<DepthCameraSettings>& settings,
                           DepthCameraConfig& config) {
    // All checks go through this const alias because the non-const operator[] of Json::Value adds
    // missing members, and the document must stay untouched when false is returned.
    const Json::Value& read = document;
    if (!read.isObject() || !read.isMember("lidar") || !read.isMember("base")) {
        return false;
    }
    const Json::Value& lidar = read["lidar"];
    const Json::Value& base = read["base"];
    if (!lidar.isObject() || !base.isObject() || !base.isMember(kDepthCamSensorsKey)) {
        return false;
    }
    core::Pose lidarPose;
    // A lidar without an installation pose keeps the default pose; only a pose of the wrong kind
    // is refused.
    if (lidar.isMember("installation_pose")) {
        if (!lidar["installation_pose"].isObject()) {
            return false;
        }
        lidarPose = parsePose(lidar["installation_pose"]);
    }
    if (!base[kDepthCamSensorsKey].isArray()) {
        return false;
    }

    DepthCameraSettings cameras;
    if (settings) {
        // The write comes only after every check has passed, so the sensor list reached through
        // the mutable document is known to exist and to be an array.
        depth_cam_write_all_settings(*settings, document["base"][kDepthCamSensorsKey]);
        // The caller's settings become the whole camera set: cameras in the list that the caller
        // left out stay in the document but are not in the result.
        cameras = *settings;
    } else {
        cameras = depth_cam_read_all_settings(base[kDepthCamSensorsKey]);
    }
    // `config` is assigned only here, so it is unchanged on every false return.
    config.lidarInstallationPose = lidarPose;
    config.cameras = std::move(cameras);
    config.useNewLandmarkMethod = depth_cam_uses_new_landmark_method(read);
    return true;
}

DepthCameraGate passDepthCameraGate(std::uint64_t& lastMs, std::uint64_t nowMs) {
    // The subtraction is unsigned, so a time earlier than lastMs wraps to a huge age and primes
    // the gate.
    const std::uint64_t age = nowMs - lastMs;
    // For example, with lastMs at 1000: a frame at 1040 (age 40) is held, one at 1070 (age 70) is
    // sent and becomes the last time, and one at 2200 (age 1200) primes.
    if (lastMs == 0 || age > kDepthCamMaxPauseMs) {
        lastMs = nowMs;
        return DepthCameraGate::Prime;
    }
    if (age < kDepthCamMinIntervalMs) {
        return DepthCameraGate::Hold;
    }
    lastMs = nowMs;
    return DepthCameraGate::Send;
}

bool isDepthCameraTilted(const core::Pose& installation) {
    // A pitch of exactly 5 degrees either way still counts as level.
    return installation.pitch() > kDepthCamTiltLimit || installation.pitch() < -kDepthCamTiltLimit;
}

DepthCameraTransformParameters withDefaultFilterHeights(DepthCameraTransformParameters settings) {
    if (settings.min_filter_height < 0.0f) {
        settings.min_filter_height = kDepthCamDefaultMinHeight;
    }
    if (settings.max_filter_height < 0.0f) {
        // For example, a camera mounted at z = 0.5 gets a maximum of 2 × 0.5 × 1.15 = 1.15, and
        // one at z = 0 gets 0.
        settings.max_filter_height =
            static_cast<float>(2.0 * settings.installation_pose.z() * kDepthCamHeightMargin);
    }
    return settings;
}

std::size_t depthCameraScanStride(const std::vector<FlattenDepthCameraScanPoint>& points) {
    if (points.size() < 2) {
        return 1;
    }
    const float first = points[0].angle;
    const float second = points[1].angle;
    // Bearings are converted from radians and are expected to fall along the scan. From 0 to
    // -0.0043633 the step is 0.25 degrees, giving 4 points per degree and a stride of 4. Rising
    // bearings give a negative count and so a stride of 1.
    const float stepDegrees =
        static_cast<float>(static_cast<double>((first - second) * 180.0f) / kDepthCamPi);
    const float pointsPerDegree = 1.0f / stepDegrees;
    // Equal or unusable bearings give an infinite or undefined count, which no integer holds.
    if (first == second || !std::isfinite(pointsPerDegree) || pointsPerDegree < 1.0f) {
        return 1;
    }
    // A stride beyond the scan thins it no further, and a huge count would not fit.
    if (pointsPerDegree >= static_cast<float>(points.size())) {
        return points.size();
    }
    // The count is truncated, so 2.9 points per degree gives a stride of 2.
    return static_cast<std::size_t>(pointsPerDegree);
}

std::vector<LegacyFlattenDepthCameraScanPoint> thinLegacyDepthCameraScan(
    const std::vector<FlattenDepthCameraScanPoint>& points, std::size_t stride) {
    std::vector<LegacyFlattenDepthCameraScanPoint> kept;
    std::size_t index = 0;
    while (index < points.size()) {
        const FlattenDepthCameraScanPoint& point = points[index];
        if (point.distance != 0.0f) {
            kept.push_back({point.distance, point.angle});
            // With stride 3 and distances 0, 1, 2, 3, 4, the kept points are indices 1 and 4. A
            // jump that lands on a 0 then moves on one point at a time until the next return.
            index += std::max<std::size_t>(stride, 1);
        } else {
            ++index;
        }
    }
    return kept;
}

std::vector<FlattenDepthCameraScanPoint> thinTiltedDepthCameraScan(
    const std::vector<FlattenDepthCameraScanPoint>& points) {
    std::vector<FlattenDepthCameraScanPoint> kept;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const float range = points[index].distance;
        // A point without a return stays only as the first or last point, or where the last kept
        // point and the next point differ about having a return, which marks a run's first and
        // last point. For 2, 0, 0, 0, 3 the middle 0 is dropped, and a lone 0 between two returns
        // is dropped as well.
        const bool keep = range > kDepthCamNoReturn || kept.empty() || index + 1 == points.size() ||
                          (kept.back().distance > kDepthCamNoReturn &&
                           points[index + 1].distance <= kDepthCamNoReturn) ||
                          (kept.back().distance < kDepthCamNoReturn &&
                           points[index + 1].distance >= kDepthCamNoReturn);
        if (keep) {
            kept.push_back(points[index]);
        }
    }
    return kept;
}

std::vector<FlattenDepthCameraScanPoint> thinLevelDepthCameraScan(
    const std::vector<FlattenDepthCameraScanPoint>& points, std::size_t stride) {
    const std::size_t count = points.size();
    stride = std::max<std::size_t>(stride, 1);
    const auto isReturn = [&](std::size_t index) {
        return points[index].distance >= kDepthCamNoReturn;
    };
    std::vector<FlattenDepthCameraScanPoint> kept;
    std::size_t index = 0;
    while (index < count) {
        // A point without a return follows the tilted rule, and the index always advances by one.
        if (!isReturn(index)) {
            const bool keep = kept.empty() || index + 1 == count ||
                              (kept.back().distance >= kDepthCamNoReturn && !isReturn(index + 1)) ||
                              (kept.back().distance < kDepthCamNoReturn && isReturn(index + 1));
            if (keep) {
                kept.push_back(points[index]);
            }
            ++index;
            continue;
        }
        kept.push_back(points[index]);
        // The return's window: the scan's last point, or the start of a run without returns,
        // is kept and ends it.
        std::size_t next = index + stride;
        for (std::size_t window = index + 1; window < index + stride && window < count; ++window) {
            // Two points in a row without a return start a run whose first point must be kept. The
            // window stops there, and the loop carries on from the point after it.
            if (window + 1 == count || (!isReturn(window) && !isReturn(window + 1))) {
                kept.push_back(points[window]);
                next = window + 1;
                break;
            }
        }
        // Otherwise every point in the window is skipped, including a lone point without a return.
        // With stride 4, five returns keep indices 0 and 4, while 1, 1, 0, 0, 1 keeps indices 0,
        // 2, 3 and 4.
        index = next;
    }
    return kept;
}

std::string depthCameraScanTopic(int cameraId, std::size_t cameraCount) {
    // Any count above one selects the shared topic; a count of 0 or 1 gives the camera its own
    // topic.
    if (cameraCount > 1) {
        return "sensors/flatten_depth_camera_scan";
    }
    return "sensors/" + std::to_string(cameraId) + "/flatten_depth_camera_scan";
}

std::string depthCameraScanTypeText(bool useNewLandmarkMethod) {
    return useNewLandmarkMethod ? "vexa.message.deptch_camera.FlattenDepthCameraScanV2"
                                : "vexa.message.deptch_camera.FlattenDepthCameraScan";
}

Json::Value depthCameraScanData(const DepthCameraFrame& frame,
                                const DepthCameraTransformParameters& camera,
                                bool useNewLandmarkMethod, bool severalCameras) {
    const bool tilted = isDepthCameraTilted(camera.installation_pose);
    std::vector<FlattenDepthCameraScanPoint> points;
    // The height band, with its defaults filled in, and the pitch-aware projection are used only
    // on the filtered path. The unfiltered projection takes the frame alone.
    if (camera.enable_use_filter || useNewLandmarkMethod) {
        const DepthCameraTransformParameters settings = withDefaultFilterHeights(camera);
        if (tilted) {
            algorithm::projectWithPitch(frame, settings, points);
        } else {
            algorithm::project(frame, settings, points);
        }
    } else {
        algorithm::project(frame, points);
    }

    // The stride comes from the projected points before any thinning; the tilted newer form does
    // not use it.
    const std::size_t stride = depthCameraScanStride(points);
    using system::serialization::json::Serializer;
    // The legacy form is never thinned in tilted mode or moved into the robot's frame, whatever
    // the pitch or the number of cameras.
    if (!useNewLandmarkMethod) {
        return Serializer<std::vector<LegacyFlattenDepthCameraScanPoint>>::serialize(
            thinLegacyDepthCameraScan(points, stride));
    }
    std::vector<FlattenDepthCameraScanPoint> scan =
        tilted ? thinTiltedDepthCameraScan(points) : thinLevelDepthCameraScan(points, stride);
    if (severalCameras) {
        algorithm::transformScanDataByDevicePose(scan, camera.installation_pose);
    }
    return Serializer<std::vector<FlattenDepthCameraScanPoint>>::serialize(scan);
}

}  // namespace vexa::robot_platforms::detail
