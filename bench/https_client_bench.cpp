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
// "d" downloads maps of 64 and 200 MB, each in a fresh child process, by the client and by a
// plain libcurl easy handle that collects the body into a buffer sized once by its declared
// length (the floor), interleaved, `blocks` runs each (at least 3): peak memory added as a
// multiple of the map's size, and time as a ratio of the floor's, median and range.
// "p" runs (c) in `blocks` child processes against this process's controller, one run each of
// ten blocks: per run, the throughput ratio and the client's CPU time per call (a slow state
// shows as several times that of the fast one).
// --separate-cores puts the controller's threads on the first processor the affinity mask allows
// and the client's (caller, worker, floor) on the second: taskset -c A,B https_client_bench
// --separate-cores. Under taskset -c A alone, everything shares one core.
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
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

// The floor of a map download: the body collected into one buffer sized by its declared length.
struct FloorBody {
    CURL* handle = nullptr;
    std::vector<unsigned char> bytes;
};

std::size_t floor_keep(char* data, std::size_t size, std::size_t count, void* target) {
    FloorBody& body = *static_cast<FloorBody*>(target);
    if (body.bytes.empty()) {
        curl_off_t declared = -1;
        curl_easy_getinfo(body.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0) {
            body.bytes.reserve(static_cast<std::size_t>(declared));
        }
    }
    body.bytes.insert(body.bytes.end(), data, data + size * count);
    return size * count;
}

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

double process_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A child's part of "d": one download of the streamed map by `who` ("client" or "floor"), after
// a pose read that makes the connection; prints "<seconds> <peak MB added>".
int map_child(const std::string& who, unsigned short port, const std::string& caFile) {
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    double seconds = 0.0;
    double before = 0.0;
    std::size_t cells = 0;
    if (who == "floor") {
        FloorHandle warm(base + "/api/core/" + kPosePath, caFile);
        warm.call();
        FloorBody body;
        body.handle = curl_easy_init();
        curl_easy_setopt(body.handle, CURLOPT_URL,
                         (base + "/api/core/locationprovider/map").c_str());
        curl_easy_setopt(body.handle, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(body.handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(body.handle, CURLOPT_WRITEFUNCTION, floor_keep);
        curl_easy_setopt(body.handle, CURLOPT_WRITEDATA, &body);
        before = resident_mb();
        peak_memory_mb(true);
        const Clock::time_point start = Clock::now();
        const CURLcode result = curl_easy_perform(body.handle);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        curl_easy_cleanup(body.handle);
        if (result != CURLE_OK) {
            std::fprintf(stderr, "floor download failed: %s\n", curl_easy_strerror(result));
            return 1;
        }
        cells = body.bytes.size();
    } else {
        VelmarisHttpsClient client(caFile);
        client.fakeConnect("https://127.0.0.1", port);
        await_pose(client);
        before = resident_mb();
        peak_memory_mb(true);
        const Clock::time_point start = Clock::now();
        const vexa::features::location_provider::Map map = vexa::system::util::awaitFor<
            vexa::features::location_provider::Map, VelmarisErrorHandler>(
            30000,
            [&](vexa::system::util::Callback<vexa::features::location_provider::Map>::type done) {
                client.asyncGetMap(vexa::features::location_provider::MapTypeBitmap8Bit,
                                   VelmarisHttpsClient::RectangleF(),
                                   vexa::features::location_provider::MapKindExplorerMap, done);
            });
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cells = map.getMapData().size();
        client.close();
    }
    std::printf("%.6f %.3f %zu\n", seconds, peak_memory_mb(false) - before, cells);
    return 0;
}

// Runs this program with `arguments` and returns its output.
std::string run_child(const std::string& arguments) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe " + arguments;
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        if (::pclose(pipe) != 0) {
            std::fprintf(stderr, "child failed: %s\n", command.c_str());
            std::exit(1);
        }
    }
    return output;
}

void print_range(const char* what, std::vector<double> values, const char* goal) {
    std::sort(values.begin(), values.end());
    std::printf("    %-34s median %6.2f  range %.2f-%.2f%s\n", what,
                vexa::bench::quantile(values, 0.5), values.front(), values.back(), goal);
}

// "d": map downloads by the client and the floor, each in a fresh process, interleaved.
void compare_map_downloads(vexa::test::sim::RestSim& rest, const std::string& caFile, int runs) {
    for (const std::size_t megabytes : {64, 200}) {
        const std::size_t cells = megabytes * 1000 * 1000;
        rest.setStreamedReply("GET /api/core/locationprovider/map",
                              vexa::test::sim::streamed_bitmap_package(
                                  0, 1000, static_cast<std::uint32_t>(cells / 1000), '\x64'));
        std::vector<double> clientPeak, floorPeak, timeRatio, clientSeconds, floorSeconds;
        for (int i = 0; i < runs; ++i) {
            double measured[2][2] = {};  // client, floor: seconds, MB
            for (int k = 0; k < 2; ++k) {
                const int who = (i + k) % 2;  // alternate which side goes first
                std::istringstream out(
                    run_child(std::string("--map-child=") + (who == 0 ? "client" : "floor") +
                              " --port=" + std::to_string(rest.port()) + " --ca-file=" + caFile));
                std::size_t got = 0;
                out >> measured[who][0] >> measured[who][1] >> got;
                if (got < cells) {
                    std::fprintf(stderr, "short map: %zu cells\n", got);
                    std::exit(1);
                }
            }
            // MiB added against the map's size in MB.
            clientPeak.push_back(measured[0][1] * (1 << 20) / (megabytes * 1e6));
            floorPeak.push_back(measured[1][1] * (1 << 20) / (megabytes * 1e6));
            timeRatio.push_back(measured[0][0] / measured[1][0]);
            clientSeconds.push_back(measured[0][0] * 1000);
            floorSeconds.push_back(measured[1][0] * 1000);
        }
        std::printf("map download of %zu MB, %d runs each:\n", megabytes, runs);
        print_range("client peak memory / map size", clientPeak, " (goal <= 1.5 + a few MB)");
        print_range("floor peak memory / map size", floorPeak, "");
        print_range("client ms", clientSeconds, "");
        print_range("floor ms", floorSeconds, "");
        print_range("client time / floor time", timeRatio, " (goal <= 1.3)");
    }
    rest.clearBehaviours();
}

