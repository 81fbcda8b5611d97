// The REST front of the simulated controller over real loopback TLS, checked with libcurl's easy
// interface trusting the authority each test generates.
#include "sim/rest_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <json/value.h>

#include "raw_client.h"
#include "sim/controller_sim.h"
#include "sim/detail/wire_forms.h"
#include "support/json_values.h"
#include "support/temp_dir.h"

namespace vexa::test::sim {
namespace {

// The outcome of one `rest_call`. `code` is the transport result. `status` stays 0 when no HTTP
// reply arrived.
struct RestCallResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// A libcurl write callback. Returning the full byte count tells libcurl that every byte was taken;
// a smaller count would abort the transfer.
std::size_t rest_collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct RestCurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct RestListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One request with a fresh handle; `body` is sent whatever the method when it is not empty.
RestCallResult rest_call(const std::string& method, const std::string& url, const std::string& body,
                         const std::string& caFile,
                         long timeoutMs = static_cast<long>(kWait.count())) {
    std::unique_ptr<CURL, RestCurlFree> handle(curl_easy_init());
    std::unique_ptr<curl_slist, RestListFree> headers(
        curl_slist_append(nullptr, "Accept: application/json"));
    RestCallResult result;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // A custom request string sends exactly this verb. A body set below therefore still goes out
    // under GET, PUT or DELETE, not only under POST.
    curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    // The size is given explicitly because bodies such as the binary map package contain zero
    // bytes, which a string-length count would cut short.
    if (!body.empty()) {
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(handle.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    // libcurl then uses no signals for its timeouts, which keeps calls from several test threads
    // at once working.
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, rest_collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &result.body);
    result.code = curl_easy_perform(handle.get());
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

using vexa::test::parse_json;

class RestSimTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared. `folder_` therefore exists before the
    // certificates are written into it, and `rest_` is handed `sim_`'s state, so both fronts serve
    // one robot.
    RestSimTest() : certificates_(make_test_certificates(folder_.path())), rest_(sim_.state()) {
        sim_.start();
        rest_.start(certificates_);
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(rest_.port()) + "/api/core/" + path;
    }
    RestCallResult call(const std::string& method, const std::string& path,
                        const std::string& body = "") {
        return rest_call(method, url(path), body, certificates_.caFile);
    }
    // The line-protocol front's answer to one command.
    Json::Value lineAnswer(const std::string& command, const Json::Value& args) {
        // A fresh connection for each command. The request id 7 is arbitrary, and the connection
        // closes when `client` goes out of scope.
        RawClient client(sim_.port());
        client.request(command, args, 7);
        return client.readReply()["result"];
    }

    TempDir folder_{"rest_sim"};
    TestCertificates certificates_;
    ControllerSim sim_;
    RestSim rest_;
};

TEST_F(RestSimTest, ReadsTheRobotTheLineProtocolSees) {
    // The pose is set on the shared state directly, so both the REST reply and the line-protocol
    // reply should show x = 1.5.
    sim_.state().setPose({1.5, -2.0, 0.0, 0.25, 0.0, 0.0});
    const RestCallResult pose = call("GET", "slam/v1/localization/pose");
    ASSERT_EQ(pose.code, CURLE_OK) << curl_easy_strerror(pose.code);
    EXPECT_EQ(pose.status, 200);
    EXPECT_EQ(parse_json(pose.body), lineAnswer("getpose", Json::Value()));
    EXPECT_DOUBLE_EQ(parse_json(pose.body)["x"].asDouble(), 1.5);

    // Waits up to `kWait` until the request has been recorded before looking at it.
    ASSERT_TRUE(rest_.waitForRequests(1, kWait));
    const RestRequest request = rest_.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/core/slam/v1/localization/pose");
    EXPECT_EQ(request.accept, "application/json");
    EXPECT_EQ(request.body, "");
    // `rest_call` adds only the Accept header, and a call without a body sends no length or
    // content-type headers.
    EXPECT_EQ(request.headers.size(), 2u);  // "Host" and "Accept"
}

// Each change made over REST is read back through the line protocol: one robot, two fronts.
TEST_F(RestSimTest, ChangesMadeOverRestShowOnTheLineProtocol) {
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        const char* reply;  // the REST reply body
        const char* command;
        const char* args;
        const char* lineResult;
    };
    // The rows run in order against one robot. The DELETE row removes the dock the row before it
    // added, with "dock 1" percent-encoded in the path. The sethomepose row shows that missing
    // fields read back as 0.0 and that 3 reads back as 3.0.
    const Case cases[] = {
        {"PUT", "locationprovider/maplocalization", "false\n", "true", "getlocalization", "null",
         "false"},
        {"PUT", "locationprovider/mapupdate", "{\"kind\":10,\"value\":true}\n", "true", "getupdate",
         "{\"kind\":10}", "true"},
        {"PUT", "locationprovider/sethomepose", "{\"x\":3,\"y\":4,\"yaw\":1}\n", "true",
         "gethomepose", "null",
         "{\"optional\":true,\"pitch\":0.0,\"roll\":0.0,\"x\":3.0,\"y\":4.0,\"yaw\":1.0,\"z\":0."
         "0}"},
        {"POST", "locationprovider/pose", "{\"x\":-1,\"y\":2}\n", "true", "getlocation", "null",
         "{\"x\":-1.0,\"y\":2.0,\"z\":0.0}"},
        {"POST", "locationprovider/homedocks", "{\"name\":\"dock 1\",\"x\":1}\n",
         "{\"name\":\"dock 1\",\"x\":1}", "gethomedocks", "null",
         "[{\"name\":\"dock 1\",\"x\":1}]"},
        {"DELETE", "locationprovider/homedocks/dock%201", "", "true", "gethomedocks", "null", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const RestCallResult reply = call(c.method, c.path, c.body);
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.reply);
        // The line result is compared as compact text, so key order and number forms such as 3.0
        // must match exactly.
        EXPECT_EQ(detail::compact_json(lineAnswer(c.command, parse_json(c.args))), c.lineResult);
    }
    // A GET that carries its body: the map kind whose update switch it reads.
    const RestCallResult update = call("GET", "locationprovider/mapupdate", "10\n");
    EXPECT_EQ(update.status, 200);
    EXPECT_EQ(parse_json(update.body), Json::Value(true));
}

TEST_F(RestSimTest, StartsActionsThatTheLineProtocolPolls) {
    const RestCallResult started =
        call("POST", "motionplanner/movetoaction", "{\"points\":[[2,3]],\"options\":{}}\n");
    ASSERT_EQ(started.status, 200);
    const Json::Value record = parse_json(started.body);
    EXPECT_EQ(record["action_name"], "MoveAction");
    Json::Value id(Json::objectValue);
    // An {"id": …} argument reused both for the cancellation body and for the line-protocol status
    // query.
    id["id"] = record["id"];
    EXPECT_EQ(lineAnswer("getcurrentaction", Json::Value())["id"], record["id"]);

    const RestCallResult cancelled = call("PUT", "action/cancellation", detail::compact_json(id));
    EXPECT_EQ(cancelled.status, 200);
    EXPECT_EQ(cancelled.body, "");
    EXPECT_EQ(lineAnswer("actionstatus", id)["code"], kActionStopped);
}

// Every row reaches logic the robot has: a misspelt command would answer 404 like an unknown
// resource. Arguments are missing, so a row may refuse them with 400.
TEST_F(RestSimTest, EveryRouteReachesTheRobot) {
    // Each route is "METHOD path", split at its first space. A path ending in '/' takes an id of
    // 1.
    const std::vector<std::string> routes = RestSim::routes();
    EXPECT_GE(routes.size(), 170u);
    // Task 1 is created first so that scheduled-task routes ending in "/1" find a task. A missing
    // task answers 404, which the loop below would count as a failure.
    ASSERT_EQ(call("POST", "api/device/0000/scheduled-tasks", "{\"id\":1}").body, "true");
    for (const std::string& route : routes) {
        SCOPED_TRACE(route);
        const std::string method = route.substr(0, route.find(' '));
        std::string path = route.substr(route.find(' ') + 1);
        if (path.back() == '/') {
            path += "1";
        }
        // The map read is the only row given a body, naming kind 0.
        const char* body = path == "locationprovider/map" && method == "GET" ? "{\"kind\":0}" : "";
        const RestCallResult reply = call(method, path, body);
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        // Only 200 or 400 pass. A 404 would mean the route never reached the robot.
        EXPECT_TRUE(reply.status == 200 || reply.status == 400) << reply.status << reply.body;
    }
}

// Lines travel as {"id", "startp", "endp"} here and as packed records on the line protocol.
TEST_F(RestSimTest, KeepsArtifactLinesByTheUsageInThePath) {
    // The posted line carries id 0. The stored line comes back with id 1, so the store sets the id
    // itself.
    const std::string line =
        "{\"endp\":{\"x\":1.5,\"y\":2.0},\"id\":0,\"startp\":{\"x\":0.0,\"y\":-1.0}}";
    EXPECT_EQ(call("POST", "artifact/v1/lines/tracks", line + "\n").body, "true");
    const RestCallResult tracks = call("GET", "artifact/v1/lines/tracks");
    EXPECT_EQ(tracks.body,
              "[{\"endp\":{\"x\":1.5,\"y\":2.0},\"id\":1,\"startp\":{\"x\":0.0,\"y\":-1.0}}]");
    EXPECT_EQ(call("GET", "artifact/v1/lines/walls").body, "[]");
    // Tracks are kept under usage 1 in the state, the same index the program robot test reads its
    // track from.
    ASSERT_EQ(sim_.state().lines(1).size(), 1u);
    EXPECT_EQ(sim_.state().lines(1)[0], (SimLine{0.0f, -1.0f, 1.5f, 2.0f, 1}));

    // Deleting an id that is not held answers false; deleting the stored id 1 answers true and
    // empties the list.
    EXPECT_EQ(call("DELETE", "artifact/v1/lines/tracks/2").body, "false");
    EXPECT_EQ(call("DELETE", "artifact/v1/lines/tracks/1").body, "true");
    EXPECT_TRUE(sim_.state().lines(1).empty());
    // A line without startp and endp is refused with 400.
    EXPECT_EQ(call("POST", "artifact/v1/lines/walls", "{\"id\":4}").status, 400);
}

// Bitmaps travel as binary map packages: flags, type and kind, then the bitmap, little-endian.
TEST_F(RestSimTest, StoresAndReadsBitmapPackages) {
    // A hand-built package. The test checks the origin and cells it stores under kind 10, then
    // checks that a read returns the same bytes.
    const std::string package = std::string("\x01\x00", 2) +  // has a map, not partial
                                std::string("\x00\x00\x00\x00\x0a\x00\x00\x00", 8) +
                                std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0", 8) +
                                std::string("\x02\x00\x00\x00\x01\x00\x00\x00", 8) +
                                std::string("\xcd\xcc\x4c\x3d\x02\x00\x00\x00\x7f\xff", 10);
    // Uploads go to a path outside /api/core, unlike `url()`.
    const std::string uploadUrl =
        "https://127.0.0.1:" + std::to_string(rest_.port()) + "/velmaris/locationprovider/map";
    const RestCallResult stored = rest_call("POST", uploadUrl, package, certificates_.caFile);
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, "true");
    const boost::optional<SimBitmap> bitmap = sim_.state().bitmap(10);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->realX, 1.0f);
    EXPECT_EQ(bitmap->realY, -2.0f);
    EXPECT_EQ(bitmap->cells, (std::vector<std::uint8_t>{0x7f, 0xff}));

