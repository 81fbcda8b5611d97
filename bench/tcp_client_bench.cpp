// Round trips of the line-protocol client against the in-process simulated controller, measured
// against a floor: a plain blocking socket that writes the same 61-byte "getpose" frame and reads
// the reply. Prints (b) one awaited getPose caller's latency as a ratio of the floor's round trip
// and (c) eight callers sharing one client, in calls/s against eight times the floor's rate. The
// controller answers on one thread, so eight floor sockets in parallel are printed too: what the
// controller itself can serve. Floor and client run interleaved, block by block, so that load from
// other processes hits both; the ratios are medians of the paired blocks with their quartiles.
//
//     build/bench/tcp_client_bench [seconds per block, default 0.5] [blocks, default 10]
//                                  [a|b|c|d|e|f] [--separate-cores] [--calls=N]
// With a letter only that measurement runs, for a profiler (perf record, perf stat), or for a
// comparison with another build run in turns with this one. Three run only that way, each against
// a peer of its own: (d) eight callers of 100,000-byte requests that the controller answers
// within 0.3 s (evenly drawn), in calls/s; (e) one caller handing 200 requests at once to a
// controller that answers each after 10 ms, in ms until all are answered (the window's cost);
// (f) the callers of (d) against a bare socket peer that answers each request as soon as it has
// read it, so that what the transport spends on a large frame is most of what a call costs.
// --calls=N ends (d) and (f) after N calls instead of after the time, for counting system calls
// per call (strace -c -f).
// --separate-cores puts the controller's threads on the first processor the affinity mask allows
// and the client's (caller, worker, floor) on the second: taskset -c A,B tcp_client_bench
// --separate-cores. Under taskset -c A alone, everything shares one core.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
#include "sim/behaviour.h"
#include "sim/controller_sim.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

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

boost::shared_ptr<VelmarisTcpClient> connected_client(unsigned short port) {
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    vexa::system::util::awaitFor<vexa::system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port,
                          boost::placeholders::_1));
    return client;
}