// A child's part of "p": blocks of eight callers and of eight floor handles, interleaved; prints
// "<throughput ratio> <client CPU us per call> <floor CPU us per call>", medians of the blocks.
int parallel_child(unsigned short port, const std::string& caFile, double block, int blocks) {
    constexpr int kCallers = 8;
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/api/core/" + kPosePath;
    VelmarisHttpsClient client(caFile);
    client.fakeConnect("https://127.0.0.1", port);
    // A failed call is counted and reported, not fatal: a loaded machine may let one pass the
    // engine's idle limit.
    std::atomic<long> failures{0};
    const auto clientCall = [&] {
        try {
            await_pose(client);
        } catch (const std::exception&) {
            ++failures;
        }
    };
    const auto makeCaller = [&] { return std::function<void()>(clientCall); };
    const auto makeFloor = [&] {
        const auto handle = std::make_shared<FloorHandle>(url, caFile);
        return std::function<void()>([handle] { handle->call(); });
    };
    measure(clientCall, std::chrono::milliseconds(100));
    const std::chrono::duration<double> length(block);
    std::vector<double> ratios, clientCpu, floorCpu;
    for (int i = 0; i < blocks; ++i) {
        Measurement f, c;
        double cpuF = 0.0;
        double cpuC = 0.0;
        for (int k = 0; k < 2; ++k) {
            const double cpuBefore = process_cpu_seconds();
            if ((i + k) % 2 == 0) {
                f = measure_parallel(makeFloor, kCallers, length);
                cpuF = process_cpu_seconds() - cpuBefore;
            } else {
                c = measure_parallel(makeCaller, kCallers, length);
                cpuC = process_cpu_seconds() - cpuBefore;
            }
        }
        ratios.push_back(c.rate() / f.rate());
        clientCpu.push_back(cpuC * 1e6 / c.calls);
        floorCpu.push_back(cpuF * 1e6 / f.calls);
    }
    using vexa::bench::quantile;
    std::sort(ratios.begin(), ratios.end());
    std::sort(clientCpu.begin(), clientCpu.end());
    std::sort(floorCpu.begin(), floorCpu.end());
    std::printf("%.3f %.1f %.1f %ld\n", quantile(ratios, 0.5), quantile(clientCpu, 0.5),
                quantile(floorCpu, 0.5), failures.load());
    client.close();
    return 0;
}

// "p": `runs` processes of eight callers against this process's controller.
void compare_parallel_runs(unsigned short port, const std::string& caFile, double block, int runs) {
    std::vector<double> ratios, clientCpu, floorCpu;
    std::printf("8 callers against 8 easy handles, one process per run, controller apart:\n");
    for (int i = 0; i < runs; ++i) {
        std::istringstream out(run_child("--parallel-child --port=" + std::to_string(port) +
                                         " --ca-file=" + caFile + " " + std::to_string(block) +
                                         " 10"));
        double ratio = 0.0, cpuC = 0.0, cpuF = 0.0;
        long failed = 0;
        out >> ratio >> cpuC >> cpuF >> failed;
        std::printf(
            "  run %2d: throughput ratio %.2f, client CPU %5.1f us/call, floor %5.1f, %ld calls "
            "failed\n",
            i + 1, ratio, cpuC, cpuF, failed);
        ratios.push_back(ratio);
        clientCpu.push_back(cpuC);
        floorCpu.push_back(cpuF);
    }
    print_range("throughput ratio", ratios, " (goal >= 0.6)");
    print_range("client CPU us per call", clientCpu, "");
    print_range("floor CPU us per call", floorCpu, "");
}

// The value of --name=VALUE, or "".
std::string option(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(name + "=", 0) == 0) {
            return argument.substr(name.size() + 1);
        }
    }
    return std::string();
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
    const std::string mapChild = option(argc, argv, "--map-child");
    const std::string childPort = option(argc, argv, "--port");
    const std::string childCaFile = option(argc, argv, "--ca-file");
    if (!mapChild.empty()) {
        return map_child(mapChild, static_cast<unsigned short>(std::stoi(childPort)), childCaFile);
    }
    if (vexa::bench::has_flag(argc, argv, "--parallel-child")) {
        const std::vector<std::string> positional = vexa::bench::positional_arguments(argc, argv);
        return parallel_child(static_cast<unsigned short>(std::stoi(childPort)), childCaFile,
                              std::atof(positional.at(0).c_str()),
                              std::atoi(positional.at(1).c_str()));
    }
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
    if (run.only == "d") {
        compare_map_downloads(rest, certificates.caFile, std::max(run.blocks, 3));
        client.close();
        return 0;
    }
    if (run.only == "p") {
        compare_parallel_runs(rest.port(), certificates.caFile, run.block.count(), run.blocks);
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
