// The REST connection and the engine under it, over loopback against the simulated controller:
// URLs and header lines, the header map of a reply, the pending table, the bounds a reply may
// cost in bytes and time, the queue before the transfer set, the lines they log, and the
// synchronous request of the cube configuration upload.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/log_capture.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/util/https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

// libcurl's easy-handle constructor, failing while a test asks it to: the one way to see what
// the kit does when libcurl cannot make a transfer.
std::atomic<bool> g_failEasyHandles{false};

// Because the test binary defines this symbol, the dynamic linker resolves libcurl's own calls to
// `curl_easy_init` to this function first. It passes through to the library's definition unless
// `g_failEasyHandles` is set, in which case it returns null as a failed handle.
extern "C" CURL* curl_easy_init(void) {
    typedef CURL* (*EasyInit)(void);
    // `RTLD_NEXT` finds the next definition in load order, which is libcurl's. The lookup runs
    // once, on the first call, as a function-local static.
    static const EasyInit libraryInit =
        reinterpret_cast<EasyInit>(::dlsym(RTLD_NEXT, "curl_easy_init"));
    // The flag is read on every call, so a test can turn failure on and off around a single
    // request.
    return g_failEasyHandles ? nullptr : libraryInit();
}

namespace vexa::robot_platforms::test {
namespace {

using detail::HttpHeaders;
using detail::VelmarisHttpsConnection;
using detail::VelmarisHttpsRequest;
using detail::VelmarisHttpsResponse;
using vexa::test::sim::Behaviour;

// The flags of a synchronous request, as the cube configuration upload sets them.
constexpr bool kFollowsRedirects = false;
constexpr bool kLowSpeedLimit = false;

// Both `asyncRequest` and `syncRequest` take the request as a `boost::shared_ptr`, so the tests
// build them through this helper.
boost::shared_ptr<VelmarisHttpsRequest> https_request(const std::string& method,
                                                      const std::string& resource) {
    return boost::make_shared<VelmarisHttpsRequest>(method, resource);
}

// What one reply callback received.
struct ConnectionReply {
    // This is the code handed to the callback. It is zero for any reply that came back, whatever
    // its HTTP status.
    boost::system::error_code code;
    // This is the status line as the response reports it. The tests below expect it to be empty
    // whenever the transfer itself failed.
    std::string status;
    // The body bytes are copied into a string so they can be compared as text.
    std::string body;
};

TEST(VelmarisHttpsConnectionTest, BuildsTheUrlAndHeaderLinesFromTheRequest) {
    // The connection is never started here: building the URL and header lines needs only
    // `asyncConnect`.
    VelmarisHttpsConnection connection(system::util::HttpsClientConfig(true, ""));
    VelmarisHttpsRequest request("GET", "/api/core/locationprovider/pose");
    request.setHeader("Accept", std::string("application/json"));
    request.setHeader("X-Count", 42);
    const struct {
        int port;
        const char* url;
    } cases[] = {
        {8080, "https://host:8080/api/core/locationprovider/pose"},
        {0, "https://host/api/core/locationprovider/pose"},
        {-1, "https://host/api/core/locationprovider/pose"},
    };
    for (const auto& c : cases) {
        connection.asyncConnect("https://host", c.port);
        std::string url;
        std::vector<std::string> lines;
        connection.parseRequestHeader(request, url, lines);
        EXPECT_EQ(url, c.url);
        // Each header becomes a "Name: value" line. The integer 42 is written in decimal, as "42".
        EXPECT_EQ(lines, (std::vector<std::string>{"Accept: application/json", "X-Count: 42"}));
    }
}

TEST(VelmarisHttpsConnectionTest, SplitsReplyHeaderLinesAtTheFirstColon) {
    const HttpHeaders headers = detail::https_header_map({
        "Content-Type: application/json",
        "Tight:value",
        "Wide:  two blanks",
        "no colon at all",
        "Empty:",
        "Twice: first",
        "Twice: second",
        "Url: https://host:1/x",
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/json"},
        {"Empty", ""},
        {"Tight", "value"},
        {"Twice", "second"},
        {"Url", "https://host:1/x"},
        {"Wide", " two blanks"},
        {"no colon at all", "no colon at all"},
    };
    // Checking the size first rules out extra entries that the per-name lookups below would not
    // notice.
    ASSERT_EQ(headers.size(), expected.size());
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(headers.count(name), 1u) << name;
        EXPECT_TRUE(headers.at(name).isString());
        EXPECT_EQ(headers.at(name).getAsString(), value) << name;
    }
}

TEST(VelmarisHttpsConnectionTest, AcceptsOnlyPlainHostsForHandBuiltUrls) {
    // The accepted hosts are names, four-part dotted IPv4 with every part up to 255, and bracketed
    // IPv6. Anything that adds a port, path, user, scheme, query, blank or trailing dot is
    // rejected, as are bare IPv6, edge hyphens and empty labels.
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1", true},  {"controller.local", true}, {"robot-7", true},
        {"[::1]", true},      {"[fe80::1]", true},        {"", false},
        {"::1", false},       {"[not-v6]", false},        {"host:80", false},
        {"host/path", false}, {"user@host", false},       {"http://host", false},
        {"-host", false},     {"host-", false},           {"a..b", false},
        {"host name", false}, {"256.1.1.1", false},       {"1.2.3", false},
        {"host.", false},     {"host?x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::is_url_host(c.host), c.accepted) << c.host;
    }
}

class VelmarisHttpsConnectionSimTest : public HttpsSimTest {
protected:
    // Every test below talks to the simulator's REST port over TLS. The simulator is checked
    // against the shared test CA file.
    VelmarisHttpsConnectionSimTest()
        : connection_(
              boost::make_shared<VelmarisHttpsConnection>(https_test_certificates().caFile)) {
        connection_->asyncConnect(baseUrl(), rest_.port());
        connection_->start();
    }
    // Stopping in the destructor ends any transfer a test left running. Tests that call `stop()`
    // themselves rely on a second stop being harmless.
    ~VelmarisHttpsConnectionSimTest() override { connection_->stop(); }

