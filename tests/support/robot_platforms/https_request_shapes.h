// Request-shape tables for the REST client: one row per operation call with the request the
// simulated controller must receive for it (method, resource, Accept, the exact body bytes) and
// the code its completion must report, run one row after the other against a RestSim:
//
//     {"ClearMap", [](Client& c, const Completed& done) { c.asyncClearMap(kind0, done); },
//      "DELETE", "locationprovider/map", "0\n"},
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/optional/optional.hpp>
#include <boost/system/error_code.hpp>

#include "sim/rest_sim.h"
#include "support/json_values.h"
#include "support/robot_platforms/https_sim_client.h"
#include "support/robot_platforms/request_shapes.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"

namespace vexa::robot_platforms::test {

typedef detail::VelmarisHttpsClient HttpsClient;

struct HttpsShape {
    const char* operation;
    std::function<void(HttpsClient&, const Completed&)> call;
    std::string method;
    // The path after "/api/core/"; a resource that starts with "/" stands as it is.
    std::string resource;
    // Exactly the bytes sent; "" for a request without a body.
    std::string body;
    // What the completion reports: success, unless the row asks for what the robot does not hold.
    boost::system::error_code answer = {};
    std::string accept = "application/json";
};

// A JSON body as sent: the pattern with each @ replaced by the next of `forms`, and the line feed
// that ends every JSON body.
inline std::string json_body(const std::string& pattern,
                             const std::vector<std::string>& forms = {}) {
    return vexa::test::with_forms(pattern, forms) + "\n";
}

// Calls each row's operation alone and checks the one request the controller received for it and
// the code its completion reported.
inline void expect_request_shapes(vexa::test::sim::RestSim& rest, HttpsClient& client,
                                  const std::vector<HttpsShape>& rows) {
    for (const HttpsShape& row : rows) {
        SCOPED_TRACE(row.operation);
        rest.clearRequests();
        const Completed done;
        row.call(client, done);
        const boost::optional<boost::system::error_code> code = done.wait(kHttpsReplyWait);
        ASSERT_TRUE(code) << "no completion";
        // Success compares by value: the transport reports it in the platform's category.
        EXPECT_TRUE(row.answer ? *code == row.answer : !*code)
            << "expected " << row.answer << ", got " << *code;
        const std::vector<vexa::test::sim::RestRequest> requests = rest.requests();
        ASSERT_EQ(1u, requests.size());
        const vexa::test::sim::RestRequest& sent = requests.front();
        EXPECT_EQ(row.method, sent.method);
        EXPECT_EQ(row.resource.rfind('/', 0) == 0 ? row.resource : "/api/core/" + row.resource,
                  sent.target);
        EXPECT_EQ(row.accept, sent.accept);
        EXPECT_EQ(row.body, sent.body);
    }
}

// An operation call whose arguments cannot make a request.
struct HttpsRefusal {
    std::string operation;
    std::function<void(HttpsClient&, const Completed&)> call;
    // The exception's message; "" leaves it unchecked.
    std::string message;
};

// Each row throws std::invalid_argument on the calling thread, and neither then nor once a later
// request has made the round trip has anything of it reached the controller or its completion.
inline void expect_refused_before_sending(vexa::test::sim::RestSim& rest, HttpsClient& client,
                                          const std::vector<HttpsRefusal>& rows) {
    rest.clearRequests();
    std::vector<Completed> completions;
    for (const HttpsRefusal& row : rows) {
        SCOPED_TRACE(row.operation);
        completions.emplace_back();
        try {
            row.call(client, completions.back());
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& refusal) {
            if (!row.message.empty()) {
                EXPECT_EQ(row.message, refusal.what());
            }
        }
    }
    // A request behind the refused ones: by the time it is answered, anything they had handed
    // over would have reached the controller too.
    const Completed fence;
    client.asyncGetPose(fence);
    ASSERT_TRUE(fence.wait(kHttpsReplyWait));
    const std::vector<vexa::test::sim::RestRequest> requests = rest.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/api/core/slam/v1/localization/pose", requests.front().target);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(0u, completions[i].calls()) << rows[i].operation;
    }
}

}  // namespace vexa::robot_platforms::test
