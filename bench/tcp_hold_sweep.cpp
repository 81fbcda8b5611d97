// A seeded sweep of random controllers against the line-protocol client's hold, checking what the
// hold promises:
//   A  a controller that stops reading, or reads slowly (smoothly or in one read a second),
//      finds at most 16 frames of callers who gave up more than 2 s before it read them
//      (kMaxUnreadFrames) on each connection, whatever answer it took long over before, however
//      large the frames (up to 300 KB) and whether a second connection is beside the first;
//   B  a controller that reads loses no answerable call to the hold, however late it answers (up
//      to 1.5 s), however it answers the connection's queries (late, without a result, a bare
//      line, not at all), whatever it ignores, and whether the calls are small or up to 300 KB
//      from up to eight callers: without the ignored command it fails none, and with it no
//      more;
//   C  and it gets at most one query per call it ignores;
//   D  one to four callers whose calls alone offer 0.5 to 1.5 times what a slow reader reads,
//      for 30 or 60 s, find at most 16 frames read more than 2 s after their callers gave up,
//      though no request need wait in the connection, here too on each of one or two
//      connections;
//   E  after a slow spell, calls succeed at least 0.8 times as often as against the same reader
//      with no spell, whether it then reads smoothly or once a second (a second after each read,
//      or on the clock).
// Each scenario draws from a generator seeded with the sweep's seed and its own number, so a
// scenario named in the output runs again alone with `--only`. Scenarios run a few at a time,
// each with its own simulated controller on 127.0.0.1.
//
//     build/bench/tcp_hold_sweep [--scenarios=N (40)] [--seed=S (1)] [--parallel=P (4)]
//                                [--only=I]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim/controller_sim.h"
#include "support/robot_platforms/hold_scenarios.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

namespace {

using std::chrono::milliseconds;
using vexa::robot_platforms::detail::VelmarisTcpConnection;
using vexa::robot_platforms::test::AnswerableCalls;
using vexa::robot_platforms::test::CallPattern;
using vexa::robot_platforms::test::ReadingController;
using vexa::robot_platforms::test::RecoveryOutcome;
using vexa::robot_platforms::test::RecoveryScenario;
using vexa::robot_platforms::test::StallOutcome;
using vexa::robot_platforms::test::StallScenario;
using vexa::test::sim::Behaviour;
using vexa::test::sim::ControllerSim;

struct Drawer {
    std::mt19937_64 generator;

    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(generator);
    }
    milliseconds millis(double low, double high) {
        return milliseconds(static_cast<long>(uniform(low, high)));
    }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    template <class T>
    const T& pick(const std::vector<T>& values) {
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(generator)];
    }
};

// Late answers drawn afresh for each request, between two bounds.
Behaviour late(Drawer& draw, double lowest, double highest) {
    const milliseconds shortest = draw.millis(lowest, highest);
    return Behaviour::normal().after(shortest, draw.millis(shortest.count(), highest));
}

struct Result {
    std::string line;
    bool violated = false;
};

// How a slow reader reads, drawn: its period and timing, and the words for it.
std::string draw_reading(Drawer& draw, std::chrono::milliseconds& period,
                         ControllerSim::ReadTiming& timing) {
    const int kind = static_cast<int>(draw.uniform(0, 3));
    period = milliseconds(kind == 0 ? 100 : 1000);
    timing = kind == 2 ? ControllerSim::ReadTiming::kOnTheClock
                       : ControllerSim::ReadTiming::kAfterEachRead;
    return kind == 0 ? "smoothly" : kind == 1 ? "once a second" : "once a second on the clock";
}