    const RestCallResult read =
        call("GET", "locationprovider/map", "{\"kind\":10,\"partially\":false,\"type\":0}\n");
    EXPECT_EQ(read.status, 200);
    // The read returns the package byte for byte; `rest_collect` appends each chunk with its
    // length, so zero bytes survive.
    EXPECT_EQ(read.body, package);

    // A package one byte short of its declared cells is refused.
    EXPECT_EQ(
        rest_call("POST", uploadUrl, package.substr(0, package.size() - 1), certificates_.caFile)
            .status,
        400);
    // The same kind read with type 1 is refused with 400.
    EXPECT_EQ(call("GET", "locationprovider/map", "{\"kind\":10,\"type\":1}").status, 400);
}

TEST_F(RestSimTest, KeepsScheduledTasksByIdInThePath) {
    const std::string collection = "api/device/0000/scheduled-tasks";
    const std::string task = "{\"enabled\":true,\"id\":-3,\"task\":\"sweep\"}";
    EXPECT_EQ(call("POST", collection, task + "\n").body, "true");
    // Posting a task whose id is already held answers false and stores nothing new.
    EXPECT_EQ(call("POST", collection, task + "\n").body, "false");  // the id is taken
    EXPECT_EQ(call("GET", collection + "/-3").body, task);

    const std::string changed = "{\"enabled\":false,\"id\":-3,\"task\":\"sweep\"}";
    // A PUT answers with the task now stored under that id.
    EXPECT_EQ(call("PUT", collection + "/-3", changed).body, changed);
    EXPECT_EQ(call("GET", collection).body, "[" + changed + "]");
    ASSERT_EQ(sim_.state().scheduledTasks().size(), 1u);

    EXPECT_EQ(call("DELETE", collection + "/-3").body, "true");
    EXPECT_EQ(call("DELETE", collection + "/-3").body, "false");
    // Once the task is deleted, GET and PUT of its id answer 404, while a non-numeric id answers
    // 400.
    EXPECT_EQ(call("GET", collection + "/-3").status, 404);
    EXPECT_EQ(call("PUT", collection + "/-3", changed).status, 404);
    EXPECT_EQ(call("GET", collection + "/x").status, 400);
    EXPECT_EQ(call("GET", collection).body, "[]");
}

