// The core platform under threads: a disconnect on one thread ends the requests that callers on
// other threads are waiting for, at once and with a failure; so does a connect that fails.
#include "vexa/robot_platforms/velmaris_core_platform.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "core/pose.h"
#include "sim/behaviour.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using robot_platforms::test::kReplyWait;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;

class VelmarisCorePlatformConcurrencyTest : public robot_platforms::test::SimTest {
protected:
    VelmarisCorePlatform connect() {
        return VelmarisCorePlatform::connect("127.0.0.1", port_, 10000);
    }
};

// What a caller's getPose ended with: the class of the platform exception, or "" for an answer.
std::string core_platform_pose_outcome(const VelmarisCorePlatform& platform) {
    try {
        platform.getPose();
        return "";
    } catch (const system::detail::ExceptionBase& e) {
        return e.getClassName();
    }
}

TEST_F(VelmarisCorePlatformConcurrencyTest, DisconnectFailsTheRequestInFlightAtOnce) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    const VelmarisCorePlatform platform = connect();
    std::future<std::string> outcome =
        std::async(std::launch::async, [platform] { return core_platform_pose_outcome(platform); });
    ASSERT_TRUE(sim_.waitForRequests("getpose", 1, kReplyWait));

    const auto started = std::chrono::steady_clock::now();
    platform.disconnect();
    ASSERT_EQ(outcome.wait_for(kReplyWait), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(5000));
    EXPECT_EQ(outcome.get(), "ConnectionFailException");
}

// Callers keep asking while the platform is disconnected and their handles are released under
// them: every one of them ends with a platform exception, none waits out its time-out, and the
// controller sees no second connection.
TEST_F(VelmarisCorePlatformConcurrencyTest, CallersOnManyThreadsAllEndOnDisconnect) {
    sim_.setBehaviour("getpose", Behaviour::delay(milliseconds(5)));
    VelmarisCorePlatform platform = connect();
    constexpr int kCallers = 4;
    std::vector<std::future<std::string>> outcomes;
    for (int i = 0; i < kCallers; ++i) {
        outcomes.push_back(std::async(std::launch::async, [platform] {
            std::string outcome;
            while (outcome.empty()) {
                outcome = core_platform_pose_outcome(platform);
            }
            return outcome;
        }));
    }
    ASSERT_TRUE(sim_.waitForRequests("getpose", 2 * kCallers, kReplyWait));
    platform.disconnect();
    platform = VelmarisCorePlatform();
    for (std::future<std::string>& outcome : outcomes) {
        ASSERT_EQ(outcome.wait_for(kReplyWait), std::future_status::ready);
        EXPECT_EQ(outcome.get(), "ConnectionFailException");
    }
    EXPECT_EQ(sim_.connectionCount(), 1u);
}

// A request made before the connection exists (as the system resource's clock thread makes its
// first one) waits for the connect. When the connect fails, it fails too, at once: otherwise it
// would hold the platform's release, and so the caller of connect, for its whole wait.
TEST_F(VelmarisCorePlatformConcurrencyTest, AFailedConnectFailsWhatWasQueuedForIt) {
    vexa::test::sim::ControllerSim listener;
    const unsigned short port = listener.startWithoutAccepting();
    if (!listener.acceptQueueFull()) {
        GTEST_SKIP() << "the accept queue could not be filled";
    }
    const auto impl = boost::make_shared<detail::VelmarisCorePlatformImpl>();
    const auto queued = std::make_shared<std::promise<boost::system::error_code>>();
    impl->getTcpClient()->asyncGetPose([queued](const boost::system::error_code& error,
                                                const core::Pose&) { queued->set_value(error); });
    EXPECT_THROW(impl->connect("127.0.0.1", port, 200), ConnectionTimeOutException);
    std::future<boost::system::error_code> failed = queued->get_future();
    ASSERT_EQ(failed.wait_for(milliseconds(5000)), std::future_status::ready);
    EXPECT_EQ(failed.get(), boost::asio::error::operation_aborted);
}

}  // namespace
}  // namespace vexa::robot_platforms
