/*
 * Builds the line-protocol platform. Its constructors delegate to one private constructor, which
 * takes the TCP client (possibly empty) and the async client that the seven features and the
 * inherited VelmarisPlatformCalls operations run over. connect awaits the TCP client's
 * asynchronous connect within the caller's time-out and closes the client on any failure except an
 * existing connection. disconnect finalises the system resource before closing. The remaining
 * operations either make one awaited client call, or forward to the system-resource feature's
 * implementation, which is reached by casting its handle.
 */
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "message/schedule/neighbor_robot_info.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/features/velmaris_artifact_provider_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_impact_sensor_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_location_provider_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_motion_planner_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_statistics_provider_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_sweep_motion_planner_impl.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_service_put.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

// Setting the neighbours gives up sooner than the other requests.
constexpr int kNeighborRobotsTimeoutMs = 5000;

}  // namespace

// The new shared_ptr<VelmarisTcpClient> is an exact match for the private const-reference
// constructor, so that one is chosen, and it passes the client as both TCP and async client.
VelmarisCorePlatformImpl::VelmarisCorePlatformImpl()
    : VelmarisCorePlatformImpl(boost::make_shared<VelmarisTcpClient>()) {}

// The empty TCP pointer is what connect and disconnect test; the features and the platform's own
// calls still run over `client`.
VelmarisCorePlatformImpl::VelmarisCorePlatformImpl(boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisCorePlatformImpl(boost::shared_ptr<VelmarisTcpClient>(), client) {}

VelmarisCorePlatformImpl::VelmarisCorePlatformImpl(
    const boost::shared_ptr<VelmarisTcpClient>& tcpClient)
    : VelmarisCorePlatformImpl(tcpClient, tcpClient) {}

// The members are initialised in declaration order, so tcpClient_ is set before any feature is
// built. The system resource also receives send_service_put as a function pointer.
VelmarisCorePlatformImpl::VelmarisCorePlatformImpl(
    const boost::shared_ptr<VelmarisTcpClient>& tcpClient,
    const boost::shared_ptr<VelmarisAsyncClient>& client)
    : VelmarisPlatformCalls(client),
      tcpClient_(tcpClient),
      artifactProvider_(boost::make_shared<VelmarisArtifactProviderImpl>(client)),
      locationProvider_(boost::make_shared<VelmarisLocationProviderImpl>(client)),
      motionPlanner_(boost::make_shared<VelmarisMotionPlannerImpl>(client)),
      sweepMotionPlanner_(boost::make_shared<VelmarisSweepMotionPlannerImpl>(client)),
      systemResource_(boost::make_shared<VelmarisSystemResourceImpl>(client, &send_service_put)),
      impactSensor_(boost::make_shared<VelmarisImpactSensorImpl>(client)),
      statisticsProvider_(boost::make_shared<VelmarisStatisticsProviderImpl>(client)) {}

VelmarisCorePlatformImpl::~VelmarisCorePlatformImpl() {}

void VelmarisCorePlatformImpl::connect(const std::string& host, int port, int timeoutMs) {
    if (!tcpClient_) {
        throw ConnectionFailException("no line-protocol client to connect");
    }
    // A failed connect closes the client: requests queued for the connection (the clock thread's
    // first query, made before the host was known) then fail at once instead of holding the
    // platform's release, and the caller's time-out with it, until their own waits end.
    try {
        // awaitFor runs the bound asyncConnect, supplying its completion as the placeholder, and
        // waits up to timeoutMs for it. Failures arrive as the exceptions caught below.
        system::util::awaitFor<Void, VelmarisErrorHandler>(
            timeoutMs, boost::bind(&VelmarisTcpClient::asyncConnect, tcpClient_, host, port,
                                   boost::placeholders::_1));
    } catch (const RequestTimeOutException&) {
        // Closed before the exception is replaced, so the caller gets ConnectionTimeOutException
        // rather than RequestTimeOutException, and the client is left closed.
        tcpClient_->close();
        // However the time ran out, the caller asked for a connection within its time-out.
        throw ConnectionTimeOutException("connection timeout");
    } catch (const AlreadyConnectedException&) {
        throw;  // the connection made before stays up
    } catch (...) {
        // Any other exception also closes the client, and is then rethrown unchanged.
        tcpClient_->close();
        throw;
    }
}

void VelmarisCorePlatformImpl::disconnect() {
    systemResource_.finalize();
    if (tcpClient_) {
        tcpClient_->close();
    }
}

std::vector<core::Feature> VelmarisCorePlatformImpl::getFeatures() {
    return {artifactProvider_, locationProvider_, motionPlanner_,     sweepMotionPlanner_,
            systemResource_,   impactSensor_,     statisticsProvider_};
}

// callWithin uses kNeighborRobotsTimeoutMs (5000 ms) instead of the usual wait. The client's
// completion for this command carries Void, so nothing is returned.
void VelmarisCorePlatformImpl::setNeighborRobots(
    const std::vector<message::schedule::NeighborRobotInfo>& robots) {
    callWithin(kNeighborRobotsTimeoutMs, &VelmarisAsyncClient::asyncSetNeighborRobots, robots);
}

// The reply arrives as a string, through the client's Completion<std::string>, and is handed back
// as it came.
std::string VelmarisCorePlatformImpl::getRobotFeaturesInfo() {
    return call(&VelmarisAsyncClient::asyncGetRobotFeaturesInfo);
}

// These eight forwarders all reach the SystemResourceImpl that systemResource_ wraps, so they
// share its state with the handle returned by getSystemResource.
std::vector<core::DisabledSensorMaskData> VelmarisCorePlatformImpl::getDisabledSensorsMaskData() {
    return systemResourceImpl_()->getDisabledSensorsMaskData();
}

bool VelmarisCorePlatformImpl::setSensorMask(const std::vector<core::SensorMaskCtrlData>& masks) {
    return systemResourceImpl_()->setSensorMask(masks);
}

std::vector<core::SensorBriefInfo> VelmarisCorePlatformImpl::getSensorsBriefInfo() {
    return systemResourceImpl_()->getSensorsBriefInfo();
}

std::string VelmarisCorePlatformImpl::getBinaryConfig() {
    return systemResourceImpl_()->getBinaryConfig();
}

std::string VelmarisCorePlatformImpl::getRobotConfig() {
    return systemResourceImpl_()->getRobotConfig();
}

bool VelmarisCorePlatformImpl::updateBinaryConfig(const Json::Value& config) {
    return systemResourceImpl_()->updateBinaryConfig(config);
}

bool VelmarisCorePlatformImpl::updateRobotConfig(const Json::Value& config) {
    return systemResourceImpl_()->updateRobotConfig(config);
}

void VelmarisCorePlatformImpl::sendInternalEvent(const features::InternalEventMessage& message) {
    systemResourceImpl_()->sendInternalEvent(message);
}

// static_pointer_cast returns a new shared pointer that shares ownership with the handle's
// implementation.
boost::shared_ptr<features::detail::SystemResourceImpl>
VelmarisCorePlatformImpl::systemResourceImpl_() const {
    // Built by the constructor and never replaced, so the cast always succeeds.
    return boost::static_pointer_cast<features::detail::SystemResourceImpl>(
        systemResource_.getImpl());
}

}  // namespace vexa::robot_platforms::detail
