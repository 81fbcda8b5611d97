// The exerciser's runner with stand-in suites (every suite runs whatever the others give, the
// verdict line and result, the registry's names, how testCase turns exceptions into lines), and
// the program itself: its command lines, where no controller answers, and a stop signal.
#include <signal.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion_test_help.h"
#include "program_controller.h"
#include "refused_port.h"
#include "support/log_capture.h"
#include "support/private_loopback.h"
#include "support/process.h"
#include "system/exception_base.h"
#include "test_utils.h"
#include "velmaris_base_test.h"

namespace vexa::test {
namespace {

const std::string kPassLine = "        PASS";
const std::string kFailLine = "        FAIL";

// A suite that records its run in a shared journal and then gives `outcome`.
class FakeSuite : public VelmarisBaseTest {
public:
    enum class Outcome { pass, fail, throwPlatform, throwOther };

    FakeSuite(std::string name, Outcome outcome, std::vector<std::string>& journal)
        : name_(std::move(name)), outcome_(outcome), journal_(journal) {}

    bool run() override {
        journal_.push_back(name_);
        switch (outcome_) {
            case Outcome::pass:
                return true;
            case Outcome::fail:
                return false;
            case Outcome::throwPlatform:
                throw system::detail::ExceptionBase("connection timeout");
            case Outcome::throwOther:
                throw 42;
        }
        return false;
    }

private:
    std::string name_;
    Outcome outcome_;
    std::vector<std::string>& journal_;
};

TEST(VelmarisPlatformTesterTest, RunnerRunsEverySuiteInNameOrder) {
    using Outcome = FakeSuite::Outcome;
    struct Case {
        const char* what;
        std::vector<Outcome> outcomes;  // of the suites "A", "B", ... in that order
        bool passed;
    };
    const std::vector<Case> cases = {
        {"no suite", {}, true},
        {"all pass", {Outcome::pass, Outcome::pass}, true},
        {"a failure does not stop the run", {Outcome::fail, Outcome::pass}, false},
        {"a suite that throws fails silently",
         {Outcome::pass, Outcome::throwPlatform, Outcome::pass},
         false},
        {"anything thrown counts", {Outcome::throwOther, Outcome::pass}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        std::vector<std::unique_ptr<FakeSuite>> suites;
        VelmarisTestControl control;
        std::vector<std::string> names;
        // Registered last to first: the run order is the order of the names.
        for (std::size_t i = c.outcomes.size(); i-- > 0;) {
            const std::string name(1, static_cast<char>('A' + i));
            suites.push_back(std::make_unique<FakeSuite>(name, c.outcomes[i], journal));
            EXPECT_TRUE(control.registerTest(name, suites.back().get()));
            names.insert(names.begin(), name);
        }
        LogCapture capture({"velmaris_platform_tester"});

        EXPECT_EQ(control.runTest(), c.passed);

        EXPECT_EQ(journal, names);
        const std::vector<CapturedLog> records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, c.passed ? kPassLine : kFailLine);
        EXPECT_EQ(records[0].level, c.passed ? system::util::info : system::util::error);
    }
}

TEST(VelmarisPlatformTesterTest, RegistryKeepsTheFirstSuiteOfAName) {
    std::vector<std::string> journal;
    FakeSuite first("first", FakeSuite::Outcome::pass, journal);
    FakeSuite second("second", FakeSuite::Outcome::fail, journal);
    VelmarisTestControl control;
    EXPECT_TRUE(control.registerTest("VelmarisTestArtifacts", &first));
    EXPECT_FALSE(control.registerTest("VelmarisTestArtifacts", &second));
    EXPECT_TRUE(control.registerTest("Empty", nullptr));  // a null entry is skipped

    EXPECT_TRUE(control.runTest());
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
}

TEST(VelmarisPlatformTesterTest, TestCaseTurnsExceptionsIntoFailLines) {
    struct Case {
        const char* what;
        std::function<bool()> check;
        bool result;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"pass", [] { return true; }, true, {}},
        {"fail", [] { return false; }, false, {}},
        {"platform exception: its bare message",
         []() -> bool { throw system::detail::ExceptionBase("connection lost"); },
         false,
         {"        Caught exception: connection lost", kFailLine}},
        {"standard exception: what()",
         []() -> bool { throw std::runtime_error("bad value"); },
         false,
         {"        Caught exception: bad value", kFailLine}},
        {"anything else",
         []() -> bool { throw 7; },
         false,
         {"        Caught unknown exception", kFailLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture({"velmaris_platform_tester"});
        EXPECT_EQ(testCase(c.check), c.result);
        const std::vector<CapturedLog> records = capture.records();
        std::vector<std::string> lines;
        for (const CapturedLog& record : records) {
            lines.push_back(record.message);
            EXPECT_EQ(record.level, system::util::error);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(VelmarisPlatformTesterTest, TestItemCaseFailsSilently) {
    LogCapture capture({"velmaris_platform_tester"});
    EXPECT_FALSE(testItemCase([]() -> bool { throw std::runtime_error("no connection"); }));
    EXPECT_TRUE(testItemCase([] { return true; }));
    EXPECT_TRUE(capture.messages().empty());
}

TEST(VelmarisPlatformTesterTest, VerdictLinesOfACheck) {
    LogCapture capture({"velmaris_platform_tester"});
    EXPECT_TRUE(logPass());
    EXPECT_FALSE(logFail());
    const std::vector<CapturedLog> records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, kPassLine);
    EXPECT_EQ(records[0].level, system::util::info);
    EXPECT_EQ(records[1].message, kFailLine);
    EXPECT_EQ(records[1].level, system::util::error);
}

// The failure vocabulary every suite shares: the reason line, indented as the verdict, then FAIL.
TEST(VelmarisPlatformTesterTest, FailureLinesOfACheck) {
    LogCapture capture({"velmaris_platform_tester"});
    EXPECT_FALSE(failInfo(" getWalls Exception"));
    EXPECT_FALSE(failError(" getSensorValues Fail,no sensor valid"));
    EXPECT_FALSE(fail({true, " set explorer map update return false"}));
    std::vector<std::string> lines;
    for (const CapturedLog& record : capture.records()) {
        EXPECT_EQ(record.level, system::util::error) << record.message;
        lines.push_back(record.message);
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "        Assertion info: getWalls Exception", kFailLine,
                  "        Assertion error: getSensorValues Fail,no sensor valid", kFailLine,
                  "        Assertion error: set explorer map update return false", kFailLine}));
}

// A group runs every check in order, whatever the earlier ones gave or threw.
class GroupOfChecks {
public:
    bool first() { return note("first", false); }
    bool second() {
        journal.push_back("second");
        throw std::runtime_error("second threw");
    }
    bool third() { return note("third", true); }

    std::vector<std::string> journal;

private:
    bool note(const char* name, bool result) {
        journal.push_back(name);
        return result;
    }
};

TEST(VelmarisPlatformTesterTest, AGroupRunsEveryCheckAndPassesOnlyWhenAllDo) {
    LogCapture capture({"velmaris_platform_tester"});
    GroupOfChecks group;
    EXPECT_FALSE(
        runChecks(&group, {&GroupOfChecks::first, &GroupOfChecks::second, &GroupOfChecks::third}));
    EXPECT_EQ(group.journal, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(runChecks(&group, {&GroupOfChecks::third, &GroupOfChecks::third}));
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

TEST(VelmarisPlatformTesterProgramTest, NoControllerEndsTheRunBeforeAnySuite) {
    const std::string isolation = enter_private_loopback();
    RefusedPort controller(1445);
    if (!controller.held()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    const ProcessResult result = run_process(VEXA_EXERCISER, {"127.0.0.1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("[velmaris_platform_tester] [INFO] Connecting to 127.0.0.1:1445..."),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.err.find("[velmaris_platform_tester] [WARN] Exception occurred: : "
                              "ConnectionFailException"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("TestCase_"), std::string::npos);
    // The reason, then the verdict.
    EXPECT_LT(result.err.find("Exception occurred"),
              result.err.find("[velmaris_platform_tester] [ERRO] TEST FAIL!"))
        << result.err;
    EXPECT_NE(result.err.find("TEST FAIL!"), std::string::npos) << result.err;
}

// Command lines the exerciser must understand or refuse. Every row runs on a loopback of the
// test's own with the fixed port refused, so that not even a faulty row can reach a robot; rows
// that must not connect prove it by their usage, their status and the missing first log line.
TEST(VelmarisPlatformTesterProgramTest, CommandLinesItUnderstandsAndThoseItRefuses) {
    const std::string usage = "usage: velmaris_platform_tester [HOST]";
    const std::vector<CommandLineRow> rows = {
        {{"--help"}, 0, "usage: velmaris_platform_tester [HOST]", ""},
        {{"-h"}, 0, "usage: velmaris_platform_tester [HOST]", ""},
        {{"127.0.0.1", "--help"}, 0, "usage: velmaris_platform_tester [HOST]", ""},
        {{"127.0.0.1", "extra"}, 2, "", "one controller host at most, not 2"},
        {{"127.0.0.1", "127.0.0.1"}, 2, "", "one controller host at most, not 2"},
        {{""}, 2, "", "not a controller host: \"\""},
        {{"--address=127.0.0.1"}, 2, "", "not a controller host: \"--address=127.0.0.1\""},
        {{"-v"}, 2, "", "not a controller host: \"-v\""},
        {{"127.0.0.1:1445"}, 2, "", "not a controller host"},
        {{"127.0.0.256"}, 2, "", "not a controller host"},
        {{"my robot"}, 2, "", "not a controller host"},
        // Hosts it takes: no controller answers on the refused port.
        {{"127.0.0.1"}, 1, "Connecting to 127.0.0.1:1445...", "TEST FAIL!"},
        {{"localhost"}, 1, "Connecting to localhost:1445...", "TEST FAIL!"},
    };
    expect_command_lines(VEXA_EXERCISER, rows,
                         [&](const CommandLineRow& row, const ProcessResult& result) {
                             if (row.status != 1) {
                                 EXPECT_EQ(result.out.find("Connecting"), std::string::npos);
                                 EXPECT_NE((row.status == 2 ? result.err : result.out).find(usage),
                                           std::string::npos);
                             }
                         });
}

// A stop signal while a move is under way: the robot's action is cancelled, the reason and then the
// verdict are printed, and the exit status says which signal ended the run.
TEST(VelmarisPlatformTesterProgramTest, AStopSignalCancelsTheMoveUnderWayAndEndsWithTheVerdict) {
    expect_stop_signals_cancel_motion(
        VEXA_EXERCISER, {"127.0.0.1"}, "moveto",
        [](const StoppedRun& run, const std::string& reason) {
            const std::string stopped = "Run stopped: " + reason + "\n";
            const std::string verdict = "[velmaris_platform_tester] [ERRO] TEST FAIL!\n";
            EXPECT_NE(run.output.find(stopped), std::string::npos) << run.output;
            EXPECT_GT(run.output.find(verdict), run.output.find(stopped)) << run.output;
            EXPECT_EQ(occurrences(run.output, "TEST FAIL!"), 1u) << run.output;
        });
}

// A stop signal once the verdict is printed, as a CI job's time-out or a late Ctrl-C sends it: the
// verdict and the exit status stand, and the controller hears nothing more. A controller that
// refuses the first request gives the quickest verdict.
TEST(VelmarisPlatformTesterProgramTest, AStopSignalAfterTheVerdictChangesNothing) {
    const std::string isolation = enter_private_loopback();
    ProgramController controller;
    if (!controller.started()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    controller.sim().setBehaviour("getstatistics", sim::Behaviour::status("operation_fail"));
    expect_a_signal_after_the_verdict_changes_nothing(controller, VEXA_EXERCISER, {"127.0.0.1"},
                                                      "TEST FAIL!", 1);
}

// A controller that answers velocity control with no action: the checks that compare ids with it
// fail with their message, and the run goes on to its verdict rather than ending by a signal. The
// whole run takes about two minutes, most of it the checks' own pauses.
TEST(VelmarisPlatformTesterProgramTest, VelocityControlWithoutAnActionFailsItsChecksAndTheRunEnds) {
    const std::string isolation = enter_private_loopback();
    ProgramController controller;
    if (!controller.started()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    controller.sim().setBehaviour("velocitycontrol", sim::Behaviour::result(no_action_record()));
    const ProcessResult result = run_process(VEXA_EXERCISER, {"127.0.0.1"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("TEST FAIL!"), std::string::npos) << result.err;
    // 27.5, 27.6, 27.14, 28.7 and 28.8
    EXPECT_EQ(occurrences(result.err, std::string("Assertion info:") + kNoVelocityControlAction),
              5u)
        << result.err;
}

}  // namespace
}  // namespace vexa::test
