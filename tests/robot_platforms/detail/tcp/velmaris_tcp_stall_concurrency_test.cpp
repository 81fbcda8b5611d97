// The line-protocol client against a controller that stops reading its socket or reads slowly,
// while callers on several threads keep calling: what their callers gave up on does not reach the
// controller later, and callers that wait long enough still get their own answers. And against one
// that reads but never answers one command: the other calls are not held back.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/optional.hpp>

#include "core/pose.h"
#include "sim/controller_sim.h"
#include "support/peak_memory.h"
#include "support/robot_platforms/hold_scenarios.h"
#include "support/robot_platforms/sim_client.h"
#include "support/robot_platforms/stalled_callers.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::AnswerableCalls;
using robot_platforms::test::await_call;
using robot_platforms::test::CallerLoad;
using robot_platforms::test::CallPattern;
using robot_platforms::test::connected_client;
using robot_platforms::test::LateFrames;
using robot_platforms::test::queries_received;
using robot_platforms::test::ReadingController;
using robot_platforms::test::RecoveryOutcome;
using robot_platforms::test::RecoveryScenario;
using robot_platforms::test::run_answerable_calls;
using robot_platforms::test::run_side_by_side;
using robot_platforms::test::run_stall;
using robot_platforms::test::StalledCallers;
using robot_platforms::test::StallOutcome;
using robot_platforms::test::StallScenario;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;
using vexa::test::sim::ControllerSim;
typedef std::chrono::steady_clock Clock;

class VelmarisTcpStallConcurrencyTest : public robot_platforms::test::SimClientTest {};

// A row of callers against a controller that stops reading or reads slowly for a while.
struct StallRow {
    std::string name;
    std::size_t payloadBytes;
    milliseconds timeout;
    std::size_t readRate;
    milliseconds readPeriod;
    milliseconds stall;
    milliseconds slowAnswer;
    int callers = 4;
    ControllerSim::ReadTiming timing = ControllerSim::ReadTiming::kAfterEachRead;
    // Some calls time out: callers whose calls offer less than the controller reads may all be
    // answered.
    bool timesOut = true;
};

const milliseconds kSmooth(100);
const milliseconds kOnceASecond(1000);

// Runs the rows side by side, each against a controller of its own: at most 16 of the frames whose
// callers gave up reach it more than 2 s after they were told, the call after the stall is
// answered (the connection lasts), and when it stops reading, none of a call made once the
// connection began to hold after the controller's last read.
void expect_few_late_frames(const std::vector<StallRow>& rows) {
    std::vector<StallOutcome> outcomes(rows.size());
    run_side_by_side(outcomes.size(), [&](std::size_t r) {
        const StallRow& row = rows[r];
        StallScenario scenario;
        scenario.load.callers = row.callers;
        scenario.readTiming = row.timing;
        scenario.load.payloadBytes = row.payloadBytes;
        scenario.load.timeout = row.timeout;
        scenario.load.pace = milliseconds(row.payloadBytes == 0 ? 0 : 50);
        scenario.readRate = row.readRate;
        scenario.readPeriod = row.readPeriod;
        scenario.stall = row.stall;
        scenario.slowAnswer = row.slowAnswer;
        outcomes[r] = run_stall(scenario);
    });
    for (std::size_t r = 0; r < outcomes.size(); ++r) {
        const StallRow& row = rows[r];
        const std::string& name = row.name;
        const StallOutcome& outcome = outcomes[r];
        const LateFrames& late = outcome.late;
        std::printf(
            "%s: held %.2f s into the stall; %zu of %zu frames arrived more than 2 s late (%zu "
            "called after the hold began), latest %.1f s\n",
            name.c_str(), outcome.heldSeconds, late.late, late.arrived, late.lateCalledAfter,
            late.latestSeconds);
        EXPECT_EQ(outcome.failure, "") << name;
        EXPECT_TRUE(outcome.patientCallAnswered) << name;
        EXPECT_LE(late.late, VelmarisTcpConnection::kMaxUnreadFrames)
            << name << ": latest " << late.latestSeconds << " s";
        if (row.readRate == 0) {
            EXPECT_EQ(late.lateCalledAfter, 0u) << name;
        }
        if (row.readRate == 0 && row.payloadBytes == 0) {
            EXPECT_GE(outcome.heldSeconds, 0.0) << name << ": the connection never held";
        }
        if (row.timesOut) {
            EXPECT_GT(late.timedOutCalls, 0u) << name;
        }
        EXPECT_EQ(late.otherFailures, 0u) << name;
    }
}

