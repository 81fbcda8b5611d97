// Tells the processes sharing a segment whether its owner still runs. It works on one 32-bit
// counter in the segment's metadata object: the owner's worker adds 1 every period, an
// observer's worker samples it every period and declares the owner dead when four samples in a
// row equal their predecessor (the first sample is compared with 0).
#pragma once

#include <atomic>
#include <cstdint>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

namespace vexa::system::shared_memory {

class ShmHeartbeat {
public:
    // The period is 1000 ms in a segment; tests shorten it.
    explicit ShmHeartbeat(int64_t periodMs = 1000);
    ~ShmHeartbeat();
    ShmHeartbeat(const ShmHeartbeat&) = delete;
    ShmHeartbeat& operator=(const ShmHeartbeat&) = delete;

    // Stops a running worker, then starts one on `counter` (in shared memory). The owner's resets
    // the counter and raises it at once. The thread library's resource error propagates.
    void start(bool isOwner, uint32_t* counter);
    // Stops and joins the worker at once (it waits on a condition, not in sleeps); the verdict
    // keeps its last value. Must not be called from the worker.
    void stop();
    // The verdict: true from start until an observer sees the counter stand still.
    bool alive() const { return alive_.load(); }

private:
    void worker();

    const int64_t periodMs_;
    bool isOwner_ = false;
    uint32_t* counter_ = nullptr;
    std::atomic<bool> alive_{false};
    bool running_ = false;
    boost::mutex mutex_;
    boost::condition_variable wake_;
    boost::thread thread_;
};

}  // namespace vexa::system::shared_memory
