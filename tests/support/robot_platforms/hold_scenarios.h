// Scenarios for what the line-protocol client hands a controller: one that reads (perhaps slowly,
// ignoring commands, answering late or oddly) while a caller makes calls it answers, and one that
// stops reading or reads slowly while callers with short time-outs keep calling. Each scenario
// runs against a simulated controller of its own, so several run side by side:
//
//     ReadingController controller;
//     controller.ignored = {"getpose"};
//     const AnswerableCalls outcome = run_answerable_calls(controller, CallPattern());
//
// Used by the transport's tests and by bench/tcp_hold_sweep.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "core/pose.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/stalled_callers.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::test {

template <class T, class Operation, class... Args>
auto await_call(const boost::shared_ptr<detail::VelmarisTcpClient>& client, int timeoutMs,
                Operation operation, const Args&... args) {
    return system::util::awaitFor<T, detail::VelmarisErrorHandler>(
        timeoutMs, boost::bind(operation, client, args..., boost::placeholders::_1));
}

// Throws when the client does not connect within 10 s.
inline boost::shared_ptr<detail::VelmarisTcpClient> connected_client(unsigned short port) {
    const auto client = boost::make_shared<detail::VelmarisTcpClient>();
    await_call<system::util::Void>(client, 10000, &detail::VelmarisTcpClient::asyncConnect,
                                   std::string("127.0.0.1"), static_cast<int>(port));
    return client;
}

// A client connected to the simulated controller, started here unless `running`, or null with
// the reason in `failure`.
inline boost::shared_ptr<detail::VelmarisTcpClient> try_connected_client(
    vexa::test::sim::ControllerSim& sim, std::string& failure, bool running = false) {
    try {
        return connected_client(running ? sim.port() : sim.start());
    } catch (const std::exception& e) {
        failure = std::string("connect: ") + e.what();
        return nullptr;
    }
}

// The connection's own queries that the controller has received.
inline std::size_t queries_received(const vexa::test::sim::ControllerSim& sim) {
    std::size_t count = 0;
    for (const char* command : detail::VelmarisTcpConnection::kQueryCommands) {
        count += sim.requests(command).size();
    }
    return count;
}

