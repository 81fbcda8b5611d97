#include "system/shared_memory/shm_heartbeat.h"

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "system/util/time_utils.h"

namespace vexa::system::shared_memory {
namespace {

constexpr int64_t kHeartbeatTestPeriodMs = 10;

// Waits (polling) until the condition holds, at most 10 s.
bool heartbeat_eventually(const std::function<bool()>& condition) {
    const int64_t deadline = util::high_resolution_clock::get_time_in_ms() + 10000;
    while (!condition()) {
        if (util::high_resolution_clock::get_time_in_ms() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

uint32_t heartbeat_load(const uint32_t& counter) {
    return __atomic_load_n(&counter, __ATOMIC_SEQ_CST);
}

TEST(ShmHeartbeatConcurrencyTest, OwnerResetsTheCounterAndRaisesItEveryPeriod) {
    uint32_t counter = 57;
    ShmHeartbeat heartbeat(5 * kHeartbeatTestPeriodMs);
    heartbeat.start(true, &counter);
    EXPECT_TRUE(heartbeat.alive());
    EXPECT_TRUE(heartbeat_eventually([&] {
        const uint32_t now = heartbeat_load(counter);
        return now >= 1 && now < 57;
    }));
    EXPECT_TRUE(heartbeat_eventually([&] { return heartbeat_load(counter) >= 5; }));
    // Restarting joins the old worker first; the new one starts the count over.
    heartbeat.start(true, &counter);
    EXPECT_TRUE(heartbeat_eventually([&] { return heartbeat_load(counter) < 5; }));
    heartbeat.stop();
    EXPECT_TRUE(heartbeat.alive());
    const uint32_t stopped = heartbeat_load(counter);
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * kHeartbeatTestPeriodMs));
    EXPECT_EQ(stopped, heartbeat_load(counter));
}

TEST(ShmHeartbeatConcurrencyTest, ObserverDeclaresAStillCounterDeadAndAMovingOneAlive) {
    {
        // Right after start the owner counts as alive. With a period this long no sample can
        // have declared it dead yet, however late this thread runs again.
        uint32_t counter = 0;
        ShmHeartbeat observer(60 * 1000);
        observer.start(false, &counter);
        EXPECT_TRUE(observer.alive());
        observer.stop();
    }
    for (const uint32_t still : {0u, 5u}) {
        SCOPED_TRACE(still);
        uint32_t counter = still;
        ShmHeartbeat observer(kHeartbeatTestPeriodMs);
        observer.start(false, &counter);
        EXPECT_TRUE(heartbeat_eventually([&] { return !observer.alive(); }));
        // One changed sample makes the owner alive again.
        __atomic_fetch_add(&counter, 1u, __ATOMIC_SEQ_CST);
        EXPECT_TRUE(heartbeat_eventually([&] { return observer.alive(); }));
        observer.stop();
        EXPECT_TRUE(observer.alive());
    }

    uint32_t counter = 0;
    ShmHeartbeat owner(kHeartbeatTestPeriodMs);
    ShmHeartbeat observer(kHeartbeatTestPeriodMs * 3);
    owner.start(true, &counter);
    observer.start(false, &counter);
    // An owner starved of the processor for several of the observer's periods may be declared
    // dead for a while; a counter that keeps moving makes it alive again.
    EXPECT_TRUE(
        heartbeat_eventually([&] { return heartbeat_load(counter) >= 20 && observer.alive(); }));
}

TEST(ShmHeartbeatConcurrencyTest, StopReturnsPromptlyBetweenTicks) {
    uint32_t counter = 0;
    ShmHeartbeat heartbeat;
    heartbeat.start(false, &counter);
    const int64_t before = util::high_resolution_clock::get_time_in_ms();
    heartbeat.stop();
    EXPECT_LT(util::high_resolution_clock::get_time_in_ms() - before, 500);
    ShmHeartbeat never;
    never.stop();
    EXPECT_FALSE(never.alive());
}

}  // namespace
}  // namespace vexa::system::shared_memory
