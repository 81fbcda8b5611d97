// Helpers for tests of the line-protocol transport against the simulated controller: issuing a
// request on a connection and waiting for its callback with a future, waiting for a connect, and
// the fixtures that start a simulated controller (and a connection) for each test.
#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "sim/behaviour.h"
#include "sim/controller_sim.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

namespace vexa::robot_platforms::test {

// Generous: only a broken client waits this long.
constexpr std::chrono::seconds kReplyWait(10);

// What a request callback received, and on which thread.
struct Reply {
    boost::system::error_code error;
    Json::Value body;
    unsigned int responseId = 0;
    std::thread::id thread;
};

// Issues one request; the future is ready once its callback ran. The time-out is the connection's
// own expiry of the request.
inline std::future<Reply> issue(detail::VelmarisTcpConnection& connection,
                                const std::string& command, const Json::Value& args = Json::Value(),
                                unsigned long timeoutMs = 5000) {
    const auto promise = std::make_shared<std::promise<Reply>>();
    std::future<Reply> future = promise->get_future();
    const boost::shared_ptr<detail::VelmarisTcpRequest> request(
        new detail::VelmarisTcpRequest(command));
    request->setArguments(args);
    connection.asyncRequest(
        request, timeoutMs,
        [promise](const boost::system::error_code& error, const detail::VelmarisTcpRequest&,
                  const detail::VelmarisTcpResponse& response) {
            promise->set_value(Reply{error, response.getBody(), response.getRequestId(),
                                     std::this_thread::get_id()});
        });
    return future;
}

// Connects a transport to the simulated controller on 127.0.0.1; the future holds the outcome of
// the connect (the first one, should the transport answer twice).
template <class Transport>
std::future<boost::system::error_code> connect_to_sim(Transport& transport, unsigned short port) {
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    const auto delivered = std::make_shared<bool>(false);
    transport.asyncConnect("127.0.0.1", port,
                           [promise, delivered](const boost::system::error_code& error) {
                               if (!*delivered) {
                                   *delivered = true;
                                   promise->set_value(error);
                               }
                           });
    return promise->get_future();
}

// Starts the one connect of a connection and its worker; the future holds the connect outcome.
inline std::future<boost::system::error_code> connect(detail::VelmarisTcpConnection& connection,
                                                      unsigned short port) {
    std::future<boost::system::error_code> future = connect_to_sim(connection, port);
    connection.start();
    return future;
}

// The client starts its own worker on connect.
inline std::future<boost::system::error_code> connect(detail::VelmarisTcpClient& client,
                                                      unsigned short port) {
    return connect_to_sim(client, port);
}

// What the callers asked the controller, without the connection's own queries (for tests whose
// callers ask none of those commands).
inline std::vector<vexa::test::sim::RecordedRequest> callers_requests(
    const vexa::test::sim::ControllerSim& sim) {
    std::vector<vexa::test::sim::RecordedRequest> requests;
    for (vexa::test::sim::RecordedRequest& request : sim.requests()) {
        const auto& queries = detail::VelmarisTcpConnection::kQueryCommands;
        if (std::find(queries.begin(), queries.end(), request.command) == queries.end()) {
            requests.push_back(std::move(request));
        }
    }
    return requests;
}

// The value of a future that must become ready; a default value (and a test failure) otherwise.
template <class T>
T await(std::future<T>& future) {
    if (future.wait_for(kReplyWait) != std::future_status::ready) {
        ADD_FAILURE() << "no callback within " << kReplyWait.count() << " s";
        return T();
    }
    return future.get();
}

// A simulated controller started on a free loopback port for each test.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override { port_ = sim_.start(); }

    vexa::test::sim::ControllerSim sim_;
    unsigned short port_ = 0;
};

// A simulated controller and a connection to be connected to it; the connection is stopped and
// its worker joined after each test.
class SimConnectionTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        connection_ = boost::make_shared<detail::VelmarisTcpConnection>();
    }

    void TearDown() override {
        connection_->stop();
        connection_->join();
    }

    boost::system::error_code connect() {
        std::future<boost::system::error_code> connected = test::connect(*connection_, port_);
        return await(connected);
    }

    // Connects to a controller that stops reading at its first "getlocation" and fills both
    // sockets with blanks (which JSON allows before the next request), so that nothing the
    // connection writes next leaves until the controller reads again. The controller restarts
    // with a small receive buffer, so that 1 MiB of blanks is several times what both kernels
    // hold (its buffer and the connection's few unsent kilobytes) and yet drains quickly once it
    // reads, also under a sanitizer on a loaded machine. The future is that first request's reply.
    std::future<Reply> connectToStalledController() {
        sim_.stop();
        sim_.setReceiveBufferSize(32 * 1024);
        port_ = sim_.start();
        sim_.setBehaviour("getlocation", vexa::test::sim::Behaviour::stall().times(1));
        EXPECT_FALSE(connect());
        std::future<Reply> stalling = issue(*connection_, "getlocation", Json::Value(), 60000);
        EXPECT_TRUE(sim_.waitForRequests(1, std::chrono::milliseconds(5000)));
        connection_->send(std::vector<std::uint8_t>(1u << 20, ' '));
        return stalling;
    }

    boost::shared_ptr<detail::VelmarisTcpConnection> connection_;
};

}  // namespace vexa::robot_platforms::test
