/*
 * Runs the heartbeat worker thread. start records the role and counter under the mutex, then
 * spawns the worker. stop clears the running flag, then wakes and joins the worker, and only after
 * that drops the counter.
 */
#include "system/shared_memory/shm_heartbeat.h"

#include <boost/chrono/duration.hpp>

namespace vexa::system::shared_memory {

namespace {

// Consecutive unchanged samples after which an observer declares the owner dead.
constexpr int kShmHeartbeatUnchangedLimit = 3;

}  // namespace

ShmHeartbeat::ShmHeartbeat(int64_t periodMs) : periodMs_(periodMs) {}

ShmHeartbeat::~ShmHeartbeat() {
    stop();
}

void ShmHeartbeat::start(bool isOwner, uint32_t* counter) {
    stop();
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        isOwner_ = isOwner;
        counter_ = counter;
        running_ = true;
    }
    // Alive from the start, so a check right after start does not find the owner dead.
    alive_.store(true);
    thread_ = boost::thread([this] { worker(); });
}

void ShmHeartbeat::stop() {
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    boost::lock_guard<boost::mutex> lock(mutex_);
    counter_ = nullptr;
}

void ShmHeartbeat::worker() {
    boost::unique_lock<boost::mutex> lock(mutex_);
    // The worker keeps the mutex for its whole life. wait_for releases it only during each period,
    // which is when stop can set running_ and have the worker see it.
    uint32_t* const counter = counter_;
    if (counter == nullptr) {
        return;
    }
    if (isOwner_) {
        __atomic_exchange_n(counter, 0u, __ATOMIC_SEQ_CST);
    }
    uint32_t lastValue = 0;
    int unchanged = 0;
    while (running_) {
        if (isOwner_) {
            __atomic_fetch_add(counter, 1u, __ATOMIC_SEQ_CST);
        } else {
            const uint32_t value = __atomic_load_n(counter, __ATOMIC_ACQUIRE);
            if (value == lastValue) {
                // With samples 7, 7, 7, 7, 7 the first differs from 0 and resets the count; the
                // fifth brings it to 4 and the owner is declared dead.
                if (++unchanged > kShmHeartbeatUnchangedLimit) {
                    alive_.store(false);
                }
            } else {
                alive_.store(true);
                lastValue = value;
                unchanged = 0;
            }
        }
        wake_.wait_for(lock, boost::chrono::milliseconds(periodMs_), [this] { return !running_; });
    }
}

}  // namespace vexa::system::shared_memory
