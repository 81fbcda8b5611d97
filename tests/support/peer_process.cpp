/*
 * Starts a helper program with its standard input and output on two pipes and trades newline-ended
 * lines with it. The constructor makes both pipes close-on-exec, forks, and in the child points
 * stdin and stdout at the pipe ends before exec. The parent keeps only the end toward the peer and
 * the end from it. ask is send followed by answer, answer keeps unread bytes in pending_ across
 * calls, wait reaps the peer, and the destructor kills and reaps a peer that still runs.
 */
#include "support/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <boost/filesystem.hpp>

namespace vexa::test {

namespace {

int64_t peer_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args) {
    int toPeer[2];
    int fromPeer[2];
    // Close-on-exec drops the unused pipe ends in the child at exec, while the dup2 copies on
    // stdin and stdout lose the flag and survive.
    if (::pipe2(toPeer, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe for " + program);
    }
    if (::pipe2(fromPeer, O_CLOEXEC) != 0) {
        ::close(toPeer[0]);
        ::close(toPeer[1]);
        throw std::runtime_error("cannot create a pipe for " + program);
    }
    // Built before fork: the child only duplicates descriptors and execs.
    const std::string name = boost::filesystem::path(program).filename().string();
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(toPeer[0], STDIN_FILENO);
        ::dup2(fromPeer[1], STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    toPeer_ = toPeer[1];
    fromPeer_ = fromPeer[0];
    // Both parent ends are stored before the fork check, so a failed fork closes them here and the
    // constructor throws.
    if (pid_ < 0) {
        ::close(toPeer_);
        ::close(fromPeer_);
        throw std::runtime_error("cannot start " + program);
    }
}

PeerProcess::~PeerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(toPeer_);
    ::close(fromPeer_);
}

std::string PeerProcess::ask(const std::string& command, int timeoutMs) {
    return send(command) ? answer(timeoutMs) : "<no answer>";
}

bool PeerProcess::send(const std::string& command) {
    const std::string line = command + "\n";
    return ::write(toPeer_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::string PeerProcess::answer(int timeoutMs) {
    const int64_t deadline = peer_now_ms() + timeoutMs;
    for (;;) {
        // One read may bring several lines: with "a\nb\nc" buffered, calls return "a", then "b",
        // and "c" waits in pending_ for its newline.
        const std::string::size_type newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string answer = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return answer;
        }
        const int64_t left = deadline - peer_now_ms();
        pollfd readable{fromPeer_, POLLIN, 0};
        // Each poll waits only the time left to the deadline, so several partial reads together
        // never exceed timeoutMs.
        if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0) {
            return "<no answer>";
        }
        char buffer[256];
        const ssize_t count = ::read(fromPeer_, buffer, sizeof(buffer));
        // A read of 0 means the peer closed its output, so no further line can come.
        if (count <= 0) {
            return "<no answer>";
        }
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

int PeerProcess::wait(int timeoutMs) {
    const int64_t deadline = peer_now_ms() + timeoutMs;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // Cleared so the destructor does not kill or wait on an already reaped id.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // The child is checked with WNOHANG every 5 ms. A waitpid error, a timeout and a death by
        // signal all give -1.
        if (ended < 0 || peer_now_ms() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vexa::test