// B and C: the same reading controller and calls with and without the ignored commands.
Result reading_scenario(Drawer& draw) {
    ReadingController controller;
    std::string text;
    controller.ignored = {"getpose"};
    if (draw.chance(0.3)) {
        controller.ignored.push_back(
            draw.pick(std::vector<std::string>(VelmarisTcpConnection::kQueryCommands.begin(),
                                               VelmarisTcpConnection::kQueryCommands.end())));
        text += "ignores getpose and " + controller.ignored.back();
    } else {
        text += "ignores getpose";
    }
    double slowest = 0.0;
    if (draw.chance(0.5)) {
        const double highest = draw.uniform(0.1, 1.5);
        controller.others = late(draw, 0.0, highest);
        slowest = highest;
        text += ", answers up to " + std::to_string(highest).substr(0, 4) + " s late";
    }
    const std::vector<std::string> forms = {"as the rest", "1-3 s late", "without a result",
                                            "as a bare line", "not at all"};
    const std::string form = draw.pick(forms);
    if (form == "1-3 s late") {
        controller.queries = late(draw, 1000, 3000);
    } else if (form == "without a result") {
        controller.queries = Behaviour::normal().withoutResult();
    } else if (form == "as a bare line") {
        controller.queries = Behaviour::bareLine("unknown command");
    } else if (form == "not at all") {
        controller.queries = Behaviour::silence();
    }
    text += ", queries answered " + form;
    CallPattern pattern;
    pattern.ignoredTimeout = draw.millis(200, 1000);
    pattern.callPeriod = draw.millis(300, 2000);
    // Answerable: the time-out leaves the slowest answer room.
    pattern.timeout = draw.millis(std::max(1000.0, 1000 * slowest + 500), 2500);
    if (draw.chance(0.3)) {
        pattern.payloadBytes = static_cast<std::size_t>(draw.uniform(20000, 300000));
        pattern.callers = static_cast<int>(draw.uniform(1, 9));
        text += ", " + std::to_string(pattern.callers) + " callers of " +
                std::to_string(pattern.payloadBytes) + " bytes";
    } else if (draw.chance(0.4)) {
        // What the calls, the ignored ones and a query for each take stays well within the rate.
        const double offered = 50.0 * 1000 / static_cast<double>(pattern.ignoredTimeout.count()) +
                               70.0 * 1000 / static_cast<double>(pattern.ignoredTimeout.count()) +
                               65.0 * 1000 / static_cast<double>(pattern.callPeriod.count());
        controller.readRate =
            static_cast<std::size_t>(std::max(500.0, draw.uniform(offered * 2, offered * 6)));
        text += ", reads " + std::to_string(controller.readRate) + " bytes/s " +
                draw_reading(draw, controller.readPeriod, controller.readTiming);
    }
    text += "; ignored calls wait " + std::to_string(pattern.ignoredTimeout.count()) +
            " ms, a call every " + std::to_string(pattern.callPeriod.count()) + " ms waits " +
            std::to_string(pattern.timeout.count()) + " ms";

    ReadingController without = controller;
    without.ignored.clear();
    AnswerableCalls with;
    AnswerableCalls alone;
    std::thread other(
        [&] { alone = vexa::robot_platforms::test::run_answerable_calls(without, pattern); });
    with = vexa::robot_platforms::test::run_answerable_calls(controller, pattern);
    other.join();
    Result result;
    const bool b = with.failed > alone.failed || alone.failed > 0;
    const bool c = with.queries > static_cast<std::size_t>(with.ignoredCalls);
    result.violated = b || c;
    result.line = text + ": failed " + std::to_string(with.failed) + " of " +
                  std::to_string(with.calls) + " (" + std::to_string(alone.failed) +
                  " without the ignored), " + std::to_string(with.queries) + " queries for " +
                  std::to_string(with.ignoredCalls) + " ignored calls" +
                  (b ? "  [B VIOLATED]" : "") + (c ? "  [C VIOLATED]" : "");
    return result;
}

// Now and then a second client, another process say, connects to the same controller beside the
// first with callers of its own; the bound holds for each connection. Drawn last, so that the
// rest of a scenario stays what its seed drew before.
std::string draw_second_connection(Drawer& draw, StallScenario& scenario) {
    if (!draw.chance(0.3)) {
        return "";
    }
    scenario.connections = 2;
    return ", a second connection beside it with callers of its own";
}

