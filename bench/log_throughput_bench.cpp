// Records per second from LogScope producers to the appenders of the default LogManager, measured
// until the worker has handed every record of an iteration to the appender.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <boost/make_shared.hpp>

#include "system/util/file_log_appender.h"
#include "system/util/log_appender.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace {

using vexa::system::util::FileLogAppender;
using vexa::system::util::LogAppender;
using vexa::system::util::LogData;
using vexa::system::util::LogManager;
using vexa::system::util::LogScope;

static LogScope s_logger("vexa.bench.log_throughput");

constexpr int kRecordsPerIteration = 100000;

// Counts what the worker hands over, after the wrapped appender (if any) has written it.
class CountingAppender : public LogAppender {
public:
    explicit CountingAppender(boost::shared_ptr<LogAppender> inner)
        : LogAppender(vexa::system::util::debug), inner_(std::move(inner)) {}

    uint64_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    void waitFor(uint64_t target) {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_.wait(lock, [&] { return count_ >= target; });
    }

protected:
    void append_(const boost::shared_ptr<const LogData>& record) override {
        if (inner_) {
            inner_->append(record);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        reached_.notify_all();
    }

private:
    boost::shared_ptr<LogAppender> inner_;
    std::mutex mutex_;
    std::condition_variable reached_;
    uint64_t count_ = 0;
};

void run_producers(benchmark::State& state, const boost::shared_ptr<CountingAppender>& counter) {
    const int producers = static_cast<int>(state.range(0));
    const boost::shared_ptr<LogManager> manager = LogManager::defaultManager();
    manager->addAppender(counter);
    for (auto _ : state) {
        const uint64_t target = counter->count() + kRecordsPerIteration;
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([p, producers] {
                for (int i = p; i < kRecordsPerIteration; i += producers) {
                    s_logger.info_out("benchmark record %d from producer %d", i, p);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        counter->waitFor(target);
    }
    manager->removeAppender(counter);
    state.SetItemsProcessed(state.iterations() * kRecordsPerIteration);
}

void BM_LogScopeToPlainFile(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexa_log_bench_" + std::to_string(::getpid()));
    {
        // 16 MB files, two backups: rotation happens, the disk use stays bounded.
        auto file = boost::make_shared<FileLogAppender>(
            (dir / "bench.log").string(), vexa::system::util::debug, false, 16, 2, false);
        run_producers(state, boost::make_shared<CountingAppender>(file));
    }
    std::filesystem::remove_all(dir);
}

// The same road without output: the cost of filtering, formatting, queuing and the worker.
void BM_LogScopeToCounterOnly(benchmark::State& state) {
    run_producers(state, boost::make_shared<CountingAppender>(nullptr));
}

BENCHMARK(BM_LogScopeToPlainFile)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogScopeToCounterOnly)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
