// The conformance suite's pure helpers (the --address= scan of main, the comparisons its cases make
// of what the controller reports, the bounded wait for an action), the program itself where no
// controller answers, its command lines, a stop signal, and its run against a controller that
// refuses velocity control.
#include <signal.h>

#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/move_action.h"
#include "command_line_test_help.h"
#include "core/location.h"
#include "location_test_help.h"
#include "motion_test_help.h"
#include "poll_test_help.h"
#include "program_controller.h"
#include "refused_port.h"
#include "sim/controller_sim.h"
#include "support/log_capture.h"
#include "support/private_loopback.h"
#include "support/process.h"
#include "system_resource_test_help.h"
#include "test_utils.h"

namespace vexa::test {
namespace {

struct RunIpCase {
    const char* what;
    std::vector<std::string> args;  // argv[0] included
    bool taken;
    std::string host;
    std::vector<std::string> argsAfter;  // the first argc (less one when taken) slots
    int helpLines;                       // address help lines logged
};

TEST(VelmarisPlatformUnitTestTest, GetRunIpTakesTheFirstAddressOption) {
    const std::string kDefault = kDefaultPlatformHost;
    const std::vector<RunIpCase> cases = {
        {"program name only", {"prog"}, false, kDefault, {"prog"}, 0},
        {"address then filter",
         {"prog", "--address=127.0.0.1", "--gtest_filter=A.*"},
         true,
         "127.0.0.1",
         {"prog", "--gtest_filter=A.*"},
         0},
        {"address last", {"prog", "-x", "--address=h"}, true, "h", {"prog", "-x"}, 0},
        {"two addresses: the first wins, the second stays",
         {"prog", "--address=a", "--address=b"},
         true,
         "a",
         {"prog", "--address=b"},
         0},
        {"empty value", {"prog", "--address="}, true, "", {"prog"}, 0},
        {"no equals sign",
         {"prog", "--address", "h"},
         false,
         kDefault,
         {"prog", "--address", "h"},
         0},
        {"a letter missing", {"prog", "--adress=h"}, false, kDefault, {"prog", "--adress=h"}, 0},
        {"shorter than the option", {"prog", "--addr"}, false, kDefault, {"prog", "--addr"}, 0},
        {"help before the address", {"prog", "-h", "--address=h"}, true, "h", {"prog", "-h"}, 2},
        {"help after the address is not seen",
         {"prog", "--address=h", "--help"},
         true,
         "h",
         {"prog", "--help"},
         0},
        {"two help flags, no address",
         {"prog", "--help", "-h"},
         false,
         kDefault,
         {"prog", "--help", "-h"},
         4},
        {"a word that begins with -h", {"prog", "-help"}, false, kDefault, {"prog", "-help"}, 0},
        {"the program name is scanned too", {"--address=p", "x"}, true, "p", {"x"}, 0},
    };
    for (const RunIpCase& c : cases) {
        SCOPED_TRACE(c.what);
        platformHost = kDefault;
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& arg : storage) {
            argv.push_back(arg.data());
        }
        LogCapture capture({"velmaris_platform_unit_test"});
        const int argc = static_cast<int>(argv.size());

        EXPECT_EQ(getRunIp(argc, argv.data()), c.taken);

        EXPECT_EQ(platformHost, c.host);
        const std::vector<std::string> after(argv.begin(),
                                             argv.begin() + (c.taken ? argc - 1 : argc));
        EXPECT_EQ(after, c.argsAfter);
        EXPECT_EQ(capture.messages().size(), static_cast<std::size_t>(c.helpLines));
    }
    platformHost = kDefault;
}

TEST(VelmarisPlatformUnitTestTest, AddressHelpNamesTheDefaultHost) {
    LogCapture capture({"velmaris_platform_unit_test"});
    showAddressCmd();
    EXPECT_EQ(
        capture.messages(),
        (std::vector<std::string>{
            "Address setting", std::string("    --address    default set the address --address=") +
                                   kDefaultPlatformHost}));
}

TEST(VelmarisPlatformUnitTestTest, ControllerHostsAreAddressesOrHostNames) {
    const struct {
        const char* text;
        bool host;
    } rows[] = {
        {"127.0.0.1", true},
        {"::1", true},
        {"fe80::1", true},
        {"localhost", true},
        {"robot-7.example", true},
        {"", false},
        {"-h", false},
        {"--address=127.0.0.1", false},
        {"127.0.0.1:1445", false},
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"my robot", false},
        {"robot.", false},
        {".robot", false},
        {"robot-.example", false},
        {"-robot", false},
        {"robot_7", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isControllerHost(row.text), row.host) << "\"" << row.text << "\"";
    }
    EXPECT_TRUE(isControllerHost(std::string(63, 'a') + "." + std::string(63, 'b')));
    EXPECT_FALSE(isControllerHost(std::string(64, 'a')));
}