// Eight callers of one 100,000-byte request, until the time has passed or, when `maxCalls` is not
// 0, that many calls have begun.
Measurement measure_large_callers(unsigned short port, std::chrono::duration<double> duration,
                                  long maxCalls) {
    const std::string name(100000, 'p');
    const boost::shared_ptr<VelmarisTcpClient> client = connected_client(port);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(duration);
    std::atomic<long> begun(0);
    std::atomic<long> calls(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (Clock::now() < end && (maxCalls == 0 || begun++ < maxCalls)) {
                vexa::system::util::awaitFor<std::string, VelmarisErrorHandler>(
                    30000, boost::bind(&VelmarisAsyncClient::asyncGetSystemParameterVal, client,
                                       name, boost::placeholders::_1));
                ++calls;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    Measurement result;
    result.calls = calls;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    client->close();
    return result;
}

// (d) The large callers against the simulated controller, each answered within 0.3 s.
Measurement measure_large_callers_sim(std::chrono::duration<double> duration, long maxCalls) {
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    sim.state().setSystemParameter(std::string(100000, 'p'), "1");
    sim.setBehaviour("getsystemparameter",
                     vexa::test::sim::Behaviour::normal().after(std::chrono::milliseconds(0),
                                                                std::chrono::milliseconds(300)));
    return measure_large_callers(port, duration, maxCalls);
}

// (e) Bursts of 200 requests handed at once, each answered after 10 ms: the median burst, in ms.
double measure_bursts(std::chrono::duration<double> duration) {
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    sim.setBehaviour("getpose", vexa::test::sim::Behaviour::delay(std::chrono::milliseconds(10)));
    const boost::shared_ptr<VelmarisTcpClient> client = connected_client(port);
    std::vector<double> bursts;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
    while (Clock::now() < end || bursts.empty()) {
        std::mutex mutex;
        std::condition_variable done;
        int left = 200;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 200; ++i) {
            client->asyncGetPose([&](const boost::system::error_code&, const vexa::core::Pose&) {
                std::lock_guard<std::mutex> lock(mutex);
                if (--left == 0) {
                    done.notify_all();
                }
            });
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return left == 0; });
        bursts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    client->close();
    return vexa::bench::quantile(bursts, 0.5);
}

// A peer that answers every request as soon as it has read it, with none of the simulated
// controller's bookkeeping: one thread on a blocking socket reads as the simulator does (64 KiB at
// a time), cuts frames at the separator and answers each "1" in the simulator's reply form
// (ControllerSim::replyFrame), naming the id the request carries (its last member). Serves one
// connection, until the client closes it.
class AnsweringPeer {
public:
    // `cpu` >= 0 pins the peer's thread to that processor.
    explicit AnsweringPeer(int cpu)
        : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}), thread_([this, cpu] {
              if (cpu >= 0) {
                  vexa::bench::pin_current_thread(cpu);
              }
              serve();
          }) {}
    ~AnsweringPeer() { thread_.join(); }

    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    static constexpr char kIdKey[] = "\"request_id\":";

    void serve() {
        boost::asio::ip::tcp::socket socket(io_);
        boost::system::error_code error;
        acceptor_.accept(socket, error);
        std::array<char, 65536> buffer;
        std::string received;
        std::size_t scanned = 0;  // no separator starts before this
        std::string replies;
        while (!error) {
            received.append(buffer.data(), socket.read_some(boost::asio::buffer(buffer), error));
            std::size_t frameStart = 0;
            for (std::size_t end; (end = received.find("\r\n\r\n", scanned)) != std::string::npos;
                 frameStart = scanned = end + 4) {
                const std::size_t id = received.rfind(kIdKey, end);
                char reply[64];
                const int length = std::snprintf(
                    reply, sizeof(reply), "{\"request_id\":%lu,\"result\":\"1\"}\r\n\r\n",
                    id == std::string::npos || id < frameStart
                        ? 0ul
                        : std::strtoul(received.c_str() + id + sizeof(kIdKey) - 1, nullptr, 10));
                replies.append(reply, static_cast<std::size_t>(length));
            }
            received.erase(0, frameStart);
            scanned = std::max(scanned - frameStart, std::max<std::size_t>(received.size(), 3) - 3);
            if (!replies.empty() && !error) {
                boost::asio::write(socket, boost::asio::buffer(replies), error);
                replies.clear();
            }
        }
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    vexa::bench::RoundTripRun run;
    if (!vexa::bench::parse_round_trip_run(argc, argv, run)) {
        return 2;
    }
    run.pinController();
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    sim.state().setPose({1.0, 2.0, 0.0, 0.5});
    run.pinClient();

    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    vexa::system::util::awaitFor<vexa::system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port,
                          boost::placeholders::_1));
    const int kCallers = 8;

    const long maxCalls = static_cast<long>(vexa::bench::argument(argc, argv, "--calls=", 0));
    if (run.only == "d") {
        const Measurement large = measure_large_callers_sim(run.block * run.blocks, maxCalls);
        std::printf(
            "(d) 8 callers of 100,000 bytes, answers within 0.3 s: %ld calls, %.1f calls/s\n",
            large.calls, large.rate());
        client->close();
        return 0;
    }
    if (run.only == "f") {
        AnsweringPeer peer(run.separateCores ? run.cpus[0] : -1);
        const Measurement large =
            measure_large_callers(peer.port(), run.block * run.blocks, maxCalls);
        std::printf("(f) 8 callers of 100,000 bytes, answered at once: %ld calls, %.1f calls/s\n",
                    large.calls, large.rate());
        client->close();
        return 0;
    }
    if (run.only == "e") {
        std::printf("(e) 200 requests at once, each answered after 10 ms: %.1f ms\n",
                    measure_bursts(run.block * run.blocks));
        client->close();
        return 0;
    }
    if (!run.only.empty()) {
        Measurement alone;
        if (run.only == "a") {
            alone = measure_floor(port, run.block * run.blocks);
        } else if (run.only == "b") {
            alone = measure([&] { await_pose(client); }, run.block * run.blocks);
        } else if (run.only == "c") {
            alone = measure_callers(client, kCallers, run.block * run.blocks);
        } else {
            std::fprintf(stderr, "unknown measurement %s (a to f)\n", run.only.c_str());
            return 2;
        }
        std::printf("(%s) %ld calls, %.1f us per call, %.0f calls/s\n", run.only.c_str(),
                    alone.calls, alone.microsecondsPerCall(), alone.rate());
        client->close();
        return 0;
    }

    std::vector<double> latencyRatios, floorMicros, clientMicros;
    std::vector<double> rateRatios, clientRates, parallelRates;
    for (int i = 0; i < run.blocks; ++i) {
        // Alternate which side goes first.
        Measurement floor, single, shared, parallelFloors;
        if (i % 2 == 0) {
            floor = measure_floor(port, run.block);
            single = measure([&] { await_pose(client); }, run.block);
            shared = measure_callers(client, kCallers, run.block);
            parallelFloors = measure_parallel_floors(port, kCallers, run.block);
        } else {
            single = measure([&] { await_pose(client); }, run.block);
            floor = measure_floor(port, run.block);
            parallelFloors = measure_parallel_floors(port, kCallers, run.block);
            shared = measure_callers(client, kCallers, run.block);
        }
        latencyRatios.push_back(single.microsecondsPerCall() / floor.microsecondsPerCall());
        floorMicros.push_back(floor.microsecondsPerCall());
        clientMicros.push_back(single.microsecondsPerCall());
        rateRatios.push_back(shared.rate() / (kCallers * floor.rate()));
        clientRates.push_back(shared.rate());
        parallelRates.push_back(parallelFloors.rate());
    }
    using vexa::bench::quantile;
    vexa::bench::print_latency(run.separateCores, "blocking socket", floorMicros, clientMicros,
                               latencyRatios,
                               run.separateCores ? " (goal <= 1.2)" : " (goal <= 1.5 on one core)");
    std::printf("(c) client, %d callers:            %9.0f calls/s\n", kCallers,
                quantile(clientRates, 0.5));
    std::printf("    throughput ratio (c)/(8 x a): %8.2f   q25 %.2f q75 %.2f\n",
                quantile(rateRatios, 0.5), quantile(rateRatios, 0.25), quantile(rateRatios, 0.75));
    std::printf("    %d floor sockets in parallel:  %9.0f calls/s\n", kCallers,
                quantile(parallelRates, 0.5));
    client->close();
    return 0;
}
