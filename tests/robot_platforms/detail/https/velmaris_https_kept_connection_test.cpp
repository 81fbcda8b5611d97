// Kept connections to a controller that sends what no request asked for. A reply written twice (a
// request handler that answers twice) whose second copy lands while the connection is idle is
// taken by no later request: each request gets its own answer, whatever its method, reaches the
// controller once, and the connection that held the copy is closed. TLS records that carry no
// application data (a key update, a session ticket) leave the connection in use; application
// bytes, a close or an error behind them still cost it. A GET sent again after a kept connection
// answered it with no reply carries only the reply of its new attempt.
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "sim/detail/wire_forms.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/util/https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"

namespace vexa::robot_platforms::test {
namespace {

using detail::HttpHeaders;
using detail::VelmarisHttpsConnection;
using detail::VelmarisHttpsRequest;
using detail::VelmarisHttpsResponse;
using vexa::test::sim::Behaviour;
using vexa::test::sim::RestIdleWrite;
using vexa::test::sim::RestIdleWrites;
using vexa::test::sim::RestStreamedReply;

// What one request's completion received.
struct KeptConnectionReply {
    bool completed = false;
    std::string status;
    HttpHeaders headers;
    std::string body;
};

class VelmarisHttpsKeptConnectionTest : public HttpsSimTest {
protected:
    VelmarisHttpsKeptConnectionTest()
        : connection_(
              boost::make_shared<VelmarisHttpsConnection>(https_test_certificates().caFile)) {
        connection_->asyncConnect(baseUrl(), rest_.port());
        connection_->start();
        // Every reply names the request it answers.
        rest_.setDefaultBehaviour(
            Behaviour::compute([](const vexa::test::sim::RecordedRequest& request) {
                Json::Value answer;
                answer["answers"] = request.command;
                return answer;
            }));
    }
    ~VelmarisHttpsKeptConnectionTest() override { connection_->stop(); }

    // Sends one request (with a small JSON body unless a GET) and waits for its completion.
    KeptConnectionReply request(const std::string& method, const std::string& resource) {
        const auto request = boost::make_shared<VelmarisHttpsRequest>(method, resource);
        if (method != "GET") {
            const std::string body = "{\"sent\":\"" + resource + "\"}";
            request->setBody(std::vector<unsigned char>(body.begin(), body.end()));
        }
        const auto promise = std::make_shared<std::promise<KeptConnectionReply>>();
        connection_->asyncRequest(
            request,
            [promise](const boost::system::error_code&, const VelmarisHttpsRequest&,
                      const VelmarisHttpsResponse& response) {
                promise->set_value(KeptConnectionReply{
                    true, response.getStatus(), response.getHeaders(),
                    std::string(response.getBody().begin(), response.getBody().end())});
            },
            true);
        std::future<KeptConnectionReply> reply = promise->get_future();
        if (reply.wait_for(kHttpsReplyWait) != std::future_status::ready) {
            return KeptConnectionReply();
        }
        return reply.get();
    }

    // The request a reply answers, as the controller names it ("" for a reply that names none).
    static std::string answered(const KeptConnectionReply& reply) {
        Json::Value body;
        if (!vexa::test::sim::detail::parse_json(reply.body, body) || !body.isObject()) {
            return std::string();
        }
        return body["answers"].asString();
    }

    // How a run of requests against idle writes went.
    struct IdleWriteRun {
        int requests = 0;
        // Requests whose completion brought another request's answer, or none.
        int misanswered = 0;
        // Connections the run opened.
        std::size_t connections = 0;
    };

