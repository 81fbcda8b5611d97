// velmaris_controller_sim as a process: it prints the port of each front it serves, answers there
// on the loopback address (the REST front over TLS with the authority it wrote to a file), moves at
// the speeds its command line gives, and ends cleanly on SIGTERM.
#include <signal.h>

#include <memory>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "raw_client.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vexa::test::sim {
namespace {

// The program in the background: its port lines on a pipe, its log discarded.
ChildProcess start_sim(const std::vector<std::string>& args) {
    return ChildProcess(VEXA_CONTROLLER_SIM, args, ChildProcess::Errors::discarded);
}

TEST(ControllerSimProgramTest, PortZeroPrintsTheChosenPortAndServesIt) {
    ChildProcess program = start_sim({"--port", "0"});
    const std::string line = program.readLine(kWait).value_or("");
    ASSERT_FALSE(line.empty());
    const unsigned long port = std::stoul(line);
    ASSERT_GT(port, 0u);
    ASSERT_LT(port, 65536u);

    RawClient client(static_cast<unsigned short>(port));
    client.request("getpose", Json::Value(), 12);
    const Json::Value reply = client.readReply();
    EXPECT_EQ(reply["request_id"].asUInt(), 12u);
    EXPECT_TRUE(reply["result"].isMember("yaw"));
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0);
    EXPECT_TRUE(client.waitClosed());
}

std::size_t program_collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// `method` of `url` with `body` (none when empty), trusting only `caFile`; the reply's body, or ""
// with a failure recorded.
std::string program_https_call(const std::string& method, const std::string& url,
                               const std::string& body, const std::string& caFile) {
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    std::string reply;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty()) {
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(handle.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(kWait.count()));
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, program_collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &reply);
    const CURLcode code = curl_easy_perform(handle.get());
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(code, CURLE_OK) << url << ": " << curl_easy_strerror(code);
    EXPECT_EQ(status, 200) << method << " " << url;
    return reply;
}

std::string program_https_get(const std::string& url, const std::string& caFile) {
    return program_https_call("GET", url, "", caFile);
}

TEST(ControllerSimProgramTest, RestPortServesHttpsSignedByTheAuthorityInTheCaFile) {
    TempDir folder("sim_program");
    const std::string caFile = folder.path("ca.pem");
    // REST only: no line-protocol port is printed (or bound).
    {
        ChildProcess program = start_sim({"--rest-port", "0", "--ca-file", caFile});
        const std::string line = program.readLine(kWait).value_or("");
        ASSERT_FALSE(line.empty());
        const std::string pose = program_https_get(
            "https://127.0.0.1:" + line + "/api/core/slam/v1/localization/pose", caFile);
        EXPECT_NE(pose.find("\"yaw\""), std::string::npos) << pose;
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(), 0);
    }
    // Both fronts, the line protocol's port first, answering from one robot.
    ChildProcess program = start_sim({"--port", "0", "--rest-port=0", "--ca-file=" + caFile});
    const std::string linePort = program.readLine(kWait).value_or("");
    const std::string restPort = program.readLine(kWait).value_or("");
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
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0);
}

// With speeds on its command line a move takes its time: the line protocol polls it running, a
// cancel over REST stops it, and both fronts then report it stopped.
TEST(ControllerSimProgramTest, SpeedsMakeMovesTakeTheirTimeAndACancelOnEitherFrontStopsThem) {
    TempDir folder("sim_program");
    const std::string caFile = folder.path("ca.pem");
    ChildProcess program = start_sim({"--port", "0", "--rest-port", "0", "--ca-file", caFile,
                                      "--speed=0.001", "--angular-speed", "0.001"});
    const std::string linePort = program.readLine(kWait).value_or("");
    const std::string restPort = program.readLine(kWait).value_or("");
    ASSERT_FALSE(restPort.empty());
    RawClient client(static_cast<unsigned short>(std::stoul(linePort)));
    Json::Value step(Json::objectValue);
    step["direction"] = 0;
    step["options"] = Json::Value(Json::objectValue);
    client.request("moveby", step, 1);
    Json::Value id(Json::objectValue);
    id["id"] = client.readReply()["result"]["id"];
    for (std::uint32_t poll = 2; poll < 5; ++poll) {
        client.request("actionstatus", id, poll);
        EXPECT_EQ(client.readReply()["result"]["code"], 1) << "poll " << poll;  // running
    }

    const std::string rest = "https://127.0.0.1:" + restPort + "/api/core/";
    program_https_call("PUT", rest + "action/cancellation", "{\"id\":" + id["id"].asString() + "}",
                       caFile);

    client.request("actionstatus", id, 5);
    EXPECT_EQ(client.readReply()["result"]["code"], 4);  // stopped
    EXPECT_EQ(program_https_call("GET", rest + "action/status",
                                 "{\"id\":" + id["id"].asString() + "}", caFile),
              "{\"code\":4}");
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0);
}

TEST(ControllerSimProgramTest, BadArgumentsAreRefusedWithUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "70000"},
                                                 {"--port=abc"},
                                                 {"--bind", "0.0.0.0"},
                                                 {"--rest-port", "0"},
                                                 {"--ca-file", "/tmp/ca.pem"},
                                                 {"--rest-port=x", "--ca-file=/tmp/ca.pem"},
                                                 {"--speed=-1"},
                                                 {"--speed", "fast"},
                                                 {"--angular-speed="},
                                                 {"--angular-speed", "nan"}}) {
        const ProcessResult result = run_process(VEXA_CONTROLLER_SIM, args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(run_process(VEXA_CONTROLLER_SIM, {"--help"}).status, 0);
}

}  // namespace
}  // namespace vexa::test::sim
