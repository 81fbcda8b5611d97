/*
 * Tests the Velmaris action implementations against FakeAsyncClient, whose handlers are installed
 * per operation with on() and which fails any operation that has no handler. The tests check that
 * move, sweep and velocity-control implementations forward each query with their action id. They
 * check that controller error codes become platform exceptions and that the empty implementation
 * answers every query locally. Other tests cover the sweep-only and velocity requests, the
 * one-second limit on an unanswered velocity command, and how waitUntilDone polls the status once
 * per second until it sees a final status or a failed poll.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/detail/actions/velmaris_empty_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_move_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_sweep_action_impl.h"
#include "vexa/robot_platforms/detail/actions/velmaris_velocity_control_move_action_impl.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace lp = features::location_provider;
using features::motion_planner::Path;
using vexa::test::FakeAsyncClient;
// Completion for operations with no value; the handler reports only its error code.
typedef FakeAsyncClient::Completion<Void> VoidCompletion;

// A default-constructed error code, passed to completions as success.
const boost::system::error_code kSuccess;

class VelmarisActionTest : public testing::Test {
protected:
    // Answers each action query with a value that names the action id it was asked about.
    void answerQueriesAboutTheId() {
        // Each handler derives its answer from the id, so a result shows which id was asked. For
        // id 3 this gives status 3, "stage of 3", run time 30, a remaining path of 3 points and
        // milestones of 4.
        client_->on(
            &VelmarisAsyncClient::asyncGetStatus,
            [](const unsigned int& id, FakeAsyncClient::Completion<core::ActionStatus> done) {
                done(kSuccess, static_cast<core::ActionStatus>(id));
            });
        client_->on(&VelmarisAsyncClient::asyncGetStage,
                    [](const unsigned int& id, FakeAsyncClient::Completion<std::string> done) {
                        done(kSuccess, "stage of " + std::to_string(id));
                    });
        client_->on(&VelmarisAsyncClient::asyncGetActionReason,
                    [](const unsigned int& id, FakeAsyncClient::Completion<std::string> done) {
                        done(kSuccess, "reason of " + std::to_string(id));
                    });
        client_->on(&VelmarisAsyncClient::asyncGetRunTime,
                    [](const unsigned int& id, FakeAsyncClient::Completion<int> done) {
                        done(kSuccess, static_cast<int>(id) * 10);
                    });
        client_->on(&VelmarisAsyncClient::asyncGetRemainingPath,
                    [](const unsigned int& id, FakeAsyncClient::Completion<Path> done) {
                        done(kSuccess, Path(std::vector<core::Location>(id)));
                    });
        client_->on(&VelmarisAsyncClient::asyncGetRemainingMilestones,
                    [](const unsigned int& id, FakeAsyncClient::Completion<Path> done) {
                        done(kSuccess, Path(std::vector<core::Location>(id + 1)));
                    });
        client_->on(&VelmarisAsyncClient::asyncCancel,
                    [this](const unsigned int& id, VoidCompletion done) {
                        cancelled_.push_back(id);
                        done(kSuccess);
                    });
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    std::vector<unsigned int> cancelled_;
};

// The move queries, through each kind of action that carries them.
TEST_F(VelmarisActionTest, MoveQueriesAskAboutTheActionsId) {
    answerQueriesAboutTheId();
    // All three implementations share id 3 and the same handlers, so the loop expects the same
    // answers from each.
    const boost::shared_ptr<actions::detail::MoveActionImpl> impls[] = {
        boost::make_shared<VelmarisMoveActionImpl>(client_, 3, "MoveAction"),
        boost::make_shared<VelmarisSweepActionImpl>(client_, 3, "SweepAction"),
        boost::make_shared<VelmarisVelocityControlMoveActionImpl>(client_, 3,
                                                                  "VelocityControlAction")};
    for (const auto& impl : impls) {
        SCOPED_TRACE(impl->getActionName());
        EXPECT_EQ(impl->getStatus(), 3);
        EXPECT_EQ(impl->getStage(), "stage of 3");
        EXPECT_EQ(impl->getReason(), "reason of 3");
        EXPECT_EQ(impl->getRunTime(), 30);
        EXPECT_EQ(impl->getRemainingPath().getPoints().size(), 3u);
        EXPECT_EQ(impl->getRemainingMilestones().getPoints().size(), 4u);
        // No progress handler is installed, so this 0 comes without a request; the id and
        // emptiness likewise come from the implementation itself.
        EXPECT_EQ(impl->getProgress(), 0);
        EXPECT_EQ(impl->getActionId(), 3);
        EXPECT_FALSE(impl->isEmpty());
        impl->cancel();
    }
    // One cancel request per implementation, each carrying id 3.
    EXPECT_EQ(cancelled_, (std::vector<unsigned int>{3, 3, 3}));
}

TEST_F(VelmarisActionTest, ControllerFailuresSurfaceAsPlatformExceptions) {
    VelmarisMoveActionImpl impl(client_, 3, "MoveAction");
    // With no handler installed the fake fails the request, which surfaces as
    // UnsupportedCommandException.
    EXPECT_THROW(impl.getStatus(), UnsupportedCommandException);
    // A handler that fails with the operation_fail code maps to OperationFailException.
    client_->on(&VelmarisAsyncClient::asyncGetRunTime,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::operation_fail)));
    EXPECT_THROW(impl.getRunTime(), OperationFailException);
}

// Id 0 makes isEmpty true, yet queries still reach the controller, as the answer "stage of 0"
// shows.
TEST_F(VelmarisActionTest, ActionWithIdZeroIsEmptyButStillAsks) {
    answerQueriesAboutTheId();
    VelmarisMoveActionImpl impl(client_, 0, "MoveAction");
    EXPECT_TRUE(impl.isEmpty());
    EXPECT_EQ(impl.getStage(), "stage of 0");
}

TEST_F(VelmarisActionTest, EmptyActionAnswersEverythingWithoutAsking) {
    // Every operation of the fake refuses, so any request would throw.
    VelmarisEmptyActionImpl impl(client_);
    // Status, stage and wait all report a finished action; the stage equals both the text
    // "ActionComplete" and SweepStage::complete.
    EXPECT_EQ(impl.getStatus(), core::ActionStatusFinished);
    EXPECT_EQ(impl.getStage(), "ActionComplete");
    EXPECT_EQ(impl.getStage(), SweepStage::complete);
    EXPECT_EQ(impl.waitUntilDone(), core::ActionStatusFinished);
    EXPECT_NO_THROW(impl.cancel());
    EXPECT_TRUE(impl.isEmpty());
    EXPECT_EQ(impl.getActionId(), 0);
    EXPECT_EQ(impl.getActionName(), "");
    EXPECT_EQ(impl.getReason(), "");
    EXPECT_EQ(impl.getRunTime(), 0);
    EXPECT_EQ(impl.getProgress(), 0);
    EXPECT_TRUE(impl.getRemainingPath().getPoints().empty());
    EXPECT_TRUE(impl.getRemainingMilestones().getPoints().empty());
}

// Each request is logged with its map type, its kind and, for a map, the width of the area, so the
// expected list fixes what is sent and in what order. getAvailableSweepMaps has no handler and so
// answers locally with one bitmap type.
TEST_F(VelmarisActionTest, SweepQueriesAskForTheSweepMapWhateverTheType) {
    std::vector<std::string> asked;
    client_->on(&VelmarisAsyncClient::asyncGetMap,
                [&](const lp::MapType& type, const lp::RectangleF& area, const lp::MapKind& kind,
                    FakeAsyncClient::Completion<lp::Map> done) {
                    asked.push_back("map " + std::to_string(type) + " kind " +
                                    std::to_string(kind) + " width " +
                                    std::to_string(static_cast<int>(area.width())));
                    done(kSuccess, lp::Map());
                });
    client_->on(
        &VelmarisAsyncClient::asyncGetKnownArea,
        [&](const lp::MapType& type, const lp::MapKind& kind,
            FakeAsyncClient::Completion<lp::RectangleF> done) {
            asked.push_back("area " + std::to_string(type) + " kind " + std::to_string(kind));
            // The fourth component, 4, is the height checked below.
            done(kSuccess, lp::RectangleF(1, 2, 3, 4));
        });
    client_->on(&VelmarisAsyncClient::asyncGetSweepTimeById,
                [](const unsigned int& id, FakeAsyncClient::Completion<int> done) {
                    done(kSuccess, static_cast<int>(id) + 100);
                });
    client_->on(&VelmarisAsyncClient::asyncGetSweepAreaById,
                [](const unsigned int& id, FakeAsyncClient::Completion<float> done) {
                    done(kSuccess, static_cast<float>(id) / 2);
                });
    std::vector<std::string> pausing;
    client_->on(&VelmarisAsyncClient::asyncPause, [&](const unsigned int& id, VoidCompletion done) {
        pausing.push_back("pause " + std::to_string(id));
        done(kSuccess);
    });
    client_->on(&VelmarisAsyncClient::asyncResume,
                [&](const unsigned int& id, VoidCompletion done) {
                    pausing.push_back("resume " + std::to_string(id));
                    done(kSuccess);
                });

    const actions::SweepMoveAction sweep(
        boost::make_shared<VelmarisSweepActionImpl>(client_, 5, "SweepAction"));
    EXPECT_EQ(sweep.getAvailableSweepMaps(), std::vector<lp::MapType>{lp::MapTypeBitmap8Bit});
    sweep.getSweepMap(lp::MapTypePoints, lp::RectangleF(0, 0, 8, 1));
    EXPECT_EQ(sweep.getSweepMapArea(lp::MapTypeRectangleAreas).height(), 4);
    EXPECT_EQ(asked, (std::vector<std::string>{"map 1 kind 10 width 8", "area 3 kind 10"}));
    // Sweep time and area come from id 5: 5 + 100 = 105 and 5 / 2 = 2.5.
    EXPECT_EQ(sweep.getSweepTime(), 105);
    EXPECT_EQ(sweep.getSweepArea(), 2.5f);
    sweep.pause();
    sweep.resume();
    // Pause and resume each send the action's id 5, in call order.
    EXPECT_EQ(pausing, (std::vector<std::string>{"pause 5", "resume 5"}));
}

TEST_F(VelmarisActionTest, VelocityCommandCarriesItsComponentsInOrder) {
    std::vector<float> sent;
    client_->on(&VelmarisAsyncClient::asyncSetVelocity,
                [&](const unsigned int& id, float vx, float vy, float omega, VoidCompletion done) {
                    // Keeps the id, then vx, vy and omega, so any swap of components shows in the
                    // comparison.
                    sent = {static_cast<float>(id), vx, vy, omega};
                    done(kSuccess);
                });
    const actions::VelocityControlMoveAction action(
        boost::make_shared<VelmarisVelocityControlMoveActionImpl>(client_, 9,
                                                                  "VelocityControlAction"));
    action.setVelocity(0.1f, 0, -0.5f);
    EXPECT_EQ(sent, (std::vector<float>{9, 0.1f, 0, -0.5f}));
}

TEST_F(VelmarisActionTest, UnansweredVelocityCommandTimesOutAfterOneSecond) {
    // This handler never calls its completion, so setVelocity can end only by its time-out.
    client_->on(&VelmarisAsyncClient::asyncSetVelocity,
                [](const unsigned int&, float, float, float, VoidCompletion) {});
    VelmarisVelocityControlMoveActionImpl impl(client_, 9, "VelocityControlAction");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(impl.setVelocity(1, 0, 0), ConnectionTimeOutException);
    const auto waited = std::chrono::steady_clock::now() - start;
    // At least one second must pass; the ten-second ceiling only catches a wait that hangs.
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::milliseconds(10000));
}

// The controller reports the statuses in order, then keeps reporting the last one.
void report_statuses(FakeAsyncClient& client, std::vector<core::ActionStatus> statuses,
                     std::atomic<int>& asked) {
    client.on(&VelmarisAsyncClient::asyncGetStatus,
              [statuses, &asked](const unsigned int&,
                                 FakeAsyncClient::Completion<core::ActionStatus> done) {
                  // asked++ yields the count before the increment, so the first poll reads index
                  // 0. Indexes past the end are clamped to the last status, which needs at least
                  // one status.
                  const std::size_t index = static_cast<std::size_t>(asked++);
                  done(kSuccess, statuses.at(std::min(index, statuses.size() - 1)));
              });
}

// A final status on the first poll ends the wait after exactly one request and well under the
// one-second poll period.
TEST_F(VelmarisActionTest, WaitingEndsOnAFinalStatusWithoutSleepingAfterIt) {
    for (core::ActionStatus final :
         {core::ActionStatusFinished, core::ActionStatusStopped, core::ActionStatusError}) {
        std::atomic<int> asked{0};
        // Replaces the status handler on the fixture client for this round.
        report_statuses(*client_, {final}, asked);
        VelmarisMoveActionImpl impl(client_, 1, "MoveAction");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(impl.waitUntilDone(), final);
        EXPECT_EQ(asked, 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    }
}

// Each status that is not final is polled again a second later; the three waits run side by
// side so the test takes one poll period.
TEST_F(VelmarisActionTest, WaitingPollsOncePerSecondUntilTheActionEnds) {
    const core::ActionStatus unfinished[] = {core::ActionStatusWaitingForStart,
                                             core::ActionStatusRunning, core::ActionStatusPaused};
    std::vector<std::future<void>> waits;
    for (core::ActionStatus status : unfinished) {
        // Each task builds its own client and counter, so the three concurrent waits share no
        // state.
        waits.push_back(std::async(std::launch::async, [status] {
            const auto client = boost::make_shared<FakeAsyncClient>();
            std::atomic<int> asked{0};
            report_statuses(*client, {status, core::ActionStatusStopped}, asked);
            VelmarisMoveActionImpl impl(client, 1, "MoveAction");
            const auto start = std::chrono::steady_clock::now();
            // The first poll returns the unfinished status and the second, at least a second
            // later, returns Stopped, so two requests are expected.
            EXPECT_EQ(impl.waitUntilDone(), core::ActionStatusStopped) << status;
            EXPECT_EQ(asked, 2) << status;
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000))
                << status;
        }));
    }
    // Waits for every task before the test ends; get also rethrows any exception a task threw.
    for (std::future<void>& wait : waits) {
        wait.get();
    }
}

// No status handler is installed, so the first poll fails and the exception leaves waitUntilDone
// instead of the status being polled again.
TEST_F(VelmarisActionTest, WaitingEndsWithTheFirstFailedPoll) {
    VelmarisMoveActionImpl impl(client_, 1, "MoveAction");
    EXPECT_THROW(impl.waitUntilDone(), UnsupportedCommandException);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
