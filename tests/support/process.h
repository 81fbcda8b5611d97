// Runs the kit's programs as child processes for tests of programs and of behaviour that needs a
// process of its own: to their end, collecting what they printed (`run_process`), or in the
// background, talked to line by line through pipes (`ChildProcess`).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vexa::test {

struct ProcessResult {
    std::string out;
    std::string err;
    // The exit status, or -1 when the program did not exit normally (a signal).
    int status = -1;
    // The signal that ended the program, or 0.
    int signal = 0;
};

// Runs `program` with `args` (argv[0] is the program's file name) and waits for it to end.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args);

// Generous enough for a program start under sanitizers on a loaded machine.
constexpr std::chrono::milliseconds kChildWait(20000);

// A program running in the background with its standard input and output on pipes. Every wait is
// bounded; a child still running when the object goes (a failed assertion) is killed and reaped.
class ChildProcess {
public:
    enum class Errors { inherited, withOutput, discarded };

    // Starts `program` with `args` (argv[0] is the program's file name), its standard error as
    // `errors` says, without the environment variables named in `unset`; throws
    // std::runtime_error when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 Errors errors = Errors::inherited, const std::vector<std::string>& unset = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes `line` and a newline; false when the child's input is closed or it has ended.
    bool writeLine(const std::string& line);
    // The next whole line without its newline; none when no line is whole within `timeout` or
    // the output ended first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = kChildWait);
    // The child reads the end of its input.
    void closeInput();
    void signal(int number);
    // The exit status once the child has ended, or -1 when it ended by a signal or did not end
    // within `timeout` (the destructor then kills it).
    int wait(std::chrono::milliseconds timeout = kChildWait);

private:
    // Kills a child that still runs, reaps it and closes the pipes.
    void stop();

    pid_t pid_ = -1;
    // Readable once the child has ended: waiting is bounded without polling on a timer.
    int ended_ = -1;
    int input_ = -1;
    int output_ = -1;
    // What came after the last whole line.
    std::string pending_;
};

}  // namespace vexa::test
