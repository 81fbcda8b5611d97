// A helper program run as a second process that the test talks to line by line: the test writes
// a command, the peer answers with one line. For behaviour between processes (shared memory).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"

namespace vexa::test {

class PeerProcess : public ChildProcess {
public:
    // Starts `program` with `args`; throws std::runtime_error when it cannot.
    PeerProcess(const std::string& program, const std::vector<std::string>& args)
        : ChildProcess(program, args) {}

    // Sends one command line and returns the answer line (without its newline); "<no answer>"
    // when the peer does not answer within `timeoutMs` or has ended.
    std::string ask(const std::string& command, int timeoutMs = 20000) {
        return send(command) ? answer(timeoutMs) : "<no answer>";
    }
    // The two halves of ask, for a command the test works alongside: send returns false when
    // the peer has ended, answer waits for the next line as ask does.
    bool send(const std::string& command) { return writeLine(command); }
    std::string answer(int timeoutMs = 20000) {
        return readLine(std::chrono::milliseconds(timeoutMs)).value_or("<no answer>");
    }
};

}  // namespace vexa::test
