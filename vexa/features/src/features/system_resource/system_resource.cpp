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
using Impl = detail::SystemResourceImpl;

namespace detail {

SystemResourceImpl::SystemResourceImpl() {}

SystemResourceImpl::~SystemResourceImpl() {}

std::string SystemResourceImpl::featureId() {
    return "vexa.features.system_resource";
}

std::string SystemResourceImpl::description() {
    return "System resource of robots";
}

std::vector<std::string> SystemResourceImpl::dependencies() {
    return {};
}

}  // namespace detail

SystemResource::SystemResource() {}

SystemResource::SystemResource(const boost::shared_ptr<Impl>& impl) : Feature(impl) {}

SystemResource::SystemResource(const SystemResource& other) = default;

SystemResource& SystemResource::operator=(const SystemResource& other) = default;

SystemResource::~SystemResource() {}

int SystemResource::getBatteryPercentage() const {
    return requireImpl_<Impl>()->getBatteryPercentage();
}

bool SystemResource::getBatteryIsCharging() const {
    return requireImpl_<Impl>()->getBatteryIsCharging();
}

bool SystemResource::getDCIsConnected() const {
    return requireImpl_<Impl>()->getDCIsConnected();
}

PowerStatus SystemResource::getPowerStatus() const {
    return requireImpl_<Impl>()->getPowerStatus();
}

void SystemResource::wakeUp() const {
    requireImpl_<Impl>()->wakeUp();
}

void SystemResource::hibernate() const {
    requireImpl_<Impl>()->hibernate();
}

int SystemResource::getBoardTemperature() const {
    return requireImpl_<Impl>()->getBoardTemperature();
}

std::string SystemResource::getTVQVersion() const {
    return requireImpl_<Impl>()->getTVQVersion();
}

LaserScan SystemResource::getLaserScan() const {
    return requireImpl_<Impl>()->getLaserScan();
}

bool SystemResource::restartModule(RestartMode mode) const {
    return requireImpl_<Impl>()->restartModule(mode);
}

bool SystemResource::setSystemParameter(const std::string& name, const std::string& value) const {
    return requireImpl_<Impl>()->setSystemParameter(name, value);
}

std::string SystemResource::getSystemParameter(const std::string& name) const {
    return requireImpl_<Impl>()->getSystemParameter(name);
}

bool SystemResource::shutdownOstrivan(const core::OstrivanShutdownParam& param) const {
    return requireImpl_<Impl>()->shutdownOstrivan(param);
}

core::ImuTreshTestData SystemResource::getImuThreshData() const {
    return requireImpl_<Impl>()->getImuThreshData();
}

core::IMURawADCData SystemResource::getImuRawADCData() const {
    return requireImpl_<Impl>()->getImuRawADCData();
}

DeviceInfo SystemResource::getDeviceInfo() const {
    return requireImpl_<Impl>()->getDeviceInfo();
}

BaseHealthInfo SystemResource::getRobotHealth() const {
    return requireImpl_<Impl>()->getRobotHealth();
}

void SystemResource::clearRobotHealth(int id) const {
    requireImpl_<Impl>()->clearRobotHealth(id);
}

bool SystemResource::configurateNetwork(NetworkMode mode,
                                        const std::map<std::string, std::string>& options) const {
    return requireImpl_<Impl>()->configurateNetwork(mode, options);
}

NetworkStatus SystemResource::getNetworkStatus() const {
    return requireImpl_<Impl>()->getNetworkStatus();
}

std::uint32_t SystemResource::startHeartBeat(int timeout) const {
    return requireImpl_<Impl>()->startHeartBeat(timeout);
}

void SystemResource::refreshHeartBeat(std::uint32_t token) const {
    requireImpl_<Impl>()->refreshHeartBeat(token);
}

void SystemResource::stopHeartBeat(std::uint32_t token) const {
    requireImpl_<Impl>()->stopHeartBeat(token);
}

bool SystemResource::updateBinaryConfig(const Json::Value& config) const {
    return requireImpl_<Impl>()->updateBinaryConfig(config);
}

bool SystemResource::setCubeConfig(const std::string& config) const {
    return requireImpl_<Impl>()->setCubeConfig(config);
}

void SystemResource::startFirmwareUpgrade(const std::string& path) const {
    requireImpl_<Impl>()->startFirmwareUpgrade(path);
}

void SystemResource::startFirmwareUpgrade(const std::vector<std::uint8_t>& image) const {
    requireImpl_<Impl>()->startFirmwareUpgrade(image);
}

void SystemResource::publishDepthCamFrame(
    int cameraId, const message::depth_camera::DepthCameraFrame& frame,
    boost::optional<Impl::DepthCameraTransforms> transforms) const {
    requireImpl_<Impl>()->publishDepthCamFrame(cameraId, frame, transforms);
}

void SystemResource::publishDepthCamFrame(const location_provider::BitmapMap& map) const {
    requireImpl_<Impl>()->publishDepthCamFrame(map);
}

std::vector<OperationAuditLog> SystemResource::getOperationAuditLogs() const {
    return requireImpl_<Impl>()->getOperationAuditLogs();
}

int SystemResource::sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                                      std::vector<std::uint8_t>& reply) const {
    return requireImpl_<Impl>()->sendAndRecvUserDefinedCBUSMessage(data, size, reply);
}

std::vector<std::uint8_t> SystemResource::getCameraImage(CameraType camera) const {
    return requireImpl_<Impl>()->getCameraImage(camera);
}

float SystemResource::getDynamicObstacleDistance() const {
    return requireImpl_<Impl>()->getDynamicObstacleDistance();
}

LidarAutoTweakRequestResult SystemResource::beginLidarAutoTweak() const {
    return requireImpl_<Impl>()->beginLidarAutoTweak();
}

LidarAutoTweakStatus SystemResource::getLidarAutoTweakStatus() const {
    return requireImpl_<Impl>()->getLidarAutoTweakStatus();
}

bool SystemResource::acceptLidarTweakResult() const {
    return requireImpl_<Impl>()->acceptLidarTweakResult();
}

void SystemResource::resetLidarTweakResult() const {
    requireImpl_<Impl>()->resetLidarTweakResult();
}

void SystemResource::cancelLidarAutoTweak() const {
    requireImpl_<Impl>()->cancelLidarAutoTweak();
}

std::uint64_t SystemResource::getHostTimestampInNs() const {
    return requireImpl_<Impl>()->getHostTimestampInNs();
}

std::uint64_t SystemResource::convertTimestampToHostInNs(std::uint64_t localNs) const {
    return requireImpl_<Impl>()->convertTimestampToHostInNs(localNs);
}

}  // namespace vexa::features
