// The line-protocol client's lifetime under threads: released inside its own completion,
// destroyed during a connect that does not finish, its host read while a connect writes it.
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "sim/controller_sim.h"
#include "support/robot_platforms/sim_connection.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::await;
using robot_platforms::test::connect;
using robot_platforms::test::kReplyWait;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;

class VelmarisTcpClientConcurrencyTest : public robot_platforms::test::SimTest {};

// The destructor cannot wait for the thread it runs on; it lets the worker end by itself, and the
// requests still pending are answered as on any close.
TEST_F(VelmarisTcpClientConcurrencyTest, ReleasingTheClientInItsOwnCompletionDoesNotJoinItself) {
    sim_.setBehaviour("getlocation", Behaviour::silence());
    auto client = std::make_shared<boost::shared_ptr<VelmarisTcpClient>>(
        boost::make_shared<VelmarisTcpClient>());
    std::future<boost::system::error_code> connected = connect(**client, port_);
    ASSERT_FALSE(await(connected));

    const auto orphan = std::make_shared<std::promise<boost::system::error_code>>();
    (*client)->asyncGetLocation([orphan](const boost::system::error_code& e,
                                         const core::Location&) { orphan->set_value(e); });
    ASSERT_TRUE(sim_.waitForRequests("getlocation", 1, kReplyWait));

    const auto released = std::make_shared<std::promise<std::thread::id>>();
    (*client)->asyncGetPose(
        [client, released](const boost::system::error_code&, const core::Pose&) {
            client->reset();
            released->set_value(std::this_thread::get_id());
        });
    std::future<std::thread::id> releasedOn = released->get_future();
    EXPECT_NE(await(releasedOn), std::this_thread::get_id());
    std::future<boost::system::error_code> aborted = orphan->get_future();
    EXPECT_EQ(await(aborted), boost::asio::error::operation_aborted);
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kReplyWait));
}

TEST_F(VelmarisTcpClientConcurrencyTest,
       DestroyingTheClientDuringAConnectThatDoesNotFinishIsPrompt) {
    vexa::test::sim::ControllerSim listener;
    const unsigned short port = listener.startWithoutAccepting();
    ASSERT_TRUE(listener.acceptQueueFull());
    std::future<boost::system::error_code> connected;
    const auto started = std::chrono::steady_clock::now();
    {
        VelmarisTcpClient client;
        connected = connect(client, port);
        EXPECT_EQ(connected.wait_for(milliseconds(50)), std::future_status::timeout);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(await(connected), boost::asio::error::operation_aborted);
}

// The clock-offset thread of the system resource reads the host while the platform connects.
TEST_F(VelmarisTcpClientConcurrencyTest, TheHostCanBeReadWhileAConnectWritesIt) {
    VelmarisTcpClient client;
    std::atomic<bool> stop(false);
    std::atomic<int> readings(0);
    std::thread reader([&] {
        while (!stop) {
            const std::string host = client.getHost();
            EXPECT_TRUE(host.empty() || host == "127.0.0.1");
            ++readings;
        }
    });
    std::future<boost::system::error_code> connected = connect(client, port_);
    EXPECT_FALSE(await(connected));
    while (readings < 100) {
        std::this_thread::yield();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(client.getHost(), "127.0.0.1");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