    std::future<ConnectionReply> issue(const std::string& method, const std::string& resource) {
        // The request gets the connection's default time limit.
        return issueWithin(method, resource, VelmarisHttpsConnection::kDefaultRequestTimeoutMs);
    }
    // A request whose caller waits `timeLimitMs`.
    std::future<ConnectionReply> issueWithin(const std::string& method, const std::string& resource,
                                             unsigned long timeLimitMs) {
        // The promise lives in a `shared_ptr` copied into the callback, so it outlives this call
        // until the reply arrives. A second `set_value` on it would throw.
        const auto promise = std::make_shared<std::promise<ConnectionReply>>();
        connection_->asyncRequest(
            https_request(method, resource), timeLimitMs,
            [promise](const boost::system::error_code& code, const VelmarisHttpsRequest&,
                      const VelmarisHttpsResponse& response) {
                promise->set_value(ConnectionReply{
                    code, response.getStatus(),
                    std::string(response.getBody().begin(), response.getBody().end())});
            },
            true);
        return promise->get_future();
    }

    boost::shared_ptr<VelmarisHttpsConnection> connection_;
};

TEST_F(VelmarisHttpsConnectionSimTest, CompletesWithCodeZeroAndTheReplyAsItCame) {
    // `times(1)` limits this behaviour to a single reply on the route.
    rest_.setBehaviour("GET /api/core/slam/v1/localization/pose",
                       Behaviour::httpStatus(503, Json::Value("busy")).times(1));
    std::future<ConnectionReply> reply = issue("GET", "/api/core/slam/v1/localization/pose");
    ASSERT_EQ(reply.wait_for(kHttpsReplyWait), std::future_status::ready);
    const ConnectionReply answer = reply.get();
    // An HTTP 503 is still a completed transfer, so the code is zero.
    EXPECT_FALSE(answer.code);
    // Even a zero code carries the velmaris category, so callers can compare it against `velmaris`
    // codes.
    EXPECT_EQ(&answer.code.category(), &velmaris::error_category());
    // Only the first 12 characters are compared, so the reason phrase does not matter. The body
    // check likewise covers just the six bytes of the JSON string "busy" with its quotes.
    EXPECT_EQ(answer.status.substr(0, 12), "HTTP/1.1 503");
    EXPECT_EQ(answer.body.substr(0, 6), "\"busy\"");
    EXPECT_EQ(connection_->pendingCount(), 0u);
}

TEST_F(VelmarisHttpsConnectionSimTest, AbortAllEndsPendingRequestsOnceAndLateRepliesFindNothing) {
    // Unanswered: the transfers end only by the engine's own limit, long after abortAll.
    rest_.setBehaviour("GET /api/core/slam/v1/localization/pose", Behaviour::silence());
    std::future<ConnectionReply> first = issue("GET", "/api/core/slam/v1/localization/pose");
    std::future<ConnectionReply> second = issue("GET", "/api/core/slam/v1/localization/pose");
    // Both requests are pending here because the silent route never answers.
    EXPECT_EQ(connection_->pendingCount(), 2u);
    connection_->abortAll(velmaris::make_error_code(velmaris::connection_lost));
    for (std::future<ConnectionReply>* reply : {&first, &second}) {
        // A zero wait proves `abortAll` ran both callbacks before it returned, each with the code
        // it was given and an empty status.
        ASSERT_EQ(reply->wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        const ConnectionReply answer = reply->get();
        EXPECT_EQ(answer.code, velmaris::make_error_code(velmaris::connection_lost));
        EXPECT_EQ(answer.status, "");
    }
    EXPECT_EQ(connection_->pendingCount(), 0u);
    // The transfers still end; what they hand over finds no request (a promise answered twice
    // would throw on the worker, which is logged, not fatal, so wait for the stop to drain them).
    ASSERT_TRUE(rest_.waitForRequests(2, kHttpsReplyWait));
    // This explicit stop must drain both still-running transfers before the promises go out of
    // scope. The destructor stops again afterwards.
    connection_->stop();
}

// An engine whose handler keeps what it receives, with a small bound on reply bodies.
struct RecordingHandler {
    // The engine hands each finished transfer to its handler with the id given to `send`, the
    // status line, the header lines and the body.
    void receiveComplete(boost::shared_ptr<system::util::HttpsClient<RecordingHandler>>,
                         unsigned int id, std::string& status, std::vector<std::string>& lines,
                         std::vector<unsigned char>& body);
};
// This keeps the body's size rather than its bytes, since the test checks only how many bytes
// arrived.
struct RecordedTransfer {
    unsigned int id = 0;
    std::string status;
    std::vector<std::string> lines;
    std::size_t bodyBytes = 0;
};
// The handler has no state of its own, so each transfer reports through this global. It must point
// at a live promise before any transfer completes, because the handler uses it unchecked.
std::promise<RecordedTransfer>* g_recordedTransfer = nullptr;

void RecordingHandler::receiveComplete(
    boost::shared_ptr<system::util::HttpsClient<RecordingHandler>>, unsigned int id,
    std::string& status, std::vector<std::string>& lines, std::vector<unsigned char>& body) {
    // Each promise takes exactly one transfer, so `send` is called once per promise.
    g_recordedTransfer->set_value(RecordedTransfer{id, status, lines, body.size()});
}

TEST_F(VelmarisHttpsConnectionSimTest, AReplyPastTheBodyBoundFailsTheTransfer) {
    // The second argument, 64, bounds how many body bytes a reply may carry.
    const auto engine = boost::make_shared<system::util::HttpsClient<RecordingHandler>>(
        system::util::HttpsClientConfig(true, https_test_certificates().caFile), 64);
    engine->start();
    // The engine takes a full URL, so this one is built by hand from the simulator's base and
    // port.
    const std::string url =
        baseUrl() + ":" + std::to_string(rest_.port()) + "/api/core/slam/v1/localization/pose";
    const struct {
        std::size_t bodyBytes;
        bool delivered;
    } cases[] = {{64, true}, {65, false}};
    for (const auto& c : cases) {
        rest_.setBehaviour("GET /api/core/slam/v1/localization/pose",
                           Behaviour::result(Json::Value(std::string(c.bodyBytes - 2, 'x'))));
        std::promise<RecordedTransfer> recorded;
        g_recordedTransfer = &recorded;
        // Id 7 travels with the transfer and comes back in the handler, even when the transfer
        // fails.
        ASSERT_TRUE(engine->send(7, "GET", url, {"Accept: application/json"}, {}, true));
        std::future<RecordedTransfer> future = recorded.get_future();
        ASSERT_EQ(future.wait_for(kHttpsReplyWait), std::future_status::ready);
        const RecordedTransfer transfer = future.get();
        EXPECT_EQ(transfer.id, 7u);
        if (c.delivered) {
            EXPECT_EQ(transfer.status.substr(0, 12), "HTTP/1.1 200");
            EXPECT_EQ(transfer.bodyBytes, c.bodyBytes);  // the quoted text
        } else {
            EXPECT_EQ(transfer.status, "");
            EXPECT_EQ(transfer.bodyBytes, 0u);
        }
    }
    engine->stop();
    g_recordedTransfer = nullptr;
    // Once the engine is stopped, `send` refuses the transfer and returns false.
    EXPECT_FALSE(engine->send(8, "GET", url, {}, {}, true));
}

TEST_F(VelmarisHttpsConnectionSimTest, SyncRequestUploadsOverPlainHttpOnTheCallersThread) {
    // This connection has no CA file and is never started. `syncRequest` runs the transfer on the
    // calling thread.
    const auto upload = boost::make_shared<VelmarisHttpsConnection>();
    upload->asyncConnect("http://127.0.0.1", rest_.cubePort());
    const auto request = https_request("PUT", "/service/system/cube/config");
    const std::string body = "{\"base\":{}}\n";
    request->setBody(std::vector<unsigned char>(body.begin(), body.end()));
    const boost::shared_ptr<VelmarisHttpsResponse> response =
        upload->syncRequest(request, 30000, kFollowsRedirects, kLowSpeedLimit);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->getStatus().substr(0, 12), "HTTP/1.1 200");
    ASSERT_EQ(rest_.cubeUploads().size(), 1u);
    EXPECT_EQ(rest_.cubeUploads()[0].body, body);
    EXPECT_EQ(rest_.cubeUploads()[0].method, "PUT");

    // A redirect is an answer of its own when not followed.
    rest_.setBehaviour("PUT /service/system/cube/config",
                       Behaviour::raw("HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\n"
                                      "Content-Length: 0\r\n\r\n")
                           .times(1));
    const boost::shared_ptr<VelmarisHttpsResponse> moved =
        upload->syncRequest(request, 30000, kFollowsRedirects, kLowSpeedLimit);
    ASSERT_TRUE(moved);
    // The status line comes back without its line ending.
    EXPECT_EQ(moved->getStatus(), "HTTP/1.1 301 Moved");
    EXPECT_EQ(moved->getHeaders().at("Location").getAsString(), "/elsewhere");
    // The simulator records the PUT even when it answers with the raw 301, which brings the upload
    // count to 2.
    EXPECT_EQ(rest_.cubeUploads().size(), 2u);

    // Nothing listens on the port the simulator left.
    const unsigned short closedPort = rest_.cubePort();
    rest_.stop();
    upload->asyncConnect("http://127.0.0.1", closedPort);
    EXPECT_FALSE(upload->syncRequest(request, 30000, kFollowsRedirects, kLowSpeedLimit));
}

// What a transfer's pace makes of it: silence and a stall end it within about a second,
// whatever its caller's time; bytes that keep coming keep it going past that second, up to its
// caller's time.
TEST_F(VelmarisHttpsConnectionSimTest, ATransferEndsWhenNoByteMovesOrItsCallerStopsWaiting) {
    const char* const route = "GET /api/core/slow";
    vexa::test::sim::RestStreamedReply trickle;
    // The trickle is 160 KiB in 16 KiB pieces, so 10 pieces. Each gap is a quarter of the idle
    // limit, which keeps the transfer alive.
    trickle.bodyBytes = 160 * 1024;
    trickle.fill = 't';
    trickle.pieceBytes = 16 * 1024;
    // Well inside the idle limit between pieces, and ten pieces last twice that limit.
    trickle.gap =
        std::chrono::milliseconds(system::util::detail::HttpsEngine::kIdleTimeLimitMs / 4);
    vexa::test::sim::RestStreamedReply stall;
    // The stall declares 4 MiB but stops after its first 64 KiB piece, leaving the connection open
    // and silent.
    stall.bodyBytes = 4 * 1024 * 1024;
    stall.pieceBytes = 64 * 1024;
    stall.stallAfter = 64 * 1024;
    const struct {
        const char* name;
        bool silent;
        vexa::test::sim::RestStreamedReply reply;
        unsigned long callerMs;
        bool delivered;
        double maxSeconds;
    } cases[] = {
        {"silent controller", true, {}, 30000, false, 5.0},
        {"stall after the first bytes", false, stall, 30000, false, 5.0},
        {"bytes keep coming", false, trickle, 30000, true, 25.0},
        {"bytes keep coming past the caller's time", false, trickle, 700, false, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first ensures nothing set for an earlier case stays on the route.
        rest_.clearBehaviours();
        if (c.silent) {
            rest_.setBehaviour(route, Behaviour::silence());
        } else {
            rest_.setStreamedReply(route, c.reply);
        }
        const auto start = std::chrono::steady_clock::now();
        std::future<ConnectionReply> reply = issueWithin("GET", "/api/core/slow", c.callerMs);
        // The 40 s outer wait exceeds every case's `maxSeconds`, so a hang fails this assert
        // instead of blocking the run.
        ASSERT_EQ(reply.wait_for(std::chrono::seconds(40)), std::future_status::ready);
        const ConnectionReply answer = reply.get();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %s after %.2f s\n", c.name, answer.status.empty() ? "failed" : "whole",
                    seconds);
        EXPECT_LT(seconds, c.maxSeconds);
        if (c.delivered) {
            EXPECT_EQ(answer.status, "HTTP/1.1 200 OK");
            EXPECT_EQ(answer.body.size(), c.reply.bodyBytes);
            // `npos` means every body byte is the fill character.
            EXPECT_EQ(answer.body.find_first_not_of('t'), std::string::npos);
        } else {
            EXPECT_EQ(answer.status, "");
            EXPECT_EQ(answer.body, "");
        }
    }
}

// With the transfer set full, a request waits; one whose caller stops waiting first is never
// sent, and the next one goes once a place comes free. The set stays full, whatever the machine's
// pace, until long after the first caller gave up: its transfers trickle in bytes well inside
// the idle limit, and end by their callers' time, twenty times the first caller's.
TEST_F(VelmarisHttpsConnectionSimTest, AQueuedRequestWhoseCallerGaveUpIsNeverSent) {
    constexpr unsigned long kGivenUpMs = 100;
    // The occupied transfers get 2000 ms against the given-up caller's 100 ms.
    constexpr unsigned long kOccupiedMs = 20 * kGivenUpMs;
    vexa::test::sim::RestStreamedReply trickle;
    // At 1 KiB per piece, 64 MiB is 65536 pieces. With a quarter of the idle limit between pieces,
    // these replies outlast 2000 ms by far, so only their callers' time ends them.
    trickle.bodyBytes = 64 * 1024 * 1024;
    trickle.pieceBytes = 1024;
    trickle.gap =
        std::chrono::milliseconds(system::util::detail::HttpsEngine::kIdleTimeLimitMs / 4);
    rest_.setStreamedReply("GET /api/core/occupied", trickle);
    std::vector<std::future<ConnectionReply>> occupied;
    for (std::size_t i = 0; i < system::util::detail::HttpsEngine::kMaxRunningTransfers; ++i) {
        occupied.push_back(issueWithin("GET", "/api/core/occupied", kOccupiedMs));
    }
    // Waiting until the simulator has seen every occupying request ensures the transfer set is
    // full before the next two are queued.
    ASSERT_TRUE(rest_.waitForRequests(occupied.size(), kHttpsReplyWait));
    std::future<ConnectionReply> given_up = issueWithin("GET", "/api/core/given-up", kGivenUpMs);
    std::future<ConnectionReply> next = issue("GET", "/api/core/next");

    ASSERT_EQ(given_up.wait_for(kHttpsReplyWait), std::future_status::ready);
    EXPECT_EQ(given_up.get().status, "");
    ASSERT_EQ(next.wait_for(kHttpsReplyWait), std::future_status::ready);
    // The 404 shows `next` reached the controller and got its answer once a place came free.
    EXPECT_EQ(next.get().status.substr(0, 12), "HTTP/1.1 404");
    for (std::future<ConnectionReply>& reply : occupied) {
        ASSERT_EQ(reply.wait_for(kHttpsReplyWait), std::future_status::ready);
        // An empty status means the caller's 2000 ms ended the transfer.
        EXPECT_EQ(reply.get().status, "");
    }
    std::vector<std::string> targets;
    for (const vexa::test::sim::RestRequest& request : rest_.requests()) {
        targets.push_back(request.target);
    }
    // The recorded targets show the given-up request was never written, and `next` was written
    // exactly once.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/api/core/given-up"), 0);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/api/core/next"), 1);
    // A caller that waits no time at all is answered at once, before anything is sent.
    std::future<ConnectionReply> at_once = issueWithin("GET", "/api/core/never", 0);
    // With a zero time limit, the callback has already run before `issueWithin` returns.
    ASSERT_EQ(at_once.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(at_once.get().status, "");
}

TEST_F(VelmarisHttpsConnectionSimTest, LogsEachHandOverAndATransferHandleThatCannotBeMade) {
    vexa::test::LogCapture log(
        {"vexa.system.util.HttpsClient", "vexa.robot_platforms.detail.VelmarisHttpsConnection"});
    std::future<ConnectionReply> first = issue("GET", "/api/core/slam/v1/localization/pose");
    std::future<ConnectionReply> second = issue("GET", "/api/core/slam/v1/localization/pose");
    ASSERT_EQ(first.wait_for(kHttpsReplyWait), std::future_status::ready);
    ASSERT_EQ(second.wait_for(kHttpsReplyWait), std::future_status::ready);
    int handOvers = 0;
    for (const vexa::test::CapturedLog& record : log.records()) {
        if (record.message == "receiveComplete") {
            // Each hand-over is logged at debug level under the message "receiveComplete", one per
            // completed request.
            EXPECT_EQ(record.level, system::util::debug);
            ++handOvers;
        }
    }
    EXPECT_EQ(handOvers, 2);

    const auto upload = boost::make_shared<VelmarisHttpsConnection>();
    upload->asyncConnect("http://127.0.0.1", rest_.cubePort());
    // This forces the next easy-handle creation to fail.
    g_failEasyHandles = true;
    const boost::shared_ptr<VelmarisHttpsResponse> response =
        upload->syncRequest(https_request("PUT", "/service/system/cube/config"), 30000,
                            kFollowsRedirects, kLowSpeedLimit);
    // The flag is global, so it is cleared right after the call and before any check. Other
    // transfers in the process, including the fixture's, can then still make handles.
    g_failEasyHandles = false;
    EXPECT_FALSE(response);
    std::vector<std::string> warnings;
    for (const vexa::test::CapturedLog& record : log.records()) {
        // Only records at warn level or above are collected. The single expected one names the
        // method and resource of the request that had no handle.
        if (record.level >= system::util::warn) {
            warnings.push_back(record.message);
        }
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "PUT /service/system/cube/config failed, create curl handle error"}));
    // Without a handle, nothing reached the simulator.
    EXPECT_TRUE(rest_.cubeUploads().empty());
}

}  // namespace
}  // namespace vexa::robot_platforms::test
