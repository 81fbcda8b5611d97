// The kit's logging against spdlog's asynchronous logger, in one process. Each repetition times
// the kit and the peer back to back (alternating which goes first), so that load from other
// processes hits both sides of a pair; the table shows the median of the paired ratios (kit
// records/s over the peer's: above 1 the kit is faster) with the lower and upper quartiles.
//
//   log_compare_bench [--records=N] [--reps=N] [--only=TEXT] [--profile=kit|peer]
//
// --profile runs one side's samples only and prints no table, for a profiler to look at.
// A sample is N records logged by 1 or 4 producer threads (a printf-style message with two
// numbers), timed from the start of logging until the worker has handed the last record to the
// last appender (or sink). Rows:
// - file: into a plain file rotated at 16,024,000 bytes; the peer's rotating file sink is
//   flushed after every record, the durability the kit's files promise;
// - file, 4 producers vs 1: the kit's total rate with 4 producers over its rate with 1;
// - discard: the pipeline alone (filter, format, queue, worker) into an appender or sink that
//   drops the record.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <unistd.h>
#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "system/util/file_log_appender.h"
#include "system/util/log_appender.h"
#include "system/util/log_manager.h"
#include "system/util/log_scope.h"

namespace {

using vexa::bench::argument;
using vexa::bench::quantile;
using vexa::bench::text_argument;

using Clock = std::chrono::steady_clock;
using vexa::system::util::FileLogAppender;
using vexa::system::util::LogAppender;
using vexa::system::util::LogData;
using vexa::system::util::LogManager;
using vexa::system::util::LogScope;

const char* const kSource = "vexa.bench.log_compare";
static LogScope s_logger(kSource);

// 16 configured megabytes of the kit; the peer's limit is given in the same bytes.
constexpr unsigned short kFileSizeMB = 16;
constexpr std::size_t kFileSizeBytes = kFileSizeMB * 1024000u;
constexpr std::size_t kBackups = 2;
// The kit's queue bound, given to the peer's queue as well.
constexpr std::size_t kQueueSlots = 65534;

// Lets a waiter sleep until a count reaches its target; the counting side notifies only then.
class Countdown {
public:
    void arm(uint64_t target) {
        std::lock_guard<std::mutex> lock(mutex_);
        count_.store(0);
        target_ = target;
    }
    void add(uint64_t n) {
        if (count_.fetch_add(n) + n >= target_) {
            std::lock_guard<std::mutex> lock(mutex_);
            reached_.notify_all();
        }
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_.wait(lock, [&] { return count_.load() >= target_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable reached_;
    std::atomic<uint64_t> count_{0};
    uint64_t target_ = 0;
};

// The kit's last appender: counts what the worker hands over, after the appenders before it. The
// records of a batch count when the batch ends, that is after the file appender has flushed them.
class CountingAppender : public LogAppender {
public:
    explicit CountingAppender(Countdown& countdown)
        : LogAppender(vexa::system::util::debug), countdown_(countdown) {}

protected:
    void append_(const boost::shared_ptr<const LogData>&) override { countdown_.add(1); }
    void appendToBatch_(const boost::shared_ptr<const LogData>&) override { ++inBatch_; }
    void endBatch_() override {
        if (inBatch_ > 0) {
            countdown_.add(inBatch_);
            inBatch_ = 0;
        }
    }

private:
    Countdown& countdown_;
    uint64_t inBatch_ = 0;
};

// The peer's last sink. With `onFlush` a record counts once the logger has flushed its sinks
// after it (the file sink before this one), otherwise when it arrives.
class CountingSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    CountingSink(Countdown& countdown, bool onFlush) : countdown_(countdown), onFlush_(onFlush) {}

protected:
    void sink_it_(const spdlog::details::log_msg&) override {
        if (!onFlush_) {
            countdown_.add(1);
        }
    }
    void flush_() override {
        if (onFlush_) {
            countdown_.add(1);
        }
    }

private:
    Countdown& countdown_;
    bool onFlush_;
};

// Runs `producers` threads that share `records` log calls, and returns the seconds until the
// countdown reached them all.
double timeProducers(int producers, int records, Countdown& countdown,
                     const std::function<void(int, int)>& logOne) {
    countdown.arm(static_cast<uint64_t>(records));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = p; i < records; i += producers) {
                logOne(i, p);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    countdown.wait();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One side of a comparison: sets its loggers up for the row, then times one sample.
struct Side {
    std::string name;
    std::function<void()> setUp;
    std::function<void()> tearDown;
    std::function<double()> sample;
};

struct Row {
    std::string name;
    Side kit;
    Side peer;
};

}  // namespace

int main(int argc, char** argv) {
    const auto records = static_cast<int>(argument(argc, argv, "--records=", 100000));
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 11));
    if (records < 1 || reps < 1) {
        std::fprintf(stderr, "usage: %s [--records=N] [--reps=N] [--only=TEXT]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexa_log_compare_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    Countdown countdown;

    // The kit: the default manager, as every LogScope uses it (global level info).
    const boost::shared_ptr<LogManager> manager = LogManager::defaultManager();
    auto kitFile = boost::make_shared<FileLogAppender>(
        (dir / "kit.log").string(), vexa::system::util::debug, false, kFileSizeMB, kBackups, false);
    auto kitCounter = boost::make_shared<CountingAppender>(countdown);
    const auto kitLog = [](int i, int p) {
        s_logger.info_out("benchmark record %d from producer %d", i, p);
    };

    // The peer: one worker thread, a blocking queue of the same bound.
    auto pool = std::make_shared<spdlog::details::thread_pool>(kQueueSlots, 1);
    auto peerFileSink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (dir / "peer.log").string(), kFileSizeBytes, kBackups, false);
    auto peerFile = std::make_shared<spdlog::async_logger>(
        kSource,
        spdlog::sinks_init_list{peerFileSink, std::make_shared<CountingSink>(countdown, true)},
        pool, spdlog::async_overflow_policy::block);
    peerFile->set_pattern("[%Y-%m-%dT%H:%M:%S.%e] [%n] [%l] %v");
    peerFile->flush_on(spdlog::level::trace);
    auto peerDiscard = std::make_shared<spdlog::async_logger>(
        kSource, std::make_shared<CountingSink>(countdown, false), pool,
        spdlog::async_overflow_policy::block);
    peerDiscard->set_pattern("[%Y-%m-%dT%H:%M:%S.%e] [%n] [%l] %v");

    const auto kitSide = [&](const char* name, bool toFile, int producers) {
        return Side{
            name,
            [&, toFile] {
                if (toFile) {
                    manager->addAppender(kitFile);
                }
                manager->addAppender(kitCounter);
            },
            [&] {
                manager->removeAppender(kitFile);
                manager->removeAppender(kitCounter);
            },
            [&, producers] { return timeProducers(producers, records, countdown, kitLog); }};
    };
    const auto peerSide = [&](const char* name, std::shared_ptr<spdlog::async_logger> logger,
                              int producers) {
        return Side{name, [] {}, [] {},
                    [&countdown, records, logger, producers] {
                        return timeProducers(producers, records, countdown, [&](int i, int p) {
                            logger->info("benchmark record {} from producer {}", i, p);
                        });
                    }};
    };

    std::vector<Row> rows;
    rows.push_back({"file, 1 producer", kitSide("kit", true, 1),
                    peerSide("spdlog async, flush each", peerFile, 1)});
    rows.push_back(
        {"file, 4 producers vs 1", kitSide("kit", true, 4), kitSide("kit, 1 producer", true, 1)});
    rows.push_back({"file, 4 producers", kitSide("kit", true, 4),
                    peerSide("spdlog async, flush each", peerFile, 4)});
    rows.push_back({"discard, 1 producer", kitSide("kit", false, 1),
                    peerSide("spdlog async, null", peerDiscard, 1)});
    rows.push_back({"discard, 4 producers", kitSide("kit", false, 4),
                    peerSide("spdlog async, null", peerDiscard, 4)});

    const std::string only = text_argument(argc, argv, "--only=", "");
    const std::string profile = text_argument(argc, argv, "--profile=", "");
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Row& r) { return r.name.find(only) == std::string::npos; }),
               rows.end());

    struct Samples {
        std::vector<double> ratios;
        std::vector<double> kitSeconds;
        std::vector<double> peerSeconds;
    };
    std::vector<Samples> samples(rows.size());
    const auto timeSide = [](const Side& side) {
        side.setUp();
        const double seconds = side.sample();
        side.tearDown();
        return seconds;
    };
    if (!profile.empty()) {
        for (int rep = 0; rep < reps; ++rep) {
            for (const Row& row : rows) {
                timeSide(profile == "peer" ? row.peer : row.kit);
            }
        }
        return 0;
    }
    // One unrecorded round first: files created, pages and queues touched.
    for (const Row& row : rows) {
        timeSide(row.kit);
        timeSide(row.peer);
    }
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double kit = 0;
            double peer = 0;
            if (rep % 2 == 0) {
                kit = timeSide(rows[i].kit);
                peer = timeSide(rows[i].peer);
            } else {
                peer = timeSide(rows[i].peer);
                kit = timeSide(rows[i].kit);
            }
            samples[i].ratios.push_back(peer / kit);
            samples[i].kitSeconds.push_back(kit);
            samples[i].peerSeconds.push_back(peer);
        }
    }

    std::printf("%d records per sample, %d interleaved repetitions\n\n", records, reps);
    std::printf("%-24s %-26s %8s %8s %8s %12s %12s\n", "measure", "against", "ratio", "q25", "q75",
                "kit rec/s", "other rec/s");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Samples& s = samples[i];
        std::printf("%-24s %-26s %7.2fx %7.2fx %7.2fx %12.0f %12.0f\n", rows[i].name.c_str(),
                    rows[i].peer.name.c_str(), quantile(s.ratios, 0.5), quantile(s.ratios, 0.25),
                    quantile(s.ratios, 0.75), records / quantile(s.kitSeconds, 0.5),
                    records / quantile(s.peerSeconds, 0.5));
    }

    peerFile.reset();
    peerDiscard.reset();
    pool.reset();
    kitFile.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
