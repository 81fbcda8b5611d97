// The log worker's processor time: none while nothing is logged, and no more than the work itself
// after each record of a thread that logs now and then (a robot computer has cores to spare for
// nothing). Read from the worker's own processor clock, which an appender takes on the worker.
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Notes, on the worker, the worker's processor clock and its readings as each record arrives and
// once the appender is done with it (the wake-up of a test waiting for the record included).
class WorkerClockAppender : public RecordingAppender {
public:
    clockid_t workerClock() const { return workerClock_.load(); }
    int64_t cpuAtRecord() const { return cpuAtRecord_.load(); }
    int64_t cpuAfterRecord() const { return cpuAfterRecord_.load(); }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        cpuAtRecord_.store(cpu_nanoseconds(CLOCK_THREAD_CPUTIME_ID));
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        workerClock_.store(clock);
        RecordingAppender::append_(record);
        cpuAfterRecord_.store(cpu_nanoseconds(CLOCK_THREAD_CPUTIME_ID));
    }

private:
    std::atomic<clockid_t> workerClock_{};
    std::atomic<int64_t> cpuAtRecord_{0};
    std::atomic<int64_t> cpuAfterRecord_{0};
};

// Waits until the worker sleeps for the next record. The look takes the queue lock, which the
// worker takes too as it goes to sleep: looking in quick succession would make the worker meet
// the test at that lock, and spend on it processor time the test then counts, so the looks are
// spaced out.
bool wait_until_worker_sleeps(LogManager& manager) {
    for (auto until = std::chrono::steady_clock::now() + kGenerousWait;
         std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (LogManagerTestPeer::workerSleeps(manager)) {
            return true;
        }
    }
    return false;
}

int64_t median_of(std::vector<int64_t> values) {
    const auto median = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), median, values.end());
    return *median;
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

// A worker that looked out for further records after each one (for the batch window, say) would
// spend that looking on every record of a thread that logs now and then; one that goes to sleep
// right away spends only its bookkeeping, the same kind of work as waking up and taking the
// record, which it also does for every record.
TEST(LogWorkerCpuConcurrencyTest, WorkerSleepsRightAfterEachSparseRecord) {
    LogManager manager;
    auto appender = boost::make_shared<WorkerClockAppender>();
    manager.addAppender(appender);
    constexpr int kRecords = 100;
    // Processor time from handing a record over until asleep, and from waking until the record
    // is handed over.
    std::vector<int64_t> afterRecords;
    std::vector<int64_t> toRecords;
    int64_t asleepAt = 0;
    for (int i = 1; i <= kRecords; ++i) {
        manager.append("vexa.a", info, std::to_string(i));
        ASSERT_TRUE(appender->waitForCount(static_cast<std::size_t>(i)));
        ASSERT_TRUE(wait_until_worker_sleeps(manager)) << "record " << i;
        const int64_t asleep = cpu_nanoseconds(appender->workerClock());
        afterRecords.push_back(asleep - appender->cpuAfterRecord());
        if (i > 1) {
            toRecords.push_back(appender->cpuAtRecord() - asleepAt);
        }
        asleepAt = asleep;
    }
    manager.stopAppending();
    const int64_t after = median_of(afterRecords);
    const int64_t to = median_of(toRecords);
    std::printf("worker processor time per record, median: %.1f us after it, %.1f us to it\n",
                static_cast<double>(after) / 1000, static_cast<double>(to) / 1000);

#if !defined(__SANITIZE_THREAD__)
    const int64_t window = std::chrono::nanoseconds(LogManagerTestPeer::batchWindow()).count();
    EXPECT_LT(after, window / 2) << "nanoseconds after handing a record over, median";
#endif
}

}  // namespace
}  // namespace vexa::system::util