    // Sends one request of each of `methods` in turn while the controller writes while idle as
    // `writes` says. After a reply that such a write follows, the next request waits until its
    // bytes lie in the client's socket: they then arrive on an idle connection, never after a
    // request was written. With `costsTheConnection`, each such write closes its connection and
    // the next request goes out on a new one; otherwise every request stays on the connection.
    IdleWriteRun runAgainstIdleWrites(const RestIdleWrites& writes,
                                      const std::vector<std::string>& methods,
                                      bool costsTheConnection = true) {
        rest_.setIdleWrites(writes);
        rest_.clearRequests();
        const std::size_t connectionsBefore = rest_.connectionCount();
        std::size_t newConnections = connected_ ? 0 : 1;
        connected_ = true;
        std::size_t written = rest_.idleWriteCount();
        std::size_t lastConnection = 0;
        IdleWriteRun run;
        for (const std::string& method : methods) {
            newConnections += followsIdleWrite_ && costsTheConnection ? 1 : 0;
            const std::string resource = "/api/core/test/echo?n=" + std::to_string(run.requests);
            const KeptConnectionReply reply = request(method, resource);
            const std::string expected = method + " " + resource;
            EXPECT_EQ(answered(reply), expected) << "status \"" << reply.status << "\"";
            run.misanswered += answered(reply) == expected ? 0 : 1;
            const std::size_t connection = lastRequestConnection();
            followsIdleWrite_ = writes.firstReplyOfEachConnection
                                    ? connection != lastConnection
                                    : run.requests % writes.every == 0;
            lastConnection = connection;
            ++run.requests;
            if (followsIdleWrite_) {
                EXPECT_TRUE(rest_.waitForIdleWrites(++written, kHttpsReplyWait));
            }
        }
        run.connections = rest_.connectionCount() - connectionsBefore;
        // Each reached the controller once: none was written on a connection that could not
        // carry it.
        EXPECT_EQ(rest_.requests().size(), methods.size());
        EXPECT_EQ(run.connections, newConnections);
        // And each connection given up was closed.
        EXPECT_TRUE(rest_.waitForOpenConnections(1, kHttpsReplyWait));
        return run;
    }

    // The connection of the controller that carried the last request; 0 when none did.
    std::size_t lastRequestConnection() const {
        const std::vector<vexa::test::sim::RestRequest> requests = rest_.requests();
        return requests.empty() ? 0 : requests.back().connection;
    }

    boost::shared_ptr<VelmarisHttpsConnection> connection_;
    // Ends the connection to the controller and starts one anew, which has sent nothing yet.
    void reconnect() {
        connection_->stop();
        connection_ = boost::make_shared<VelmarisHttpsConnection>(https_test_certificates().caFile);
        connection_->asyncConnect(baseUrl(), rest_.port());
        connection_->start();
        connected_ = false;
        followsIdleWrite_ = false;
    }

