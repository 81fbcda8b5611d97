// velmaris_controller_sim as a process: it prints the port of each front it serves, answers there
// on the loopback address (the REST front over TLS with the authority it wrote to a file), and
// ends cleanly on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "raw_client.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vexa::test::sim {
namespace {

// The program running in the background, its standard output on a pipe.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        std::vector<char*> argv{const_cast<char*>("velmaris_controller_sim")};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(VEXA_CONTROLLER_SIM, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }

    ~SimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // The first line of output, or "" when none comes in time.
    std::string readLine() {
        std::string line;
        char c = 0;
        pollfd ready{out_, POLLIN, 0};
        while (::poll(&ready, 1, static_cast<int>(kWait.count())) > 0 && ::read(out_, &c, 1) == 1 &&
               c != '\n') {
            line += c;
        }
        return line;
    }

    // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
    int terminate() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(ControllerSimProgramTest, PortZeroPrintsTheChosenPortAndServesIt) {
    SimProcess program({"--port", "0"});
    const std::string line = program.readLine();
    ASSERT_FALSE(line.empty());
    const unsigned long port = std::stoul(line);
    ASSERT_GT(port, 0u);
    ASSERT_LT(port, 65536u);

    RawClient client(static_cast<unsigned short>(port));
    client.request("getpose", Json::Value(), 12);
    const Json::Value reply = client.readReply();
    EXPECT_EQ(reply["request_id"].asUInt(), 12u);
    EXPECT_TRUE(reply["result"].isMember("yaw"));
    EXPECT_EQ(program.terminate(), 0);
    EXPECT_TRUE(client.waitClosed());
}

std::size_t program_collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// GET of `url` trusting only `caFile`; the body, or "" with a failure recorded.
std::string program_https_get(const std::string& url, const std::string& caFile) {
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    std::string body;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(kWait.count()));
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, program_collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(code, CURLE_OK) << url << ": " << curl_easy_strerror(code);
    EXPECT_EQ(status, 200) << url;
    return body;
}

TEST(ControllerSimProgramTest, RestPortServesHttpsSignedByTheAuthorityInTheCaFile) {
    TempDir folder("sim_program");
    const std::string caFile = folder.path("ca.pem");
    // REST only: no line-protocol port is printed (or bound).
    {
        SimProcess program({"--rest-port", "0", "--ca-file", caFile});
        const std::string line = program.readLine();
        ASSERT_FALSE(line.empty());
        const std::string pose = program_https_get(
            "https://127.0.0.1:" + line + "/api/core/slam/v1/localization/pose", caFile);
        EXPECT_NE(pose.find("\"yaw\""), std::string::npos) << pose;
        EXPECT_EQ(program.terminate(), 0);
    }
    // Both fronts, the line protocol's port first, answering from one robot.
    SimProcess program({"--port", "0", "--rest-port=0", "--ca-file=" + caFile});
    const std::string linePort = program.readLine();
    const std::string restPort = program.readLine();
    ASSERT_FALSE(linePort.empty());
    ASSERT_FALSE(restPort.empty());
    EXPECT_NE(linePort, restPort);
    RawClient client(static_cast<unsigned short>(std::stoul(linePort)));
    client.request("getpose", Json::Value(), 3);
    EXPECT_TRUE(client.readReply()["result"].isMember("yaw"));
    EXPECT_NE(program_https_get(
                  "https://localhost:" + restPort + "/api/core/slam/v1/localization/pose", caFile)
                  .find("\"yaw\""),
              std::string::npos);
    EXPECT_EQ(program.terminate(), 0);
}

TEST(ControllerSimProgramTest, BadArgumentsAreRefusedWithUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "70000"},
                                                 {"--port=abc"},
                                                 {"--bind", "0.0.0.0"},
                                                 {"--rest-port", "0"},
                                                 {"--ca-file", "/tmp/ca.pem"},
                                                 {"--rest-port=x", "--ca-file=/tmp/ca.pem"}}) {
        const ProcessResult result = run_process(VEXA_CONTROLLER_SIM, args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(run_process(VEXA_CONTROLLER_SIM, {"--help"}).status, 0);
}

}  // namespace
}  // namespace vexa::test::sim
