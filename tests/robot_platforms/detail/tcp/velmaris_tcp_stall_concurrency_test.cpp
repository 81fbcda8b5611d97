// The line-protocol client against a controller that stops reading its socket or reads slowly,
// while callers on several threads keep calling: what their callers gave up on does not reach the
// controller later, and callers that wait long enough still get their own answers. And against one
// that reads but never answers one command: the other calls are not held back.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "core/pose.h"
#include "sim/controller_sim.h"
#include "support/robot_platforms/sim_client.h"
#include "support/robot_platforms/stalled_callers.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::CallerLoad;
using robot_platforms::test::LateFrames;
using robot_platforms::test::StalledCallers;
using std::chrono::milliseconds;
typedef std::chrono::steady_clock Clock;

class VelmarisTcpStallConcurrencyTest : public robot_platforms::test::SimClientTest {};

template <class T, class Operation, class... Args>
auto await_call(const boost::shared_ptr<VelmarisTcpClient>& client, int timeoutMs,
                Operation operation, const Args&... args) {
    return system::util::awaitFor<T, VelmarisErrorHandler>(
        timeoutMs, boost::bind(operation, client, args..., boost::placeholders::_1));
}

boost::shared_ptr<VelmarisTcpClient> connected_client(unsigned short port) {
    const auto client = boost::make_shared<VelmarisTcpClient>();
    await_call<system::util::Void>(client, 10000, &VelmarisTcpClient::asyncConnect,
                                   std::string("127.0.0.1"), static_cast<int>(port));
    return client;
}

