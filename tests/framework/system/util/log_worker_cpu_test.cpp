// The log worker's processor time: none while nothing is logged, and no more than the work itself
// after each record of a thread that logs now and then (a robot computer has cores to spare for
// nothing). Read from the worker's own processor clock, which an appender takes on the worker.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "framework/system/util/log_test_appenders.h"
#include "system/util/log_manager.h"

namespace vexa::system::util {
namespace {

using detail::LogManagerTestPeer;
using log_test::kGenerousWait;
using log_test::RecordingAppender;

int64_t cpu_nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Notes, on the worker, the worker's processor clock and its reading as each record arrives.
class WorkerClockAppender : public RecordingAppender {
public:
    clockid_t workerClock() const { return workerClock_.load(); }
    int64_t cpuAtLastRecord() const { return cpuAtLastRecord_.load(); }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        workerClock_.store(clock);
        cpuAtLastRecord_.store(cpu_nanoseconds(CLOCK_THREAD_CPUTIME_ID));
        RecordingAppender::append_(record);
    }

private:
    std::atomic<clockid_t> workerClock_{};
    std::atomic<int64_t> cpuAtLastRecord_{0};
};

bool wait_until_worker_sleeps(LogManager& manager) {
    for (auto until = std::chrono::steady_clock::now() + kGenerousWait;
         std::chrono::steady_clock::now() < until;) {
        if (LogManagerTestPeer::workerSleeps(manager)) {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

TEST(LogWorkerCpuConcurrencyTest, IdleWorkerUsesNoProcessorTime) {
    LogManager manager;
    auto appender = boost::make_shared<WorkerClockAppender>();
    manager.addAppender(appender);
    manager.append("vexa.a", info, "wakes the worker once");
    ASSERT_TRUE(appender->waitForCount(1));
    ASSERT_TRUE(wait_until_worker_sleeps(manager));

    const int64_t before = cpu_nanoseconds(appender->workerClock());
    // The idle period itself is what is measured, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int64_t after = cpu_nanoseconds(appender->workerClock());

    EXPECT_LT(after - before, 1000000) << "nanoseconds of processor time while idle";
    manager.stopAppending();
}

// A worker that looked out for further records after each one would spend that looking on every
// record of a thread that logs now and then.
TEST(LogWorkerCpuConcurrencyTest, WorkerSleepsRightAfterEachSparseRecord) {
    LogManager manager;
    auto appender = boost::make_shared<WorkerClockAppender>();
    manager.addAppender(appender);
    constexpr int kRecords = 100;
    std::vector<int64_t> afterRecords;
    for (int i = 1; i <= kRecords; ++i) {
        manager.append("vexa.a", info, std::to_string(i));
        ASSERT_TRUE(appender->waitForCount(static_cast<std::size_t>(i)));
        ASSERT_TRUE(wait_until_worker_sleeps(manager)) << "record " << i;
        afterRecords.push_back(cpu_nanoseconds(appender->workerClock()) -
                               appender->cpuAtLastRecord());
    }
    manager.stopAppending();

#if !defined(__SANITIZE_THREAD__)
    // A few microseconds each: ending the batch and going to sleep (the thread sanitizer
    // multiplies that, so only the sleeping itself is checked there). The median, since a busy
    // machine lengthens the odd record's accounting, while a worker that looked out for more
    // records would do so after every one.
    const auto median = afterRecords.begin() + kRecords / 2;
    std::nth_element(afterRecords.begin(), median, afterRecords.end());
    EXPECT_LT(*median, 25000) << "nanoseconds after handing a record over, median";
#endif
}

}  // namespace
}  // namespace vexa::system::util