// Four callers with short time-outs. The controller stops reading for a few seconds, or reads 500
// bytes a second, perhaps right after taking 3 s over one answer; or it reads 200, 500 or 2,000
// bytes a second for 110 s, smoothly or in one read a second; or it reads large requests at 1,000
// bytes a second for longer than a write may stand still. Large requests get a second, as writing
// one takes longer than 200 ms under a sanitizer, and the caller's time-out counts from the call's
// start. Under ThreadSanitizer on two loaded cores, beside the other rows, preparing one took
// callers longer than that: every call gave up before its frame was handed, and none reached the
// controller (2 of 6 runs of the 256 KiB row); there they get 3 s.
TEST_F(VelmarisTcpStallConcurrencyTest, FramesOfCallersWhoGaveUpDoNotReachTheControllerLater) {
    const milliseconds largeTimeout(vexa::test::kSanitizedBuild ? 3000 : 1000);
    std::vector<StallRow> rows;
    for (milliseconds slowAnswer : {milliseconds(0), milliseconds(3000)}) {
        const std::string after = slowAnswer.count() > 0 ? ", after a 3 s answer" : "";
        rows.push_back({"100-byte requests, controller stops reading" + after, 0, milliseconds(200),
                        0, kSmooth, milliseconds(5000), slowAnswer});
        rows.push_back({"100-byte requests, controller reads 500 bytes/s" + after, 0,
                        milliseconds(200), 500, kSmooth, milliseconds(10000), slowAnswer});
        rows.push_back({"256 KiB requests, controller stops reading" + after, 256 * 1024,
                        largeTimeout, 0, kSmooth, milliseconds(5000), slowAnswer});
    }
    // Before the pace is known the socket takes a few large frames whole; the rest wait unstarted
    // rather than leave a write stopped inside a frame for longer than the transport allows.
    const milliseconds longerThanAStalledWrite =
        VelmarisTcpConnection::kDefaultWriteStallTimeout + milliseconds(4000);
    for (std::size_t bytes : {std::size_t(100000), std::size_t(256 * 1024)}) {
        rows.push_back(
            {std::to_string(bytes) + "-byte requests, controller reads 1,000 bytes/s for " +
                 std::to_string(longerThanAStalledWrite.count() / 1000) + " s",
             bytes, largeTimeout, 1000, kSmooth, longerThanAStalledWrite, milliseconds(0)});
    }
    for (std::size_t rate : {200, 500, 2000}) {
        for (milliseconds period : {kSmooth, kOnceASecond}) {
            rows.push_back(
                {"100-byte requests, controller reads " + std::to_string(rate) + " bytes/s " +
                     (period == kSmooth ? "smoothly" : "once a second") + " for 110 s",
                 0, milliseconds(200), rate, period, milliseconds(110000), milliseconds(0)});
        }
    }
    expect_few_late_frames(rows);
}

