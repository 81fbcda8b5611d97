// The platform's actions over the asynchronous client. Each query is one awaited request about
// the action's id (30000 ms; setVelocity 1000 ms) and nothing is cached: the action's state lives
// on the controller. An action keeps its client alive, so it stays usable after the platform let
// go of the client; its requests then fail as the client reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

namespace vexa::robot_platforms::detail {

// The move operations, for every kind of action: Base is the action interface the kind
// implements. An id of 0 stands for no action, yet its queries are still sent.
template <class Base>
class VelmarisMoveActionBase : public Base, protected VelmarisClientCalls {
public:
    VelmarisMoveActionBase(const boost::shared_ptr<VelmarisAsyncClient>& client,
                           std::uint32_t actionId, const std::string& actionName);

    core::ActionStatus getStatus() override;
    std::string getStage() override;
    // The controller reports no progress.
    float getProgress() override { return 0; }
    void cancel() override;
    // Polls the status every 1000 ms on the calling thread until it is finished, stopped or in
    // error, and returns it. No overall limit; a failed poll throws.
    core::ActionStatus waitUntilDone() override;
    bool isEmpty() const override { return actionId_ == 0; }
    std::int32_t getActionId() override { return static_cast<std::int32_t>(actionId_); }
    std::string getActionName() override { return actionName_; }
    std::string getReason() override;
    features::motion_planner::Path getRemainingPath() override;
    features::motion_planner::Path getRemainingMilestones() override;
    int getRunTime() override;

protected:
    const std::uint32_t actionId_;
    const std::string actionName_;
};

class VelmarisMoveActionImpl : public VelmarisMoveActionBase<actions::detail::MoveActionImpl> {
public:
    using VelmarisMoveActionBase::VelmarisMoveActionBase;
};

// Instantiated once, with the move operations, in velmaris_move_action_impl.cpp.
extern template class VelmarisMoveActionBase<actions::detail::MoveActionImpl>;

}  // namespace vexa::robot_platforms::detail
