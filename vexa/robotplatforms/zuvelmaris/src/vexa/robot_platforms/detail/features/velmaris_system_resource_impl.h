// The system-resource feature of the core platform over the asynchronous client: battery and
// power, versions, sensors, configuration documents, network, heartbeats, firmware, bus messages
// and the lidar auto-tweak, each one awaited call; depth-camera input flattened into scans; and a
// clock-offset thread that estimates the controller's clock so that local time stamps can be
// given in its time base. The thread runs from construction until finalize() or destruction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread_only.hpp>

#include "core/pose.h"
#include "features/system_resource/system_resource.h"
#include "message/depth_camera/depth_camera_frame.h"
#include "message/message.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"
#include "vexa/robot_platforms/detail/velmaris_service_put.h"

namespace vexa::robot_platforms::detail {

namespace objects {
struct SystemResourceInfo;
}

// The controller's clock minus the local steady clock, from the local times taken before and
// after two controller readings: the mean of the two one-sided estimates. Wraps as 64-bit two's
// complement and halves toward zero.
std::int64_t clockOffsetNs(std::int64_t localBefore, std::uint64_t controllerFirst,
                           std::uint64_t controllerSecond, std::int64_t localAfter);

// Operations may be called from any number of threads at once, but the depth-camera publishing
// from one thread at a time (its state is not locked). A controller on the exact loopback address
// "127.0.0.1" shares this machine's clock, so the thread ends at once there with offset 0.
class VelmarisSystemResourceImpl
    : public VelmarisFeatureImpl<features::detail::SystemResourceImpl> {
public:
    typedef message::depth_camera::DepthCameraFrame DepthCameraFrame;
    typedef message::depth_camera::DepthCameraTransformParameters DepthCameraTransformParameters;
    typedef features::location_provider::BitmapMap BitmapMap;

    // Starts the clock-offset thread. sendServicePut carries the cube configuration upload; a
    // feature made without one uploads nothing (setCubeConfig answers false).
    explicit VelmarisSystemResourceImpl(boost::shared_ptr<VelmarisAsyncClient> client,
                                        ServicePutSender sendServicePut = ServicePutSender());
    // Stops and joins the clock-offset thread before any member goes.
    ~VelmarisSystemResourceImpl() override;

    bool initialize() override;
    // Stops the clock-offset thread; the conversions keep its last estimate.
    bool finalize() override;

    int getBatteryPercentage() override;
    bool getBatteryIsCharging() override;
    bool getDCIsConnected() override;
    // Falls back to the combined reading when the controller does not know the request.
    features::system_resource::PowerStatus getPowerStatus() override;
    void wakeUp() override;
    void hibernate() override;
    int getBoardTemperature() override;
    std::string getTVQVersion() override;
    features::system_resource::LaserScan getLaserScan() override;
    bool restartModule(features::system_resource::RestartMode mode) override;
    bool setSystemParameter(const std::string& name, const std::string& value) override;
    std::string getSystemParameter(const std::string& name) override;
    bool shutdownOstrivan(const core::OstrivanShutdownParam& param) override;
    core::ImuTreshTestData getImuThreshData() override;
    core::IMURawADCData getImuRawADCData() override;
    features::system_resource::DeviceInfo getDeviceInfo() override;
    void startCalibration(features::system_resource::CalibrationType type) override;
    features::system_resource::BaseHealthInfo getRobotHealth() override;
    void clearRobotHealth(int id) override;
    bool configurateNetwork(features::system_resource::NetworkMode mode,
                            const std::map<std::string, std::string>& options) override;
    features::system_resource::NetworkStatus getNetworkStatus() override;
    std::uint32_t startHeartBeat(int timeout) override;
    void refreshHeartBeat(std::uint32_t token) override;
    void stopHeartBeat(std::uint32_t token) override;
    std::string getBinaryConfig() override;
    std::string getRobotConfig() override;
    bool updateBinaryConfig(const Json::Value& config) override;
    bool updateRobotConfig(const Json::Value& config) override;
    // Uploads the configuration file at `path` to the controller's configuration service, plain
    // HTTP on its port 80, and waits for the answer (at most 30000 ms). True only when the service
    // answered with a 2xx status; false for a file that is no JSON object holding
    // "base_user_cfg" and "velmaris_customized_cfg", for a host that is no DNS name or address
    // (the host of the client's host text, without "https://" and path), and for a failed
    // exchange.
    bool setCubeConfig(const std::string& path) override;
    // The port of the configuration service: 80, unless a test moves it. Set it before uploads.
    void setCubeConfigPort(int port) { cubeConfigPort_ = port; }
    // Refuses a file that is missing, unreadable or empty before anything is sent.
    void startFirmwareUpgrade(const std::string& path) override;
    void startFirmwareUpgrade(const std::vector<std::uint8_t>& image) override;
    void publishDepthCamFrame(
        int cameraId, const DepthCameraFrame& frame,
        boost::optional<std::map<int, DepthCameraTransformParameters>> transforms) override;
    void publishDepthCamFrame(const BitmapMap& map) override;
    void sendInternalEvent(const features::InternalEventMessage& message) override;
    std::vector<features::system_resource::OperationAuditLog> getOperationAuditLogs() override;
    // The argument checks come before anything is sent and leave `reply` as it was; once the
    // request is under way `reply` is empty until a reply with payload arrives.
    int sendAndRecvUserDefinedCBUSMessage(const void* data, std::size_t size,
                                          std::vector<std::uint8_t>& reply) override;
    std::vector<std::uint8_t> getCameraImage(features::system_resource::CameraType camera) override;
    float getDynamicObstacleDistance() override;
    features::system_resource::LidarAutoTweakRequestResult beginLidarAutoTweak() override;
    features::system_resource::LidarAutoTweakStatus getLidarAutoTweakStatus() override;
    bool acceptLidarTweakResult() override;
    void resetLidarTweakResult() override;
    void cancelLidarAutoTweak() override;
    std::vector<core::DisabledSensorMaskData> getDisabledSensorsMaskData() override;
    bool setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) override;
    std::vector<core::SensorBriefInfo> getSensorsBriefInfo() override;
    // Local time until the first estimate, and after a pass that failed.
    std::uint64_t getHostTimestampInNs() override;
    std::uint64_t convertTimestampToHostInNs(std::uint64_t localNs) override;

