// The action that stands for none: what the factory makes of a record that names no known action.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "actions/move_action.h"

namespace vexa::robot_platforms::detail {

class VelmarisAsyncClient;

// What a record without a known action turns into: finished at once, answers everything
// locally and never asks the controller.
class VelmarisEmptyActionImpl : public actions::detail::MoveActionImpl {
public:
    explicit VelmarisEmptyActionImpl(const boost::shared_ptr<VelmarisAsyncClient>& client);

    core::ActionStatus getStatus() override { return core::ActionStatusFinished; }
    // The text a finished sweep reports.
    std::string getStage() override;
    float getProgress() override { return 0; }
    void cancel() override {}
    core::ActionStatus waitUntilDone() override { return core::ActionStatusFinished; }
    bool isEmpty() const override { return true; }
    std::int32_t getActionId() override { return 0; }
    std::string getActionName() override { return std::string(); }
    std::string getReason() override { return std::string(); }
    features::motion_planner::Path getRemainingPath() override;
    features::motion_planner::Path getRemainingMilestones() override;
    int getRunTime() override { return 0; }

private:
    const boost::shared_ptr<VelmarisAsyncClient> client_;
};

}  // namespace vexa::robot_platforms::detail
