/*
 * Implements the move operations shared by all action kinds. Every query forwards one
 * asynchronous-client method with the action's id through VelmarisClientCalls::call, and
 * waitUntilDone polls getStatus until a final status appears. The template is explicitly
 * instantiated here for the plain, sweep and velocity-control interfaces, so its member
 * definitions can stay out of the header.
 */
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {
namespace {

const boost::chrono::milliseconds kStatusPollInterval(1000);

// Finished, stopped and error end the wait; every other status keeps it polling.
bool is_final(core::ActionStatus status) {
    return status == core::ActionStatusFinished || status == core::ActionStatusStopped ||
           status == core::ActionStatusError;
}

}  // namespace

template <class Base>
VelmarisMoveActionBase<Base>::VelmarisMoveActionBase(
    const boost::shared_ptr<VelmarisAsyncClient>& client, std::uint32_t actionId,
    const std::string& actionName)
    : VelmarisClientCalls(client), actionId_(actionId), actionName_(actionName) {}

template <class Base>
core::ActionStatus VelmarisMoveActionBase<Base>::getStatus() {
    // A failed request comes out of call as an exception, not as a status.
    return call(&VelmarisAsyncClient::asyncGetStatus, actionId_);
}

template <class Base>
std::string VelmarisMoveActionBase<Base>::getStage() {
    return call(&VelmarisAsyncClient::asyncGetStage, actionId_);
}

template <class Base>
void VelmarisMoveActionBase<Base>::cancel() {
    call(&VelmarisAsyncClient::asyncCancel, actionId_);
}

template <class Base>
core::ActionStatus VelmarisMoveActionBase<Base>::waitUntilDone() {
    for (;;) {
        const core::ActionStatus status = getStatus();
        if (is_final(status)) {
            return status;
        }
        // The pause comes after the first query, so an action that has already finished returns
        // without waiting. Each further round costs one request plus 1000 ms.
        boost::this_thread::sleep_for(kStatusPollInterval);
    }
}

template <class Base>
std::string VelmarisMoveActionBase<Base>::getReason() {
    return call(&VelmarisAsyncClient::asyncGetActionReason, actionId_);
}

template <class Base>
features::motion_planner::Path VelmarisMoveActionBase<Base>::getRemainingPath() {
    return call(&VelmarisAsyncClient::asyncGetRemainingPath, actionId_);
}

template <class Base>
features::motion_planner::Path VelmarisMoveActionBase<Base>::getRemainingMilestones() {
    return call(&VelmarisAsyncClient::asyncGetRemainingMilestones, actionId_);
}

template <class Base>
int VelmarisMoveActionBase<Base>::getRunTime() {
    return call(&VelmarisAsyncClient::asyncGetRunTime, actionId_);
}

// Each action kind that derives from the base needs its line here, because the member definitions
// exist only in this file; a kind without one fails to link.
template class VelmarisMoveActionBase<actions::detail::MoveActionImpl>;
template class VelmarisMoveActionBase<actions::detail::SweepMoveActionImpl>;
template class VelmarisMoveActionBase<actions::detail::VelocityControlMoveActionImpl>;

}  // namespace vexa::robot_platforms::detail
