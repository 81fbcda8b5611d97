// Round trips of the REST client against the in-process simulated controller over loopback TLS,
// measured against a floor: a blocking libcurl easy handle doing the same GET of the pose over
// one kept-alive TLS connection. Prints (b) one awaited pose read as a ratio of the floor's round
// trip and (c) eight callers sharing one client, in replies/s against eight floor handles run in
// parallel. Client and floor run interleaved, block by block, so that load from other processes
// hits both; the ratios are medians of the paired blocks with their quartiles.
//
//     build/bench/https_client_bench [seconds per block, default 0.5] [blocks, default 10]
//     [a|b|c|m|s] [--separate-cores]
// With a letter only that measurement runs, for a profiler (perf record, perf stat); "m" instead
// downloads maps of growing size and prints what each download gives within an awaited call's
// 30 s; "s" sends a burst of 2,000 asynchronous requests from 16 threads at once and prints how
// many succeeded, how long the burst took, the connections it opened and the peak memory.
// --separate-cores puts the controller's threads on the first processor the affinity mask allows
// and the client's (caller, worker, floor) on the second: taskset -c A,B https_client_bench
// --separate-cores. Under taskset -c A alone, everything shares one core.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "core/pose.h"
#include "core/pose_json.h"
#include "core/rectangle.h"
#include "features/location_provider/map.h"
#include "sim/certificates.h"
#include "sim/controller_sim.h"
#include "sim/rest_sim.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace {

using vexa::robot_platforms::detail::VelmarisErrorHandler;
using vexa::robot_platforms::detail::VelmarisHttpsClient;
typedef std::chrono::steady_clock Clock;

const char kPosePath[] = "slam/v1/localization/pose";

struct Measurement {
    long calls = 0;
    double seconds = 0.0;

    double rate() const { return calls / seconds; }
    double microsecondsPerCall() const { return seconds * 1e6 / calls; }
};

// Runs `call` until `duration` has passed.
Measurement measure(const std::function<void()>& call, std::chrono::duration<double> duration) {
    Measurement result;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(duration);
    Clock::time_point now = start;
    while (now < end) {
        for (int i = 0; i < 16; ++i) {
            call();
        }
        result.calls += 16;
        now = Clock::now();
    }
    result.seconds = std::chrono::duration<double>(now - start).count();
    return result;
}

// `threads` copies of `call` at once, one per thread; the calls of all, over the longest time.
Measurement measure_parallel(const std::function<std::function<void()>()>& makeCall, int threads,
                             std::chrono::duration<double> duration) {
    std::vector<Measurement> results(threads);
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < threads; ++i) {
        calls.push_back(makeCall());
    }
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] { results[i] = measure(calls[i], duration); });
    }
    Measurement total;
    for (int i = 0; i < threads; ++i) {
        running[i].join();
        total.calls += results[i].calls;
        total.seconds = std::max(total.seconds, results[i].seconds);
    }
    return total;
}

std::size_t floor_collect(char*, std::size_t size, std::size_t count, void* target) {
    *static_cast<std::size_t*>(target) += size * count;
    return size * count;
}

// The floor: one easy handle, kept alive between calls, so its TLS connection is reused.
class FloorHandle {
public:
    FloorHandle(const std::string& url, const std::string& caFile)
        : handle_(curl_easy_init()),
          headers_(curl_slist_append(nullptr, "Accept: application/json")) {
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, floor_collect);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &received_);
    }
    ~FloorHandle() {
        curl_easy_cleanup(handle_);
        curl_slist_free_all(headers_);
    }
    FloorHandle(const FloorHandle&) = delete;
    FloorHandle& operator=(const FloorHandle&) = delete;

    void call() {
        if (curl_easy_perform(handle_) != CURLE_OK) {
            std::fprintf(stderr, "floor request failed\n");
            std::exit(1);
        }
    }

private:
    CURL* handle_;
    curl_slist* headers_;
    std::size_t received_ = 0;
};

