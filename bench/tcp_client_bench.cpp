// Round trips of the line-protocol client against the in-process simulated controller, measured
// against a floor: a plain blocking socket that writes the same 61-byte "getpose" frame and reads
// the reply. Prints (b) one awaited getPose caller's latency as a ratio of the floor's round trip
// and (c) eight callers sharing one client, in calls/s against eight times the floor's rate. The
// controller answers on one thread, so eight floor sockets in parallel are printed too: what the
// controller itself can serve. Floor and client run interleaved, block by block, so that load from
// other processes hits both; the ratios are medians of the paired blocks with their quartiles.
//
//     build/bench/tcp_client_bench [seconds per block, default 0.5] [blocks, default 10] [a|b|c]
//                                  [--separate-cores]
// With a letter only that measurement runs, for a profiler (perf record, perf stat).
// --separate-cores puts the controller's threads on the first processor the affinity mask allows
// and the client's (caller, worker, floor) on the second: taskset -c A,B tcp_client_bench
// --separate-cores. Under taskset -c A alone, everything shares one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "core/pose.h"
#include "sim/controller_sim.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_client.h"

namespace {

using vexa::robot_platforms::detail::VelmarisAsyncClient;
using vexa::robot_platforms::detail::VelmarisErrorHandler;
using vexa::robot_platforms::detail::VelmarisTcpClient;
typedef std::chrono::steady_clock Clock;

struct Measurement {
    long calls = 0;
    double seconds = 0.0;

    double rate() const { return calls / seconds; }
    double microsecondsPerCall() const { return seconds * 1e6 / calls; }
};

// Runs `call` until `duration` has passed, after a short warm-up.
template <class Call>
Measurement measure(Call call, std::chrono::duration<double> duration) {
    for (int i = 0; i < 200; ++i) {
        call();
    }
    Measurement result;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(duration);
    Clock::time_point now = start;
    while (now < end) {
        for (int i = 0; i < 64; ++i) {
            call();
        }
        result.calls += 64;
        now = Clock::now();
    }
    result.seconds = std::chrono::duration<double>(now - start).count();
    return result;
}

// The floor: what one request and its reply cost with nothing but a blocking socket.
Measurement measure_floor(unsigned short port, std::chrono::duration<double> duration) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    const std::string frame =
        "{\"args\":null,\"command\":\"getpose\",\"request_id\":305397760}\n\r\n\r\n";
    std::string received;
    return measure(
        [&] {
            boost::asio::write(socket, boost::asio::buffer(frame));
            const std::size_t length =
                boost::asio::read_until(socket, boost::asio::dynamic_buffer(received), "\r\n\r\n");
            received.erase(0, length);
        },
        duration);
}

void await_pose(const boost::shared_ptr<VelmarisTcpClient>& client) {
    vexa::system::util::awaitFor<vexa::core::Pose, VelmarisErrorHandler>(
        30000, boost::bind(&VelmarisAsyncClient::asyncGetPose, client, boost::placeholders::_1));
}

// Eight floors at once, each on its own connection: the controller's own ceiling.
Measurement measure_parallel_floors(unsigned short port, int sockets,
                                    std::chrono::duration<double> duration) {
    std::vector<Measurement> results(sockets);
    std::vector<std::thread> threads;
    for (int i = 0; i < sockets; ++i) {
        threads.emplace_back([&, i] { results[i] = measure_floor(port, duration); });
    }
    Measurement total;
    for (int i = 0; i < sockets; ++i) {
        threads[i].join();
        total.calls += results[i].calls;
        total.seconds = std::max(total.seconds, results[i].seconds);
    }
    return total;
}

