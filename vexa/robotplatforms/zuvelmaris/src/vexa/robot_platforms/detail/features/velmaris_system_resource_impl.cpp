/*
 * Maps each system-resource method onto one request to the asynchronous client through call,
 * returning the awaited answer or one member of it. Battery, charging, DC input and board
 * temperature each read a field of the combined system-resource reading. Each of those getters
 * therefore costs a full query, and two of them can see different readings. Power status first
 * tries its own request and falls back to that reading when the controller rejects the command.
 * The path form of the firmware upgrade and the user-defined bus message check their input locally
 * before any request is sent.
 */
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"

#include <cstdint>
#include <utility>

#include <json/value.h>

#include "features/internal_event_message.h"
#include "system/util/file_utils.h"
#include "vexa/robot_platforms/detail/objects/system_resource_info.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/objects/user_defined_object.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {

// Reading several fields through the separate getters below sends one request per field; calling
// this once gives them all from one reading.
objects::SystemResourceInfo VelmarisSystemResourceImpl::getSystemResource() {
    return call(&VelmarisAsyncClient::asyncGetSystemResource);
}

// The line-protocol controller answers only the combined reading, never the separate queries of
// battery, charging, DC input and temperature, so these four are views of it.
int VelmarisSystemResourceImpl::getBatteryPercentage() {
    return getSystemResource().batteryPercentage;
}

bool VelmarisSystemResourceImpl::getBatteryIsCharging() {
    return getSystemResource().isCharging;
}

bool VelmarisSystemResourceImpl::getDCIsConnected() {
    return getSystemResource().dcInConnected;
}

// Only UnsupportedCommandException leads to the fallback; any other exception from the request
// propagates.
features::system_resource::PowerStatus VelmarisSystemResourceImpl::getPowerStatus() {
    try {
        return call(&VelmarisAsyncClient::asyncGetPowerStatus);
    } catch (const UnsupportedCommandException&) {
        // Older controllers: what the combined reading knows; docking, sleep mode and power
        // stage stay unknown.
    }
    // The fallback is a second request. status starts default-constructed and only three of its
    // fields are filled.
    const objects::SystemResourceInfo resource = getSystemResource();
    features::system_resource::PowerStatus status;
    status.isDCConnected = resource.dcInConnected;
    status.isCharging = resource.isCharging;
    status.batteryPercentage = resource.batteryPercentage;
    return status;
}

void VelmarisSystemResourceImpl::wakeUp() {
    call(&VelmarisAsyncClient::asyncWakeUp);
}

void VelmarisSystemResourceImpl::hibernate() {
    call(&VelmarisAsyncClient::asyncHibernate);
}

// Goes through the same combined reading, so the temperature costs a full system-resource request.
int VelmarisSystemResourceImpl::getBoardTemperature() {
    return getSystemResource().boardTemperature;
}

std::string VelmarisSystemResourceImpl::getTVQVersion() {
    // Only the tvqVersion member of the version answer is kept.
    return call(&VelmarisAsyncClient::asyncGetTVQVersion).tvqVersion;
}

features::system_resource::LaserScan VelmarisSystemResourceImpl::getLaserScan() {
    return call(&VelmarisAsyncClient::asyncGetLaserScan);
}

bool VelmarisSystemResourceImpl::restartModule(features::system_resource::RestartMode mode) {
    return call(&VelmarisAsyncClient::asyncRestartModule, mode);
}

bool VelmarisSystemResourceImpl::setSystemParameter(const std::string& name,
                                                    const std::string& value) {
    return call(&VelmarisAsyncClient::asyncSetSystemParameter, name, value);
}

std::string VelmarisSystemResourceImpl::getSystemParameter(const std::string& name) {
    return call(&VelmarisAsyncClient::asyncGetSystemParameterVal, name);
}

bool VelmarisSystemResourceImpl::shutdownOstrivan(const core::OstrivanShutdownParam& param) {
    return call(&VelmarisAsyncClient::asyncShutdownOstrivan, param);
}

core::ImuTreshTestData VelmarisSystemResourceImpl::getImuThreshData() {
    return call(&VelmarisAsyncClient::asyncGetImuThreshData);
}

core::IMURawADCData VelmarisSystemResourceImpl::getImuRawADCData() {
    return call(&VelmarisAsyncClient::asyncGetImuRawADCData);
}

features::system_resource::DeviceInfo VelmarisSystemResourceImpl::getDeviceInfo() {
    return call(&VelmarisAsyncClient::asyncGetDeviceInfo);
}

void VelmarisSystemResourceImpl::startCalibration(features::system_resource::CalibrationType type) {
    call(&VelmarisAsyncClient::asyncStartCalibration, type);
}

features::system_resource::BaseHealthInfo VelmarisSystemResourceImpl::getRobotHealth() {
    return call(&VelmarisAsyncClient::asyncGetRobotHealth);
}

void VelmarisSystemResourceImpl::clearRobotHealth(int id) {
    call(&VelmarisAsyncClient::asyncClearRobotHealth, id);
}

bool VelmarisSystemResourceImpl::configurateNetwork(
    features::system_resource::NetworkMode mode,
    const std::map<std::string, std::string>& options) {
    return call(&VelmarisAsyncClient::asyncConfigurateNetwork, mode, options);
}

features::system_resource::NetworkStatus VelmarisSystemResourceImpl::getNetworkStatus() {
    return call(&VelmarisAsyncClient::asyncGetNetworkStatus);
}

// refreshHeartBeat and stopHeartBeat take the token returned here. The class stores no token, so
// the caller must keep it.
std::uint32_t VelmarisSystemResourceImpl::startHeartBeat(int timeout) {
    return call(&VelmarisAsyncClient::asyncStartHeartBeat, timeout);
}

