/*
 * Implements the REST platform's system-resource feature as thin forwarding. The constructor hands
 * the client and the service-put sender to the core feature. The life-cycle calls succeed without
 * touching the controller, and each reading goes through the inherited call helper.
 */
#include "vexa/robot_platforms/detail/features/velmaris_agent_system_resource_impl.h"

#include <utility>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

VelmarisAgentSystemResourceImpl::VelmarisAgentSystemResourceImpl(
    boost::shared_ptr<VelmarisAsyncClient> client, ServicePutSender sendServicePut)
    : VelmarisSystemResourceImpl(std::move(client), std::move(sendServicePut)) {}

VelmarisAgentSystemResourceImpl::~VelmarisAgentSystemResourceImpl() {}

bool VelmarisAgentSystemResourceImpl::initialize() {
    return true;
}

bool VelmarisAgentSystemResourceImpl::finalize() {
    return true;
}

// Each getter passes one client operation and no further arguments, so reading all four values
// costs four separate requests to the controller.
int VelmarisAgentSystemResourceImpl::getBatteryPercentage() {
    return call(&VelmarisAsyncClient::asyncGetBatteryPercentage);
}

bool VelmarisAgentSystemResourceImpl::getBatteryIsCharging() {
    return call(&VelmarisAsyncClient::asyncGetBatteryIsCharging);
}

bool VelmarisAgentSystemResourceImpl::getDCIsConnected() {
    return call(&VelmarisAsyncClient::asyncGetDCIsConnected);
}

int VelmarisAgentSystemResourceImpl::getBoardTemperature() {
    return call(&VelmarisAsyncClient::asyncGetBoardTemperature);
}

}  // namespace vexa::robot_platforms::detail
