// A helper program run as a second process that the test talks to line by line: the test writes
// a command, the peer answers with one line. For behaviour between processes (shared memory).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vexa::test {

class PeerProcess {
public:
    // Starts `program` with `args`; throws std::runtime_error when it cannot.
    PeerProcess(const std::string& program, const std::vector<std::string>& args);
    // Kills a peer that still runs and waits for it.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Sends one command line and returns the answer line (without its newline); "<no answer>"
    // when the peer does not answer within `timeoutMs` or has ended.
    std::string ask(const std::string& command, int timeoutMs = 20000);
    // The two halves of ask, for a command the test works alongside: send returns false when
    // the peer has ended, answer waits for the next line as ask does.
    bool send(const std::string& command);
    std::string answer(int timeoutMs = 20000);
    // Waits for the peer to end (it was told to) and returns its exit status, or -1 when it
    // ended by a signal or did not end within `timeoutMs` (it is then killed).
    int wait(int timeoutMs = 20000);

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string pending_;
};

}  // namespace vexa::test