// Where this front's form differs from the line protocol's, the reply takes this front's form.
TEST_F(RestSimTest, AnswersInTheFormsOfThisFront) {
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        const char* reply;
    };
    // Each row's reply is the exact text of this front. For example, sensor 4 reads 1.5 and the
    // others read 0.0 on a fresh robot.
    const Case cases[] = {
        {"GET", "impactsensor/sensorvalue", "{\"sensorId\":3}", "0.0"},
        {"GET", "impactsensor/sensorvalues", "",
         R"({"0":0.0,"1":0.0,"2":0.0,"3":0.0,"4":1.5,"5":0.0})"},
        {"GET", "systemresource/tvqversion", "", "\"1.0.0-sim\""},
        {"GET", "systemresource/batterypercentage", "", "87"},
        {"GET", "systemresource/charging", "", "false"},
        {"GET", "action/robottrack", "{\"count\":1}", "{\"path_points\":[[0.0,0.0]]}"},
        {"POST", "systemresource/:search_boundaries", "{\"max_distance\":1,\"min_length\":1}",
         "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const RestCallResult reply = call(c.method, c.path, c.body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.reply);
    }
}

TEST_F(RestSimTest, AnswersFailuresWithHttpStatuses) {
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        long status;
    };
    // The rows cover an unknown path, a method the route lacks, a body that is not JSON, an
    // unknown action id and a map kind given as a string.
    const Case cases[] = {
        {"GET", "no/such/resource", "", 404},
        {"PATCH", "slam/v1/localization/pose", "", 404},
        {"POST", "locationprovider/pose", "{not json", 400},
        {"GET", "action/status", "{\"id\":999}", 400},  // no such action
        {"DELETE", "locationprovider/map", "\"ten\"", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const RestCallResult reply = call(c.method, c.path, c.body);
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, c.status);
    }
    // A path outside the /api/core prefix also answers 404.
    const RestCallResult outside =
        rest_call("GET", "https://127.0.0.1:" + std::to_string(rest_.port()) + "/other/pose", "",
                  certificates_.caFile);
    EXPECT_EQ(outside.status, 404);
}