void VelmarisSystemResourceImpl::refreshHeartBeat(std::uint32_t token) {
    call(&VelmarisAsyncClient::asyncRefreshHeartBeat, token);
}

void VelmarisSystemResourceImpl::stopHeartBeat(std::uint32_t token) {
    call(&VelmarisAsyncClient::asyncStopHeartBeat, token);
}

std::string VelmarisSystemResourceImpl::getBinaryConfig() {
    return call(&VelmarisAsyncClient::asyncGetBinaryConfig);
}

// This is the text getDepthCamConfig parses as JSON to load the depth-camera settings.
std::string VelmarisSystemResourceImpl::getRobotConfig() {
    return call(&VelmarisAsyncClient::asyncGetRobotConfig);
}

bool VelmarisSystemResourceImpl::updateBinaryConfig(const Json::Value& config) {
    return call(&VelmarisAsyncClient::asyncUpdateBinaryConfig, config);
}

bool VelmarisSystemResourceImpl::updateRobotConfig(const Json::Value& config) {
    // getDepthCamConfig writes its parsed document back through this only when the caller passed
    // transforms.
    return call(&VelmarisAsyncClient::asyncUpdateRobotConfig, config);
}

void VelmarisSystemResourceImpl::startFirmwareUpgrade(const std::string& path) {
    const std::vector<std::uint8_t> image = system::util::read_all_bytes(path);
    // An empty image would only be refused by the controller, if at all; a file that cannot be
    // read whole is the caller's mistake.
    if (image.empty()) {
        throw InvalidArgumentsException("firmware image: missing, unreadable or empty file");
    }
    // The path form only reads the file; both forms end in the same single request.
    startFirmwareUpgrade(image);
}

void VelmarisSystemResourceImpl::startFirmwareUpgrade(const std::vector<std::uint8_t>& image) {
    call(&VelmarisAsyncClient::asyncStartFirmwareUpgrade, image);
}

void VelmarisSystemResourceImpl::sendInternalEvent(const features::InternalEventMessage& message) {
    call(&VelmarisAsyncClient::asyncSendInternalEvent, message);
}

std::vector<features::system_resource::OperationAuditLog>
VelmarisSystemResourceImpl::getOperationAuditLogs() {
    return call(&VelmarisAsyncClient::asyncGetOperationAuditLogs);
}

// Null data and zero size throw before any request. reply is cleared only after both checks pass,
// so a rejected call leaves the caller's reply untouched.
int VelmarisSystemResourceImpl::sendAndRecvUserDefinedCBUSMessage(
    const void* data, std::size_t size, std::vector<std::uint8_t>& reply) {
    if (data == nullptr) {
        throw InvalidArgumentsException("payload: null pointer");
    }
    if (size == 0) {
        throw InvalidArgumentsException("payloadsize: wrong size");
    }
    reply.clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The payload bytes are copied into the request, so data is not read after this line.
    const robot_platforms::objects::RequestUserDefinedObject request{
        std::vector<std::uint8_t>(bytes, bytes + size)};
    robot_platforms::objects::ResponseUserDefinedObject response =
        call(&VelmarisAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage, request);
    // An empty answer throws, and reply stays empty because it was cleared above.
    if (response.payload.empty()) {
        throw OperationFailException("empty response payload");
    }
    reply = std::move(response.payload);
    // result is the controller's own code; the payload has already been moved into reply.
    return response.result;
}

std::vector<std::uint8_t> VelmarisSystemResourceImpl::getCameraImage(
    features::system_resource::CameraType camera) {
    return call(&VelmarisAsyncClient::asyncGetCameraImage, camera);
}

float VelmarisSystemResourceImpl::getDynamicObstacleDistance() {
    return call(&VelmarisAsyncClient::asyncGetDynamicObstacleDistance);
}

features::system_resource::LidarAutoTweakRequestResult
VelmarisSystemResourceImpl::beginLidarAutoTweak() {
    // Each lidar tweak step is a separate request, and this class keeps no state between them, so
    // their order rests with the controller.
    return call(&VelmarisAsyncClient::asyncBeginLidarAutoTweak);
}

features::system_resource::LidarAutoTweakStatus
VelmarisSystemResourceImpl::getLidarAutoTweakStatus() {
    return call(&VelmarisAsyncClient::asyncGetLidarAutoTweakStatus);
}

bool VelmarisSystemResourceImpl::acceptLidarTweakResult() {
    return call(&VelmarisAsyncClient::asyncAcceptLidarTweakResult);
}

void VelmarisSystemResourceImpl::resetLidarTweakResult() {
    call(&VelmarisAsyncClient::asyncResetLidarTweakResult);
}

void VelmarisSystemResourceImpl::cancelLidarAutoTweak() {
    call(&VelmarisAsyncClient::asyncCancelLidarTweak);
}

std::vector<core::DisabledSensorMaskData> VelmarisSystemResourceImpl::getDisabledSensorsMaskData() {
    return call(&VelmarisAsyncClient::asyncGetDisabledSensorsMaskData);
}

bool VelmarisSystemResourceImpl::setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) {
    // All masks go as one list in a single request; the return value is the awaited boolean.
    return call(&VelmarisAsyncClient::asyncSetSensorsMaskCtrlData, masks);
}

std::vector<core::SensorBriefInfo> VelmarisSystemResourceImpl::getSensorsBriefInfo() {
    // Each entry is one sensor's brief information as the controller lists it.
    return call(&VelmarisAsyncClient::asyncGetSensorsBriefInfo);
}

}  // namespace vexa::robot_platforms::detail
