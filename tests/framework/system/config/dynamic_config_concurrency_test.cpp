#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <thread>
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

// Runs step at least 300 times, and until 20 dispatches have run, while another thread
// dispatches an update for "value" without pause; the steps start after the first dispatch.
void churnDuringDispatches(const std::function<void()>& step) {
    const boost::shared_ptr<DynamicDispatch> dispatch = DynamicDispatch::defaultDispatch();
    Json::Value update;
    update["value"]["age"] = 3;
    std::atomic<bool> stop(false);
    std::atomic<int> dispatches(0);
    std::promise<void> firstDispatch;
    boost::thread dispatcher([&] {
        while (!stop.load()) {
            dispatch->dispatch(update);
            if (dispatches.fetch_add(1) == 0) {
                firstDispatch.set_value();
            }
        }
    });
    EXPECT_EQ(std::future_status::ready,
              firstDispatch.get_future().wait_for(std::chrono::seconds(60)));
    for (int i = 0; i < 300 || dispatches.load() < 20; ++i) {
        step();
    }
    stop.store(true);
    dispatcher.join();
    dispatch->clear();
    EXPECT_GE(dispatches.load(), 20);
}

// The least a component is: registered once built and unregistered first as it goes, with the
// hook left as it is.
class Component : public DynamicConfig<DispatchTestConfig> {
public:
    Component() : DynamicConfig("value") { registerForUpdates(); }
    ~Component() override { unregister(); }
};

// Components come and go while another thread dispatches: a component's destruction
// unregisters it and waits for a dispatch that is running it, so none reaches freed memory.
TEST(DynamicConfigConcurrencyTest, ComponentsDestroyedDuringDispatchesAreNotReached) {
    churnDuringDispatches([] { Component component; });
}

// A member that takes about 2 ms to build, as one that loads or allocates much would.
struct SlowToBuild {
    SlowToBuild() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        received.reserve(16);
    }
    std::vector<int> received;
};

// Counts the calls of its hook that come before its constructor has finished, and those after.
class SlowToBuildReceiver : public DynamicConfig<DispatchTestConfig> {
public:
    explicit SlowToBuildReceiver(std::atomic<int>& earlyCalls)
        : DynamicConfig("value"), earlyCalls_(earlyCalls) {
        built_.store(true);
        registerForUpdates();
    }
    ~SlowToBuildReceiver() override { unregister(); }

    bool onDynamicConfigUpdated(const DispatchTestConfig& options) override {
        if (!built_.load()) {
            earlyCalls_.fetch_add(1);
            return true;
        }
        slow_.received.push_back(options.age);
        calls_.fetch_add(1);
        return true;
    }

    // Waits until the hook has been called once the receiver was built; false after a minute.
    bool awaitFirstCall() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (calls_.load() == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::atomic<int>& earlyCalls_;
    std::atomic<bool> built_{false};
    std::atomic<int> calls_{0};
    SlowToBuild slow_;
};

// Receivers are built while another thread dispatches without pause: none is reached before its
// constructor has finished (under the thread sanitizer, neither its virtual table nor a member is
// touched while it is built), and each is reached once it is.
TEST(DynamicConfigConcurrencyTest, NoDispatchReachesAReceiverBeforeItIsBuilt) {
    std::atomic<int> earlyCalls(0);
    std::vector<std::unique_ptr<SlowToBuildReceiver>> receivers;
    churnDuringDispatches([&] {
        receivers.push_back(std::make_unique<SlowToBuildReceiver>(earlyCalls));
        EXPECT_TRUE(receivers.back()->awaitFirstCall());
    });
    EXPECT_EQ(0, earlyCalls.load());
}

// Runs when the receiver holding it is past its destructor's body and its members are going:
// marks that, then has another thread dispatch and waits for that dispatch to finish.
class DispatchWhileMembersGo {
public:
    DispatchWhileMembersGo(std::atomic<bool>& membersGoing, std::function<void()> dispatch)
        : membersGoing_(membersGoing), dispatch_(std::move(dispatch)) {}
    DispatchWhileMembersGo(const DispatchWhileMembersGo&) = delete;
    DispatchWhileMembersGo& operator=(const DispatchWhileMembersGo&) = delete;

    ~DispatchWhileMembersGo() {
        membersGoing_.store(true);
        std::future<void> elsewhere = std::async(std::launch::async, dispatch_);
        EXPECT_EQ(std::future_status::ready, elsewhere.wait_for(std::chrono::seconds(60)));
    }

private:
    std::atomic<bool>& membersGoing_;
    std::function<void()> dispatch_;
};

// A receiver whose hook keeps what it received in a member of its own.
class RecordingReceiver : public DynamicConfig<DispatchTestConfig> {
public:
    RecordingReceiver(std::atomic<int>& lateCalls, std::function<void()> dispatch)
        : DynamicConfig("value"),
          lateCalls_(lateCalls),
          trigger_(membersGoing_, std::move(dispatch)) {
        registerForUpdates();
    }
    ~RecordingReceiver() override { unregister(); }

    bool onDynamicConfigUpdated(const DispatchTestConfig& options) override {
        if (membersGoing_.load()) {
            lateCalls_.fetch_add(1);
        }
        received_.push_back(options.age);
        return true;
    }

private:
    std::atomic<int>& lateCalls_;
    std::atomic<bool> membersGoing_{false};
    std::vector<int> received_;
    // Declared last, so it goes first of the members.
    DispatchWhileMembersGo trigger_;
};

TEST(DynamicConfigConcurrencyTest, NoDispatchReachesADerivedReceiverWhileItsMembersGo) {
    const boost::shared_ptr<DynamicDispatch> dispatch = DynamicDispatch::defaultDispatch();
    Json::Value update;
    update["value"]["age"] = 3;
    std::atomic<int> lateCalls(0);
    {
        RecordingReceiver receiver(lateCalls, [&] { dispatch->dispatch(update); });
        dispatch->dispatch(update);
    }
    dispatch->clear();
    EXPECT_EQ(0, lateCalls.load());
}

// Under the thread sanitizer: derived receivers go while another thread dispatches, and neither
// their members nor their virtual table is touched by a dispatch as they go. They are built
// before the dispatches start, so that only their destruction meets the dispatching thread.
TEST(DynamicConfigConcurrencyTest, DerivedReceiversDestroyedDuringDispatchesAreNotReached) {
    std::atomic<int> lateCalls(0);
    std::vector<std::unique_ptr<RecordingReceiver>> receivers;
    for (int i = 0; i < 300; ++i) {
        receivers.push_back(std::make_unique<RecordingReceiver>(lateCalls, [] {}));
    }
    std::size_t destroyed = 0;
    churnDuringDispatches([&] {
        if (destroyed < receivers.size()) {
            receivers[destroyed++].reset();
        }
    });
    EXPECT_EQ(receivers.size(), destroyed);
    EXPECT_EQ(0, lateCalls.load());
}

}  // namespace
}  // namespace vexa::system::config