    // Battery, charging, DC input and board temperature in one reading; nothing is cached.
    objects::SystemResourceInfo getSystemResource();
    // Stops the clock-offset thread and waits for it; later calls do nothing. The thread is never
    // started again.
    void stopSyncTime();

private:
    // Loads the depth-camera settings from the robot configuration once; false while they cannot
    // be had.
    bool getDepthCamConfig(
        boost::optional<std::map<int, message::depth_camera::DepthCameraTransformParameters>>
            params);

    // One reading of the controller's clock, in nanoseconds.
    std::uint64_t syncTime();
    // The clock-offset thread.
    void workHandler();

    std::map<int, message::Message<DepthCameraFrame>> depthCamFrames_;
    std::map<int, DepthCameraTransformParameters> depthCamParams_;
    // Present once the depth-camera settings were loaded.
    boost::optional<core::Pose> lidarInstallationPose_;
    bool useNewDepthCamLandmarkMethod_ = false;

    ServicePutSender sendServicePut_;
    int cubeConfigPort_ = 80;

    boost::thread syncThread_;
    std::atomic<bool> syncRunning_{false};
    std::atomic<std::int64_t> hostTimeOffsetNs_{0};
    boost::condition_variable syncCondition_;
    // The stop handshake: the flag is cleared and the thread notified under it, and the thread
    // tests the flag under it right before it waits, so no stop is missed.
    boost::mutex syncMutex_;
};

}  // namespace vexa::robot_platforms::detail
