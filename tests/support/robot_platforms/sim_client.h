// A simulated controller and a line-protocol client connected to it on 127.0.0.1, for tests that
// drive what is built over the client (features, actions) end to end:
//
//     class PlannerSimTest : public robot_platforms::test::SimClientTest {
//     protected:
//         VelmarisMotionPlannerImpl planner_{client_};
//     };
#pragma once

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "support/robot_platforms/sim_connection.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::test {

class SimClientTest : public SimTest {
protected:
    // Throws (and so fails the test) when the client does not connect within the bound.
    void SetUp() override {
        SimTest::SetUp();
        system::util::awaitFor<system::util::Void, detail::VelmarisErrorHandler>(
            10000, boost::bind(&detail::VelmarisTcpClient::asyncConnect, client_, "127.0.0.1",
                               port_, boost::placeholders::_1));
    }

    // Destroyed before the simulator, so its worker is joined while the controller still runs.
    boost::shared_ptr<detail::VelmarisTcpClient> client_ =
        boost::make_shared<detail::VelmarisTcpClient>();
};

}  // namespace vexa::robot_platforms::test
