// The REST platform over a stand-in client: its own operations and the forwarding to each
// feature. Against the simulated controller over loopback HTTPS:
// velmaris_agent_platform_sim_test.cpp; what both platforms must do alike (their own checks, the
// empty platform, the feature list, a move run to its end): velmaris_platform_test.cpp.
#include "vexa/robot_platforms/velmaris_agent_platform.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/motion_planner.h"
#include "features/statistics_provider/statistics_provider.h"
#include "features/system_resource/system_resource.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/shared_operation_answers.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/platform/velmaris_agent_platform_impl.h"
#include "vexa/robot_platforms/objects/composite_map.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::VelmarisAsyncClient;
using vexa::test::FakeAsyncClient;

// The fake client is held twice: as client_, so tests can script its answers with on(), and inside
// the impl the platform handle forwards to.
class VelmarisAgentPlatformTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // The impl receives the fake through its VelmarisAsyncClient base, so it never sees a REST
    // client.
    boost::shared_ptr<detail::VelmarisAgentPlatformImpl> impl_ =
        boost::make_shared<detail::VelmarisAgentPlatformImpl>(
            boost::shared_ptr<VelmarisAsyncClient>(client_));
    VelmarisAgentPlatform platform_{impl_};
};

// Each forwarded operation is its feature's, with the caller's arguments and the client's answer;
// the four system readings are requests of their own, never the combined reading.
TEST_F(VelmarisAgentPlatformTest, OperationsReachTheirFeatureAndClientOperation) {
    int combinedReadings = 0;
    client_->on(&VelmarisAsyncClient::asyncGetSystemResource,
                [&](FakeAsyncClient::Completion<detail::objects::SystemResourceInfo> done) {
                    ++combinedReadings;
                    done(boost::system::error_code(), detail::objects::SystemResourceInfo());
                });
    client_->on(&VelmarisAsyncClient::asyncGetPose,
                FakeAsyncClient::succeedWith(core::Pose(core::Location(1.5, 2.0, 0.0))));
    client_->on(&VelmarisAsyncClient::asyncGetBatteryPercentage, FakeAsyncClient::succeedWith(77));
    client_->on(&VelmarisAsyncClient::asyncGetBatteryIsCharging,
                FakeAsyncClient::succeedWith(true));
    client_->on(&VelmarisAsyncClient::asyncGetDCIsConnected, FakeAsyncClient::succeedWith(true));
    client_->on(&VelmarisAsyncClient::asyncGetBoardTemperature, FakeAsyncClient::succeedWith(41));
    client_->on(
        &VelmarisAsyncClient::asyncMoveTo,
        [](const std::vector<core::Location>& points, const features::motion_planner::MoveOptions&,
           FakeAsyncClient::Completion<detail::objects::MoveActionInfo> done) {
            done(boost::system::error_code(),
                 {0, static_cast<std::uint32_t>(points.size() + 40), "MoveAction", 1});
        });
    // This handler throws during the call and never calls done, so the platform must let the
    // exception pass through unchanged.
    client_->on(&VelmarisAsyncClient::asyncRemoveRectangleAreaByIds,
                [](features::artifact_provider::ArtifactUsage, const std::vector<unsigned int>&,
                   FakeAsyncClient::Completion<bool>) { throw UnsupportedCommandException(""); });

    EXPECT_DOUBLE_EQ(platform_.getPose().x(), 1.5);
    EXPECT_EQ(platform_.getBatteryPercentage(), 77);
    EXPECT_TRUE(platform_.getBatteryIsCharging());
    EXPECT_TRUE(platform_.getDCIsConnected());
    EXPECT_EQ(platform_.getBoardTemperature(), 41);
    EXPECT_EQ(combinedReadings, 0);
    const actions::MoveAction moving =
        platform_.moveTo({core::Location(), core::Location()}, false);
    EXPECT_EQ(moving.getActionId(), 42);
    // A refusal of the client reaches the caller unchanged.
    EXPECT_THROW(
        platform_.removeRectangleAreaByIds(features::artifact_provider::ArtifactUsage(0), {1}),
        UnsupportedCommandException);
    // A failure the client reports becomes its exception.
    client_->on(&VelmarisAsyncClient::asyncGetDCIsConnected,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::connection_fail)));
    // The failWith handler registered just above takes the place of the earlier succeedWith one,
    // and the connection_fail code reaches the caller as ConnectionFailException.
    EXPECT_THROW(platform_.getDCIsConnected(), ConnectionFailException);
}

