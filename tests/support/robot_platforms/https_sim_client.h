// Tests of the REST client against the simulated controller over loopback HTTPS: a fixture that
// starts both fronts of the simulator and a client trusting the authority made for this test
// run, and helpers that call an operation, wait for its completion and tell what reached the
// controller. Typical use:
//     TEST_F(HttpsSimTest, ReadsThePose) {
//         sim_.state().setPose({1.0, 2.0});
//         const auto outcome = call<core::Pose>(
//             [&](auto done) { client_->asyncGetPose(done); });
//         EXPECT_FALSE(outcome.code);
//         EXPECT_EQ(lastRequest().target, "/api/core/slam/v1/localization/pose");
//     }
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "sim/certificates.h"
#include "sim/controller_sim.h"
#include "sim/rest_sim.h"
#include "support/temp_dir.h"
#include "system/util/completion.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"

namespace vexa::robot_platforms::test {

// Generous: only a broken client waits this long.
constexpr std::chrono::seconds kHttpsReplyWait(10);

// The authority and server certificate of this test run, made once per process.
const vexa::test::sim::TestCertificates& https_test_certificates();

// What one completion received, and on which thread; `completed` is false when none came.
template <class T>
struct HttpsOutcome {
    bool completed = false;
    boost::system::error_code code;
    T value = T();
    std::thread::id thread;
};

// The completion type of result T and a future of what it receives (once: a second call is
// ignored, and counted in `extraCalls`).
template <class T>
struct HttpsCompletionProbe {
    HttpsCompletionProbe() : promise(std::make_shared<std::promise<HttpsOutcome<T>>>()) {}

    typename system::util::Callback<T>::type completion() {
        const auto target = promise;
        const auto calls = callCount;
        if constexpr (std::is_same<T, system::util::Void>::value) {
            return [target, calls](const boost::system::error_code& code) {
                if ((*calls)++ == 0) {
                    target->set_value(HttpsOutcome<T>{true, code, T(), std::this_thread::get_id()});
                }
            };
        } else {
            return [target, calls](const boost::system::error_code& code, const T& value) {
                if ((*calls)++ == 0) {
                    target->set_value(
                        HttpsOutcome<T>{true, code, value, std::this_thread::get_id()});
                }
            };
        }
    }
    // The outcome once the completion ran; `completed` false after `wait` without one.
    HttpsOutcome<T> outcome(std::chrono::milliseconds wait = kHttpsReplyWait) {
        if (!future.valid()) {
            future = promise->get_future();
        }
        if (future.wait_for(wait) != std::future_status::ready) {
            return HttpsOutcome<T>();
        }
        return future.get();
    }
    int calls() const { return *callCount; }

    std::shared_ptr<std::promise<HttpsOutcome<T>>> promise;
    std::future<HttpsOutcome<T>> future;
    std::shared_ptr<std::atomic<int>> callCount = std::make_shared<std::atomic<int>>(0);
};

// Starts the line-protocol and REST fronts of a simulated controller on free loopback ports and
// a client that trusts the test authority, connected to "https://127.0.0.1:<port>". The client
// is closed after each test.
class HttpsSimTest : public ::testing::Test {
protected:
    HttpsSimTest();
    ~HttpsSimTest() override;

    // Starts an operation with a completion of result T and waits for that completion.
    template <class T>
    HttpsOutcome<T> call(
        const std::function<void(typename system::util::Callback<T>::type)>& start) {
        HttpsCompletionProbe<T> probe;
        start(probe.completion());
        HttpsOutcome<T> outcome = probe.outcome();
        EXPECT_TRUE(outcome.completed)
            << "no completion within " << kHttpsReplyWait.count() << " s";
        return outcome;
    }
    // The last request the REST front received; an empty record (and a failure) when none.
    vexa::test::sim::RestRequest lastRequest() const;
    // A client of its own, trusting `caFile` ("" for the defaults), connected to the simulator.
    boost::shared_ptr<detail::VelmarisHttpsClient> connectedClient(const std::string& caFile) const;
    std::string baseUrl() const { return "https://127.0.0.1"; }

    vexa::test::sim::ControllerSim sim_;
    vexa::test::sim::RestSim rest_;
    boost::shared_ptr<detail::VelmarisHttpsClient> client_;
};

}  // namespace vexa::robot_platforms::test
