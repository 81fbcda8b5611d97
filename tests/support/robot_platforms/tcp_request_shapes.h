// Request-shape tables for the line-protocol client: one row per operation call with the command
// and the exact arguments the simulated controller must receive for it and the code its
// completion must report, all rows sent at once over one connection to a ControllerSim:
//
//     {"ClearMap", [](TcpClient& c, const Completed& done) { c.asyncClearMap(kind10, done); },
//      "clearmap", expected_args("10")},
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

#include "sim/controller_sim.h"
#include "support/json_values.h"
#include "support/robot_platforms/request_shapes.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"

namespace vexa::robot_platforms::test {

typedef detail::VelmarisTcpClient TcpClient;

struct TcpShape {
    const char* operation;
    std::function<void(TcpClient&, const Completed&)> call;
    const char* command;
    // The arguments as compact JSON text.
    std::string args;
    // What the controller answers: success, unless the row names something it does not hold.
    boost::system::error_code answer = {};
};

// The expected arguments: JSON text in which each @ stands for the next of `forms`.
inline std::string expected_args(const std::string& pattern,
                                 const std::vector<std::string>& forms = {}) {
    return vexa::test::compact_with_forms(pattern, forms);
}

// Calls every row's operation, one after the other without waiting, on a connected client; the
// controller must receive one request per row, in row order, each as the row says, and each
// completion must report the row's code.
inline void expect_request_shapes(vexa::test::sim::ControllerSim& sim, TcpClient& client,
                                  const std::vector<TcpShape>& rows) {
    std::vector<Completed> completions(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].call(client, completions[i]);
    }
    ASSERT_TRUE(sim.waitForRequests(rows.size(), kReplyWait));
    const std::vector<vexa::test::sim::RecordedRequest> requests = sim.requests();
    ASSERT_EQ(requests.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(requests[i].command, rows[i].command) << rows[i].operation;
        EXPECT_EQ(vexa::test::compact(requests[i].args), rows[i].args) << rows[i].operation;
        EXPECT_TRUE(requests[i].canonical) << rows[i].operation;
    }
    // The controller's answer to each command decodes into the operation's result type: a reply
    // shape the kit cannot read would end as parse_invalid.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const boost::optional<boost::system::error_code> code = completions[i].wait(kReplyWait);
        ASSERT_TRUE(code) << rows[i].operation << ": no completion";
        EXPECT_EQ(*code, rows[i].answer) << rows[i].operation;
    }
}

}  // namespace vexa::robot_platforms::test