// One to four callers whose calls alone offer 0.8 to 1.35 times what the controller reads (the
// half-second rows of 2-4 callers offer more), 150 to 250 bytes a second, in one read a tenth of
// a second or a second apart, or on the clock, for 30 or 60 s: requests wait in the connection
// only once the window is full, if ever, so no request need wait for the pace to be learned.
// The rows run side by side.
TEST_F(VelmarisTcpStallConcurrencyTest, CallersOfferingWhatTheControllerReadsFindFewFramesLate) {
    struct OfferingRow {
        int callers;
        milliseconds timeout;
        std::size_t rate;
        milliseconds period;
        ControllerSim::ReadTiming timing;
        milliseconds spell;
    };
    const ControllerSim::ReadTiming kAfterEachRead = ControllerSim::ReadTiming::kAfterEachRead;
    const ControllerSim::ReadTiming kOnTheClock = ControllerSim::ReadTiming::kOnTheClock;
    const milliseconds kHalfASecond(495);
    const milliseconds k30s(30000);
    const milliseconds k60s(60000);
    const std::vector<OfferingRow> offering = {
        {1, kHalfASecond, 150, kOnceASecond, kAfterEachRead, k30s},
        {1, kHalfASecond, 180, kOnceASecond, kOnTheClock, k30s},
        {1, kHalfASecond, 200, kSmooth, kAfterEachRead, k30s},
        {1, kHalfASecond, 200, kOnceASecond, kOnTheClock, k60s},
        {1, kHalfASecond, 250, kOnceASecond, kAfterEachRead, k60s},
        {1, kHalfASecond, 150, kSmooth, kAfterEachRead, k60s},
        {2, kHalfASecond, 200, kOnceASecond, kOnTheClock, k30s},
        {2, kHalfASecond, 180, kSmooth, kAfterEachRead, k60s},
        {2, milliseconds(1500), 150, kSmooth, kAfterEachRead, k60s},
        {3, kHalfASecond, 150, kOnceASecond, kAfterEachRead, k30s},
        {3, kHalfASecond, 200, kOnceASecond, kOnTheClock, k60s},
        {4, kHalfASecond, 250, kSmooth, kAfterEachRead, k30s},
        {4, kHalfASecond, 200, kOnceASecond, kOnTheClock, k60s},
        {4, milliseconds(2000), 200, kOnceASecond, kOnTheClock, k60s},
    };
    std::vector<StallRow> rows;
    for (const OfferingRow& o : offering) {
        const std::string reads = o.period == kSmooth          ? "smoothly"
                                  : o.timing == kAfterEachRead ? "once a second"
                                                               : "once a second on the clock";
        rows.push_back({std::to_string(o.callers) + (o.callers == 1 ? " caller" : " callers") +
                            " waiting " + std::to_string(o.timeout.count()) +
                            " ms, controller reads " + std::to_string(o.rate) + " bytes/s " +
                            reads + " for " + std::to_string(o.spell.count() / 1000) + " s",
                        0, o.timeout, o.rate, o.period, o.spell, milliseconds(0), o.callers,
                        o.timing, o.timeout < kOnceASecond});
    }
    expect_few_late_frames(rows);
}

// Thirty callers with 3 s time-outs against a controller that reads 100 bytes once a second for
// 12 s, then 20,000 bytes a second, once a second (a second after each read, or on the clock) or
// smoothly: the calls begun from a second after the slow spell succeed at least 0.8 times as
// often as against the same reader with no slow spell, over 20 s; the two run side by side. Callers
// pause up to 0.1 s between calls: without it, a caller that gave up calls again three reads later
// to the millisecond, and whether its next frame is read a moment before or after its time-out
// decides half the calls, with the spell or without.
struct RecoveryReader {
    const char* name;
    milliseconds period;
    ControllerSim::ReadTiming timing;
};

void PrintTo(const RecoveryReader& reader, std::ostream* out) {
    *out << reader.name;
}

class VelmarisTcpRecoveryConcurrencyTest : public ::testing::TestWithParam<RecoveryReader> {};

