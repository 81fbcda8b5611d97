// The simulated controller on the platform programs' fixed port, with the robot the simulator
// program has, for tests that run a program against a controller they script:
//     const std::string isolation = enter_private_loopback();
//     ProgramController controller;
//     if (!controller.started()) VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
//     controller.sim().setBehaviour("velocitycontrol", ...);
//     ... run_process(program, {...127.0.0.1...}) ...
// a program stopped by a signal while its motion is under way (stop_program_during, and
// expect_stop_signals_cancel_motion for what both programs must do then), and a table of command
// lines (expect_command_lines).
#pragma once

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include "refused_port.h"
#include "sim/controller_sim.h"
#include "sim/program_robot.h"
#include "support/private_loopback.h"
#include "support/process.h"

namespace vexa::test {

class ProgramController {
public:
    ProgramController() {
        sim::furnish_program_robot(sim_.state());
        try {
            sim_.start(kProgramPort);
        } catch (const boost::system::system_error&) {
            // In use elsewhere: started() tells.
        }
    }

    // False when the port is in use elsewhere (the test then cannot know what answers).
    bool started() const { return sim_.running(); }
    sim::ControllerSim& sim() { return sim_; }

private:
    static constexpr unsigned short kProgramPort = 1445;
    sim::ControllerSim sim_;
};

// The record of a motion command's answer that carries no action, as a controller that refuses
// velocity control (while docked, say) answers it.
inline Json::Value no_action_record() {
    Json::Value record(Json::objectValue);
    record["timestamp"] = 0;
    record["id"] = 0;
    record["action_name"] = "";
    record["action_type"] = 0;
    return record;
}

// A program that a signal ended while its motion was under way.
struct StoppedRun {
    std::string output;        // standard output and error, as the program wrote them
    int status = -1;           // the exit status; -1 when it did not exit normally within the bound
    std::uint32_t action = 0;  // the motion under way when the signal went out
    std::chrono::steady_clock::duration stopTook{};  // from the signal to the program's end
};

// How long a program may take to start its first motion: the exerciser comes to it after suites
// with pauses of their own.
constexpr std::chrono::seconds kFirstMotionWait(180);

// Runs `program` with `args` against `controller`, whose moves must take their time
// (RobotState::setMotionSpeeds), until the robot runs a motion that `command` started; then sends
// `signal` and follows the program to its end.
inline StoppedRun stop_program_during(ProgramController& controller, const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& command, int signal) {
    StoppedRun run;
    // Without TERM the console's lines carry no colour codes.
    ChildProcess child(program, args, ChildProcess::Errors::withOutput, {"TERM"});
    const auto deadline = std::chrono::steady_clock::now() + kFirstMotionWait;
    while (run.action == 0 && std::chrono::steady_clock::now() < deadline) {
        // Reading keeps the pipe from filling while the program works towards its motion.
        if (const std::optional<std::string> line = child.readLine(std::chrono::milliseconds(20))) {
            run.output += *line + "\n";
        }
        for (const sim::SimAction& action : controller.sim().state().actions()) {
            if (action.command == command && action.status == sim::kActionRunning) {
                run.action = action.id;
            }
        }
    }
    if (run.action == 0) {
        return run;
    }
    const auto signalled = std::chrono::steady_clock::now();
    child.signal(signal);
    while (const std::optional<std::string> line = child.readLine()) {
        run.output += *line + "\n";
    }
    run.status = child.wait();
    run.stopTook = std::chrono::steady_clock::now() - signalled;
    return run;
}

// Runs `program` with `args` against a controller of its own whose moves take minutes, once per
// stop signal (SIGINT, SIGTERM), until `command`'s motion is under way, stops it with the signal,
// and checks what every robot program must then do: end in time with the status that names the
// signal, having cancelled that very motion on the controller. `checkVerdict(run, reason)` then
// checks the program's own verdict lines, `reason` being "interrupted by SIGINT: the robot's
// action 7 was cancelled".
template <typename Check>
void expect_stop_signals_cancel_motion(const std::string& program,
                                       const std::vector<std::string>& args,
                                       const std::string& command, Check checkVerdict) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        SCOPED_TRACE(name);
        const std::string isolation = enter_private_loopback();
        ProgramController controller;
        if (!controller.started()) {
            VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
        }
        controller.sim().state().setMotionSpeeds(0.001, 0.001);
        const StoppedRun run = stop_program_during(controller, program, args, command, signal);
        if (run.action == 0) {
            ADD_FAILURE() << "no move started:\n" << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        EXPECT_LT(run.stopTook, kChildWait);
        EXPECT_EQ(controller.sim().state().action(run.action)->status, sim::kActionStopped);
        const std::vector<sim::RecordedRequest> cancels = controller.sim().requests("cancelaction");
        if (cancels.empty()) {
            ADD_FAILURE() << "no cancel reached the controller:\n" << run.output;
        } else {
            EXPECT_EQ(cancels.back().args["id"].asUInt(), run.action);
        }
        checkVerdict(run, "interrupted by " + name + ": the robot's action " +
                              std::to_string(run.action) + " was cancelled");
    }
}

// A command line and what its program must do with it.
struct CommandLineRow {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of standard output ("" when any output will do)
    const char* err;  // a part of standard error
};

// Runs each row's command line to its end and checks its status and output; `alsoCheck(row,
// result)` adds what the program itself must hold to. The rows run on a loopback of the test's
// own with the programs' fixed port refused, so that not even a faulty row can reach a robot.
template <typename Check>
void expect_command_lines(const std::string& program, const std::vector<CommandLineRow>& rows,
                          Check alsoCheck) {
    const std::string isolation = enter_private_loopback();
    if (!isolation.empty()) {
        VEXA_CANNOT_RUN("no loopback of its own, and a faulty row could reach a robot: " +
                        isolation);
    }
    RefusedPort controller(1445);
    ASSERT_TRUE(controller.held());
    for (const CommandLineRow& row : rows) {
        const ProcessResult result = run_process(program, row.args);
        SCOPED_TRACE(testing::Message()
                     << "args[0] \"" << row.args[0] << "\" of " << row.args.size() << ":\n"
                     << result.out << result.err);
        EXPECT_EQ(result.status, row.status);
        EXPECT_NE(result.out.find(row.out), std::string::npos);
        EXPECT_NE(result.err.find(row.err), std::string::npos);
        alsoCheck(row, result);
    }
}

// How often `part` stands in a program's output.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace vexa::test