TEST_F(RestSimTest, ScriptedStatusesAndBodiesApplyToTheirRouteOnly) {
    // `times(1)` limits the scripted reply to one call, so the second call below gets the normal
    // 200.
    rest_.setBehaviour("GET /api/core/slam/v1/localization/pose",
                       Behaviour::httpStatus(503, Json::Value("busy")).times(1));
    // `withHttpStatus` keeps the normal body and changes only the status; the body still equals
    // the line-protocol location.
    rest_.setBehaviour("GET /api/core/locationprovider/location",
                       Behaviour::normal().withHttpStatus(401));

    const RestCallResult failed = call("GET", "slam/v1/localization/pose");
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body, "\"busy\"");
    EXPECT_EQ(call("GET", "slam/v1/localization/pose").status, 200);  // only once

    const RestCallResult location = call("GET", "locationprovider/location");
    EXPECT_EQ(location.status, 401);
    EXPECT_EQ(parse_json(location.body), lineAnswer("getlocation", Json::Value()));
    // A route with no behaviour set keeps answering normally.
    EXPECT_EQ(call("GET", "locationprovider/mapkinds").status, 200);
}

TEST_F(RestSimTest, DropsSlowsOrHoldsTheConnectionWhenTold) {
    const std::string route = "GET /api/core/slam/v1/localization/pose";
    rest_.setBehaviour(route, Behaviour::close().times(1));
    // A connection closed without any reply shows as CURLE_GOT_NOTHING.
    EXPECT_EQ(call("GET", "slam/v1/localization/pose").code, CURLE_GOT_NOTHING);

    rest_.setBehaviour(route, Behaviour::reset().times(1));
    const CURLcode reset = call("GET", "slam/v1/localization/pose").code;
    // Depending on when the reset lands, libcurl reports either a receive error or no reply at
    // all.
    EXPECT_TRUE(reset == CURLE_RECV_ERROR || reset == CURLE_GOT_NOTHING) << reset;

    rest_.setBehaviour(route, Behaviour::raw("HTTP/1.1 nonsense\r\n\r\n").times(1));
    EXPECT_NE(call("GET", "slam/v1/localization/pose").code, CURLE_OK);

    // A reply far later than the client waits, and one that never comes.
    rest_.setBehaviour(route, Behaviour::delay(std::chrono::seconds(60)).times(1));
    // The client waits only 200 ms, far less than the scripted 60 s delay, so it times out.
    EXPECT_EQ(
        rest_call("GET", url("slam/v1/localization/pose"), "", certificates_.caFile, 200).code,
        CURLE_OPERATION_TIMEDOUT);
    rest_.setBehaviour(route, Behaviour::silence().times(1));
    EXPECT_EQ(
        rest_call("GET", url("slam/v1/localization/pose"), "", certificates_.caFile, 200).code,
        CURLE_OPERATION_TIMEDOUT);

    // Both scripted behaviours were used up, so the route answers normally again.
    EXPECT_EQ(call("GET", "slam/v1/localization/pose").status, 200);
    rest_.stop();  // drops the held connection and the delayed reply at once
    EXPECT_EQ(rest_.openConnectionCount(), 0u);
}

