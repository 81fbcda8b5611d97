// Frames that reach a controller long after their callers gave up: four callers keep making
// awaited calls with 200 ms time-outs on one line-protocol client while the in-process simulated
// controller stops reading its socket or reads slowly. Counts the frames that reached it more than
// 2 s after their caller's time-out (goal: at most 16, the connection's bound), in three cases:
//   small  ~100-byte velocity commands, the controller stops reading for 65 s
//   slow   ~100-byte velocity commands, the controller reads 500 bytes a second for 110 s, a tenth
//          of them every 100 ms (or at the rate and period given)
//   large  256 KiB requests, the controller stops reading for 8 s
//
//     build/bench/tcp_stall_bench [small|slow|large] [seconds, replacing the case's own]
//                                 [bytes a second] [read period in ms]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "sim/controller_sim.h"
#include "support/robot_platforms/stalled_callers.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace {

using vexa::robot_platforms::detail::VelmarisErrorHandler;
using vexa::robot_platforms::detail::VelmarisTcpClient;
using vexa::robot_platforms::test::CallerLoad;
using vexa::robot_platforms::test::LateFrames;
using vexa::robot_platforms::test::StalledCallers;
typedef std::chrono::steady_clock Clock;

struct Case {
    const char* name;
    std::size_t payloadBytes;
    bool slowReader;  // reads 500 bytes/s for the duration instead of stopping
    double seconds;
};

const Case kCases[] = {
    {"small", 0, false, 65.0},
    {"slow", 0, true, 110.0},
    {"large", 256 * 1024, false, 8.0},
};

// The callers run for a second before the stall, through it, and 5 s after it, so that what waited
// in the sockets has arrived when the frames are counted.
void run(const Case& c, double seconds, std::size_t rate, std::chrono::milliseconds period) {
    vexa::test::sim::ControllerSim sim;
    const unsigned short port = sim.start();
    const boost::shared_ptr<VelmarisTcpClient> client = boost::make_shared<VelmarisTcpClient>();
    vexa::system::util::awaitFor<vexa::system::util::Void, VelmarisErrorHandler>(
        5000, boost::bind(&VelmarisTcpClient::asyncConnect, client, "127.0.0.1", port,
                          boost::placeholders::_1));
    CallerLoad load;
    load.payloadBytes = c.payloadBytes;
    if (c.payloadBytes != 0) {
        load.pace = std::chrono::milliseconds(50);
    }
    const auto stall =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point stalledAt;
    {
        StalledCallers callers(sim, client, load);
        callers.start();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        stalledAt = Clock::now();
        if (c.slowReader) {
            sim.setReadRate(rate, period);
        } else {
            sim.stallReading(std::chrono::duration_cast<std::chrono::milliseconds>(stall));
        }
        std::this_thread::sleep_until(stalledAt + stall);
        sim.setReadRate(0);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        callers.stop();
        // Calls made once the connection began to hold were not written to a stalled controller.
        const Clock::time_point heldAt = client->connection()->firstHeldSince(stalledAt);
        const LateFrames late = callers.count(heldAt);
        std::printf(
            "%-5s %5.0f s: %6zu calls (%zu timed out), %6zu frames arrived, %4zu more than 2 s "
            "after their caller's time-out (%zu of them called after the connection began to "
            "hold, %.2f s into the stall), latest %.1f s after\n",
            c.name, seconds, late.calls, late.timedOutCalls, late.arrived, late.late,
            late.lateCalledAfter, std::chrono::duration<double>(heldAt - stalledAt).count(),
            late.latestSeconds);
    }
    client->close();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    bool ran = false;
    for (const Case& c : kCases) {
        if (!only.empty() && only != c.name) {
            continue;
        }
        run(c, argc > 2 ? std::atof(argv[2]) : c.seconds,
            argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 500,
            std::chrono::milliseconds(argc > 4 ? std::atol(argv[4]) : 100));
        ran = true;
    }
    if (!ran) {
        std::fprintf(stderr, "unknown case %s (small, slow or large)\n", only.c_str());
        return 2;
    }
    return 0;
}
