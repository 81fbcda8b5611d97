// Depth-camera input of the system resource: frames flattened into scans on the controller's
// sensor topics, with each camera's settings loaded once from the robot configuration, and
// obstacle maps passed on as they are. The steps are in velmaris_depth_camera_scan.h.
#include <string>
#include <utility>

#include <json/value.h>

#include "features/location_provider/bitmap_map_json.h"
#include "system/util/json_text.h"
#include "system/util/time_utils.h"
#include "vexa/robot_platforms/detail/features/velmaris_depth_camera_scan.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

// A loaded lidar installation pose marks the whole configuration as loaded, so later calls return
// at once and ignore any new params.
bool VelmarisSystemResourceImpl::getDepthCamConfig(
    boost::optional<std::map<int, message::depth_camera::DepthCameraTransformParameters>> params) {
    if (lidarInstallationPose_) {
        return true;
    }
    // The robot configuration comes from the controller as JSON text; text that does not parse
    // fails before any member changes.
    const std::string text = getRobotConfig();
    Json::Value document;
    if (!system::util::JsonTextReader().parse(text.data(), text.data() + text.size(), document)) {
        return false;
    }
    DepthCameraConfig config;
    // On failure every member stays as it was, so the next frame retries the whole load, request
    // included.
    if (!loadDepthCameraConfig(document, params, config)) {
        return false;
    }
    // The caller's settings count only once the controller holds them.
    if (params && !updateRobotConfig(document)) {
        return false;
    }
    // The landmark flag is only ever raised in this method, never lowered by a later load.
    if (config.useNewLandmarkMethod) {
        useNewDepthCamLandmarkMethod_ = true;
    }
    depthCamParams_ = std::move(config.cameras);
    // Assigned last because it is the loaded mark checked at the top; the cameras are already in
    // place when it is set.
    lidarInstallationPose_ = config.lidarInstallationPose;
    return true;
}

// A frame is dropped without notice when the configuration cannot be loaded or the camera id is
// not among the configured cameras.
void VelmarisSystemResourceImpl::publishDepthCamFrame(
    int cameraId, const DepthCameraFrame& frame,
    boost::optional<std::map<int, DepthCameraTransformParameters>> transforms) {
    if (!getDepthCamConfig(transforms)) {
        return;
    }
    const auto camera = depthCamParams_.find(cameraId);
    if (camera == depthCamParams_.end()) {
        return;
    }
    // operator[] creates a default entry the first time a camera id is seen; that entry's
    // timestamp is what the gate compares with now.
    message::Message<DepthCameraFrame>& last = depthCamFrames_[cameraId];
    const auto now =
        static_cast<std::uint64_t>(system::util::high_resolution_clock::get_time_in_ms());
    // Prime keeps this frame in the entry and sends nothing, Hold drops it, and only Send goes on
    // to publish.
    switch (passDepthCameraGate(last.timestamp(), now)) {
        case DepthCameraGate::Prime:
            last.payload() = frame;
            return;
        case DepthCameraGate::Hold:
            return;
        case DepthCameraGate::Send:
            break;
    }
    // The number of configured cameras chooses both the topic and how the scan data is built for
    // one camera among several.
    const bool severalCameras = depthCamParams_.size() > 1;
    // The type text and the data both follow the same landmark flag, so they always agree on the
    // method.
    call(&VelmarisAsyncClient::asyncPublishSensorData,
         depthCameraScanTopic(cameraId, depthCamParams_.size()),
         depthCameraScanTypeText(useNewDepthCamLandmarkMethod_),
         depthCameraScanData(frame, camera->second, useNewDepthCamLandmarkMethod_, severalCameras));
}

// Obstacle maps skip the configuration and the gate. They are serialized to JSON and published on
// a fixed topic with a fixed type.
void VelmarisSystemResourceImpl::publishDepthCamFrame(const BitmapMap& map) {
    call(&VelmarisAsyncClient::asyncPublishSensorData, std::string("sensors/obstacle_map"),
         std::string("vexa.message.obstacle_map"),
         system::serialization::json::Serializer<BitmapMap>::serialize(map));
}

}  // namespace vexa::robot_platforms::detail