void await_pose(VelmarisHttpsClient& client) {
    const vexa::core::Pose pose =
        vexa::system::util::awaitFor<vexa::core::Pose, VelmarisErrorHandler>(
            30000, [&client](vexa::system::util::Callback<vexa::core::Pose>::type done) {
                client.asyncGetPose(done);
            });
    vexa::bench::keep(&pose);
}

// The peak resident memory in MB, reset to the present one when asked.
double peak_memory_mb(bool reset) {
    if (reset) {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// One map download of a bitmap with `cells` cells, streamed by the controller as it would stream
// a stored map: the code, and the time until the completion.
void download_map(VelmarisHttpsClient& client, vexa::test::sim::RestSim& rest, std::size_t cells) {
    rest.setStreamedReply("GET /api/core/locationprovider/map",
                          vexa::test::sim::streamed_bitmap_package(
                              0, 1000, static_cast<std::uint32_t>(cells / 1000), '\x64'));
    peak_memory_mb(true);
    const Clock::time_point start = Clock::now();
    boost::system::error_code code;
    try {
        vexa::system::util::awaitFor<vexa::features::location_provider::Map, VelmarisErrorHandler>(
            30000,
            [&](vexa::system::util::Callback<vexa::features::location_provider::Map>::type done) {
                client.asyncGetMap(vexa::features::location_provider::MapTypeBitmap8Bit,
                                   VelmarisHttpsClient::RectangleF(),
                                   vexa::features::location_provider::MapKindExplorerMap, done);
            });
    } catch (const std::exception& e) {
        std::printf("  %6.1f MB: %-28s", cells / 1e6, e.what());
        std::printf(" after %5.0f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return;
    }
    std::printf("  %6.1f MB: %-28s after %5.0f ms, peak memory %.0f MB\n", cells / 1e6,
                "complete map",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                peak_memory_mb(false));
}

// `requests` asynchronous pose reads from `threads` threads at once, without waiting between
// them; returns once every completion has come.
void burst(VelmarisHttpsClient& client, vexa::test::sim::RestSim& rest, int requests, int threads) {
    std::mutex mutex;
    std::condition_variable allDone;
    int completed = 0;
    std::map<int, int> codes;
    const std::size_t connectionsBefore = rest.connectionCount();
    const double memoryBefore = peak_memory_mb(true);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            for (int i = t; i < requests; i += threads) {
                client.asyncGetPose(
                    [&](const boost::system::error_code& code, const vexa::core::Pose&) {
                        std::lock_guard<std::mutex> lock(mutex);
                        ++completed;
                        ++codes[code.value()];
                        allDone.notify_all();
                    });
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    std::unique_lock<std::mutex> lock(mutex);
    allDone.wait(lock, [&] { return completed == requests; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "burst of %d requests from %d threads: %.2f s, %zu connections opened, peak "
        "memory %.0f MB (%.0f MB before)\n",
        requests, threads, seconds, rest.connectionCount() - connectionsBefore,
        peak_memory_mb(false), memoryBefore);
    for (const auto& code : codes) {
        std::printf("  code %d: %d (%.1f%%)\n", code.first, code.second,
                    100.0 * code.second / requests);
    }
}

struct Folder {
    Folder() {
        char pattern[] = "/tmp/https_client_bench_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

}  // namespace

int main(int argc, char** argv) {
    vexa::bench::RoundTripRun run;
    if (!vexa::bench::parse_round_trip_run(argc, argv, run)) {
        return 2;
    }
    constexpr int kCallers = 8;
    run.pinController();

    Folder folder;
    const vexa::test::sim::TestCertificates certificates =
        vexa::test::sim::make_test_certificates(folder.path);
    vexa::test::sim::ControllerSim sim;
    sim.start();
    sim.state().setPose({1.0, 2.0, 0.0, 0.5});
    vexa::test::sim::RestSim rest(sim.state());
    rest.start(certificates);
    run.pinClient();
    const std::string url =
        "https://127.0.0.1:" + std::to_string(rest.port()) + "/api/core/" + kPosePath;

    VelmarisHttpsClient client(certificates.caFile);
    client.fakeConnect("https://127.0.0.1", rest.port());
    FloorHandle floor(url, certificates.caFile);
    const auto floorCall = [&] { floor.call(); };
    const auto clientCall = [&] { await_pose(client); };
    const auto makeFloor = [&] {
        const auto handle = std::make_shared<FloorHandle>(url, certificates.caFile);
        return std::function<void()>([handle] { handle->call(); });
    };
    const auto makeCaller = [&] { return std::function<void()>(clientCall); };
    // Warm-up: connections made, caches filled.
    measure(floorCall, std::chrono::milliseconds(100));
    measure(clientCall, std::chrono::milliseconds(100));

    if (run.only == "s") {
        burst(client, rest, 2000, 16);
        client.close();
        return 0;
    }
    if (run.only == "m") {
        std::printf("map downloads (an awaited call waits 30 s):\n");
        for (const std::size_t megabytes : {1, 4, 16, 32, 64, 128, 200}) {
            download_map(client, rest, megabytes * 1000 * 1000);
        }
        client.close();
        return 0;
    }
    if (!run.only.empty()) {
        Measurement alone;
        if (run.only == "a") {
            alone = measure(floorCall, run.block * run.blocks);
        } else if (run.only == "b") {
            alone = measure(clientCall, run.block * run.blocks);
        } else if (run.only == "c") {
            alone = measure_parallel(makeCaller, kCallers, run.block * run.blocks);
        } else {
            std::fprintf(stderr, "unknown measurement %s (a, b, c, m or s)\n", run.only.c_str());
            return 2;
        }
        std::printf("(%s) %ld calls, %.1f us per call, %.0f calls/s\n", run.only.c_str(),
                    alone.calls, alone.microsecondsPerCall(), alone.rate());
        client.close();
        return 0;
    }

    std::vector<double> latencyRatios, floorMicros, clientMicros;
    std::vector<double> rateRatios, floorRates, clientRates;
    for (int i = 0; i < run.blocks; ++i) {
        // Alternate which side goes first.
        Measurement f, c, pf, pc;
        if (i % 2 == 0) {
            f = measure(floorCall, run.block);
            c = measure(clientCall, run.block);
            pf = measure_parallel(makeFloor, kCallers, run.block);
            pc = measure_parallel(makeCaller, kCallers, run.block);
        } else {
            c = measure(clientCall, run.block);
            f = measure(floorCall, run.block);
            pc = measure_parallel(makeCaller, kCallers, run.block);
            pf = measure_parallel(makeFloor, kCallers, run.block);
        }
        latencyRatios.push_back(c.microsecondsPerCall() / f.microsecondsPerCall());
        floorMicros.push_back(f.microsecondsPerCall());
        clientMicros.push_back(c.microsecondsPerCall());
        rateRatios.push_back(pc.rate() / pf.rate());
        floorRates.push_back(pf.rate());
        clientRates.push_back(pc.rate());
    }
    using vexa::bench::quantile;
    vexa::bench::print_latency(run.separateCores, "blocking easy handle", floorMicros, clientMicros,
                               latencyRatios,
                               run.separateCores ? " (goal <= 1.3)" : " (goal <= 1.5 on one core)");
    std::printf(
        "(c) client, %d callers:            %9.0f replies/s against %.0f (%d floor "
        "handles in parallel)\n",
        kCallers, quantile(clientRates, 0.5), quantile(floorRates, 0.5), kCallers);
    std::printf("    throughput ratio:             %8.2f   q25 %.2f q75 %.2f (goal >= 1)\n",
                quantile(rateRatios, 0.5), quantile(rateRatios, 0.25), quantile(rateRatios, 0.75));
    client.close();
    return 0;
}
