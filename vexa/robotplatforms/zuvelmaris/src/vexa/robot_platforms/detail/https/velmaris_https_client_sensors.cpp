// The REST operations on the robot's sensors: impact sensors, statistics, published sensor data,
// sensor masks, camera images, the lidar auto-tweak procedure and the depth cameras.
#include <json/value.h>

#include "core/sensor_records_json.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "message/depth_camera/depth_cam_image_feature_json.h"
#include "message/depth_camera/depth_camera_info_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {

// The reply is decoded into the completion's result type, here a vector of ImpactSensorInfo; kNone
// is a null body, so the GET carries no bytes.
void VelmarisHttpsClient::asyncGetSensors(Completion<std::vector<ImpactSensorInfo>> done) {
    asyncRequest("GET", "impactsensor/sensors", kNone, done);
}
// Without a body the resource answers every reading by sensor id; with "sensors" a list.
void VelmarisHttpsClient::asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>> done) {
    // This resource is shared with asyncGetSensorValuesById; sent without a body, its reply is
    // decoded as a map from sensor id to value.
    asyncRequest("GET", "impactsensor/sensorvalues", kNone, done);
}
// A GET that carries a body: the ids go as a JSON array under "sensors", and the reply is decoded
// as a list rather than a map.
void VelmarisHttpsClient::asyncGetSensorValuesById(
    const std::vector<int>& ids, Completion<std::vector<ImpactSensorValue>> done) {
    asyncRequest("GET", "impactsensor/sensorvalues", members("sensors", list_of(ids)), done);
}
// The single id travels in the body as "sensorId", not in the path.
void VelmarisHttpsClient::asyncGetSensorValue(int id, Completion<ImpactSensorValue> done) {
    asyncRequest("GET", "impactsensor/sensorvalue", members("sensorId", id), done);
}

// The option enum goes through integer() to send its numeric value; the reply stays a raw
// Json::Value, so reading its fields is left to the caller.
void VelmarisHttpsClient::asyncGetStatistics(StatisticsOption option,
                                             Completion<Json::Value> done) {
    asyncRequest("POST", "statisticsprovider/getstatistics", members("option", integer(option)),
                 done);
}
// The topic becomes the tail of the path after encoded_path_segments, while the payload and its
// type name go in the body; a Void completion reports only the error code.
void VelmarisHttpsClient::asyncPublishSensorData(const std::string& topic,
                                                 const std::string& dataType,
                                                 const Json::Value& data, Completion<Void> done) {
    asyncRequest("POST", "sensor/data/" + encoded_path_segments(topic),
                 members("datatype", dataType, "data", data), done);
}

void VelmarisHttpsClient::asyncGetDisabledSensorsMaskData(
    Completion<std::vector<DisabledSensorMaskData>> done) {
    asyncRequest("GET", "sensor/getdisabledsensorsmaskdata", kNone, done);
}
// The records are sent as one array under "mask_ctrl_data"; the controller's answer is decoded as
// a bool.
void VelmarisHttpsClient::asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>& data,
                                                      Completion<bool> done) {
    asyncRequest("POST", "sensor/setsensorsmaskctrldata", members("mask_ctrl_data", list_of(data)),
                 done);
}
void VelmarisHttpsClient::asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>> done) {
    asyncRequest("GET", "sensor/getsensorsbriefinfo", kNone, done);
}

// The auto-tweak procedure is one resource: POST begins it, DELETE cancels it, and the result is
// accepted or reset by a verb joined with a colon.
void VelmarisHttpsClient::asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult> done) {
    // The start request answers with a LidarAutoTweakRequestResult only; progress is read through
    // the separate status resource below.
    asyncRequest("POST", "lidar/auto_tweak", kNone, done);
}
void VelmarisHttpsClient::asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus> done) {
    asyncRequest("GET", "lidar/auto_tweak/status", kNone, done);
}
// Accept and reset use the same resource with different verbs; accept yields a bool, while reset
// and cancel yield nothing but the error code.
void VelmarisHttpsClient::asyncAcceptLidarTweakResult(Completion<bool> done) {
    asyncRequest("PUT", "lidar/auto_tweak:accept", kNone, done);
}
void VelmarisHttpsClient::asyncResetLidarTweakResult(Completion<Void> done) {
    asyncRequest("PUT", "lidar/auto_tweak:reset", kNone, done);
}
void VelmarisHttpsClient::asyncCancelLidarTweak(Completion<Void> done) {
    asyncRequest("DELETE", "lidar/auto_tweak", kNone, done);
}
// The camera is chosen by its numeric enum value under "camera_type"; the reply is decoded as raw
// bytes.
void VelmarisHttpsClient::asyncGetCameraImage(CameraType type,
                                              Completion<std::vector<unsigned char>> done) {
    asyncRequest("GET", "sensor/getcameraimage", members("camera_type", integer(type)), done);
}

void VelmarisHttpsClient::asyncGetDepthCameraSnapshots(
    Completion<std::vector<DepthCamImageFeature>> done) {
    asyncRequest("GET", "depthcamera/getdepthcamerafeatures", kNone, done);
}
// The infos come back keyed by a string.
void VelmarisHttpsClient::asyncGetDepthCameraInfos(
    Completion<std::map<std::string, DepthCameraInfo>> done) {
    asyncRequest("GET", "depthcamera/getdepthcamerainfos", kNone, done);
}
// arg() makes the whole extrinsics record, in its JSON form, the body of the PUT.
void VelmarisHttpsClient::asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics& extrinsics,
                                                        Completion<bool> done) {
    asyncRequest("PUT", "depthcamera/setdepthcameraextrinsics", arg(extrinsics), done);
}

}  // namespace vexa::robot_platforms::detail
