// The line-protocol client against a controller that stops reading its socket or reads slowly,
// while callers on several threads keep calling: what their callers gave up on does not reach the
// controller later, and callers that wait long enough still get their own answers.
#include <atomic>
#include <chrono>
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
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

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

// Four callers with short time-outs. The controller stops reading for a few seconds, or reads 500
// bytes a second; the kit notices about a second after the first frame went unanswered. Only what
// it had written by then may arrive late; nothing called afterwards does. Large requests get a
// second, as writing one takes longer than 200 ms under a sanitizer, and the caller's time-out
// counts from the call's start.
TEST_F(VelmarisTcpStallConcurrencyTest, FramesOfCallersWhoGaveUpDoNotReachTheControllerLater) {
    struct Row {
        const char* name;
        std::size_t payloadBytes;
        milliseconds timeout;
        bool slowReader;
    };
    const std::vector<Row> rows = {
        {"100-byte requests, controller stops reading", 0, milliseconds(200), false},
        {"100-byte requests, controller reads 500 bytes/s", 0, milliseconds(200), true},
        {"256 KiB requests, controller stops reading", 256 * 1024, milliseconds(1000), false},
    };
    const milliseconds kStall(5000);
    for (const Row& row : rows) {
        vexa::test::sim::ControllerSim sim;
        const unsigned short port = sim.start();
        const auto client = boost::make_shared<VelmarisTcpClient>();
        await_call<system::util::Void>(client, 10000, &VelmarisTcpClient::asyncConnect,
                                       std::string("127.0.0.1"), static_cast<int>(port));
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
            sim.stallReading(kStall);
        }
        std::this_thread::sleep_until(stalledAt + kStall);
        sim.setReadRate(0);
        callers.stop();
        // Answered only once the controller has read everything written before it.
        EXPECT_NO_THROW(await_call<core::Pose>(client, 20000, &VelmarisAsyncClient::asyncGetPose))
            << row.name;

        const LateFrames late = callers.count(stalledAt + milliseconds(1500));
        EXPECT_LE(late.late, 30u) << row.name << ": latest " << late.latestSeconds << " s";
        EXPECT_EQ(late.lateCalledAfter, 0u) << row.name;
        EXPECT_GT(late.timedOutCalls, 0u) << row.name;
        EXPECT_EQ(late.otherFailures, 0u) << row.name;
        client->close();
    }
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