TEST_P(VelmarisTcpRecoveryConcurrencyTest, CallsAfterASlowSpellSucceedNearlyAsOftenAsWithout) {
    const RecoveryReader& reader = GetParam();
    std::vector<RecoveryOutcome> outcomes(2);
    run_side_by_side(outcomes.size(), [&](std::size_t r) {
        RecoveryScenario scenario;
        scenario.load.callers = 30;
        scenario.load.timeout = milliseconds(3000);
        scenario.load.jitter = milliseconds(100);
        scenario.slowSpell = r == 0;
        scenario.slowPeriod = milliseconds(1000);
        scenario.spell = milliseconds(12000);
        scenario.rate = 20000;
        scenario.period = reader.period;
        scenario.readTiming = reader.timing;
        scenario.counted = milliseconds(20000);
        outcomes[r] = run_recovery(scenario);
    });
    const RecoveryOutcome& after = outcomes[0];
    const RecoveryOutcome& without = outcomes[1];
    std::printf(
        "20,000 bytes/s %s: after the slow spell %zu of %zu calls succeeded; with no spell %zu of "
        "%zu\n",
        reader.name, after.after.answered, after.after.calls, without.after.answered,
        without.after.calls);
    EXPECT_EQ(after.failure, "");
    EXPECT_EQ(without.failure, "");
    EXPECT_GT(without.after.answered, 0u);
    EXPECT_GE(static_cast<double>(after.after.answered),
              0.8 * static_cast<double>(without.after.answered));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, VelmarisTcpRecoveryConcurrencyTest,
    ::testing::Values(
        RecoveryReader{"once a second", kOnceASecond, ControllerSim::ReadTiming::kAfterEachRead},
        RecoveryReader{"once a second on the clock", kOnceASecond,
                       ControllerSim::ReadTiming::kOnTheClock},
        RecoveryReader{"smoothly", kSmooth, ControllerSim::ReadTiming::kAfterEachRead}),
    [](const ::testing::TestParamInfo<RecoveryReader>& info) {
        return std::string(info.index == 0   ? "OnceASecond"
                           : info.index == 1 ? "OnceASecondOnTheClock"
                                             : "Smoothly");
    });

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
        std::size_t queries = 0;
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
        sim.setBehaviour("getlocalizationquality", Behaviour::silence());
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
        outcome.queries = queries_received(sim);
        client->close();
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const Outcome& outcome = outcomes[r];
        const std::string name = "ignored every " + std::to_string(row.ignoredPeriod.count()) +
                                 " ms, calls every " + std::to_string(row.callPeriod.count()) +
                                 " ms with " + std::to_string(row.callTimeout.count()) +
                                 " ms time-outs";
        std::printf("%s: %d of %d calls answered, %zu received, %d ignored calls, %zu queries\n",
                    name.c_str(), outcome.answered, outcome.calls, outcome.received,
                    outcome.ignoredCalls, outcome.queries);
        EXPECT_GE(outcome.calls, 4) << name;
        EXPECT_EQ(outcome.answered, outcome.calls) << name << ": " << outcome.firstFailure;
        EXPECT_GT(outcome.ignoredCalls, 1) << name;
        EXPECT_EQ(outcome.ignoredOtherwise, 0) << name;
        EXPECT_LE(outcome.queries, static_cast<std::size_t>(outcome.ignoredCalls)) << name;
    }
}

// A controller that reads its socket but never answers one command, nor perhaps the connection's
// own first query, and that may answer everything else only 0.3 to 0.9 s late: whatever the
// connection asks to learn whether it reads, every call it answers within the caller's time-out
// succeeds. The rows run side by side, each with its own controller and client.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, AnIgnoredQueryOrLateAnswersFailNoAnsweredCall) {
    struct Row {
        std::vector<std::string> ignored;
        bool late;
        milliseconds timeout;
    };
    const std::vector<std::string> command = {"getpose"};
    const std::vector<std::string> commandAndQuery = {"getpose",
                                                      VelmarisTcpConnection::kQueryCommands[0]};
    std::vector<Row> rows;
    for (const std::vector<std::string>& ignored : {command, commandAndQuery}) {
        for (bool late : {false, true}) {
            for (milliseconds timeout : {milliseconds(1000), milliseconds(2000)}) {
                rows.push_back(Row{ignored, late, timeout});
            }
        }
    }
    std::vector<AnswerableCalls> outcomes(rows.size());
    run_side_by_side(rows.size(), [&](std::size_t r) {
        ReadingController controller;
        controller.ignored = rows[r].ignored;
        if (rows[r].late) {
            controller.others = Behaviour::normal().after(milliseconds(300), milliseconds(900));
        }
        CallPattern pattern;
        pattern.timeout = rows[r].timeout;
        outcomes[r] = run_answerable_calls(controller, pattern);
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const AnswerableCalls& outcome = outcomes[r];
        std::string name = "ignored";
        for (const std::string& ignored : row.ignored) {
            name += " " + ignored;
        }
        name += std::string(row.late ? ", answers 0.3-0.9 s late" : ", answers at once") +
                ", time-outs " + std::to_string(row.timeout.count()) + " ms";
        std::printf("%s: %d of %d answerable calls failed\n", name.c_str(), outcome.failed,
                    outcome.calls);
        EXPECT_GE(outcome.calls, 6) << name;
        EXPECT_EQ(outcome.failed, 0) << name << ": " << outcome.firstFailure;
    }
}