features::system_resource::BaseHealthInfo health(const std::vector<int>& ids,
                                                 const std::string& message = "") {
    features::system_resource::BaseHealthInfo info;
    for (int id : ids) {
        features::system_resource::BaseError error;
        error.id = id;
        error.message = message;
        info.baseError.push_back(error);
    }
    return info;
}

TEST(VelmarisPlatformUnitTestTest, HealthReportsAreEqualWhenTheyListTheSameIds) {
    struct Case {
        const char* what;
        features::system_resource::BaseHealthInfo first;
        features::system_resource::BaseHealthInfo second;
        bool equal;
    };
    features::system_resource::BaseHealthInfo flagged = health({4});
    flagged.hasError = true;
    const std::vector<Case> cases = {
        {"both empty", health({}), health({}), true},
        {"any order", health({1, 2}), health({2, 1}), true},
        {"a repeated id matches once", health({1, 1}), health({1, 2}), false},
        {"repeated ids on both sides", health({3, 1, 3}), health({3, 3, 1}), true},
        {"different lengths", health({1}), health({1, 1}), false},
        {"one side empty", health({}), health({7}), false},
        {"different ids", health({5}, "lidar"), flagged, false},
        {"messages and flags are ignored", health({4}, "lidar"), flagged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isEqualBaseHealthError(c.first, c.second), c.equal);
        EXPECT_EQ(isEqualBaseHealthError(c.second, c.first), c.equal);
    }
}