// At most the bound of frames read late, and the call after the spell answered.
Result judge_late_frames(const std::string& text, const StallOutcome& outcome, const char* kind) {
    Result result;
    result.violated = outcome.late.late > VelmarisTcpConnection::kMaxUnreadFrames ||
                      !outcome.failure.empty() || !outcome.patientCallAnswered;
    result.line = text + ": " + std::to_string(outcome.late.late) + " of " +
                  std::to_string(outcome.late.arrived) + " frames more than 2 s late (latest " +
                  std::to_string(outcome.late.latestSeconds).substr(0, 4) + " s)" +
                  (outcome.failure.empty() ? "" : ", " + outcome.failure) +
                  (outcome.patientCallAnswered
                       ? ""
                       : ", the call after it failed (" + outcome.patientFailure + ")") +
                  (result.violated ? "  [" + std::string(kind) + " VIOLATED]" : "");
    return result;
}

// A: a controller that stops reading or reads slowly.
Result stall_scenario(Drawer& draw) {
    StallScenario scenario;
    std::string text;
    if (draw.chance(0.3)) {
        scenario.load.payloadBytes = static_cast<std::size_t>(draw.uniform(20000, 300000));
        scenario.load.timeout = draw.millis(800, 1500);
        scenario.load.pace = milliseconds(50);
        text += std::to_string(scenario.load.payloadBytes) + "-byte requests";
    } else {
        scenario.load.timeout = draw.millis(100, 500);
        text += "100-byte requests";
    }
    scenario.load.callers = static_cast<int>(draw.uniform(1, 8));
    text += " from " + std::to_string(scenario.load.callers) + " callers waiting " +
            std::to_string(scenario.load.timeout.count()) + " ms";
    if (draw.chance(0.3)) {
        const double highest = draw.uniform(0.1, 0.9);
        scenario.others = late(draw, 0.0, highest);
        text += ", other answers up to " + std::to_string(highest).substr(0, 4) + " s late";
    }
    if (draw.chance(0.5)) {
        scenario.slowAnswer = draw.millis(1000, 4500);
        text += ", one answer took " + std::to_string(scenario.slowAnswer.count()) + " ms, then";
    }
    if (draw.chance(0.5)) {
        scenario.readRate = static_cast<std::size_t>(draw.uniform(200, 2000));
        scenario.stall = draw.millis(5000, 15000);
        text += ", reads " + std::to_string(scenario.readRate) + " bytes/s " +
                draw_reading(draw, scenario.readPeriod, scenario.readTiming);
    } else {
        scenario.stall = draw.millis(3000, 10000);
        text += ", stops reading";
    }
    text += " for " + std::to_string(scenario.stall.count()) + " ms";
    text += draw_second_connection(draw, scenario);
    return judge_late_frames(text, vexa::robot_platforms::test::run_stall(scenario), "A");
}

// D: callers whose calls offer about what a slow reader reads, never filling the window.
Result offering_scenario(Drawer& draw) {
    StallScenario scenario;
    scenario.load.callers = static_cast<int>(draw.uniform(1, 5));
    scenario.readRate = static_cast<std::size_t>(draw.uniform(150, 1000));
    const double offered = draw.uniform(0.5, 1.5);
    // About 100 bytes a call, one call a time-out per caller.
    scenario.load.timeout = milliseconds(static_cast<long>(
        std::max(100.0, 1000.0 * 100 * scenario.load.callers / (offered * scenario.readRate))));
    scenario.stall = milliseconds(draw.chance(0.5) ? 30000 : 60000);
    const std::string reads = draw_reading(draw, scenario.readPeriod, scenario.readTiming);
    std::string text = std::to_string(scenario.load.callers) + " callers waiting " +
                       std::to_string(scenario.load.timeout.count()) + " ms offer " +
                       std::to_string(offered).substr(0, 4) + "x a reader of " +
                       std::to_string(scenario.readRate) + " bytes/s " + reads + " for " +
                       std::to_string(scenario.stall.count() / 1000) + " s";
    text += draw_second_connection(draw, scenario);
    return judge_late_frames(text, vexa::robot_platforms::test::run_stall(scenario), "D");
}