// The connection's own queries that the controller has received.
std::size_t queries_received(const vexa::test::sim::ControllerSim& sim) {
    std::size_t count = 0;
    for (const char* command : VelmarisTcpConnection::kProbeCommands) {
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

// Four callers with short time-outs. The controller stops reading for a few seconds, or reads 500
// bytes a second; the kit notices about a second after the first frame went unanswered. Only what
// it had written by then may arrive late; nothing called afterwards does. Large requests get a
// second, as writing one takes longer than 200 ms under a sanitizer, and the caller's time-out
// counts from the call's start. The slow reader is given longer: a connection that lets requests
// through on the answer to an old query falls behind it only after several seconds.
TEST_F(VelmarisTcpStallConcurrencyTest, FramesOfCallersWhoGaveUpDoNotReachTheControllerLater) {
    struct Row {
        const char* name;
        std::size_t payloadBytes;
        milliseconds timeout;
        bool slowReader;
        milliseconds stall;
    };
    const std::vector<Row> rows = {
        {"100-byte requests, controller stops reading", 0, milliseconds(200), false,
         milliseconds(5000)},
        {"100-byte requests, controller reads 500 bytes/s", 0, milliseconds(200), true,
         milliseconds(10000)},
        {"256 KiB requests, controller stops reading", 256 * 1024, milliseconds(1000), false,
         milliseconds(5000)},
    };
    for (const Row& row : rows) {
        vexa::test::sim::ControllerSim sim;
        const auto client = connected_client(sim.start());
        CallerLoad load;
        load.payloadBytes = row.payloadBytes;
        load.timeout = row.timeout;
        load.pace = milliseconds(row.payloadBytes == 0 ? 0 : 50);
        StalledCallers callers(sim, client, load);
        callers.start();
        ASSERT_TRUE(sim.waitForRequests(1, robot_platforms::test::kReplyWait)) << row.name;
        const Clock::time_point stalledAt = Clock::now();
        if (row.slowReader) {
            sim.setReadRate(500);
        } else {
            sim.stallReading(row.stall);
        }
        std::this_thread::sleep_until(stalledAt + row.stall);
        sim.setReadRate(0);
        callers.stop();
        // Answered only once the controller has read everything written before it.
        EXPECT_NO_THROW(await_call<core::Pose>(client, 20000, &VelmarisAsyncClient::asyncGetPose))
            << row.name;

        // A call made after the connection began to hold was not written while the controller
        // stalled: nothing it wrote afterwards may arrive late.
        const Clock::time_point heldAt = client->connection()->firstHeldSince(stalledAt);
        ASSERT_NE(heldAt, Clock::time_point()) << row.name << ": the connection never held";
        const LateFrames late = callers.count(heldAt);
        std::printf(
            "%s: held %.2f s into the stall; %zu of %zu frames arrived more than 2 s late (%zu "
            "called after the hold began), latest %.1f s\n",
            row.name, std::chrono::duration<double>(heldAt - stalledAt).count(), late.late,
            late.arrived, late.lateCalledAfter, late.latestSeconds);
        EXPECT_LE(late.late, 30u) << row.name << ": latest " << late.latestSeconds << " s";
        EXPECT_EQ(late.lateCalledAfter, 0u) << row.name;
        EXPECT_GT(late.timedOutCalls, 0u) << row.name;
        EXPECT_EQ(late.otherFailures, 0u) << row.name;
        client->close();
    }
}

// A controller that never answers one command (an old firmware that does not know it) while a
// caller keeps repeating it, and ordinary calls meanwhile: every ordinary call is answered,
// whatever the periods of both. The rows run side by side, each with its own controller and client.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, ACommandTheControllerIgnoresHoldsBackNoOtherCall) {
    struct Row {
        // The ignored command is repeated back to back, each call waiting this long.
        milliseconds ignoredPeriod;
        milliseconds callPeriod;
        milliseconds callTimeout;
    };
    struct Outcome {
        int calls = 0;
        int answered = 0;
        std::string firstFailure;
        int ignoredCalls = 0;
        int ignoredOtherwise = 0;  // ignored calls that did not end with a time-out
        std::size_t received = 0;  // ordinary requests the controller received
        std::size_t probes = 0;
    };
    const std::vector<Row> rows = {
        {milliseconds(200), milliseconds(300), milliseconds(500)},
        {milliseconds(200), milliseconds(1000), milliseconds(1000)},
        {milliseconds(200), milliseconds(2000), milliseconds(2000)},
        {milliseconds(1000), milliseconds(300), milliseconds(500)},
        {milliseconds(1000), milliseconds(1000), milliseconds(1000)},
        {milliseconds(1000), milliseconds(2000), milliseconds(2000)},
        {milliseconds(2000), milliseconds(300), milliseconds(500)},
        {milliseconds(2000), milliseconds(1000), milliseconds(1000)},
        {milliseconds(2000), milliseconds(2000), milliseconds(2000)},
    };
    const milliseconds kRun(8000);
    std::vector<Outcome> outcomes(rows.size());
    run_side_by_side(rows.size(), [&](std::size_t r) {
        const Row& row = rows[r];
        Outcome& outcome = outcomes[r];
        vexa::test::sim::ControllerSim sim;
        sim.setBehaviour("getlocalizationquality", vexa::test::sim::Behaviour::silence());
        boost::shared_ptr<VelmarisTcpClient> client;
        try {
            client = connected_client(sim.start());
        } catch (const std::exception& e) {
            outcome.firstFailure = std::string("connect: ") + e.what();
            return;
        }
        const Clock::time_point end = Clock::now() + kRun;
        std::thread ignoring([&] {
            while (Clock::now() < end) {
                ++outcome.ignoredCalls;
                try {
                    await_call<int>(client, static_cast<int>(row.ignoredPeriod.count()),
                                    &VelmarisAsyncClient::asyncGetLocalizationQuality);
                    ++outcome.ignoredOtherwise;
                } catch (const ConnectionTimeOutException&) {
                } catch (const std::exception&) {
                    ++outcome.ignoredOtherwise;
                }
            }
        });
        for (Clock::time_point next = Clock::now(); next < end; next += row.callPeriod) {
            std::this_thread::sleep_until(next);
            ++outcome.calls;
            try {
                await_call<core::Pose>(client, static_cast<int>(row.callTimeout.count()),
                                       &VelmarisAsyncClient::asyncGetPose);
                ++outcome.answered;
            } catch (const std::exception& e) {
                if (outcome.firstFailure.empty()) {
                    outcome.firstFailure = e.what();
                }
            }
        }
        ignoring.join();
        outcome.received = sim.requests("getpose").size();
        outcome.probes = queries_received(sim);
        client->close();
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const Outcome& outcome = outcomes[r];
        const std::string name = "ignored every " + std::to_string(row.ignoredPeriod.count()) +
                                 " ms, calls every " + std::to_string(row.callPeriod.count()) +
                                 " ms with " + std::to_string(row.callTimeout.count()) +
                                 " ms time-outs";
        std::printf("%s: %d of %d calls answered, %zu received, %d ignored calls, %zu probes\n",
                    name.c_str(), outcome.answered, outcome.calls, outcome.received,
                    outcome.ignoredCalls, outcome.probes);
        EXPECT_GE(outcome.calls, 4) << name;
        EXPECT_EQ(outcome.answered, outcome.calls) << name << ": " << outcome.firstFailure;
        EXPECT_GT(outcome.ignoredCalls, 1) << name;
        EXPECT_EQ(outcome.ignoredOtherwise, 0) << name;
    }
}

// A controller that reads its socket but never answers one command, nor perhaps the connection's
// own first query, and that may answer everything else only 0.3 to 0.9 s late: whatever the
// connection asks to learn whether it reads, every call it answers within the caller's time-out
// succeeds. A caller repeats the ignored command back to back, each call waiting 300 ms, so that
// the connection keeps finding it overdue; another calls once a second. The rows run side by side,
// each with its own controller and client.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, AnIgnoredQueryOrLateAnswersFailNoAnsweredCall) {
    struct Row {
        std::vector<std::string> ignored;
        bool late;
        milliseconds timeout;
    };
    struct Outcome {
        int calls = 0;
        int failed = 0;
        std::string firstFailure;
        std::size_t received = 0;  // answerable requests the controller received
    };
    const std::vector<std::string> command = {"getpose"};
    const std::vector<std::string> commandAndQuery = {"getpose",
                                                      VelmarisTcpConnection::kProbeCommands[0]};
    std::vector<Row> rows;
    for (const std::vector<std::string>& ignored : {command, commandAndQuery}) {
        for (bool late : {false, true}) {
            for (milliseconds timeout : {milliseconds(1000), milliseconds(2000)}) {
                rows.push_back(Row{ignored, late, timeout});
            }
        }
    }
    const milliseconds kRun(8000);
    const milliseconds kIgnoredTimeout(300);
    const milliseconds kCallPeriod(1000);
    std::vector<Outcome> outcomes(rows.size());
    run_side_by_side(rows.size(), [&](std::size_t r) {
        const Row& row = rows[r];
        Outcome& outcome = outcomes[r];
        vexa::test::sim::ControllerSim sim;
        if (row.late) {
            sim.setDefaultBehaviour(
                vexa::test::sim::Behaviour::normal().after(milliseconds(300), milliseconds(900)));
        }
        for (const std::string& ignored : row.ignored) {
            sim.setBehaviour(ignored, vexa::test::sim::Behaviour::silence());
        }
        boost::shared_ptr<VelmarisTcpClient> client;
        try {
            client = connected_client(sim.start());
        } catch (const std::exception& e) {
            outcome.firstFailure = std::string("connect: ") + e.what();
            outcome.failed = 1;
            return;
        }
        const Clock::time_point end = Clock::now() + kRun;
        std::thread ignoring([&] {
            while (Clock::now() < end) {
                try {
                    await_call<core::Pose>(client, static_cast<int>(kIgnoredTimeout.count()),
                                           &VelmarisAsyncClient::asyncGetPose);
                } catch (const std::exception&) {
                }
            }
        });
        // Half a period behind the ignored calls, so that no call is made as one of them
        // expires and overtakes the connection's query.
        for (Clock::time_point next = Clock::now() + kCallPeriod / 2; next < end;
             next += kCallPeriod) {
            std::this_thread::sleep_until(next);
            ++outcome.calls;
            try {
                await_call<std::vector<VelmarisAsyncClient::MapKind>>(
                    client, static_cast<int>(row.timeout.count()),
                    &VelmarisAsyncClient::asyncGetMapKinds);
            } catch (const std::exception& e) {
                if (outcome.failed++ == 0) {
                    outcome.firstFailure = e.what();
                }
            }
        }
        ignoring.join();
        outcome.received = sim.requests("getmapkinds").size();
        client->close();
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const Outcome& outcome = outcomes[r];
        std::string name = "ignored";
        for (const std::string& ignored : row.ignored) {
            name += " " + ignored;
        }
        name += std::string(row.late ? ", answers 0.3-0.9 s late" : ", answers at once") +
                ", time-outs " + std::to_string(row.timeout.count()) + " ms";
        std::printf("%s: %d of %d answerable calls failed, %zu received\n", name.c_str(),
                    outcome.failed, outcome.calls, outcome.received);
        EXPECT_GE(outcome.calls, 6) << name;
        EXPECT_EQ(outcome.failed, 0) << name << ": " << outcome.firstFailure;
    }
}

// A controller that answers everything a second late and never answers one command, repeated back
// to back with 300 ms time-outs. Before any answer time is known the connection holds half a
// second into its first round of queries, so a call made then is written only with the round's
// answer and misses a 1.25 s time-out, though the controller answered it a second after reading
// it. That answer shows no controller falling behind: the calls made afterwards, each as a round
// of queries goes out, are written at once and answered well within 1.5 s.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, ACallTheHoldMadeLateHoldsNoCallAfterIt) {
    const milliseconds kAnswerDelay(1000);
    vexa::test::sim::ControllerSim sim;
    sim.setDefaultBehaviour(vexa::test::sim::Behaviour::normal().after(kAnswerDelay));
    sim.setBehaviour("getpose", vexa::test::sim::Behaviour::silence());
    const auto client = connected_client(sim.start());
    std::atomic<bool> done(false);
    std::thread ignoring([&] {
        while (!done) {
            try {
                await_call<core::Pose>(client, 300, &VelmarisAsyncClient::asyncGetPose);
            } catch (const std::exception&) {
            }
        }
    });
    struct Finish {
        std::atomic<bool>& done;
        std::thread& ignoring;
        ~Finish() {
            done = true;
            ignoring.join();
        }
    } finish{done, ignoring};

    const Clock::time_point start = Clock::now();
    Clock::time_point heldAt;
    while ((heldAt = client->connection()->firstHeldSince(start)) == Clock::time_point() &&
           Clock::now() < start + milliseconds(10000)) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_NE(heldAt, Clock::time_point()) << "the connection never held";
    bool heldCallLate = false;
    try {
        await_call<std::vector<VelmarisAsyncClient::MapKind>>(
            client, 1250, &VelmarisAsyncClient::asyncGetMapKinds);
    } catch (const ConnectionTimeOutException&) {
        heldCallLate = true;
    }
    ASSERT_TRUE(heldCallLate) << "a call made as the connection began to hold was answered in time";

    int failed = 0;
    std::string firstFailure;
    const int kCalls = 4;
    for (int i = 0; i < kCalls; ++i) {
        const std::size_t queries = queries_received(sim);
        const Clock::time_point waitEnd = Clock::now() + milliseconds(10000);
        while (queries_received(sim) == queries && Clock::now() < waitEnd) {
            std::this_thread::sleep_for(milliseconds(2));
        }
        ASSERT_GT(queries_received(sim), queries) << "no round of queries went out";
        try {
            await_call<std::vector<VelmarisAsyncClient::MapKind>>(
                client, 1500, &VelmarisAsyncClient::asyncGetMapKinds);
        } catch (const std::exception& e) {
            if (failed++ == 0) {
                firstFailure = e.what();
            }
        }
    }
    std::printf("after the call the hold made late: %d of %d calls failed\n", failed, kCalls);
    EXPECT_EQ(failed, 0) << firstFailure;
    client->close();
}

// Callers with generous time-outs share the connection with callers that keep timing out against
// a slow controller: every patient call succeeds with the answer to its own request.
TEST_F(VelmarisTcpStallConcurrencyTest, PatientCallersGetTheirOwnAnswersWhileOthersTimeOut) {
    sim_.state().setPose({1.0, 2.0, 0.0, 0.5});
    sim_.setReadRate(2000);
    CallerLoad impatient;
    impatient.callers = 2;
    StalledCallers callers(sim_, client_, impatient);
    callers.start();

    std::atomic<int> wrong(0);
    std::vector<std::thread> patient;
    for (int t = 0; t < 2; ++t) {
        patient.emplace_back([&] {
            for (int i = 0; i < 6; ++i) {
                try {
                    if (i % 2 == 0) {
                        const core::Pose pose = await_call<core::Pose>(
                            client_, 30000, &VelmarisAsyncClient::asyncGetPose);
                        wrong += pose.x() == 1.0 && pose.y() == 2.0 ? 0 : 1;
                    } else {
                        const std::vector<VelmarisAsyncClient::MapKind> kinds =
                            await_call<std::vector<VelmarisAsyncClient::MapKind>>(
                                client_, 30000, &VelmarisAsyncClient::asyncGetMapKinds);
                        wrong += kinds.size() == 2 ? 0 : 1;
                    }
                } catch (const std::exception&) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : patient) {
        thread.join();
    }
    callers.stop();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(callers.count(Clock::now()).timedOutCalls, 0u);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