// Runs `row(r)` for every r below `rows` side by side, each on a thread of its own.
template <class RunRow>
void run_side_by_side(std::size_t rows, RunRow row) {
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < rows; ++r) {
        threads.emplace_back([&row, r] { row(r); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// What a controller that reads does besides answering the calls of one caller: the commands it
// never answers, how it answers the rest and the connection's own queries, how fast it reads.
struct ReadingController {
    std::vector<std::string> ignored;
    vexa::test::sim::Behaviour others = vexa::test::sim::Behaviour::normal();
    // For the connection's query commands; `others` when not set.
    boost::optional<vexa::test::sim::Behaviour> queries;
    std::size_t readRate = 0;  // bytes a second; 0 reads as fast as bytes come
    // How often it reads: a tenth of the rate every 100 ms, or the whole rate once a second.
    std::chrono::milliseconds readPeriod{100};
    vexa::test::sim::ControllerSim::ReadTiming readTiming =
        vexa::test::sim::ControllerSim::ReadTiming::kAfterEachRead;
};

// While the controller ignores commands (`getpose` always among them), or when `poll` is set, a
// caller repeats `getpose` back to back, each call waiting `ignoredTimeout`, so that the connection
// keeps finding it overdue; `callers` others call a command the controller answers every
// `callPeriod`, waiting `timeout`, half a period behind, so that no call is made as an ignored one
// expires. The answerable calls ask for a map's kinds, or with `payloadBytes` set, for a system
// parameter whose name is that long.
struct CallPattern {
    std::chrono::milliseconds ignoredTimeout{300};
    std::chrono::milliseconds callPeriod{1000};
    std::chrono::milliseconds timeout{1000};
    std::chrono::milliseconds run{8000};
    int callers = 1;
    std::size_t payloadBytes = 0;
    bool poll = false;
};

struct AnswerableCalls {
    int calls = 0;
    int failed = 0;
    std::string firstFailure;
    int ignoredCalls = 0;
    std::size_t queries = 0;  // of the connection's own, received by the controller
    // The longest an answerable call took, answered or not.
    double slowestSeconds = 0.0;
    // Whether any request had to wait in the connection.
    bool held = false;
};

inline AnswerableCalls run_answerable_calls(const ReadingController& controller,
                                            const CallPattern& pattern) {
    typedef std::chrono::steady_clock Clock;
    using detail::VelmarisAsyncClient;
    AnswerableCalls outcome;
    vexa::test::sim::ControllerSim sim;
    sim.setDefaultBehaviour(controller.others);
    if (controller.queries) {
        for (const char* command : detail::VelmarisTcpConnection::kQueryCommands) {
            sim.setBehaviour(command, *controller.queries);
        }
    }
    for (const std::string& ignored : controller.ignored) {
        sim.setBehaviour(ignored, vexa::test::sim::Behaviour::silence());
    }
    const boost::shared_ptr<detail::VelmarisTcpClient> client =
        try_connected_client(sim, outcome.firstFailure);
    if (!client) {
        outcome.failed = 1;
        return outcome;
    }
    const std::string parameter(pattern.payloadBytes, 'p');
    if (pattern.payloadBytes != 0) {
        sim.state().setSystemParameter(parameter, "1");
        // The robot's answer, as late as the others are.
        sim.setBehaviour("getsystemparameter", controller.others);
    }
    sim.setReadRate(controller.readRate, controller.readPeriod, controller.readTiming);
    const Clock::time_point end = Clock::now() + pattern.run;
    std::thread ignoring([&] {
        while ((pattern.poll || !controller.ignored.empty()) && Clock::now() < end) {
            ++outcome.ignoredCalls;
            try {
                await_call<core::Pose>(client, static_cast<int>(pattern.ignoredTimeout.count()),
                                       &VelmarisAsyncClient::asyncGetPose);
            } catch (const std::exception&) {
            }
        }
    });
    std::mutex counting;
    const Clock::time_point start = Clock::now();
    run_side_by_side(static_cast<std::size_t>(pattern.callers), [&](std::size_t caller) {
        for (Clock::time_point next = start + pattern.callPeriod / 2 +
                                      pattern.callPeriod * caller / (2 * pattern.callers);
             next < end; next += pattern.callPeriod) {
            std::this_thread::sleep_until(next);
            std::string failure;
            const Clock::time_point called = Clock::now();
            try {
                const int timeoutMs = static_cast<int>(pattern.timeout.count());
                if (pattern.payloadBytes == 0) {
                    await_call<std::vector<VelmarisAsyncClient::MapKind>>(
                        client, timeoutMs, &VelmarisAsyncClient::asyncGetMapKinds);
                } else {
                    await_call<std::string>(client, timeoutMs,
                                            &VelmarisAsyncClient::asyncGetSystemParameterVal,
                                            parameter);
                }
            } catch (const std::exception& e) {
                failure = e.what();
                failure += failure.empty() ? "failed" : "";
            }
            std::lock_guard<std::mutex> lock(counting);
            outcome.slowestSeconds =
                std::max(outcome.slowestSeconds,
                         std::chrono::duration<double>(Clock::now() - called).count());
            ++outcome.calls;
            if (!failure.empty() && outcome.failed++ == 0) {
                outcome.firstFailure = failure;
            }
        }
    });
    ignoring.join();
    outcome.queries = queries_received(sim);
    outcome.held = client->connection()->firstHeldSince(start) != Clock::time_point();
    client->close();
    return outcome;
}

// Callers with short time-outs (`load`) against a controller that stops reading for `stall`, or
// reads `readRate` bytes a second for that long; with `slowAnswer` set, the controller first takes
// that long over one answer and the callers begin as it stops, so that the slow answer is its last.
// With `connections` above one, as many clients (other processes, say) connect, each with `load`
// of its own, and the outcome is that of the one with the most late frames.
struct StallScenario {
    CallerLoad load;
    int connections = 1;
    std::size_t readRate = 0;                   // 0: stops reading
    std::chrono::milliseconds readPeriod{100};  // how often a slow reader reads
    vexa::test::sim::ControllerSim::ReadTiming readTiming =
        vexa::test::sim::ControllerSim::ReadTiming::kAfterEachRead;
    std::chrono::milliseconds stall{5000};
    std::chrono::milliseconds slowAnswer{0};
    vexa::test::sim::Behaviour others = vexa::test::sim::Behaviour::normal();
};

struct StallOutcome {
    std::string failure;
    // When the connection first held requests after the controller's last read before the stall
    // ended, from the stall's start; negative if it never did.
    double heldSeconds = -1.0;
    // Frames of calls made once it held count as called after.
    LateFrames late;
    // A call made after the stall was answered; how it failed otherwise.
    bool patientCallAnswered = false;
    std::string patientFailure;
};

inline StallOutcome run_stall(const StallScenario& scenario) {
    typedef std::chrono::steady_clock Clock;
    using detail::VelmarisAsyncClient;
    StallOutcome outcome;
    vexa::test::sim::ControllerSim sim;
    sim.setDefaultBehaviour(scenario.others);
    std::vector<boost::shared_ptr<detail::VelmarisTcpClient>> clients;
    std::vector<std::unique_ptr<StalledCallers>> callers;
    for (int c = 0; c < scenario.connections; ++c) {
        clients.push_back(try_connected_client(sim, outcome.failure, c > 0));
        if (!clients.back()) {
            return outcome;
        }
        // Connected one after another, so accepted in this order.
        callers.push_back(std::make_unique<StalledCallers>(
            sim, clients.back(), scenario.load,
            scenario.connections > 1 ? static_cast<std::size_t>(c + 1) : 0));
    }
    const auto startCallers = [&callers] {
        for (const std::unique_ptr<StalledCallers>& each : callers) {
            each->start();
        }
    };
    if (scenario.slowAnswer.count() > 0) {
        sim.setBehaviour("getmapkinds",
                         vexa::test::sim::Behaviour::delay(scenario.slowAnswer).times(1));
        try {
            await_call<std::vector<VelmarisAsyncClient::MapKind>>(
                clients.front(), 20000, &VelmarisAsyncClient::asyncGetMapKinds);
        } catch (const std::exception& e) {
            outcome.failure = std::string("the slow call: ") + e.what();
        }
    } else {
        startCallers();
        if (!sim.waitForRequests(1, std::chrono::seconds(10))) {
            outcome.failure = "no call reached the controller";
            return outcome;
        }
    }
    const Clock::time_point stalledAt = Clock::now();
    if (scenario.readRate != 0) {
        sim.setReadRate(scenario.readRate, scenario.readPeriod, scenario.readTiming);
    } else {
        sim.stallReading(scenario.stall);
    }
    if (scenario.slowAnswer.count() > 0) {
        startCallers();
    }
    std::this_thread::sleep_until(stalledAt + scenario.stall);
    sim.setReadRate(0);
    for (const std::unique_ptr<StalledCallers>& each : callers) {
        each->stop();
    }
    // Answered only once the controller has read everything written before it.
    outcome.patientCallAnswered = true;
    for (const boost::shared_ptr<detail::VelmarisTcpClient>& client : clients) {
        try {
            await_call<core::Pose>(client, 30000, &VelmarisAsyncClient::asyncGetPose);
        } catch (const std::exception& e) {
            outcome.patientCallAnswered = false;
            outcome.patientFailure = e.what();
        }
    }
    // The controller takes a while to stop (its I/O thread is told to), and answers what it read
    // before: the hold that counts begins after its last read. A slow reader reads throughout.
    Clock::time_point lastRead = stalledAt;
    const Clock::time_point stallEnd = stalledAt + scenario.stall;
    for (const vexa::test::sim::RecordedRequest& request : sim.requests()) {
        if (scenario.readRate == 0 && request.arrival < stallEnd && request.arrival > lastRead) {
            lastRead = request.arrival;
        }
    }
    for (std::size_t c = 0; c < clients.size(); ++c) {
        const Clock::time_point heldAt = clients[c]->connection()->firstHeldSince(lastRead);
        const LateFrames late =
            callers[c]->count(heldAt == Clock::time_point() ? Clock::time_point::max() : heldAt);
        if (c == 0 || late.late > outcome.late.late) {
            outcome.late = late;
            outcome.heldSeconds = heldAt == Clock::time_point()
                                      ? -1.0
                                      : std::chrono::duration<double>(heldAt - stalledAt).count();
        }
        clients[c]->close();
    }
    return outcome;
}

// Callers (`load`) against a controller that reads `slowRate` bytes a second for `spell`, then
// `rate`; or, with `slowSpell` off, `rate` from the start. Counts the calls begun from `settle`
// after the spell's end until `counted` later: how often they succeed once the reader is fast
// again.
struct RecoveryScenario {
    CallerLoad load;
    bool slowSpell = true;
    std::size_t slowRate = 100;
    std::chrono::milliseconds slowPeriod{1000};
    std::chrono::milliseconds spell{12000};
    std::size_t rate = 20000;
    std::chrono::milliseconds period{1000};
    vexa::test::sim::ControllerSim::ReadTiming readTiming =
        vexa::test::sim::ControllerSim::ReadTiming::kAfterEachRead;
    std::chrono::milliseconds settle{1000};
    std::chrono::milliseconds counted{10000};
};

struct RecoveryOutcome {
    std::string failure;
    AnsweredCalls after;  // the calls begun in the counted span
    LateFrames late;
};

inline RecoveryOutcome run_recovery(const RecoveryScenario& scenario) {
    typedef std::chrono::steady_clock Clock;
    RecoveryOutcome outcome;
    vexa::test::sim::ControllerSim sim;
    const boost::shared_ptr<detail::VelmarisTcpClient> client =
        try_connected_client(sim, outcome.failure);
    if (!client) {
        return outcome;
    }
    StalledCallers callers(sim, client, scenario.load);
    if (scenario.slowSpell) {
        sim.setReadRate(scenario.slowRate, scenario.slowPeriod, scenario.readTiming);
    } else {
        sim.setReadRate(scenario.rate, scenario.period, scenario.readTiming);
    }
    const Clock::time_point began = Clock::now();
    callers.start();
    std::this_thread::sleep_until(began + scenario.spell);
    sim.setReadRate(scenario.rate, scenario.period, scenario.readTiming);
    const Clock::time_point from = began + scenario.spell + scenario.settle;
    const Clock::time_point to = from + scenario.counted;
    std::this_thread::sleep_until(to);
    callers.stop();
    sim.setReadRate(0);
    outcome.after = callers.answered(from, to);
    outcome.late = callers.count(Clock::time_point::max());
    client->close();
    return outcome;
}

}  // namespace vexa::robot_platforms::test
