// The simulated controller on the platform programs' fixed port, with the robot the simulator
// program has, for tests that run a program against a controller they script:
//     const std::string isolation = enter_private_loopback();
//     ProgramController controller;
//     if (!controller.started()) VEXA_CANNOT_RUN(port_taken_reason(1445, isolation));
//     controller.sim().setBehaviour("velocitycontrol", ...);
//     ... run_process(program, {...127.0.0.1...}) ...
// a program stopped by a signal at a moment the test chooses (stop_program_when), such as while its
// motion is under way (stop_program_during, and expect_stop_signals_cancel_motion for what both
// programs must do then) or once it has printed its verdict
// (expect_a_signal_after_the_verdict_changes_nothing), and a table of command lines
// (expect_command_lines).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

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

// How often `part` stands in a program's output.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A program that a signal ended.
struct StoppedRun {
    std::string output;        // standard output and error, as the program wrote them
    int status = -1;           // the exit status; -1 when it did not exit normally within the bound
    bool signalled = false;    // false when the moment to send the signal never came
    std::uint32_t action = 0;  // the motion under way when the signal went out, if any
    std::chrono::steady_clock::duration stopTook{};  // from the signal to the program's end
};

// How long a program may take to come to the moment of the signal, such as its first motion: the
// exerciser comes to it after suites with pauses of their own.
constexpr std::chrono::seconds kFirstMotionWait(180);

// Where a program may run: on every processor the test may use, or on one of them only, so that a
// thread a signal wakes gets its turn at once, as on a machine with one core to spare, rather than
// when the program's other threads are done.
enum class Processors { all, one };

// Starts `program` as ChildProcess does, on the processors `processors` names; stderr joins stdout.
class ChildOnProcessors {
public:
    ChildOnProcessors(const std::string& program, const std::vector<std::string>& args,
                      Processors processors) {
        cpu_set_t all;
        const bool pin = processors == Processors::one &&
                         ::sched_getaffinity(0, sizeof(all), &all) == 0 && CPU_COUNT(&all) > 1;
        if (pin) {
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            }
            // The child inherits the calling thread's processors; the thread gets its own back.
            ::sched_setaffinity(0, sizeof(one), &one);
        }
        // Without TERM the console's lines carry no colour codes.
        child_.emplace(program, args, ChildProcess::Errors::withOutput,
                       std::vector<std::string>{"TERM"});
        if (pin) {
            ::sched_setaffinity(0, sizeof(all), &all);
        }
    }
    ChildProcess& operator*() { return *child_; }
    ChildProcess* operator->() { return &*child_; }

private:
    std::optional<ChildProcess> child_;
};

// Runs `program` with `args` until `due(run)` holds, asked after every line it prints and at
// least every 20 ms (run.output holds the lines so far); then sends `signal` and follows the
// program to its end.
template <typename Due>
StoppedRun stop_program_when(const std::string& program, const std::vector<std::string>& args,
                             int signal, Due due, Processors processors = Processors::all) {
    StoppedRun run;
    ChildOnProcessors child(program, args, processors);
    const auto deadline = std::chrono::steady_clock::now() + kFirstMotionWait;
    while (!run.signalled && std::chrono::steady_clock::now() < deadline) {
        // Reading keeps the pipe from filling while the program works towards the moment.
        if (const std::optional<std::string> line =
                child->readLine(std::chrono::milliseconds(20))) {
            run.output += *line + "\n";
        }
        run.signalled = due(run);
    }
    if (!run.signalled) {
        return run;
    }
    const auto signalled = std::chrono::steady_clock::now();
    child->signal(signal);
    while (const std::optional<std::string> line = child->readLine()) {
        run.output += *line + "\n";
    }
    run.status = child->wait();
    run.stopTook = std::chrono::steady_clock::now() - signalled;
    return run;
}

// Runs `program` with `args` against `controller`, whose moves must take their time
// (RobotState::setMotionSpeeds), until the robot runs a motion that `command` started; then sends
// `signal` and follows the program to its end.
inline StoppedRun stop_program_during(ProgramController& controller, const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& command, int signal) {
    return stop_program_when(program, args, signal, [&](StoppedRun& run) {
        for (const sim::SimAction& action : controller.sim().state().actions()) {
            if (action.command == command && action.status == sim::kActionRunning) {
                run.action = action.id;
            }
        }
        return run.action != 0;
    });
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
        if (!run.signalled) {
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

// True once `controller` has accepted a connection of the test's own, made after everything
// before it: connections are accepted in the order they arrive, so the controller's count then
// holds every connection a program made before the call.
inline bool fence_connection(ProgramController& controller) {
    const std::size_t before = controller.sim().connectionCount();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(controller.sim().port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    const bool accepted = connected && controller.sim().waitForConnections(before + 1, kChildWait);
    if (fd >= 0) {
        ::close(fd);
    }
    return accepted;
}

// Runs `program` with `args` against `controller` several times for each stop signal (SIGINT,
// SIGTERM), sends the signal as soon as a line of its output holds `verdict`, and checks that the
// verdict stands: the program ends with `status`, prints `verdict` once and no stop's reason, and
// opens no connection to the controller after its verdict. The signal lands somewhere in the
// program's last moments, hence the repetitions.
inline void expect_a_signal_after_the_verdict_changes_nothing(ProgramController& controller,
                                                              const std::string& program,
                                                              const std::vector<std::string>& args,
                                                              const std::string& verdict,
                                                              int status) {
    constexpr int kRunsPerSignal = 10;
    for (const int signal : {SIGINT, SIGTERM}) {
        for (int attempt = 1; attempt <= kRunsPerSignal; ++attempt) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << ", run " << attempt);
            std::size_t connections = 0;
            const StoppedRun run = stop_program_when(
                program, args, signal,
                [&](StoppedRun& run) {
                    connections = controller.sim().connectionCount();
                    return run.output.find(verdict) != std::string::npos;
                },
                Processors::one);
            ASSERT_TRUE(run.signalled) << "no verdict:\n" << run.output;
            EXPECT_EQ(run.status, status) << run.output;
            EXPECT_EQ(occurrences(run.output, verdict), 1u) << run.output;
            EXPECT_EQ(run.output.find("interrupted by"), std::string::npos) << run.output;
            ASSERT_TRUE(fence_connection(controller));
            EXPECT_EQ(controller.sim().connectionCount(), connections + 1) << run.output;
        }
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

}  // namespace vexa::test
