// The core platform over a stand-in client (its own operations) and over loopback against the
// simulated controller (connect, reads, writes, actions, time-outs, refusals and the lifecycle).
// What both platforms must do alike (their own checks, the empty platform, the feature list, a
// move run to its end) is tested on each in velmaris_platform_test.cpp.
#include "vexa/robot_platforms/velmaris_core_platform.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "actions/sweep_move_action.h"
#include "core/line.h"
#include "core/location.h"
#include "core/pose.h"
#include "features/artifact_provider/artifact_provider.h"
#include "features/impact_sensor/impact_sensor.h"
#include "features/location_provider/location_provider.h"
#include "features/motion_planner/go_home_options.h"
#include "features/motion_planner/motion_planner.h"
#include "features/statistics_provider/statistics_provider.h"
#include "features/sweep_motion_planner/sweep_motion_planner.h"
#include "features/system_resource/system_resource.h"
#include "message/schedule/neighbor_robot_info.h"
#include "sim/behaviour.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/shared_operation_answers.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/detail/actions/velmaris_action_factory.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using detail::VelmarisAsyncClient;
using std::chrono::milliseconds;
using vexa::test::FakeAsyncClient;
using vexa::test::sim::Behaviour;

// --- over a stand-in client -------------------------------------------------------------------

class VelmarisCorePlatformTest : public testing::Test {
protected:
    // Initialized in declaration order: impl_ takes client_ and platform_ takes impl_, so this
    // order must stay.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl_ =
        boost::make_shared<detail::VelmarisCorePlatformImpl>(client_);
    VelmarisCorePlatform platform_{impl_};
};

// The platform's own operations and those it takes to the system resource directly: each is the
// one client operation, with the caller's arguments, and returns its answer.
TEST_F(VelmarisCorePlatformTest, OwnOperationsAreOneClientCallEach) {
    // Each handler appends one entry per call, so the vector shows both which operations ran and
    // in what order.
    std::vector<std::string> asked;
    client_->on(&VelmarisAsyncClient::asyncSetNeighborRobots,
                [&](const std::vector<message::schedule::NeighborRobotInfo>& robots,
                    FakeAsyncClient::Completion<detail::Void> done) {
                    // at(0) throws on an empty list; the test always passes exactly one neighbour.
                    asked.push_back("neighbours " + robots.at(0).device_id);
                    done(boost::system::error_code());
                });
    // The handlers installed here write the "manual ..." and "cancel manual" entries, which is why
    // they appear in the expected list though no handler in this test writes them.
    test::answer_shared_operations(*client_, asked);
    client_->on(&VelmarisAsyncClient::asyncGetRobotFeaturesInfo,
                FakeAsyncClient::succeedWith(std::string("{\"lidar\":1}")));
    client_->on(&VelmarisAsyncClient::asyncGetDisabledSensorsMaskData,
                FakeAsyncClient::succeedWith(std::vector<core::DisabledSensorMaskData>(2)));
    client_->on(&VelmarisAsyncClient::asyncSetSensorsMaskCtrlData,
                [&](const std::vector<core::SensorMaskCtrlData>& masks,
                    FakeAsyncClient::Completion<bool> done) {
                    asked.push_back("masks " + std::to_string(masks.size()));
                    done(boost::system::error_code(), true);
                });
    client_->on(&VelmarisAsyncClient::asyncGetRobotConfig,
                FakeAsyncClient::succeedWith(std::string("{}")));

    message::schedule::NeighborRobotInfo neighbour;
    neighbour.device_id = "r2";
    platform_.setNeighborRobots({neighbour});
    platform_.recoverLocalizationByManual(features::location_provider::RectangleF(0, 0, 3, 2),
                                          features::motion_planner::RecoverLocalizationOptions());
    platform_.cancelManualReLocalization();
    // Three masks go out and the handler records their count and answers true, which the call
    // returns unchanged.
    EXPECT_TRUE(platform_.setSensorMask(std::vector<core::SensorMaskCtrlData>(3)));
    EXPECT_EQ(asked, (std::vector<std::string>{"neighbours r2", "manual 3.000000", "cancel manual",
                                               "masks 3"}));
    test::expect_shared_operation_results(platform_);
    // These getters exist only on the implementation, so they are called through impl_.
    EXPECT_EQ(impl_->getRobotFeaturesInfo(), "{\"lidar\":1}");
    EXPECT_EQ(platform_.getDisabledSensorsMaskData().size(), 2u);
    EXPECT_EQ(impl_->getRobotConfig(), "{}");
    // A refused request reaches the caller as its exception.
    EXPECT_THROW(impl_->getBinaryConfig(), UnsupportedCommandException);
}

