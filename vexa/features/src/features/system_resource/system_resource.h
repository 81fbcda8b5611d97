// The system-resource feature: power and battery, board temperature, software version, laser
// scans, device identity, health, system parameters and configuration documents, network,
// heartbeats, firmware upgrade, depth-camera and obstacle-map input, audit logs, user bus
// messages, cameras, lidar auto-tweak, sensor masks, IMU tests and the robot's clock. The handle
// forwards its operations unchanged to the implementation the platform supplies; a few
// operations are reached only through the implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "core/sensor_records.h"
#include "features/internal_event_message.h"
#include "features/location_provider/bitmap_map.h"
#include "features/system_resource/base_health_info.h"
#include "features/system_resource/device_info.h"
#include "features/system_resource/laser_scan.h"
#include "features/system_resource/network_status.h"
#include "features/system_resource/operation_audit_log.h"
#include "features/system_resource/power_status.h"
#include "features/system_resource/system_resource_codes.h"
#include "message/depth_camera/depth_camera_frame.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl.
// Results marked bool report whether the robot accepted the request.
class SystemResourceImpl : public core::detail::FeatureImpl {
public:
    typedef std::map<int, message::depth_camera::DepthCameraTransformParameters>
        DepthCameraTransforms;

    SystemResourceImpl();
    ~SystemResourceImpl() override;

    std::string featureId() override;
    std::string description() override;
    std::vector<std::string> dependencies() override;

    virtual int getBatteryPercentage() = 0;
    virtual bool getBatteryIsCharging() = 0;
    virtual bool getDCIsConnected() = 0;
    virtual system_resource::PowerStatus getPowerStatus() = 0;
    virtual void wakeUp() = 0;
    virtual void hibernate() = 0;
    // Whole degrees.
    virtual int getBoardTemperature() = 0;
    virtual std::string getTVQVersion() = 0;
    virtual system_resource::LaserScan getLaserScan() = 0;
    virtual bool restartModule(system_resource::RestartMode mode) = 0;
    virtual bool setSystemParameter(const std::string& name, const std::string& value) = 0;
    virtual std::string getSystemParameter(const std::string& name) = 0;
    virtual bool shutdownOstrivan(const core::OstrivanShutdownParam& param) = 0;
    virtual core::ImuTreshTestData getImuThreshData() = 0;
    virtual core::IMURawADCData getImuRawADCData() = 0;
    virtual system_resource::DeviceInfo getDeviceInfo() = 0;
    virtual void startCalibration(system_resource::CalibrationType type) = 0;
    virtual system_resource::BaseHealthInfo getRobotHealth() = 0;
    // Clears the health entry with this id.
    virtual void clearRobotHealth(int id) = 0;
    virtual bool configurateNetwork(system_resource::NetworkMode mode,
                                    const std::map<std::string, std::string>& options) = 0;
    virtual system_resource::NetworkStatus getNetworkStatus() = 0;
    // Starts a heartbeat with this time-out and returns its token.
    virtual std::uint32_t startHeartBeat(int timeout) = 0;
    virtual void refreshHeartBeat(std::uint32_t token) = 0;
    virtual void stopHeartBeat(std::uint32_t token) = 0;
    virtual std::string getBinaryConfig() = 0;
    virtual std::string getRobotConfig() = 0;
    virtual bool updateBinaryConfig(const Json::Value& config) = 0;
    virtual bool updateRobotConfig(const Json::Value& config) = 0;
    // The cube configuration as JSON text; true on success.
    virtual bool setCubeConfig(const std::string& config) = 0;
    // From the image file at this path.
    virtual void startFirmwareUpgrade(const std::string& path) = 0;
    virtual void startFirmwareUpgrade(const std::vector<std::uint8_t>& image) = 0;
    // The frame is flattened into a scan before it goes to the robot, with the transform
    // parameters of each camera id when given.
    virtual void publishDepthCamFrame(int cameraId,
                                      const message::depth_camera::DepthCameraFrame& frame,
                                      boost::optional<DepthCameraTransforms> transforms) = 0;
    // An obstacle bitmap.
    virtual void publishDepthCamFrame(const location_provider::BitmapMap& map) = 0;
    virtual void sendInternalEvent(const InternalEventMessage& message) = 0;
    virtual std::vector<system_resource::OperationAuditLog> getOperationAuditLogs() = 0;
    // Fills `reply` and returns the robot's result code.
    virtual int sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                                  std::vector<std::uint8_t>& reply) = 0;
    virtual std::vector<std::uint8_t> getCameraImage(system_resource::CameraType camera) = 0;
    virtual float getDynamicObstacleDistance() = 0;
    virtual system_resource::LidarAutoTweakRequestResult beginLidarAutoTweak() = 0;
    virtual system_resource::LidarAutoTweakStatus getLidarAutoTweakStatus() = 0;
    virtual bool acceptLidarTweakResult() = 0;
    virtual void resetLidarTweakResult() = 0;
    virtual void cancelLidarAutoTweak() = 0;
    virtual std::vector<core::DisabledSensorMaskData> getDisabledSensorsMaskData() = 0;
    virtual bool setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) = 0;
    virtual std::vector<core::SensorBriefInfo> getSensorsBriefInfo() = 0;
    // Now on the robot's clock.
    virtual std::uint64_t getHostTimestampInNs() = 0;
    // A local time stamp expressed on the robot's clock.
    virtual std::uint64_t convertTimestampToHostInNs(std::uint64_t localNs) = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation; exceptions of the
