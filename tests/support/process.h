// Runs one of the kit's programs as a child process and collects what it printed, for tests of
// programs and of behaviour that needs a process of its own (static start-up and exit order).
#pragma once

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

}  // namespace vexa::test