TEST_F(RestSimTest, TrustsOnlyTheGeneratedAuthority) {
    TempDir otherFolder("rest_sim_other");
    const TestCertificates other = make_test_certificates(otherFolder.path());
    // A certificate authority from another folder cannot verify the server.
    const RestCallResult refused =
        rest_call("GET", url("slam/v1/localization/pose"), "", other.caFile);
    EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(refused.code);
    // Verification fails during the TLS handshake, so no HTTP request is ever recorded.
    EXPECT_TRUE(rest_.requests().empty());

    // The certificate must also be accepted under the name "localhost" whenever the connection
    // succeeds.
    const RestCallResult byName = rest_call(
        "GET",
        "https://localhost:" + std::to_string(rest_.port()) + "/api/core/getpaintedsweeppath", "",
        certificates_.caFile);
    // "localhost" may resolve to ::1 first; the listener is on 127.0.0.1 only.
    if (byName.code != CURLE_COULDNT_CONNECT) {
        EXPECT_EQ(byName.code, CURLE_OK) << curl_easy_strerror(byName.code);
    }
}

TEST_F(RestSimTest, CubeListenerRecordsTheUploadedBody) {
    const std::string body = "{\"base\":{\"user\":{\"a\":1}},\"velmarisd\":[1,2]}\n";
    // This second listener speaks plain HTTP on its own port. The CA file passed to `rest_call`
    // plays no part here.
    const std::string cubeUrl =
        "http://127.0.0.1:" + std::to_string(rest_.cubePort()) + "/service/system/cube/config";
    const RestCallResult uploaded = rest_call("PUT", cubeUrl, body, certificates_.caFile);
    ASSERT_EQ(uploaded.code, CURLE_OK) << curl_easy_strerror(uploaded.code);
    EXPECT_EQ(uploaded.status, 200);
    ASSERT_TRUE(rest_.waitForCubeUploads(1, kWait));
    EXPECT_EQ(rest_.cubeUploads()[0].method, "PUT");
    EXPECT_EQ(rest_.cubeUploads()[0].target, "/service/system/cube/config");
    EXPECT_EQ(rest_.cubeUploads()[0].body, body);
    // Uploads to this listener are recorded apart from the REST requests.
    EXPECT_TRUE(rest_.requests().empty());

    rest_.setBehaviour("PUT /service/system/cube/config", Behaviour::httpStatus(500).times(1));
    EXPECT_EQ(rest_call("PUT", cubeUrl, body, certificates_.caFile).status, 500);
    rest_.setBehaviour("PUT /service/system/cube/config", Behaviour::close().times(1));
    EXPECT_EQ(rest_call("PUT", cubeUrl, body, certificates_.caFile).code, CURLE_GOT_NOTHING);
    // All three PUTs are recorded, including the one answered 500 and the one whose connection was
    // closed.
    EXPECT_EQ(rest_.cubeUploads().size(), 3u);
}