    // A request has gone out on the connection.
    bool connected_ = false;
    // An idle write followed the last reply: its bytes lie on the connection.
    bool followsIdleWrite_ = false;
};

TEST_F(VelmarisHttpsKeptConnectionTest, RepliesSentTwiceAreTakenByNoLaterRequest) {
    const std::vector<std::string> sixGets(6, "GET");
    const struct {
        const char* name;
        unsigned every;
        std::vector<std::string> methods;
    } rows[] = {
        {"every reply doubled, six GETs", 1, sixGets},
        {"every third reply doubled, six GETs", 3, sixGets},
        {"a POST after a doubled reply", 1, {"GET", "POST"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IdleWriteRun run = runAgainstIdleWrites(
            RestIdleWrites{RestIdleWrite::replyAgain, row.every, std::chrono::milliseconds(200)},
            row.methods);
        std::printf("%s: %d of %d requests got another request's answer\n", row.name,
                    run.misanswered, run.requests);
    }
}

// The same over timings (the second copy at once, as the honest reply's body is still read, or
// later), spacings of the doubled replies and mixed methods, drawn from fixed seeds.
TEST_F(VelmarisHttpsKeptConnectionTest, NoRequestTakesAReplySentTwiceWhateverItsTimingOrMethod) {
    const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};
    constexpr int kRequestsPerRun = 8;
    int runs = 0;
    int misanswered = 0;
    for (const int afterMs : {0, 5, 50}) {
        for (const unsigned every : {1u, 2u, 3u}) {
            std::mt19937 rng(static_cast<unsigned>(afterMs * 10 + every));
            std::vector<std::string> methods;
            for (int i = 0; i < kRequestsPerRun; ++i) {
                methods.push_back(kMethods[rng() % 4]);
            }
            SCOPED_TRACE("second copy after " + std::to_string(afterMs) + " ms, every " +
                         std::to_string(every) + ". reply doubled");
            misanswered += runAgainstIdleWrites(RestIdleWrites{RestIdleWrite::replyAgain, every,
                                                               std::chrono::milliseconds(afterMs)},
                                                methods)
                               .misanswered;
            ++runs;
        }
    }
    std::printf("%d runs of %d requests: %d got another request's answer\n", runs, kRequestsPerRun,
                misanswered);
}

// A TLS 1.3 controller whose TLS library writes records of its own on idle connections: key
// updates and session tickets carry no application data, and twenty GETs share one connection,
// each with its own reply. Application bytes, bytes that are no TLS record, or the end of the
// stream behind such a record still cost the connection.
TEST_F(VelmarisHttpsKeptConnectionTest, TlsRecordsWithoutApplicationDataKeepTheConnection) {
    const auto after = [](int ms) { return std::chrono::milliseconds(ms); };
    // Twenty GETs where the connection is to be kept, six where each record costs it.
    constexpr int kKept = 20;
    constexpr int kCostly = 6;
    const struct {
        const char* name;
        RestIdleWrites writes;
        int gets;
    } rows[] = {
        {"key update 50 ms after every reply", {RestIdleWrite::keyUpdate, 1, after(50)}, kKept},
        {"key update at once after every reply", {RestIdleWrite::keyUpdate, 1, after(0)}, kKept},
        {"key update after each connection's first reply",
         {RestIdleWrite::keyUpdate, 1, after(50), true},
         kKept},
        {"key update asking for the client's, after every reply",
         {RestIdleWrite::keyUpdateRequested, 1, after(5)},
         kKept},
        {"session ticket after every reply", {RestIdleWrite::sessionTicket, 1, after(5)}, kKept},
        {"key update, then the reply again",
         {RestIdleWrite::keyUpdateThenReplyAgain, 1, after(5)},
         kCostly},
        {"key update, then bytes that are no TLS record",
         {RestIdleWrite::keyUpdateThenNoise, 1, after(5)},
         kCostly},
        {"key update, then the end of the stream",
         {RestIdleWrite::keyUpdateThenEnd, 1, after(5)},
         kCostly},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts on a connection of its own.
        reconnect();
        ASSERT_TRUE(rest_.waitForOpenConnections(0, kHttpsReplyWait));
        const IdleWriteRun run = runAgainstIdleWrites(
            row.writes, std::vector<std::string>(row.gets, "GET"), row.gets == kCostly);
        std::printf("%s: %zu connections for %d GETs, %d got another request's answer\n", row.name,
                    run.connections, run.requests, run.misanswered);
    }
}

// Seeded controller scenarios over every kind of idle write, its timing (at once, as the reply's
// last bytes are still read, or later), how often it comes, and mixed methods: each request gets
// its own reply and reaches the controller once, and only writes that carry more than TLS
// records of the library's own cost a connection.
TEST_F(VelmarisHttpsKeptConnectionTest, EveryIdleWriteCostsAConnectionExactlyWhenItCarriesMore) {
    const struct {
        const char* name;
        RestIdleWrite what;
        bool costsTheConnection;
    } kinds[] = {
        {"the reply again", RestIdleWrite::replyAgain, true},
        {"key update", RestIdleWrite::keyUpdate, false},
        {"key update asking for the client's", RestIdleWrite::keyUpdateRequested, false},
        {"session ticket", RestIdleWrite::sessionTicket, false},
        {"key update, the reply again", RestIdleWrite::keyUpdateThenReplyAgain, true},
        {"key update, no TLS record", RestIdleWrite::keyUpdateThenNoise, true},
        {"key update, end of stream", RestIdleWrite::keyUpdateThenEnd, true},
    };
    const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};
    const int kAfterMs[] = {0, 5, 50};
    constexpr unsigned kScenarios = 16;
    constexpr int kRequestsPerScenario = 8;
    int misanswered = 0;
    std::size_t connections = 0;
    for (unsigned seed = 1; seed <= kScenarios; ++seed) {
        std::mt19937 rng(seed);
        const auto& kind = kinds[rng() % (sizeof(kinds) / sizeof(kinds[0]))];
        RestIdleWrites writes{kind.what, 1 + static_cast<unsigned>(rng() % 3),
                              std::chrono::milliseconds(kAfterMs[rng() % 3])};
        writes.firstReplyOfEachConnection = rng() % 4 == 0;
        std::vector<std::string> methods;
        for (int i = 0; i < kRequestsPerScenario; ++i) {
            methods.push_back(kMethods[rng() % 4]);
        }
        const std::string scenario = "seed " + std::to_string(seed) + ": " + kind.name + " " +
                                     std::to_string(writes.after.count()) + " ms after " +
                                     (writes.firstReplyOfEachConnection
                                          ? std::string("each connection's first reply")
                                          : "1 in " + std::to_string(writes.every) + " replies");
        SCOPED_TRACE(scenario);
        reconnect();
        ASSERT_TRUE(rest_.waitForOpenConnections(0, kHttpsReplyWait));
        const IdleWriteRun run = runAgainstIdleWrites(writes, methods, kind.costsTheConnection);
        std::printf("%s: %zu connections for %d requests\n", scenario.c_str(), run.connections,
                    run.requests);
        misanswered += run.misanswered;
        connections += run.connections;
    }
    std::printf("%u scenarios of %d requests: %d got another request's answer, %zu connections\n",
                kScenarios, kRequestsPerScenario, misanswered, connections);
}

// A reply that declares less than it sends, whose rest (an interim header block, then bytes that
// are no reply) arrives once the next GET was written on its connection: the GET is sent again on
// a new connection, and its reply holds only what the new attempt received, header lines and
// header byte count alike.
TEST_F(VelmarisHttpsKeptConnectionTest, AGetSentAgainCarriesOnlyTheReplyOfItsNewAttempt) {
    const std::string interimHead = "HTTP/1.1 100 Continue\r\nX-Stale: from the rest\r\n";
    const std::string notAReply = "not a reply\r\n\r\n";
    // Header lines filling the interim block up to `bytes`.
    const auto interimBlock = [&interimHead](std::size_t bytes) {
        std::string block = interimHead;
        const std::string line = "X-Stale-Filler: " + std::string(1000, 'f') + "\r\n";
        while (block.size() + line.size() + 2 <= bytes) {
            block += line;
        }
        block += "X-Stale-Last: " + std::string(bytes - block.size() - 16, 'l') + "\r\n\r\n";
        return block;
    };
    const struct {
        const char* name;
        std::string interim;
    } rows[] = {
        {"a short interim block", interimHead + "\r\n"},
        // With the new reply's header block the two pass the engine's bound on header bytes.
        {"an interim block just under the header bound",
         interimBlock(system::util::detail::HttpsEngine::kMaxHeaderBytes - 16)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LT(row.interim.size(), system::util::detail::HttpsEngine::kMaxHeaderBytes);
        const std::string rest = row.interim + notAReply;
        RestStreamedReply lying;
        lying.pieceBytes = rest.size();
        lying.declaredBytes = rest.size();
        lying.bodyBytes = 2 * rest.size();
        lying.head = std::string(rest.size(), 'x') + rest;
        // The rest comes once the next GET was written, however slow the machine.
        lying.restAfterNextRequest = true;
        rest_.setStreamedReply("GET /api/core/test/lying", lying);

        EXPECT_EQ(request("GET", "/api/core/test/lying").body, std::string(rest.size(), 'x'));
        const KeptConnectionReply reply = request("GET", "/api/core/test/echo");
        EXPECT_EQ(reply.status, "HTTP/1.1 200 OK");
        EXPECT_EQ(answered(reply), "GET /api/core/test/echo");
        for (const auto& header : reply.headers) {
            EXPECT_EQ(header.first.find("X-Stale"), std::string::npos) << header.first;
        }
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::test
