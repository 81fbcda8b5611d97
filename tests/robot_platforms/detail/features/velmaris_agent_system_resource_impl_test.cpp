#include "vexa/robot_platforms/detail/features/velmaris_agent_system_resource_impl.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::VelmarisAgentSystemResourceImpl;
using detail::VelmarisAsyncClient;
using vexa::test::FakeAsyncClient;

constexpr std::chrono::seconds kAgentClockGenerous{20};

// A client whose clock queries wait for the test to answer them.
class AgentClockClient : public FakeAsyncClient {
public:
    AgentClockClient() {
        on(&VelmarisAsyncClient::asyncSyncTime, [this](Completion<Json::Value> done) {
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(done);
            changed_.notify_all();
        });
    }

    // The completion of the next clock query; an empty one when none comes in time.
    Completion<Json::Value> nextQuery() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, kAgentClockGenerous, [this] { return !queries_.empty(); })) {
            return Completion<Json::Value>();
        }
        Completion<Json::Value> done = queries_.front();
        queries_.pop_front();
        return done;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Completion<Json::Value>> queries_;
};

// finalize() and initialize() answer true at once, even while a clock query is under way, and
// leave the thread running: the pass goes on to its second reading after them. Destruction then
// ends the thread.
TEST(VelmarisAgentSystemResourceConcurrencyTest, FinalizeLeavesTheClockThreadRunning) {
    const auto client = boost::make_shared<AgentClockClient>();
    client->setHost("robot.invalid");
    auto feature = boost::make_shared<VelmarisAgentSystemResourceImpl>(client);
    const auto first = client->nextQuery();
    ASSERT_TRUE(first);
    EXPECT_TRUE(feature->finalize());
    EXPECT_TRUE(feature->finalize());
    EXPECT_TRUE(feature->initialize());
    first(boost::system::error_code(), Json::Value("1000000000000"));
    const auto second = client->nextQuery();
    ASSERT_TRUE(second);
    second(velmaris::make_error_code(velmaris::unauthorized_request), Json::Value());
    // A pass that failed leaves local time.
    EXPECT_EQ(feature->convertTimestampToHostInNs(1000), 1000u);
    auto released = std::async(std::launch::async, [&] { feature.reset(); });
    EXPECT_EQ(released.wait_for(kAgentClockGenerous), std::future_status::ready);
}

}  // namespace
}  // namespace vexa::robot_platforms::test