// A controller that reads, however it answers the connection's own queries, however late it
// answers, however slowly it reads: no answerable call fails, whatever command it ignores, and the
// connection asks at most one query of its own per ignored call. Calls have 1 s time-outs, 2 s
// where answers come up to 1.5 s late; the rows run side by side, each with its own controller
// and client.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, AControllerThatReadsLosesNoAnswerableCallToTheHold) {
    struct Row {
        const char* name;
        ReadingController controller;
        CallPattern pattern;
    };
    const std::vector<std::string> command = {"getpose"};
    const std::vector<std::string> commandAndQuery = {"getpose",
                                                      VelmarisTcpConnection::kQueryCommands[0]};
    const Behaviour late = Behaviour::normal().after(milliseconds(300), milliseconds(900));
    const Behaviour later = Behaviour::normal().after(milliseconds(300), milliseconds(1500));
    CallPattern twoSeconds;
    twoSeconds.timeout = milliseconds(2000);
    CallPattern fourCallers = twoSeconds;
    fourCallers.callers = 4;
    // What the controller reads shows only in the answers to the calls, one a read or none.
    CallPattern onceAnAnswer;
    onceAnAnswer.ignoredTimeout = milliseconds(646);
    onceAnAnswer.callPeriod = milliseconds(1168);
    onceAnAnswer.timeout = milliseconds(1029);
    const std::vector<Row> rows = {
        {"getpose ignored, answers at once", {command, Behaviour::normal(), boost::none}, {}},
        {"getpose ignored, answers 0.3-0.9 s late", {command, late, boost::none}, {}},
        {"getpose and the first query ignored, answers at once",
         {commandAndQuery, Behaviour::normal(), boost::none},
         {}},
        {"getpose and the first query ignored, answers 0.3-0.9 s late",
         {commandAndQuery, late, boost::none},
         {}},
        {"getpose ignored, queries answered 1 s late",
         {command, Behaviour::normal(), Behaviour::delay(milliseconds(1000))},
         {}},
        {"getpose ignored, queries answered 3 s late",
         {command, Behaviour::normal(), Behaviour::delay(milliseconds(3000))},
         {}},
        {"getpose ignored, queries answered without a result",
         {command, Behaviour::normal(), Behaviour::normal().withoutResult()},
         {}},
        {"getpose ignored, queries answered with a bare line",
         {command, Behaviour::normal(), Behaviour::bareLine("unknown command")},
         {}},
        {"getpose ignored, queries not answered",
         {command, Behaviour::normal(), Behaviour::silence()},
         {}},
        {"answers 0.3-1.5 s late, time-outs 2 s", {{}, later, boost::none}, twoSeconds},
        {"4 callers, answers 0.3-1.5 s late, time-outs 2 s", {{}, later, boost::none}, fourCallers},
        {"getpose ignored, answers 0.3-1.5 s late, time-outs 2 s",
         {command, later, boost::none},
         twoSeconds},
        {"getpose ignored, queries answered with a bare line, reads 1,400 bytes/s once a second, "
         "calls every 1.17 s waiting 1.03 s",
         {command, Behaviour::normal(), Behaviour::bareLine("unknown command"), 1400,
          milliseconds(1000)},
         onceAnAnswer},
        {"reads 500 bytes/s, nothing ignored", {{}, Behaviour::normal(), boost::none, 500}, {}},
        {"reads 500 bytes/s, getpose ignored",
         {command, Behaviour::normal(), boost::none, 500},
         {}},
    };
    std::vector<AnswerableCalls> outcomes(rows.size());
    run_side_by_side(rows.size(), [&](std::size_t r) {
        outcomes[r] = run_answerable_calls(rows[r].controller, rows[r].pattern);
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const AnswerableCalls& outcome = outcomes[r];
        std::printf("%s: %d of %d answerable calls failed; %zu queries for %d ignored calls\n",
                    rows[r].name, outcome.failed, outcome.calls, outcome.queries,
                    outcome.ignoredCalls);
        EXPECT_GE(outcome.calls, 6) << rows[r].name;
        EXPECT_EQ(outcome.failed, 0) << rows[r].name << ": " << outcome.firstFailure;
        EXPECT_LE(outcome.queries, static_cast<std::size_t>(outcome.ignoredCalls)) << rows[r].name;
    }
}