Measurement measure_callers(const boost::shared_ptr<VelmarisTcpClient>& client, int callers,
                            std::chrono::duration<double> duration) {
    std::vector<Measurement> results(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back(
            [&, i] { results[i] = measure([&] { await_pose(client); }, duration); });
    }
    Measurement total;
    for (int i = 0; i < callers; ++i) {
        threads[i].join();
        total.calls += results[i].calls;
        total.seconds = std::max(total.seconds, results[i].seconds);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> positional = vexa::bench::positional_arguments(argc, argv);
    const std::chrono::duration<double> block(
        positional.size() > 0 ? std::atof(positional[0].c_str()) : 0.5);
    const int blocks = positional.size() > 1 ? std::atoi(positional[1].c_str()) : 10;
    const std::string only = positional.size() > 2 ? positional[2] : "";
    const std::vector<int> cpus = vexa::bench::allowed_cpus();
    const bool separateCores = vexa::bench::has_flag(argc, argv, "--separate-cores");
    if (separateCores && cpus.size() < 2) {
        std::fprintf(stderr, "--separate-cores needs two processors in the affinity mask\n");
        return 2;
    }
    if (separateCores) {
        vexa::bench::pin_current_thread(cpus[0]);
    }
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    sim.state().setPose({1.0, 2.0, 0.0, 0.5});
    if (separateCores) {
        vexa::bench::pin_current_thread(cpus[1]);
    }

    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    vexa::system::util::awaitFor<vexa::system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port,
                          boost::placeholders::_1));
    const int kCallers = 8;

    if (!only.empty()) {
        Measurement alone;
        if (only == "a") {
            alone = measure_floor(port, block * blocks);
        } else if (only == "b") {
            alone = measure([&] { await_pose(client); }, block * blocks);
        } else if (only == "c") {
            alone = measure_callers(client, kCallers, block * blocks);
        } else {
            std::fprintf(stderr, "unknown measurement %s (a, b or c)\n", only.c_str());
            return 2;
        }
        std::printf("(%s) %ld calls, %.1f us per call, %.0f calls/s\n", only.c_str(), alone.calls,
                    alone.microsecondsPerCall(), alone.rate());
        client->close();
        return 0;
    }

    std::vector<double> latencyRatios, floorMicros, clientMicros;
    std::vector<double> rateRatios, clientRates, parallelRates;
    for (int i = 0; i < blocks; ++i) {
        // Alternate which side goes first.
        Measurement floor, single, shared, parallelFloors;
        if (i % 2 == 0) {
            floor = measure_floor(port, block);
            single = measure([&] { await_pose(client); }, block);
            shared = measure_callers(client, kCallers, block);
            parallelFloors = measure_parallel_floors(port, kCallers, block);
        } else {
            single = measure([&] { await_pose(client); }, block);
            floor = measure_floor(port, block);
            parallelFloors = measure_parallel_floors(port, kCallers, block);
            shared = measure_callers(client, kCallers, block);
        }
        latencyRatios.push_back(single.microsecondsPerCall() / floor.microsecondsPerCall());
        floorMicros.push_back(floor.microsecondsPerCall());
        clientMicros.push_back(single.microsecondsPerCall());
        rateRatios.push_back(shared.rate() / (kCallers * floor.rate()));
        clientRates.push_back(shared.rate());
        parallelRates.push_back(parallelFloors.rate());
    }
    using vexa::bench::quantile;
    std::printf("controller and client: %s\n",
                separateCores ? "separate cores" : "placed by the scheduler");
    std::printf("(a) floor, blocking socket:       %8.1f us per round trip\n",
                quantile(floorMicros, 0.5));
    std::printf("(b) client, one awaited caller:   %8.1f us per round trip\n",
                quantile(clientMicros, 0.5));
    std::printf("    latency ratio (b)/(a):        %8.2f   q25 %.2f q75 %.2f\n",
                quantile(latencyRatios, 0.5), quantile(latencyRatios, 0.25),
                quantile(latencyRatios, 0.75));
    std::printf("(c) client, %d callers:            %9.0f calls/s\n", kCallers,
                quantile(clientRates, 0.5));
    std::printf("    throughput ratio (c)/(8 x a): %8.2f   q25 %.2f q75 %.2f\n",
                quantile(rateRatios, 0.5), quantile(rateRatios, 0.25), quantile(rateRatios, 0.75));
    std::printf("    %d floor sockets in parallel:  %9.0f calls/s\n", kCallers,
                quantile(parallelRates, 0.5));
    client->close();
    return 0;
}