// Built over another client there is no line-protocol client to connect or to make actions on.
TEST_F(VelmarisCorePlatformTest, WithoutALineProtocolClientConnectAndActionsThrow) {
    // The implementation was built over FakeAsyncClient, so there is no line-protocol client to
    // hand out.
    EXPECT_FALSE(platform_.getTcpClient());
    // Connect needs the line-protocol client and fails with ConnectionFailException before any
    // socket work.
    EXPECT_THROW(impl_->connect("127.0.0.1", 1, 100), ConnectionFailException);
    // Building an action needs that client too, so the factory fails the same way.
    EXPECT_THROW(detail::VelmarisActionFactory::constructAction(platform_, {0, 1, "MoveAction", 1}),
                 ConnectionFailException);
    // Disconnect has nothing to end here and still must not throw.
    EXPECT_NO_THROW(platform_.disconnect());
}

// --- over loopback ----------------------------------------------------------------------------

constexpr int kConnectTimeoutMs = 10000;

class VelmarisCorePlatformSimTest : public robot_platforms::test::SimTest {
protected:
    // The 10 s limit keeps a slow loopback connect from failing the tests; the refused-connect
    // test below checks that refusal does not wait for it.
    VelmarisCorePlatform connect() {
        return VelmarisCorePlatform::connect("127.0.0.1", port_, kConnectTimeoutMs);
    }
};

TEST_F(VelmarisCorePlatformSimTest, ReadsAndWritesReachTheController) {
    // The fourth value of the pose is the one read back as yaw, 0.25.
    sim_.state().setPose({1.5, -2.0, 0.0, 0.25, 0.0, 0.0});
    const VelmarisCorePlatform platform = connect();
    const core::Pose read = platform.getPose();
    EXPECT_DOUBLE_EQ(read.x(), 1.5);
    EXPECT_DOUBLE_EQ(read.y(), -2.0);
    EXPECT_DOUBLE_EQ(read.yaw(), 0.25);

    // The location is written, then read back both through the platform and from the simulator's
    // own state, so the write really reached the controller.
    EXPECT_TRUE(platform.setPose(core::Pose(core::Location(4.0, 5.0, 0.0))));
    EXPECT_DOUBLE_EQ(platform.getLocation().x(), 4.0);
    EXPECT_DOUBLE_EQ(sim_.state().pose().y, 5.0);

    // The wall's end point (2, 0) is checked after the round trip; it is compared as a float.
    const core::Line wall(core::Point(0, 0), core::Point(2, 0), 7);
    EXPECT_TRUE(platform.addWall(wall));
    const std::vector<core::Line> walls = platform.getWalls();
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].endP().x(), 2.0f);

    EXPECT_TRUE(platform.setSystemParameter("speed", "fast"));
    EXPECT_EQ(platform.getSystemParameter("speed"), "fast");
    platform.disconnect();
}

