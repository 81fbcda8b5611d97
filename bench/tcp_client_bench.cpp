// Round trips of the line-protocol client against the in-process simulated controller, measured
// against a floor: a plain blocking socket that writes the same 61-byte "getpose" frame and reads
// the reply. Prints (b) one awaited getPose caller's latency as a ratio of the floor's round trip
// and (c) eight callers sharing one client, in calls/s against eight times the floor's rate. The
// controller answers on one thread, so eight floor sockets in parallel are printed too: what the
// controller itself can serve.
//
//     build/bench/tcp_client_bench [seconds per measurement, default 2] [a|b|c]
// With a letter only that measurement runs, for a profiler (perf record, perf stat).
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
    const std::chrono::duration<double> duration(argc > 1 ? std::atof(argv[1]) : 2.0);
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    sim.state().setPose({1.0, 2.0, 0.0, 0.5});

    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    vexa::system::util::awaitFor<vexa::system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port,
                          boost::placeholders::_1));

    const std::string only = argc > 2 ? argv[2] : "";
    if (!only.empty()) {
        Measurement alone;
        if (only == "a") {
            alone = measure_floor(port, duration);
        } else if (only == "b") {
            alone = measure([&] { await_pose(client); }, duration);
        } else if (only == "c") {
            alone = measure_callers(client, 8, duration);
        } else {
            std::fprintf(stderr, "unknown measurement %s (a, b or c)\n", only.c_str());
            return 2;
        }
        std::printf("(%s) %ld calls, %.1f us per call, %.0f calls/s\n", only.c_str(), alone.calls,
                    alone.microsecondsPerCall(), alone.rate());
        client->close();
        return 0;
    }

    const Measurement floor = measure_floor(port, duration);
    const Measurement single = measure([&] { await_pose(client); }, duration);
    const int kCallers = 8;
    const Measurement shared = measure_callers(client, kCallers, duration);
    const Measurement parallelFloors = measure_parallel_floors(port, kCallers, duration);

    std::printf("(a) floor, blocking socket:       %8.1f us per round trip, %9.0f calls/s\n",
                floor.microsecondsPerCall(), floor.rate());
    std::printf("(b) client, one awaited caller:   %8.1f us per round trip, %9.0f calls/s\n",
                single.microsecondsPerCall(), single.rate());
    std::printf("    latency ratio (b)/(a):        %8.2f   (goal <= 1.5)\n",
                single.microsecondsPerCall() / floor.microsecondsPerCall());
    std::printf("(c) client, %d callers:            %9.0f calls/s against %.0f (8 x floor)\n",
                kCallers, shared.rate(), kCallers * floor.rate());
    std::printf("    throughput ratio (c)/(8 x a): %8.2f   (goal >= 0.7)\n",
                shared.rate() / (kCallers * floor.rate()));
    std::printf("    %d floor sockets in parallel:  %9.0f calls/s, (c) reaches %.2f of it\n",
                kCallers, parallelFloors.rate(), shared.rate() / parallelFloors.rate());
    client->close();
    return 0;
}
