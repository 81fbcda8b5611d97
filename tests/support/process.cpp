#include "support/process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <boost/filesystem.hpp>

#include "support/temp_dir.h"

namespace vexa::test {

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir("vexa_process");
    const std::string outPath = dir.path("out");
    const std::string errPath = dir.path("err");
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot create the output files of " + program);
    }
    // Built before fork: the child only duplicates descriptors and execs.
    const std::string name = boost::filesystem::path(program).filename().string();
    std::vector<char*> argv{const_cast<char*>(name.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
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
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

}  // namespace vexa::test