// One operation of each feature and of the platform itself goes out as its command.
TEST_F(VelmarisCorePlatformSimTest, EveryFeatureReachesTheController) {
    // The simulator starts with "slow" so the getter's answer comes from the controller, not from
    // a default.
    sim_.state().setSystemParameter("speed", "slow");
    // getstatistics is scripted to answer 12.5, which getOdometry must return as it is.
    sim_.setBehaviour("getstatistics", Behaviour::result(Json::Value(12.5)));
    const VelmarisCorePlatform platform = connect();
    std::vector<features::impact_sensor::ImpactSensorInfo> sensors;
    const struct {
        const char* command;
        std::function<void()> call;
    } rows[] = {
        {"getlines", [&] { platform.getLines(features::artifact_provider::ArtifactUsage(1)); }},
        {"getpose", [&] { platform.getPose(); }},
        {"getelevatoridlist", [&] { platform.getElevatorIDList(); }},
        {"startsweep", [&] { EXPECT_TRUE(platform.startSweep()); }},
        {"getsystemparameter", [&] { EXPECT_EQ(platform.getSystemParameter("speed"), "slow"); }},
        {"getsensors", [&] { platform.getSensors(sensors); }},
        {"getstatistics", [&] { EXPECT_EQ(platform.getOdometry(), 12.5); }},
        {"getdisabledsensorsmaskdata", [&] { platform.getDisabledSensorsMaskData(); }},
        {"getrobotfeaturesinfo",
         [&] {
             // getRobotFeaturesInfo is offered only by the implementation, so the handle's
             // implementation is cast down to reach it.
             boost::dynamic_pointer_cast<detail::VelmarisCorePlatformImpl>(platform.getImpl())
                 ->getRobotFeaturesInfo();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        // Clearing before each row makes the count below cover only that row's call.
        sim_.clearRequests();
        EXPECT_NO_THROW(row.call());
        // Counted by command: the clock thread's queries may come in between.
        EXPECT_EQ(sim_.requests(row.command).size(), 1u);
    }
    platform.disconnect();
}

// Setting the neighbours waits 5 s, not the 30 s of other requests; the connection stays usable.
TEST_F(VelmarisCorePlatformSimTest, SettingNeighboursGivesUpAfterFiveSeconds) {
    // The controller never answers this command, so only the platform's own time-out can end the
    // call.
    sim_.setBehaviour("setneighborrobots", Behaviour::silence());
    const VelmarisCorePlatform platform = connect();
    const auto started = std::chrono::steady_clock::now();
    try {
        platform.setNeighborRobots({message::schedule::NeighborRobotInfo()});
        ADD_FAILURE() << "no time-out";
    } catch (const ConnectionTimeOutException& e) {
        EXPECT_EQ(e.getMessage(), "connection timeout");
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    // At least 5 s proves it waited its own limit; under 20 s proves it did not wait the 30 s of
    // other requests.
    EXPECT_GE(waited, milliseconds(5000));
    EXPECT_LT(waited, milliseconds(20000));
    // A later request still gets its answer, so the time-out did not close the connection.
    EXPECT_NO_THROW(platform.getPose());
    platform.disconnect();
}

TEST_F(VelmarisCorePlatformSimTest, AConnectThatDoesNotFinishTimesOut) {
    vexa::test::sim::ControllerSim listener;
    // The listener never accepts; once its accept queue is full, a new connect cannot finish, so
    // the 200 ms limit is what ends it.
    const unsigned short port = listener.startWithoutAccepting();
    // Some systems cannot fill the queue; then the connect might succeed, and the test is skipped
    // instead.
    if (!listener.acceptQueueFull()) {
        GTEST_SKIP() << "the accept queue could not be filled";
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        VelmarisCorePlatform::connect("127.0.0.1", port, 200);
        ADD_FAILURE() << "connected";
    } catch (const ConnectionTimeOutException& e) {
        EXPECT_EQ(e.getMessage(), "connection timeout");
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    // Between 200 ms and 5 s: the limit was waited out, yet nothing else held the call up.
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, milliseconds(5000));
}

// A loopback port that is bound but not listening, so nobody else can take it during the test.
class CorePlatformClosedPort {
public:
    // sin_port stays 0 from the value-initialized address, so bind takes any free loopback port
    // and getsockname reads back which one; with no listen, a connect to it is refused.
    CorePlatformClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (socket_ >= 0 &&
            ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            // If socket, bind or getsockname fails, port_ stays 0, which the test asserts against
            // before using it.
            port_ = ntohs(address.sin_port);
        }
    }
    ~CorePlatformClosedPort() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    // Copies are deleted so the socket is closed exactly once.
    CorePlatformClosedPort(const CorePlatformClosedPort&) = delete;
    CorePlatformClosedPort& operator=(const CorePlatformClosedPort&) = delete;

    unsigned short port() const { return port_; }

private:
    int socket_;
    unsigned short port_ = 0;
};

TEST_F(VelmarisCorePlatformSimTest, ARefusedConnectFailsAtOnce) {
    const CorePlatformClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    const auto started = std::chrono::steady_clock::now();
    // A refusal must surface as ConnectionFailException well within 5 s, not after the 10 s
    // connect limit.
    EXPECT_THROW(VelmarisCorePlatform::connect("127.0.0.1", closed.port(), kConnectTimeoutMs),
                 ConnectionFailException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(5000));
}

// There is no second connect: asking again fails and leaves the connection as it was.
TEST_F(VelmarisCorePlatformSimTest, ASecondConnectLeavesTheConnectionUp) {
    const VelmarisCorePlatform platform = connect();
    const boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl =
        boost::dynamic_pointer_cast<detail::VelmarisCorePlatformImpl>(platform.getImpl());
    ASSERT_TRUE(impl);
    // A second connect on the same implementation is refused with AlreadyConnectedException.
    EXPECT_THROW(impl->connect("127.0.0.1", port_, kConnectTimeoutMs), AlreadyConnectedException);
    // The connection still answers afterwards and the controller counts one connection, so the
    // failed attempt left it untouched.
    EXPECT_NO_THROW(platform.getPose());
    EXPECT_EQ(sim_.connectionCount(), 1u);
    platform.disconnect();
}

// Copies share one connection; disconnect ends it for all of them, may be repeated, and nothing
// reconnects. A second platform has a connection of its own.
TEST_F(VelmarisCorePlatformSimTest, DisconnectEndsTheSharedConnectionOnly) {
    const VelmarisCorePlatform first = connect();
    // The copy shares the first platform's implementation; the second connect() makes a connection
    // of its own.
    const VelmarisCorePlatform copy = first;
    const VelmarisCorePlatform second = connect();
    ASSERT_TRUE(sim_.waitForConnections(2, robot_platforms::test::kReplyWait));

    // Disconnecting through the copy ends the shared connection, so calls through the first
    // platform fail with ConnectionFailException.
    copy.disconnect();
    EXPECT_THROW(first.getPose(), ConnectionFailException);
    // A repeated disconnect on an already ended connection must not throw.
    EXPECT_NO_THROW(first.disconnect());
    EXPECT_THROW(copy.getPose(), ConnectionFailException);
    EXPECT_NO_THROW(second.getPose());
    // Still two connections: nothing reconnected after the disconnect, and the second platform was
    // untouched.
    EXPECT_EQ(sim_.connectionCount(), 2u);
    second.disconnect();
}

}  // namespace
}  // namespace vexa::robot_platforms
