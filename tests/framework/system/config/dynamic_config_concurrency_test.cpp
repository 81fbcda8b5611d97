#include <atomic>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/thread/thread.hpp>

#include "framework/system/config/dispatch_test_config.h"
#include "system/config/dynamic_config.h"

namespace vexa::system::config {
namespace {

TEST(DynamicConfigConcurrencyTest, FirstCallsFromManyThreadsShareOneDispatcher) {
    std::vector<DynamicDispatch*> seen(8, nullptr);
    std::vector<boost::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = DynamicDispatch::defaultDispatch().get(); });
    }
    for (boost::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(1u, std::set<DynamicDispatch*>(seen.begin(), seen.end()).size());
    EXPECT_EQ(DynamicDispatch::defaultDispatch().get(), seen[0]);
}

// Components come and go while another thread dispatches: a component's destruction
// unregisters it and waits for a dispatch that is running it, so none reaches freed memory.
TEST(DynamicConfigConcurrencyTest, ComponentsDestroyedDuringDispatchesAreNotReached) {
    const boost::shared_ptr<DynamicDispatch> dispatch = DynamicDispatch::defaultDispatch();
    Json::Value update;
    update["value"]["age"] = 3;
    std::atomic<bool> stop(false);
    std::atomic<int> dispatches(0);
    boost::thread dispatcher([&] {
        while (!stop.load()) {
            dispatch->dispatch(update);
            dispatches.fetch_add(1);
        }
    });
    for (int i = 0; i < 300 || dispatches.load() < 20; ++i) {
        DynamicConfig<DispatchTestConfig> component("value");
    }
    stop.store(true);
    dispatcher.join();
    dispatch->clear();
    EXPECT_GE(dispatches.load(), 20);
}

}  // namespace
}  // namespace vexa::system::config
