// What a VelmarisCorePlatform holds: the line-protocol client, the seven features built over it,
// and the operations that the platform carries out itself, each one awaited client call. Built
// by VelmarisCorePlatform::connect; tests may build it over another client.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/robot_platform.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/motion_planner.h"
#include "features/statistics_provider/statistics_provider.h"
#include "features/sweep_motion_planner/sweep_motion_planner.h"
#include "features/system_resource/system_resource.h"
#include "vexa/robot_platforms/detail/platform/velmaris_platform_calls.h"
#include "vexa/robot_platforms/detail/velmaris_records_fwd.h"

namespace vexa::features {
class DiagnosisProvider;
class MovementController;
}  // namespace vexa::features

namespace vexa::robot_platforms {
class CustomerLogReceiver;
namespace objects {
class CompositeMap;
class SystemEventProvider;
}  // namespace objects
}  // namespace vexa::robot_platforms

namespace vexa::robot_platforms::detail {

class VelmarisTcpClient;

class VelmarisCorePlatformImpl : public core::detail::RobotPlatformImpl,
                                 public VelmarisPlatformCalls {
public:
    typedef features::location_provider::RectangleF RectangleF;

    // A line-protocol client, not yet connected, and the features over it; sends nothing.
    VelmarisCorePlatformImpl();
    // The features and the platform's own operations over `client`, without a line-protocol
    // client: connect throws ConnectionFailException, disconnect only finalises the system
    // resource. For tests over a stand-in client.
    explicit VelmarisCorePlatformImpl(boost::shared_ptr<VelmarisAsyncClient> client);
    ~VelmarisCorePlatformImpl() override;

    // Waits up to `timeoutMs` for the connection; see VelmarisCorePlatform::connect.
    void connect(const std::string& host, int port, int timeoutMs);
    // Stops the system resource's clock thread and closes the client, which fails every pending
    // request. The features and the client stay; it may be called again.
    void disconnect();

    features::ArtifactProvider getArtifactProvider() const { return artifactProvider_; }
    features::LocationProvider getLocationProvider() const { return locationProvider_; }
    features::MotionPlanner getMotionPlanner() const { return motionPlanner_; }
    features::SweepMotionPlanner getSweepMotionPlanner() const { return sweepMotionPlanner_; }
    features::SystemResource getSystemResource() const { return systemResource_; }
    features::ImpactSensor getImpactSensor() const { return impactSensor_; }
    features::StatisticsProvider getStatisticsProvider() const { return statisticsProvider_; }
    // Empty when built over another client.
    boost::shared_ptr<VelmarisTcpClient> getTcpClient() const { return tcpClient_; }
    // The seven features, in the order of the getters above.
    std::vector<core::Feature> getFeatures() override;

    // New side services over the client, each keeping it alive
    // (velmaris_core_platform_side_services.cpp).
    boost::shared_ptr<features::DiagnosisProvider> createDiagnosisProvider();
    boost::shared_ptr<features::MovementController> createMovementController();
    boost::shared_ptr<CustomerLogReceiver> createCustomerLogReceiver();
    // Over a new diagnosis provider, with its own subscription; sends nothing yet.
    boost::shared_ptr<robot_platforms::objects::SystemEventProvider> createSystemEventProvider(
        int timeoutInSeconds);

    // Manual relocalisation, the firmware update and the composite map: VelmarisPlatformCalls.
    // One awaited call each (setNeighborRobots waits 5 s, the other 30 s).
    void setNeighborRobots(const std::vector<message::schedule::NeighborRobotInfo>& robots);
    std::string getRobotFeaturesInfo();

    // Operations of the system-resource feature that its handle does not offer.
    std::vector<core::DisabledSensorMaskData> getDisabledSensorsMaskData();
    bool setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks);
    std::vector<core::SensorBriefInfo> getSensorsBriefInfo();
    std::string getBinaryConfig();
    std::string getRobotConfig();
    bool updateBinaryConfig(const Json::Value& config);
    bool updateRobotConfig(const Json::Value& config);
    void sendInternalEvent(const features::InternalEventMessage& message);

private:
    explicit VelmarisCorePlatformImpl(const boost::shared_ptr<VelmarisTcpClient>& tcpClient);
    // `client` carries the requests; `tcpClient` is the same object, or empty.
    VelmarisCorePlatformImpl(const boost::shared_ptr<VelmarisTcpClient>& tcpClient,
                             const boost::shared_ptr<VelmarisAsyncClient>& client);

    boost::shared_ptr<features::detail::SystemResourceImpl> systemResourceImpl_() const;

    // The features are built in this order and destroyed in the reverse one.
    const boost::shared_ptr<VelmarisTcpClient> tcpClient_;
    const features::ArtifactProvider artifactProvider_;
    const features::LocationProvider locationProvider_;
    const features::MotionPlanner motionPlanner_;
    const features::SweepMotionPlanner sweepMotionPlanner_;
    const features::SystemResource systemResource_;
    const features::ImpactSensor impactSensor_;
    const features::StatisticsProvider statisticsProvider_;
};

}  // namespace vexa::robot_platforms::detail