TEST(RestSimConcurrencyTest, ClientsOnSeveralThreadsAreAllAnsweredWhileBothFrontsChange) {
    TempDir folder("rest_sim_threads");
    const TestCertificates certificates = make_test_certificates(folder.path());
    ControllerSim sim;
    RestSim rest(sim.state());
    sim.start();
    rest.start(certificates);
    const std::string url = "https://127.0.0.1:" + std::to_string(rest.port()) + "/api/core/";
    // 4 threads × 5 rounds × 2 calls give 40 answered calls and 40 recorded requests.
    constexpr int kThreads = 4;
    constexpr int kRounds = 5;
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string pose = "{\"x\":" + std::to_string(thread) + "}";
                if (rest_call("POST", url + "locationprovider/pose", pose, certificates.caFile)
                            .status == 200 &&
                    rest_call("GET", url + "slam/v1/localization/pose", "", certificates.caFile)
                            .status == 200) {
                    answered += 2;
                }
                // Changes the pose from the test threads while the fronts also write it, so the
                // shared state is changed from several threads at once.
                sim.state().setPose({1.0, 2.0});  // the test's own changes meet the fronts'
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(answered.load(), 2 * kThreads * kRounds);
    EXPECT_EQ(rest.requests().size(), static_cast<std::size_t>(2 * kThreads * kRounds));
}

TEST(RestSimConcurrencyTest, StopWhileRequestsAreHeldEndsThem) {
    TempDir folder("rest_sim_stop");
    const TestCertificates certificates = make_test_certificates(folder.path());
    ControllerSim sim;
    RestSim rest(sim.state());
    // Only the REST front runs here. With silence as the default, every route holds its request
    // without replying.
    rest.start(certificates);
    rest.setDefaultBehaviour(Behaviour::silence());
    const std::string url =
        "https://127.0.0.1:" + std::to_string(rest.port()) + "/api/core/slam/v1/localization/pose";
    RestCallResult held;
    std::thread client([&] { held = rest_call("GET", url, "", certificates.caFile); });
    // Waits until the request is recorded so that `stop()` happens while it is held.
    ASSERT_TRUE(rest.waitForRequests(1, kWait));
    rest.stop();
    client.join();
    EXPECT_EQ(held.code, CURLE_GOT_NOTHING) << curl_easy_strerror(held.code);
    EXPECT_FALSE(rest.running());
    // After stopping, the front reports port 0 and not running.
    EXPECT_EQ(rest.port(), 0u);

    // The silent default is removed so the restarted front answers normally.
    rest.clearBehaviours();
    rest.start(certificates);  // and it serves again
    EXPECT_EQ(rest_call("GET",
                        "https://127.0.0.1:" + std::to_string(rest.port()) +
                            "/api/core/slam/v1/localization/pose",
                        "", certificates.caFile)
                  .status,
              200);
}

}  // namespace
}  // namespace vexa::test::sim
