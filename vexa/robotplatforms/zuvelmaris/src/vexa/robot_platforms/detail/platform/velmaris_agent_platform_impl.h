// What a VelmarisAgentPlatform holds: the REST client, the six features built over it (no
// sweeping) and the operations the platform carries out itself, each one awaited client call.
// Built by VelmarisAgentPlatform::connect; tests may build it over a client of their own.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/motion_planner.h"
#include "features/statistics_provider/statistics_provider.h"
#include "features/system_resource/system_resource.h"
#include "vexa/robot_platforms/detail/platform/velmaris_platform_calls.h"

namespace vexa::robot_platforms::detail {

class VelmarisHttpsClient;
namespace objects {
struct ScheduledTask;
}

class VelmarisAgentPlatformImpl : public VelmarisPlatformCalls {
public:
    typedef objects::ScheduledTask ScheduledTask;

    // A REST client with TLS verification on (system CA store, or VEXA_HTTPS_CA_FILE) and the
    // features over it; nothing is started or sent.
    VelmarisAgentPlatformImpl();
    // The same over `client`, for example one that trusts a CA bundle of its own.
    explicit VelmarisAgentPlatformImpl(const boost::shared_ptr<VelmarisHttpsClient>& client);
    // The features and the platform's own operations over a stand-in client, for tests: connect
    // and the scheduled tasks throw ConnectionFailException, disconnect does nothing.
    explicit VelmarisAgentPlatformImpl(const boost::shared_ptr<VelmarisAsyncClient>& client);
    virtual ~VelmarisAgentPlatformImpl();

    // Records host and port on the client and starts its worker; sends nothing.
    void connect(const std::string& host, int port);
    // Closes the client: requests under way end with an error, later ones fail at once. The
    // features stay; it may be called again.
    void disconnect();

    features::ArtifactProvider getArtifactProvider() const { return artifactProvider_; }
    features::LocationProvider getLocationProvider() const { return locationProvider_; }
    features::MotionPlanner getMotionPlanner() const { return motionPlanner_; }
    features::SystemResource getSystemResource() const { return systemResource_; }
    features::ImpactSensor getImpactSensor() const { return impactSensor_; }
    // Empty when built over a stand-in client.
    boost::shared_ptr<VelmarisHttpsClient> getHttpsClient() const { return httpsClient_; }
    // Artifacts, location, motion, system resource, impact sensors, statistics.
    virtual std::vector<core::Feature> getFeatures();

    // The controller's scheduled tasks, one awaited call each (30 s). updateScheduledTask answers
    // the task as the controller stored it.
    bool addScheduledTask(const ScheduledTask& task);
    bool deleteScheduledTask(int id);
    ScheduledTask getScheduledTask(int id);
    ScheduledTask updateScheduledTask(const ScheduledTask& task);
    std::vector<ScheduledTask> getScheduledTasks();

private:
    VelmarisAgentPlatformImpl(const boost::shared_ptr<VelmarisHttpsClient>& httpsClient,
                              const boost::shared_ptr<VelmarisAsyncClient>& client);

    // Awaits a REST-only operation of the client (30 s), with the result type taken from the
    // operation; throws ConnectionFailException over a stand-in client.
    template <class Operation, class... Args>
    auto call(Operation operation, const Args&... args) const;

    // The features are built in this order and destroyed in the reverse one.
    const boost::shared_ptr<VelmarisHttpsClient> httpsClient_;
    const features::ArtifactProvider artifactProvider_;
    const features::LocationProvider locationProvider_;
    const features::MotionPlanner motionPlanner_;
    const features::SystemResource systemResource_;
    const features::ImpactSensor impactSensor_;
    const features::StatisticsProvider statisticsProvider_;
};

}  // namespace vexa::robot_platforms::detail
