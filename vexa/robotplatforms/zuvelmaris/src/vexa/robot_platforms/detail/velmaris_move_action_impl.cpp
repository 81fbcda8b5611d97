/*
 * Implements the move-action queries by turning each asynchronous client call into a blocking one.
 * Every getter passes the matching VelmarisAsyncClient method, the client and the action's id to
 * await_request with kRequestTimeoutMs, and returns its result. waitUntilDone builds on getStatus
 * and polls once a second until the controller reports a final state. The template is compiled in
 * this source for three action bases.
 */
#include "vexa/robot_platforms/detail/velmaris_move_action_impl.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "vexa/robot_platforms/detail/await_request.h"

namespace vexa::robot_platforms::detail {
namespace {

const boost::chrono::milliseconds kStatusPollInterval(1000);

// Finished, stopped and error end the wait; any other status keeps the polling going.
bool is_final(core::ActionStatus status) {
    return status == core::ActionStatusFinished || status == core::ActionStatusStopped ||
           status == core::ActionStatusError;
}

}  // namespace

template <class Base>
VelmarisMoveActionBase<Base>::VelmarisMoveActionBase(
    const boost::shared_ptr<VelmarisAsyncClient>& client, std::uint32_t actionId,
    const std::string& actionName)
    : client_(client), actionId_(actionId), actionName_(actionName) {}

template <class Base>
core::ActionStatus VelmarisMoveActionBase<Base>::getStatus() {
    return await_request<core::ActionStatus>(
        kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetStatus, client_, actionId_);
}

template <class Base>
std::string VelmarisMoveActionBase<Base>::getStage() {
    return await_request<std::string>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetStage,
                                      client_, actionId_);
}

template <class Base>
void VelmarisMoveActionBase<Base>::cancel() {
    await_request<Void>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncCancel, client_, actionId_);
}

// Sets no overall deadline of its own: it returns only once a final status arrives, and each pass
// costs one status request plus a one-second sleep.
template <class Base>
core::ActionStatus VelmarisMoveActionBase<Base>::waitUntilDone() {
    for (;;) {
        const core::ActionStatus status = getStatus();
        if (is_final(status)) {
            return status;
        }
        boost::this_thread::sleep_for(kStatusPollInterval);
    }
}

template <class Base>
std::string VelmarisMoveActionBase<Base>::getReason() {
    return await_request<std::string>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetActionReason,
                                      client_, actionId_);
}

template <class Base>
features::motion_planner::Path VelmarisMoveActionBase<Base>::getRemainingPath() {
    return await_request<features::motion_planner::Path>(
        kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetRemainingPath, client_, actionId_);
}

template <class Base>
features::motion_planner::Path VelmarisMoveActionBase<Base>::getRemainingMilestones() {
    return await_request<features::motion_planner::Path>(
        kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetRemainingMilestones, client_, actionId_);
}

template <class Base>
int VelmarisMoveActionBase<Base>::getRunTime() {
    return await_request<int>(kRequestTimeoutMs, &VelmarisAsyncClient::asyncGetRunTime, client_,
                              actionId_);
}

// These explicit instantiations let the member definitions stay in this source; a move action
// built on any other base has no definitions to link against.
template class VelmarisMoveActionBase<actions::detail::MoveActionImpl>;
template class VelmarisMoveActionBase<actions::detail::SweepMoveActionImpl>;
template class VelmarisMoveActionBase<actions::detail::VelocityControlMoveActionImpl>;

}  // namespace vexa::robot_platforms::detail