// Requests of 100,000 bytes from eight callers or three, against a controller that answers within
// 0.3 s and answers the connection's queries late, with or without a small ignored frame unread
// before them: they go out side by side, and no call fails within 1 s, less than requests held one
// at a time (8 x 0.3 s) or behind a query (1 s) would take. The rows run side by side, apart from
// the table above. Under a sanitizer each such call costs about 0.1 s of CPU: with 22 callers at
// once calls took up to 2.6 s on two loaded cores while no request waited in the connection, and
// one at a time beside the stall test, up to 3.8 s with answers at most 0.9 s late. There the rows
// run one after another, every time of a row is tripled (the calls' period included, for six
// periods) and calls wait 10 s: there the rows check what the sanitizer sees and that no call
// fails, and the plain build that none is held one at a time or behind a query.
TEST(VelmarisTcpIgnoredCommandConcurrencyTest, LargeRequestsGoOutSideBySideWhateverWaitsBefore) {
    const int scale = vexa::test::kSanitizedBuild ? 3 : 1;
    const int periods = vexa::test::kSanitizedBuild ? 6 : 8;
    const milliseconds answersWithin(300 * scale);
    const milliseconds queriesLate(1000 * scale);
    struct Row {
        const char* name;
        ReadingController controller;
        int callers;
    };
    const std::vector<std::string> command = {"getpose"};
    const Behaviour within = Behaviour::normal().after(milliseconds(0), answersWithin);
    const std::vector<Row> rows = {
        {"8 callers, queries late by half to one and a half the time-out",
         {{}, within, Behaviour::normal().after(queriesLate / 2, queriesLate * 3 / 2)},
         8},
        {"8 callers", {{}, within, boost::none}, 8},
        {"3 callers, getpose ignored, queries late by the time-out",
         {command, within, Behaviour::delay(queriesLate)},
         3},
        {"3 callers, queries late by the time-out", {{}, within, Behaviour::delay(queriesLate)}, 3},
    };
    std::vector<AnswerableCalls> outcomes(rows.size());
    const auto runRow = [&](std::size_t r) {
        CallPattern pattern;
        pattern.callers = rows[r].callers;
        pattern.payloadBytes = 100000;
        pattern.poll = true;
        pattern.timeout = vexa::test::kSanitizedBuild ? milliseconds(10000) : queriesLate;
        pattern.ignoredTimeout *= scale;
        pattern.callPeriod *= scale;
        pattern.run = pattern.callPeriod * periods;
        outcomes[r] = run_answerable_calls(rows[r].controller, pattern);
    };
    if (vexa::test::kSanitizedBuild) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            runRow(r);
        }
    } else {
        run_side_by_side(rows.size(), runRow);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const AnswerableCalls& outcome = outcomes[r];
        std::printf(
            "%s of 100,000 bytes, answers 0-%.1f s late: %d of %d calls failed, the slowest took "
            "%.2f s; %zu queries for %d getpose calls; requests %s\n",
            rows[r].name, answersWithin.count() / 1000.0, outcome.failed, outcome.calls,
            outcome.slowestSeconds, outcome.queries, outcome.ignoredCalls,
            outcome.held ? "waited" : "never waited");
        EXPECT_GE(outcome.calls, (periods - 2) * rows[r].callers) << rows[r].name;
        EXPECT_EQ(outcome.failed, 0) << rows[r].name << ": " << outcome.firstFailure;
        EXPECT_LE(outcome.queries, static_cast<std::size_t>(outcome.ignoredCalls)) << rows[r].name;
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
