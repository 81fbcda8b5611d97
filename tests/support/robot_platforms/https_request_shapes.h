// Request-shape tables of the REST client: each row calls one operation with sample arguments and
// names the request the simulated controller must receive (method, resource, exact body bytes;
// "Accept" is always "application/json") and the code its completion must get. Rows run one at
// a time on an HttpsSimTest's client:
//     expect_request_shapes(*client_, rest_, {
//         {"GetSweepArea", [](Client& c, const AnyCompletion& done) { c.asyncGetSweepArea(done); },
//          "GET", "/api/core/motionplanner/getsweeparea", ""},
//     });
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/system/error_code.hpp>

#include "sim/rest_sim.h"
#include "support/json_values.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/serialization/json_serializer.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/velmaris_https_client.h"

namespace vexa::robot_platforms::test {

// A completion for an operation of any result type: keeps the first code it receives.
class AnyCompletion {
public:
    AnyCompletion() : state_(std::make_shared<State>()) {}

    template <class... Values>
    void operator()(const boost::system::error_code& code, const Values&...) const {
        if (state_->calls++ == 0) {
            state_->code.set_value(code);
        }
    }
    // The first code received; false when none came within `wait`.
    bool waitForCode(boost::system::error_code& code,
                     std::chrono::milliseconds wait = kHttpsReplyWait) const {
        std::future<boost::system::error_code> future = state_->code.get_future();
        if (future.wait_for(wait) != std::future_status::ready) {
            return false;
        }
        code = future.get();
        return true;
    }
    int calls() const { return state_->calls; }

private:
    struct State {
        std::promise<boost::system::error_code> code;
        std::atomic<int> calls{0};
    };
    std::shared_ptr<State> state_;
};

struct HttpsRequestShape {
    const char* operation;
    std::function<void(detail::VelmarisHttpsClient&, const AnyCompletion&)> call;
    const char* method;
    std::string resource;
    // The exact body bytes; "" for a request without a body.
    std::string body;
    // What the completion receives: success, unless the row asks for something the controller
    // does not hold.
    boost::system::error_code answer = {};
};

// The body bytes the REST client sends for JSON text in which each @ stands for the next of
// `forms` (themselves JSON texts): compact, then one line feed.
inline std::string https_body(const std::string& pattern,
                              const std::vector<std::string>& forms = {}) {
    return vexa::test::compact_with_forms(pattern, forms) + "\n";
}

// The framework JSON form of a value as compact text, for the @ of https_body.
template <class T>
std::string https_form(const T& value) {
    return system::util::to_compact_json_text(
        system::serialization::json::Serializer<T>::serialize(value));
}

// Runs each row alone: exactly its one request reaches the controller, in the row's shape, and
// its completion gets the row's code.
inline void expect_request_shapes(detail::VelmarisHttpsClient& client,
                                  vexa::test::sim::RestSim& rest,
                                  const std::vector<HttpsRequestShape>& rows) {
    for (const HttpsRequestShape& row : rows) {
        SCOPED_TRACE(row.operation);
        rest.clearRequests();
        const AnyCompletion done;
        row.call(client, done);
        boost::system::error_code code;
        ASSERT_TRUE(done.waitForCode(code)) << "no completion";
        // Success may come in any category.
        if (row.answer) {
            EXPECT_EQ(code, row.answer) << code.message();
        } else {
            EXPECT_FALSE(code) << code.message();
        }
        const std::vector<vexa::test::sim::RestRequest> requests = rest.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, row.method);
        EXPECT_EQ(requests[0].target, row.resource);
        EXPECT_EQ(requests[0].accept, "application/json");
        EXPECT_EQ(requests[0].body, row.body);
    }
}

}  // namespace vexa::robot_platforms::test