// implementation reach the caller unchanged. Calibration, the configuration documents other than
// the binary update, internal events and sensor masks are reached only through the
// implementation.
class SystemResource : public core::Feature {
public:
    typedef detail::SystemResourceImpl ImplType;

    SystemResource();
    explicit SystemResource(const boost::shared_ptr<detail::SystemResourceImpl>& impl);
    SystemResource(const SystemResource& other);
    SystemResource& operator=(const SystemResource& other);
    ~SystemResource();

    int getBatteryPercentage() const;
    bool getBatteryIsCharging() const;
    bool getDCIsConnected() const;
    system_resource::PowerStatus getPowerStatus() const;
    void wakeUp() const;
    void hibernate() const;
    int getBoardTemperature() const;
    std::string getTVQVersion() const;
    system_resource::LaserScan getLaserScan() const;
    bool restartModule(system_resource::RestartMode mode) const;
    bool setSystemParameter(const std::string& name, const std::string& value) const;
    std::string getSystemParameter(const std::string& name) const;
    bool shutdownOstrivan(const core::OstrivanShutdownParam& param) const;
    core::ImuTreshTestData getImuThreshData() const;
    core::IMURawADCData getImuRawADCData() const;
    system_resource::DeviceInfo getDeviceInfo() const;
    system_resource::BaseHealthInfo getRobotHealth() const;
    void clearRobotHealth(int id) const;
    bool configurateNetwork(system_resource::NetworkMode mode,
                            const std::map<std::string, std::string>& options) const;
    system_resource::NetworkStatus getNetworkStatus() const;
    std::uint32_t startHeartBeat(int timeout) const;
    void refreshHeartBeat(std::uint32_t token) const;
    void stopHeartBeat(std::uint32_t token) const;
    bool updateBinaryConfig(const Json::Value& config) const;
    bool setCubeConfig(const std::string& config) const;
    void startFirmwareUpgrade(const std::string& path) const;
    void startFirmwareUpgrade(const std::vector<std::uint8_t>& image) const;
    void publishDepthCamFrame(
        int cameraId, const message::depth_camera::DepthCameraFrame& frame,
        boost::optional<detail::SystemResourceImpl::DepthCameraTransforms> transforms) const;
    void publishDepthCamFrame(const location_provider::BitmapMap& map) const;
    std::vector<system_resource::OperationAuditLog> getOperationAuditLogs() const;
    int sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                          std::vector<std::uint8_t>& reply) const;
    std::vector<std::uint8_t> getCameraImage(system_resource::CameraType camera) const;
    float getDynamicObstacleDistance() const;
    system_resource::LidarAutoTweakRequestResult beginLidarAutoTweak() const;
    system_resource::LidarAutoTweakStatus getLidarAutoTweakStatus() const;
    bool acceptLidarTweakResult() const;
    void resetLidarTweakResult() const;
    void cancelLidarAutoTweak() const;
    std::uint64_t getHostTimestampInNs() const;
    std::uint64_t convertTimestampToHostInNs(std::uint64_t localNs) const;
};

}  // namespace vexa::features
