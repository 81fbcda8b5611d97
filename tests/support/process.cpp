/*
 * Launches programs with fork and execve, putting their standard streams on descriptors the caller
 * chose. run_process sends output and error to files in a temporary directory, waits, and reads
 * the files back. ChildProcess keeps pipes to the child's stdin and stdout, a pidfd that turns
 * readable when the child ends, and a buffer of partial output, so readLine and wait bound every
 * wait with poll. stop is the single teardown path, used by the destructor and by the constructor
 * when it fails.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "support/temp_dir.h"

namespace vexa::test {

namespace {

// Starts `program` with `streams` as its standard input, output and error (-1 keeps the test's
// own) and returns its process id, or -1 when it cannot. The descriptors stay the caller's.
pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const std::array<int, 3>& streams, const std::vector<std::string>& unset = {}) {
    // Built before fork: the child only duplicates descriptors and execs.
    const std::string name = boost::filesystem::path(program).filename().string();
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> env;
    // An entry is dropped only on an exact name before '=': with unset {"CI"}, "CI=1" goes but
    // "CIX=1" stays.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const bool removed = std::any_of(unset.begin(), unset.end(), [&](const std::string& key) {
            return std::strncmp(*entry, key.c_str(), key.size()) == 0 &&
                   (*entry)[key.size()] == '=';
        });
        if (!removed) {
            env.push_back(*entry);
        }
    }
    env.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A stream of -1 keeps the test's own; the dup2 copies on 0 to 2 are not close-on-exec, so
        // they are the only pipe or file descriptors left after exec.
        for (int fd = 0; fd < 3; ++fd) {
            if (streams[fd] >= 0) {
                ::dup2(streams[fd], fd);
            }
        }
        ::execve(program.c_str(), argv.data(), env.data());
        ::_exit(127);
    }
    // A failed fork's -1 is passed through for the caller to report.
    return pid;
}

void close_if_open(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir("vexa_process");
    const std::string outPath = dir.path("out");
    const std::string errPath = dir.path("err");
    // Files instead of pipes, so a program that prints a lot cannot block on a full pipe while the
    // parent sits in waitpid.
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot create the output files of " + program);
    }
    const pid_t pid = start_program(program, args, {-1, outFd, errFd});
    ::close(outFd);
    ::close(errFd);
    if (pid < 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessResult result;
    result.out = read_file(outPath);
    result.err = read_file(errPath);
    // A killed program gives status -1 together with its signal number.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           Errors errors, const std::vector<std::string>& unset) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe for " + program);
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw std::runtime_error("cannot create a pipe for " + program);
    }
    // With discarded, stderr goes to /dev/null, or stays the test's own if that open fails. With
    // withOutput, it shares the stdout pipe, so readLine sees both interleaved.
    int quiet = errors == Errors::discarded ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    const int errorFd = errors == Errors::withOutput ? fromChild[1] : quiet;
    pid_ = start_program(program, args, {toChild[0], fromChild[1], errorFd}, unset);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    close_if_open(quiet);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (pid_ > 0) {
        // ended_ stays -1 when the fork failed, so the one check below covers a failed start and a
        // failed pidfd_open.
        ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    if (ended_ < 0) {
        const std::string what = pid_ > 0 ? "cannot watch " : "cannot start ";
        // A throwing constructor runs no destructor, so stop kills and reaps a started child and
        // closes every descriptor opened so far.
        stop();
        throw std::runtime_error(what + program);
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    close_if_open(input_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Cleared so a later stop never signals an id already reaped.
        pid_ = -1;
    }
    close_if_open(ended_);
    close_if_open(output_);
}

bool ChildProcess::writeLine(const std::string& line) {
    const std::string bytes = line + "\n";
    // After closeInput, input_ is -1 and nothing is written.
    return input_ >= 0 &&
           ::write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string::size_type newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{output_, POLLIN, 0};
        // Each poll waits only for the time left to the deadline; a timeout or poll error gives no
        // line.
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t count = ::read(output_, buffer, sizeof(buffer));
        // At end of output a partial line stays in pending_ and is never returned.
        if (count <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

void ChildProcess::closeInput() {
    close_if_open(input_);
}

void ChildProcess::signal(int number) {
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    pollfd ended{ended_, POLLIN, 0};
    // The pidfd turns readable when the child ends, so one poll bounds the wait. After an earlier
    // wait has reaped the child, pid_ is -1 and the result is -1.
    if (pid_ <= 0 || ::poll(&ended, 1, static_cast<int>(timeout.count())) <= 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vexa::test
