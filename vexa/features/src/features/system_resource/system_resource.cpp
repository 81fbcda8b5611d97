/*
 * Defines the system-resource feature's identity and its handle. Every SystemResource method
 * fetches the implementation as SystemResourceImpl with requireImpl_, calls the method of the same
 * name with the same arguments and returns its result unchanged. The handle holds no state of its
 * own and adds no checks, locking or ordering between calls. Sequences such as heartbeats and
 * lidar auto-tweak are therefore kept only by the implementation.
 */
#include "features/system_resource/system_resource.h"

namespace vexa::features {

using system_resource::BaseHealthInfo;
using system_resource::CameraType;
using system_resource::DeviceInfo;
using system_resource::LaserScan;
using system_resource::LidarAutoTweakRequestResult;
using system_resource::LidarAutoTweakStatus;
using system_resource::NetworkMode;
using system_resource::NetworkStatus;
using system_resource::OperationAuditLog;
using system_resource::PowerStatus;
using system_resource::RestartMode;

namespace detail {

SystemResourceImpl::SystemResourceImpl() {}

SystemResourceImpl::~SystemResourceImpl() {}

// Returned unchanged on every call; description() gives the readable text.
std::string SystemResourceImpl::featureId() {
    return "vexa.features.system_resource";
}

std::string SystemResourceImpl::description() {
    return "System resource of robots";
}

// Empty: this feature names no other feature it depends on.
std::vector<std::string> SystemResourceImpl::dependencies() {
    return {};
}

}  // namespace detail

// The default handle holds no implementation, so every operation below needs one assigned first.
SystemResource::SystemResource() {
    nameHandleClass_(this);
}

// Both non-copy constructors call nameHandleClass_ with this; the defaulted copies take the base's
// state as it is.
SystemResource::SystemResource(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

SystemResource::SystemResource(const SystemResource& other) = default;

SystemResource& SystemResource::operator=(const SystemResource& other) = default;

SystemResource::~SystemResource() {}

int SystemResource::getBatteryPercentage() const {
    return requireImpl_<ImplType>()->getBatteryPercentage();
}

bool SystemResource::getBatteryIsCharging() const {
    return requireImpl_<ImplType>()->getBatteryIsCharging();
}

bool SystemResource::getDCIsConnected() const {
    return requireImpl_<ImplType>()->getDCIsConnected();
}

// The whole power state in one call; getBatteryPercentage, getBatteryIsCharging and
// getDCIsConnected are separate calls to the implementation, not derived from this result.
PowerStatus SystemResource::getPowerStatus() const {
    return requireImpl_<ImplType>()->getPowerStatus();
}

void SystemResource::wakeUp() const {
    requireImpl_<ImplType>()->wakeUp();
}

void SystemResource::hibernate() const {
    requireImpl_<ImplType>()->hibernate();
}

int SystemResource::getBoardTemperature() const {
    return requireImpl_<ImplType>()->getBoardTemperature();
}

std::string SystemResource::getTVQVersion() const {
    return requireImpl_<ImplType>()->getTVQVersion();
}

// The scan may be the empty handle; test it with its bool conversion before use, since its
// operations need a scan.
LaserScan SystemResource::getLaserScan() const {
    return requireImpl_<ImplType>()->getLaserScan();
}

bool SystemResource::restartModule(RestartMode mode) const {
    return requireImpl_<ImplType>()->restartModule(mode);
}

bool SystemResource::setSystemParameter(const std::string& name, const std::string& value) const {
    return requireImpl_<ImplType>()->setSystemParameter(name, value);
}

std::string SystemResource::getSystemParameter(const std::string& name) const {
    return requireImpl_<ImplType>()->getSystemParameter(name);
}

bool SystemResource::shutdownOstrivan(const core::OstrivanShutdownParam& param) const {
    return requireImpl_<ImplType>()->shutdownOstrivan(param);
}

core::ImuTreshTestData SystemResource::getImuThreshData() const {
    return requireImpl_<ImplType>()->getImuThreshData();
}

core::IMURawADCData SystemResource::getImuRawADCData() const {
    return requireImpl_<ImplType>()->getImuRawADCData();
}

DeviceInfo SystemResource::getDeviceInfo() const {
    return requireImpl_<ImplType>()->getDeviceInfo();
}

BaseHealthInfo SystemResource::getRobotHealth() const {
    return requireImpl_<ImplType>()->getRobotHealth();
}

void SystemResource::clearRobotHealth(int id) const {
    requireImpl_<ImplType>()->clearRobotHealth(id);
}

bool SystemResource::configurateNetwork(NetworkMode mode,
                                        const std::map<std::string, std::string>& options) const {
    return requireImpl_<ImplType>()->configurateNetwork(mode, options);
}

NetworkStatus SystemResource::getNetworkStatus() const {
    return requireImpl_<ImplType>()->getNetworkStatus();
}

// The returned token is what refreshHeartBeat and stopHeartBeat take; the handle keeps no record
// of it, so the caller must hold it.
std::uint32_t SystemResource::startHeartBeat(int timeout) const {
    return requireImpl_<ImplType>()->startHeartBeat(timeout);
}

void SystemResource::refreshHeartBeat(std::uint32_t token) const {
    requireImpl_<ImplType>()->refreshHeartBeat(token);
}

void SystemResource::stopHeartBeat(std::uint32_t token) const {
    requireImpl_<ImplType>()->stopHeartBeat(token);
}

bool SystemResource::updateBinaryConfig(const Json::Value& config) const {
    return requireImpl_<ImplType>()->updateBinaryConfig(config);
}

bool SystemResource::setCubeConfig(const std::string& config) const {
    return requireImpl_<ImplType>()->setCubeConfig(config);
}

// A string literal picks this overload, since const char* converts to std::string but not to a
// byte vector.
void SystemResource::startFirmwareUpgrade(const std::string& path) const {
    requireImpl_<ImplType>()->startFirmwareUpgrade(path);
}

void SystemResource::startFirmwareUpgrade(const std::vector<std::uint8_t>& image) const {
    requireImpl_<ImplType>()->startFirmwareUpgrade(image);
}

// The optional is taken by value and passed on by value, so when set, the map of transforms is
// copied at each step.
void SystemResource::publishDepthCamFrame(
    int cameraId, const message::depth_camera::DepthCameraFrame& frame,
    boost::optional<ImplType::DepthCameraTransforms> transforms) const {
    requireImpl_<ImplType>()->publishDepthCamFrame(cameraId, frame, transforms);
}

void SystemResource::publishDepthCamFrame(const location_provider::BitmapMap& map) const {
    requireImpl_<ImplType>()->publishDepthCamFrame(map);
}

std::vector<OperationAuditLog> SystemResource::getOperationAuditLogs() const {
    return requireImpl_<ImplType>()->getOperationAuditLogs();
}

// Forwards the raw buffer and the reply vector as given; the contents of reply afterwards and the
// returned code come from the implementation.
int SystemResource::sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                                      std::vector<std::uint8_t>& reply) const {
    return requireImpl_<ImplType>()->sendAndRecvUserDefinedCBUSMessage(data, size, reply);
}

std::vector<std::uint8_t> SystemResource::getCameraImage(CameraType camera) const {
    return requireImpl_<ImplType>()->getCameraImage(camera);
}

float SystemResource::getDynamicObstacleDistance() const {
    return requireImpl_<ImplType>()->getDynamicObstacleDistance();
}

// The five lidar auto-tweak calls are forwarded independently; nothing here makes a begin come
// before polling, accepting, resetting or cancelling.
LidarAutoTweakRequestResult SystemResource::beginLidarAutoTweak() const {
    return requireImpl_<ImplType>()->beginLidarAutoTweak();
}

LidarAutoTweakStatus SystemResource::getLidarAutoTweakStatus() const {
    return requireImpl_<ImplType>()->getLidarAutoTweakStatus();
}

bool SystemResource::acceptLidarTweakResult() const {
    return requireImpl_<ImplType>()->acceptLidarTweakResult();
}

void SystemResource::resetLidarTweakResult() const {
    requireImpl_<ImplType>()->resetLidarTweakResult();
}

void SystemResource::cancelLidarAutoTweak() const {
    requireImpl_<ImplType>()->cancelLidarAutoTweak();
}

// Both clock calls return nanoseconds as the implementation computes them; nothing is cached here,
// so each call reaches the implementation.
std::uint64_t SystemResource::getHostTimestampInNs() const {
    return requireImpl_<ImplType>()->getHostTimestampInNs();
}

std::uint64_t SystemResource::convertTimestampToHostInNs(std::uint64_t localNs) const {
    return requireImpl_<ImplType>()->convertTimestampToHostInNs(localNs);
}

}  // namespace vexa::features