TEST(VelmarisPlatformUnitTestTest, AllZeroOnlyForCellsThatHoldNothing) {
    EXPECT_TRUE(allZero({}));
    EXPECT_TRUE(allZero({0, 0, 0}));
    EXPECT_FALSE(allZero({0, 0, 1}));
    EXPECT_FALSE(allZero({255}));
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

TEST(VelmarisPlatformUnitTestProgramTest, CaseFailsAtOnceWhenItCannotConnect) {
    const std::string isolation = enter_private_loopback();
    RefusedPort controller(1445);
    if (!controller.held()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    const ProcessResult result = run_process(
        VEXA_CONFORMANCE_SUITE,
        {"--address=127.0.0.1", "--gtest_filter=VelmarisTestSystemResource.getSDKVersion_15_1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("cannot connect to 127.0.0.1:1445: : ConnectionFailException"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("[  FAILED  ] VelmarisTestSystemResource.getSDKVersion_15_1"),
              std::string::npos);
}

TEST(VelmarisPlatformUnitTestProgramTest, HelpShowsTheAddressOptionAndRunsNoCase) {
    // Should a case run after all, it finds no controller at once.
    const std::string isolation = enter_private_loopback();
    RefusedPort controller(1445);
    if (!controller.held()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    const ProcessResult result = run_process(VEXA_CONFORMANCE_SUITE, {"-h", "--address=127.0.0.1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("[velmaris_platform_unit_test] [INFO] Address setting"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(std::string("[INFO]     --address    default set the address "
                                          "--address=") +
                              kDefaultPlatformHost),
              std::string::npos);
    EXPECT_NE(result.out.find("--gtest_filter"), std::string::npos);  // GoogleTest's own help
    EXPECT_EQ(result.out.find("[ RUN      ]"), std::string::npos);
}

// Command lines the conformance suite must understand or refuse. Every row runs on a loopback of
// the test's own with the fixed port refused, so that not even a faulty row can reach a robot; rows
// that must not connect prove it by their usage or listing and their status, and run no case.
TEST(VelmarisPlatformUnitTestProgramTest, CommandLinesItUnderstandsAndThoseItRefuses) {
    const char* const usage = "usage: velmaris_platform_unit_test [--address=HOST]";
    const std::string oneCase = "--gtest_filter=VelmarisTestSystemResource.getSDKVersion_15_1";
    const std::vector<CommandLineRow> rows = {
        {{"--help"}, 0, "--gtest_filter", ""},
        {{"-h"}, 0, "Address setting", ""},
        // Help: the suite's own usage, then GoogleTest's options.
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--address=127.0.0.1", "--help"}, 0, usage, ""},
        {{"-?"}, 0, usage, ""},
        {{"/?"}, 0, usage, ""},
        {{"--address=127.0.0.1", "--gtest_list_tests"}, 0, "getSDKVersion_15_1", ""},
        {{"127.0.0.1"}, 2, "", "unknown argument: \"127.0.0.1\""},
        {{"--address", "127.0.0.1"}, 2, "", "unknown argument: \"--address\""},
        {{"--address=127.0.0.1", "extra"}, 2, "", "unknown argument: \"extra\""},
        {{"--address=127.0.0.1", "--address=127.0.0.1"}, 2, "", "unknown argument"},
        {{"--address=127.0.0.1", "-v"}, 2, "", "unknown argument: \"-v\""},
        // Options GoogleTest does not know either, however much they look like its own.
        {{"--address=127.0.0.1", "--gtest_fliter=*getPose*"},
         2,
         "",
         "unknown argument: \"--gtest_fliter=*getPose*\""},
        {{"--address=127.0.0.1", "--gtest_filter"}, 2, "", "unknown argument: \"--gtest_filter\""},
        {{"--address=127.0.0.1", "--gtest-filter=*"}, 2, "", "unknown argument: \"--gtest-filter"},
        {{"--address=127.0.0.1", "-gtest_filter=*"}, 2, "", "unknown argument: \"-gtest_filter"},
        {{"--address=127.0.0.1", "--gtest_list_tests", "--gtest_fliter=*"},
         2,
         "",
         "unknown argument"},
        {{"--address="}, 2, "", "not a controller host: \"\""},
        {{"--address=-h"}, 2, "", "not a controller host: \"-h\""},
        {{"--address=127.0.0.1:1445"}, 2, "", "not a controller host"},
        {{"--address=127.0.0.256", oneCase}, 2, "", "not a controller host"},
        // A host it takes: no controller answers on the refused port.
        {{"--address=localhost", oneCase}, 1, "cannot connect to localhost:1445", ""},
    };
    expect_command_lines(VEXA_CONFORMANCE_SUITE, rows,
                         [&](const CommandLineRow& row, const ProcessResult& result) {
                             if (row.status != 1) {
                                 EXPECT_EQ(result.out.find("[ RUN      ]"), std::string::npos);
                             }
                             if (row.status == 2) {
                                 EXPECT_EQ(result.out, "");
                                 EXPECT_NE(result.err.find(usage), std::string::npos);
                             }
                             if (std::string(row.out) == usage) {
                                 const std::size_t options = result.out.find("--gtest_filter");
                                 EXPECT_NE(options, std::string::npos);
                                 EXPECT_LT(result.out.find(usage), options);
                             }
                         });
}

// What the summary of a run that a signal ended must show of the case the signal interrupted: the
// case once, in the summary, with the reason, and nothing of the connections the stop closed under
// it; no case after it started.
void expect_interrupted_case(const StoppedRun& run, const std::string& reason,
                             const std::string& interrupted, const std::string& next) {
    EXPECT_NE(run.output.find("[==========] 1 tests ran; the run was " + reason + ".\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[  FAILED  ] 1 tests, listed below:\n[  FAILED  ] " + interrupted +
                              " (" + reason + ")\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(occurrences(run.output, "[  FAILED  ] " + interrupted), 1u) << run.output;
    EXPECT_EQ(run.output.find("Operation canceled"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[ RUN      ] " + next), std::string::npos) << run.output;
}

// A stop signal while a case's move is under way: the robot's action is cancelled, the run ends
// with a failure summary that names the reason and the case, and the exit status says which
// signal ended it.
TEST(VelmarisPlatformUnitTestProgramTest, AStopSignalCancelsTheMoveUnderWayAndEndsWithASummary) {
    expect_stop_signals_cancel_motion(
        VEXA_CONFORMANCE_SUITE,
        {"--address=127.0.0.1",
         "--gtest_filter=VelmarisTestMotionPlanner.moveBy_29_1:"
         "VelmarisTestMotionPlanner.moveBy_29_2"},
        "moveby", [](const StoppedRun& run, const std::string& reason) {
            expect_interrupted_case(run, reason, "VelmarisTestMotionPlanner.moveBy_29_1",
                                    "VelmarisTestMotionPlanner.moveBy_29_2");
        });
}

// A stop signal while a case waits for an answer that does not come: the summary names that case,
// with the reason, and no case starts after it; also when the controller answers nothing at all
// and the robot's action cannot be cancelled.
TEST(VelmarisPlatformUnitTestProgramTest, AStopSignalWhileACaseWaitsNamesThatCaseAndStartsNoOther) {
    const struct {
        const char* what;
        bool nothingAnswered;
        const char* reason;
    } rows[] = {
        {"the case's request unanswered", false,
         "interrupted by SIGINT: the robot had no action under way"},
        {"nothing answered", true,
         "interrupted by SIGINT: the robot's action could not be cancelled: the controller did not "
         "answer within 1000 ms"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string isolation = enter_private_loopback();
        ProgramController controller;
        if (!controller.started()) {
            VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
        }
        if (row.nothingAnswered) {
            controller.sim().setDefaultBehaviour(sim::Behaviour::silence());
        } else {
            controller.sim().setBehaviour("getlaserscan", sim::Behaviour::silence());
        }
        const StoppedRun run = stop_program_when(
            VEXA_CONFORMANCE_SUITE,
            {"--address=127.0.0.1",
             "--gtest_filter=VelmarisTestSystemResource.getLaserScan_16_1:"
             "VelmarisTestSystemResource.getDeviceInfo_20_1"},
            SIGINT,
            [&](StoppedRun&) { return !controller.sim().requests("getlaserscan").empty(); });
        ASSERT_TRUE(run.signalled) << run.output;
        EXPECT_EQ(run.status, 128 + SIGINT) << run.output;
        expect_interrupted_case(run, row.reason, "VelmarisTestSystemResource.getLaserScan_16_1",
                                "VelmarisTestSystemResource.getDeviceInfo_20_1");
    }
}

// A stop signal once the verdict is printed, as a CI job's time-out or a late Ctrl-C sends it: the
// verdict and the exit status stand, and the controller hears nothing more.
TEST(VelmarisPlatformUnitTestProgramTest, AStopSignalAfterTheVerdictChangesNothing) {
    const std::string isolation = enter_private_loopback();
    ProgramController controller;
    if (!controller.started()) {
        VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
    }
    expect_a_signal_after_the_verdict_changes_nothing(
        controller, VEXA_CONFORMANCE_SUITE,
        {"--address=127.0.0.1", "--gtest_filter=VelmarisTestSystemResource.getLaserScan_16_1"},
        "[  PASSED  ] 1 test.", 0);
}

// The five cases that compare action ids with those of velocity control fail with their message
// when the controller answers velocity control with no action or with one of another kind, and
// the suite ends with its verdict rather than a signal.
TEST(VelmarisPlatformUnitTestProgramTest, VelocityControlWithoutSuchAnActionFailsItsCasesOnly) {
    Json::Value otherKind = no_action_record();
    otherKind["id"] = 4242;
    otherKind["action_name"] = "MoveAction";
    otherKind["action_type"] = 1;
    const struct {
        const char* what;
        Json::Value record;
    } rows[] = {{"no action", no_action_record()}, {"a move action", otherKind}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string isolation = enter_private_loopback();
        ProgramController controller;
        if (!controller.started()) {
            VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
        }
        controller.sim().setBehaviour("velocitycontrol", sim::Behaviour::result(row.record));
        const ProcessResult result = run_process(
            VEXA_CONFORMANCE_SUITE,
            {"--address=127.0.0.1",
             "--gtest_filter=VelmarisTestMotionPlanner.moveTo_27_5:VelmarisTestMotionPlanner."
             "moveTo_27_6:VelmarisTestMotionPlanner.moveTo_27_14:VelmarisTestMotionPlanner."
             "moveTo_28_7:VelmarisTestMotionPlanner.moveTo_28_8"});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(occurrences(result.out, kNoVelocityControlAction), 5u) << result.out;
        EXPECT_NE(result.out.find("[  FAILED  ] 5 tests, listed below"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

// The wait for an action asks once a second, ends with the first final status and gives up at
// its limit on an action that never ends.
TEST(PollTestHelpTest, ActionWaitEndsAtAFinalStatusOrGivesUpAtItsLimit) {
    using std::chrono::milliseconds;
    const struct {
        const char* what;
        unsigned pollsUntilDone;
        bool cancelled;  // stopped before the wait
        milliseconds limit;
        bool ended;
        int status;
        std::size_t statusRequests;  // at most
    } rows[] = {
        {"finishes at the second request", 1, false, milliseconds(30000), true, 2, 2},
        {"stopped", std::numeric_limits<unsigned>::max(), true, milliseconds(30000), true, 4, 1},
        {"never ends", std::numeric_limits<unsigned>::max(), false, milliseconds(2500), false, 1,
         4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        sim::ControllerSim sim;
        const unsigned short port = sim.start();
        sim.state().setActionPollsUntilDone(row.pollsUntilDone);
        const auto platform =
            robot_platforms::VelmarisCorePlatform::connect("127.0.0.1", port, 10000);
        const actions::MoveAction action = platform.moveTo(core::Location(1, 0, 0), true);
        ASSERT_TRUE(action);
        if (row.cancelled) {
            action.cancel();
        }
        sim.clearRequests();

        const auto start = std::chrono::steady_clock::now();
        int status = -1;
        EXPECT_EQ(waitForActionEnd(action, status, row.limit), row.ended);
        const auto waited = std::chrono::steady_clock::now() - start;

        EXPECT_EQ(status, row.status);
        const std::size_t requests = sim.requests("actionstatus").size();
        EXPECT_GE(requests, 1u);
        EXPECT_LE(requests, row.statusRequests);
        if (!row.ended) {
            EXPECT_GE(waited, row.limit);
        }
    }
}

}  // namespace
}  // namespace vexa::test
