/*
 * Builds the REST platform. Its constructors delegate down to one private constructor, which takes
 * the HTTPS client (possibly empty) and the async client that the six features and the inherited
 * VelmarisPlatformCalls operations run over. connect and disconnect act only on the HTTPS client.
 * The scheduled-task operations go through the private call template, which refuses an empty HTTPS
 * client before it awaits the client's operation with the request time-out. The features are made
 * once, in the constructor, and getFeatures builds its list from those same member handles.
 */
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"

#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/detail/features/velmaris_agent_system_resource_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_artifact_provider_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_impact_sensor_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_location_provider_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_motion_planner_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_statistics_provider_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {

// The new client serves as both the HTTPS client and the async client, because the one-argument
// HTTPS constructor below passes it twice.
VelmarisAgentPlatformImpl::VelmarisAgentPlatformImpl()
    : VelmarisAgentPlatformImpl(boost::make_shared<VelmarisHttpsClient>()) {}

VelmarisAgentPlatformImpl::VelmarisAgentPlatformImpl(
    const boost::shared_ptr<VelmarisHttpsClient>& client)
    : VelmarisAgentPlatformImpl(client, client) {}

VelmarisAgentPlatformImpl::VelmarisAgentPlatformImpl(
    const boost::shared_ptr<VelmarisAsyncClient>& client)
    : VelmarisAgentPlatformImpl(boost::shared_ptr<VelmarisHttpsClient>(), client) {}

// The members are initialised in declaration order, so httpsClient_ is set before any feature is
// built. Each feature gets its own shared reference to `client`, and the system resource also
// receives send_service_put as a function pointer.
VelmarisAgentPlatformImpl::VelmarisAgentPlatformImpl(
    const boost::shared_ptr<VelmarisHttpsClient>& httpsClient,
    const boost::shared_ptr<VelmarisAsyncClient>& client)
    : VelmarisPlatformCalls(client),
      httpsClient_(httpsClient),
      artifactProvider_(boost::make_shared<VelmarisArtifactProviderImpl>(client)),
      locationProvider_(boost::make_shared<VelmarisLocationProviderImpl>(client)),
      motionPlanner_(boost::make_shared<VelmarisMotionPlannerImpl>(client)),
      systemResource_(
          boost::make_shared<VelmarisAgentSystemResourceImpl>(client, &send_service_put)),
      impactSensor_(boost::make_shared<VelmarisImpactSensorImpl>(client)),
      statisticsProvider_(boost::make_shared<VelmarisStatisticsProviderImpl>(client)) {}

VelmarisAgentPlatformImpl::~VelmarisAgentPlatformImpl() {}

void VelmarisAgentPlatformImpl::connect(const std::string& host, int port) {
    if (!httpsClient_) {
        throw ConnectionFailException("no HTTPS client to connect");
    }
    httpsClient_->fakeConnect(host, port);
}

void VelmarisAgentPlatformImpl::disconnect() {
    if (httpsClient_) {
        httpsClient_->close();
    }
}

// Each member handle is converted to core::Feature. The vector is rebuilt on every call, but
// always from the same six members, in this order.
std::vector<core::Feature> VelmarisAgentPlatformImpl::getFeatures() {
    return {artifactProvider_, locationProvider_, motionPlanner_,
            systemResource_,   impactSensor_,     statisticsProvider_};
}

// Defined in this file and used only by the scheduled-task methods here. The return type is
// deduced from awaitCall, and each caller's declared return type, for example bool for
// addScheduledTask, receives that result.
template <class Operation, class... Args>
auto VelmarisAgentPlatformImpl::call(Operation operation, const Args&... args) const {
    if (!httpsClient_) {
        throw ConnectionFailException("no HTTPS client");
    }
    return awaitCall(kRequestTimeoutMs, httpsClient_, operation, args...);
}

// Each scheduled-task method passes a VelmarisHttpsClient member function and its arguments. call
// runs it on httpsClient_, not on the async client the features use.
bool VelmarisAgentPlatformImpl::addScheduledTask(const ScheduledTask& task) {
    return call(&VelmarisHttpsClient::asyncAddScheduledTask, task);
}

bool VelmarisAgentPlatformImpl::deleteScheduledTask(int id) {
    return call(&VelmarisHttpsClient::asyncDeleteScheduledTask, id);
}

VelmarisAgentPlatformImpl::ScheduledTask VelmarisAgentPlatformImpl::getScheduledTask(int id) {
    return call(&VelmarisHttpsClient::asyncGetScheduledTask, id);
}

VelmarisAgentPlatformImpl::ScheduledTask VelmarisAgentPlatformImpl::updateScheduledTask(
    const ScheduledTask& task) {
    return call(&VelmarisHttpsClient::asyncUpdateScheduledTask, task);
}

std::vector<VelmarisAgentPlatformImpl::ScheduledTask>
VelmarisAgentPlatformImpl::getScheduledTasks() {
    return call(&VelmarisHttpsClient::asyncGetScheduledTasks);
}

}  // namespace vexa::robot_platforms::detail