// The platform's own operations are one client call each, with the caller's arguments.
TEST_F(VelmarisAgentPlatformTest, OwnOperationsAreOneClientCallEach) {
    std::vector<std::string> asked;
    // The helper scripts the operations both platforms share and appends a description of each
    // call it receives to asked.
    answer_shared_operations(*client_, asked);

    platform_.recoverLocalizationByManual(features::location_provider::RectangleF(0, 0, 3, 2),
                                          features::motion_planner::RecoverLocalizationOptions());
    platform_.cancelManualReLocalization();
    // The rectangle's third argument, 3, is recorded with six decimals, which shows the caller's
    // value reached the client unchanged.
    EXPECT_EQ(asked, (std::vector<std::string>{"manual 3.000000", "cancel manual"}));
    // This checks the results the shared answers produce, now seen through this platform.
    expect_shared_operation_results(platform_);
}

// Built over a stand-in client there is no REST client to connect, to ask for scheduled tasks or
// to make actions on.
TEST_F(VelmarisAgentPlatformTest, WithoutARestClientConnectTasksAndActionsThrow) {
    // The handle is empty because the impl's client is not a VelmarisHttpsClient.
    EXPECT_FALSE(platform_.getHttpsClient());
    // Connecting needs the REST client, so it throws here instead of doing nothing.
    EXPECT_THROW(impl_->connect("127.0.0.1", 1), ConnectionFailException);
    EXPECT_THROW(platform_.getScheduledTasks(), ConnectionFailException);
    EXPECT_THROW(platform_.deleteScheduledTask(3), ConnectionFailException);
    EXPECT_THROW(detail::VelmarisActionFactory::constructAction(platform_, {0, 1, "MoveAction", 1}),
                 ConnectionFailException);
    // Disconnecting does not throw, even though there is no REST client.
    EXPECT_NO_THROW(platform_.disconnect());
}

// The REST client with its scheduled-task operations answered here, as a stand-in for a
// controller; every other operation stays the client's own.
class ScheduledTaskStandIn : public detail::VelmarisHttpsClient {
public:
    // Each override records its call, then completes at once with no error, so the platform's
    // blocking wait returns without any network.
    void asyncGetScheduledTasks(Completion<std::vector<ScheduledTask>> done) override {
        calls.push_back("list");
        done(boost::system::error_code(), {task(3), task(4)});
    }
    void asyncAddScheduledTask(const ScheduledTask& added, Completion<bool> done) override {
        calls.push_back("add " + std::to_string(added.id));
        done(boost::system::error_code(), true);
    }
    void asyncGetScheduledTask(int id, Completion<ScheduledTask> done) override {
        calls.push_back("get " + std::to_string(id));
        done(boost::system::error_code(), task(id));
    }
    void asyncUpdateScheduledTask(const ScheduledTask& updated,
                                  Completion<ScheduledTask> done) override {
        calls.push_back("update " + std::to_string(updated.id));
        // The reply's id is the sent id plus 100, so the test can tell the client's reply from the
        // caller's argument: 7 becomes 107.
        done(boost::system::error_code(), task(updated.id + 100));
    }
    void asyncDeleteScheduledTask(int id, Completion<bool> done) override {
        calls.push_back("delete " + std::to_string(id));
        done(boost::system::error_code(), true);
    }

    // Builds a value-initialized task with only the id and the text set.
    static ScheduledTask task(int id) {
        ScheduledTask made = ScheduledTask();
        made.id = id;
        made.task = "sweep";
        return made;
    }

    // The calls in the order they arrived, one entry for each client call.
    std::vector<std::string> calls;
};

TEST(VelmarisAgentPlatformStandInTest, AStandInClientAnswersTheScheduledTaskOperations) {
    const auto client = boost::make_shared<ScheduledTaskStandIn>();
    const VelmarisAgentPlatform platform(boost::make_shared<detail::VelmarisAgentPlatformImpl>(
        boost::shared_ptr<detail::VelmarisHttpsClient>(client)));

    const std::vector<detail::objects::ScheduledTask> tasks = platform.getScheduledTasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].id, 4);
    EXPECT_TRUE(platform.addScheduledTask(ScheduledTaskStandIn::task(5)));
    EXPECT_EQ(platform.getScheduledTask(6).task, "sweep");
    EXPECT_EQ(platform.updateScheduledTask(ScheduledTaskStandIn::task(7)).id, 107);
    EXPECT_TRUE(platform.deleteScheduledTask(8));
    // One entry per platform call, in call order, shows each operation is a single client call
    // with the caller's id.
    EXPECT_EQ(client->calls,
              (std::vector<std::string>{"list", "add 5", "get 6", "update 7", "delete 8"}));
}

}  // namespace
}  // namespace vexa::robot_platforms::test