// E: the same callers and fast reader with and without a slow spell before, side by side.
Result recovery_scenario(Drawer& draw) {
    RecoveryScenario scenario;
    scenario.load.callers = static_cast<int>(draw.uniform(10, 41));
    scenario.load.timeout = draw.millis(2000, 4000);
    scenario.load.jitter = milliseconds(100);
    scenario.slowRate = static_cast<std::size_t>(draw.uniform(50, 300));
    scenario.spell = draw.millis(5000, 15000);
    scenario.rate = static_cast<std::size_t>(draw.uniform(5000, 50000));
    const std::string reads = draw_reading(draw, scenario.period, scenario.readTiming);
    scenario.slowPeriod = scenario.period;
    scenario.counted = milliseconds(15000);
    RecoveryScenario without = scenario;
    without.slowSpell = false;
    RecoveryOutcome alone;
    std::thread other([&] { alone = vexa::robot_platforms::test::run_recovery(without); });
    const RecoveryOutcome after = vexa::robot_platforms::test::run_recovery(scenario);
    other.join();
    Result result;
    result.violated =
        !after.failure.empty() || !alone.failure.empty() ||
        static_cast<double>(after.after.answered) < 0.8 * static_cast<double>(alone.after.answered);
    result.line = std::to_string(scenario.load.callers) + " callers waiting " +
                  std::to_string(scenario.load.timeout.count()) + " ms, a reader of " +
                  std::to_string(scenario.slowRate) + " bytes/s for " +
                  std::to_string(scenario.spell.count()) + " ms, then " +
                  std::to_string(scenario.rate) + " bytes/s " + reads + ": " +
                  std::to_string(after.after.answered) + " of " +
                  std::to_string(after.after.calls) + " calls succeed after the spell, " +
                  std::to_string(alone.after.answered) + " of " +
                  std::to_string(alone.after.calls) + " with no spell" + after.failure +
                  alone.failure + (result.violated ? "  [E VIOLATED]" : "");
    return result;
}

long option(int argc, char** argv, const char* name, long fallback) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            return std::atol(argv[i] + length + 1);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const kKindNames[] = {"A  ", "B/C", "D  ", "E  "};
    const long scenarios = option(argc, argv, "--scenarios", 40);
    const long seed = option(argc, argv, "--seed", 1);
    const long parallel = std::max(1L, option(argc, argv, "--parallel", 4));
    const long only = option(argc, argv, "--only", -1);
    std::vector<Result> results(static_cast<std::size_t>(scenarios));
    std::vector<int> kinds(results.size());
    std::atomic<long> next(only >= 0 ? only : 0);
    const long end = only >= 0 ? only + 1 : scenarios;
    std::mutex printing;
    std::vector<std::thread> workers;
    for (long w = 0; w < parallel; ++w) {
        workers.emplace_back([&] {
            for (long i = next++; i < end; i = next++) {
                Drawer draw{std::mt19937_64(static_cast<std::uint64_t>(seed) * 1000003u +
                                            static_cast<std::uint64_t>(i))};
                const double kind = draw.uniform(0.0, 1.0);
                const int k = kind < 0.3 ? 0 : kind < 0.6 ? 1 : kind < 0.85 ? 2 : 3;
                Result result = k == 0   ? stall_scenario(draw)
                                : k == 1 ? reading_scenario(draw)
                                : k == 2 ? offering_scenario(draw)
                                         : recovery_scenario(draw);
                std::lock_guard<std::mutex> lock(printing);
                std::printf("%3ld %s %s\n", i, kKindNames[k], result.line.c_str());
                std::fflush(stdout);
                if (i < scenarios) {
                    results[static_cast<std::size_t>(i)] = std::move(result);
                    kinds[static_cast<std::size_t>(i)] = k;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    long ran[4] = {0, 0, 0, 0};
    long violated[4] = {0, 0, 0, 0};
    for (long i = only >= 0 ? only : 0; i < end && i < scenarios; ++i) {
        const int kind = kinds[static_cast<std::size_t>(i)];
        ++ran[kind];
        violated[kind] += results[static_cast<std::size_t>(i)].violated ? 1 : 0;
    }
    std::printf(
        "seed %ld: %ld stall scenarios (A), %ld violated; %ld reading scenarios (B, C), %ld "
        "violated; %ld offering scenarios (D), %ld violated; %ld recovery scenarios (E), %ld "
        "violated\n",
        seed, ran[0], violated[0], ran[1], violated[1], ran[2], violated[2], ran[3], violated[3]);
    return violated[0] + violated[1] + violated[2] + violated[3] == 0 ? 0 : 1;
}
