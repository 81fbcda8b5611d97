// The line-protocol connection over real loopback sockets against the simulated controller:
// request ids, the pending table, status replies, framing of what arrives, connection failures,
// closing, and the connection's own limits (request expiry, the frame size cap).
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include "sim/controller_sim.h"
#include "support/log_capture.h"
#include "support/robot_platforms/sim_connection.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_log_text.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::detail {
namespace {

using robot_platforms::test::await;
using robot_platforms::test::issue;
using robot_platforms::test::Reply;
using std::chrono::milliseconds;
using vexa::test::sim::Behaviour;
using vexa::test::sim::ControllerSim;
using vexa::test::sim::RecordedRequest;

boost::system::error_code platform_code(velmaris::errc value) {
    return velmaris::make_error_code(value);
}

class VelmarisTcpConnectionTest : public robot_platforms::test::SimConnectionTest {};

TEST_F(VelmarisTcpConnectionTest, RequestsIssuedBeforeTheConnectAreSentOnceConnected) {
    sim_.state().setPose({1.5, -2.0});
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < 3; ++i) {
        replies.push_back(issue(*connection_, "getpose"));
    }
    EXPECT_EQ(replies[0].wait_for(milliseconds(20)), std::future_status::timeout);

    ASSERT_FALSE(connect());
    for (std::future<Reply>& future : replies) {
        const Reply reply = await(future);
        EXPECT_FALSE(reply.error);
        EXPECT_EQ(reply.body["x"].asDouble(), 1.5);
        EXPECT_EQ(reply.body["y"].asDouble(), -2.0);
    }
    for (const RecordedRequest& request : sim_.requests()) {
        EXPECT_TRUE(request.canonical) << request.frame;
    }
}

TEST_F(VelmarisTcpConnectionTest,
       ConsecutiveRequestsCarryConsecutiveIdsStartingAtAMultipleOf65536) {
    ASSERT_FALSE(connect());
    std::future<Reply> first = issue(*connection_, "getpose");
    std::future<Reply> second = issue(*connection_, "getlocation");
    const Reply firstReply = await(first);
    const Reply secondReply = await(second);

    const std::vector<RecordedRequest> requests = sim_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestId & 0xffffu, 0u);
    EXPECT_EQ(requests[1].requestId, requests[0].requestId + 1);
    EXPECT_EQ(firstReply.responseId, requests[0].requestId);
    EXPECT_EQ(secondReply.responseId, requests[1].requestId);
}

TEST_F(VelmarisTcpConnectionTest, RepliesMayOvertakeEachOtherAndAreMatchedById) {
    sim_.state().setPose({3.0, 4.0});
    sim_.setBehaviour("getpose", Behaviour::delay(milliseconds(50)));
    ASSERT_FALSE(connect());
    std::future<Reply> slow = issue(*connection_, "getpose");
    sim_.setBehaviour("getlocation", Behaviour::result(Json::Value("fast")));
    std::future<Reply> fastest = issue(*connection_, "getlocation");

    EXPECT_EQ(await(fastest).body.asString(), "fast");
    EXPECT_EQ(slow.wait_for(milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(await(slow).body["x"].asDouble(), 3.0);
}

TEST_F(VelmarisTcpConnectionTest, StatusRepliesBecomeErrorCodesInThePlatformCategory) {
    struct Row {
        Json::Value result;
        int expected;
    };
    const auto status = [](Json::Value code, const std::string& codestr) {
        Json::Value value;
        value["code"] = code;
        value["codestr"] = codestr;
        return value;
    };
    Json::Value codestrOnly;
    codestrOnly["codestr"] = "operation_fail";
    const std::vector<Row> rows = {
        {status(0u, "done"), 0},
        {status(0u, "unauthorized"), velmaris::unauthorized_request},
        {status(0u, "path_find_fail"), velmaris::path_find_fail},
        {status(0u, "unsupported_command"), velmaris::unsupported_command},
        {status(0u, "invalid_arguments"), velmaris::invalid_arguments},
        {status(0u, "out_of_resource"), velmaris::out_of_resource},
        {status(0u, "operation_fail"), velmaris::operation_fail},
        {status(0u, "Done"), -1},
        {status(0u, "something_else"), -1},
        // A non-zero code is a success whatever the text; so is a status without its code.
        {status(3u, "operation_fail"), 0},
        {codestrOnly, 0},
        // A code that is no unsigned number makes the reply illegal; its request still ends.
        {status("0", "done"), velmaris::parse_invalid},
        {status(-1, "done"), velmaris::parse_invalid},
    };
    ASSERT_FALSE(connect());
    for (const Row& row : rows) {
        sim_.setBehaviour("getpose", Behaviour::result(row.result));
        std::future<Reply> future = issue(*connection_, "getpose");
        const Reply reply = await(future);
        EXPECT_EQ(reply.error.value(), row.expected) << row.result.toStyledString();
        if (row.expected != 0) {
            EXPECT_EQ(reply.error.category(), velmaris::error_category());
        }
        // The callback sees the reply as received.
        EXPECT_EQ(system::util::to_compact_json_text(reply.body),
                  system::util::to_compact_json_text(row.result));
    }
}

// Replies cut and gathered in every way the byte stream allows reach their requests intact.
TEST_F(VelmarisTcpConnectionTest, FramesAreCutAtTheSeparatorWhateverTheReadsAre) {
    struct Row {
        const char* name;
        Behaviour behaviour;
        int requests;
    };
    const std::vector<Row> rows = {
        {"split inside the JSON", Behaviour::normal().splitAt({7, 20}), 1},
        {"split inside the separator", Behaviour::normal().splitAt({-2}), 1},
        {"split before the separator", Behaviour::normal().splitAt({-4}), 1},
        {"split after each byte of the separator", Behaviour::normal().splitAt({-3, -2, -1}), 1},
        {"three frames in one write", Behaviour::normal().batched(3), 3},
    };
    sim_.state().setPose({7.0, 8.0});
    ASSERT_FALSE(connect());
    for (const Row& row : rows) {
        sim_.setBehaviour("getpose", row.behaviour);
        std::vector<std::future<Reply>> replies;
        for (int i = 0; i < row.requests; ++i) {
            replies.push_back(issue(*connection_, "getpose"));
        }
        for (std::future<Reply>& future : replies) {
            const Reply reply = await(future);
            EXPECT_FALSE(reply.error) << row.name;
            EXPECT_EQ(reply.body["x"].asDouble(), 7.0) << row.name;
        }
    }
}

// What cannot be matched to a request is dropped; the connection goes on, and the request it
// should have answered ends with its time-out.
TEST_F(VelmarisTcpConnectionTest, UnusableRepliesAreDroppedAndTheConnectionGoesOn) {
    struct Row {
        const char* name;
        Behaviour behaviour;
    };
    const std::vector<Row> rows = {
        {"garbage", Behaviour::garbage()},
        {"empty frame", Behaviour::raw("\r\n\r\n")},
        {"unknown id", Behaviour::unknownId()},
        {"no result", Behaviour::raw("{\"request_id\":1}\r\n\r\n")},
        {"null result", Behaviour::result(Json::Value())},
        {"id as text", Behaviour::raw("{\"request_id\":\"1\",\"result\":1}\r\n\r\n")},
        {"negative id", Behaviour::raw("{\"request_id\":-1,\"result\":1}\r\n\r\n")},
        {"id beyond 32 bits", Behaviour::raw("{\"request_id\":4294967296,\"result\":1}\r\n\r\n")},
        {"not an object", Behaviour::raw("[1,2,3]\r\n\r\n")},
        {"a bare number", Behaviour::raw("17\r\n\r\n")},
    };
    ASSERT_FALSE(connect());
    for (const Row& row : rows) {
        sim_.setBehaviour("getlocation", row.behaviour);
        std::future<Reply> lost = issue(*connection_, "getlocation", Json::Value(), 100);
        EXPECT_EQ(await(lost).error, platform_code(velmaris::connection_timeout)) << row.name;

        std::future<Reply> next = issue(*connection_, "getpose");
        EXPECT_FALSE(await(next).error) << row.name;
    }
}

// A frame the socket cannot take at once is finished by the worker; what is queued meanwhile
// follows it, in order and intact. Writing, sending and parsing 16 MiB take long in a sanitizer
// build, so both requests have the normal time-out and the controller's record is awaited first.
TEST_F(VelmarisTcpConnectionTest, AFrameLargerThanTheSocketCanTakeAtOnceArrivesWhole) {
    const std::string data(16u << 20, 'd');
    ASSERT_FALSE(connect());
    Json::Value args;
    args["topic"] = "sensors/obstacle_map";
    args["datatype"] = "map";
    args["data"] = data;
    const unsigned long timeoutMs = VelmarisTcpConnection::kDefaultRequestTimeoutMs;
    std::future<Reply> large = issue(*connection_, "publishsensordata", args, timeoutMs);
    std::future<Reply> small = issue(*connection_, "getpose", Json::Value(), timeoutMs);
    ASSERT_TRUE(sim_.waitForRequests(2, milliseconds(timeoutMs)));
    EXPECT_FALSE(await(large).error);
    EXPECT_FALSE(await(small).error);
    const std::vector<RecordedRequest> requests = robot_platforms::test::callers_requests(sim_);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].args["data"].asString(), data);
    EXPECT_TRUE(requests[0].canonical);
    EXPECT_EQ(requests[1].command, "getpose");
}

TEST_F(VelmarisTcpConnectionTest, ARepeatedReplyCompletesItsRequestOnce) {
    sim_.setBehaviour("getpose", Behaviour::normal().duplicated());
    ASSERT_FALSE(connect());
    int calls = 0;
    std::promise<void> first;
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest("getpose"));
    connection_->asyncRequest(request, [&](const boost::system::error_code&,
                                           const VelmarisTcpRequest&, const VelmarisTcpResponse&) {
        if (++calls == 1) {
            first.set_value();
        }
    });
    first.get_future().wait_for(robot_platforms::test::kReplyWait);
    // A request issued after the duplicate was written is answered after it.
    std::future<Reply> next = issue(*connection_, "getlocation");
    await(next);
    EXPECT_EQ(calls, 1);
}

TEST_F(VelmarisTcpConnectionTest, ARefusedConnectFailsTheConnectThePendingAndEveryLaterRequest) {
    sim_.stop();
    std::future<Reply> early = issue(*connection_, "getpose");
    const boost::system::error_code refused = connect();
    EXPECT_EQ(refused, boost::asio::error::connection_refused);
    EXPECT_EQ(await(early).error, refused);

    std::future<Reply> late = issue(*connection_, "getpose");
    ASSERT_EQ(late.wait_for(milliseconds(0)), std::future_status::ready);
    const Reply lateReply = late.get();
    EXPECT_EQ(lateReply.error, refused);
    EXPECT_EQ(lateReply.thread, std::this_thread::get_id());
}

TEST_F(VelmarisTcpConnectionTest, ASecondConnectIsAnsweredAtOnceWithAlreadyConnected) {
    ASSERT_FALSE(connect());
    std::future<boost::system::error_code> again =
        robot_platforms::test::connect(*connection_, port_);
    ASSERT_EQ(again.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(again.get(), platform_code(velmaris::already_connected));
    EXPECT_TRUE(sim_.waitForConnections(1, milliseconds(1000)));
    EXPECT_EQ(sim_.connectionCount(), 1u);
}

TEST_F(VelmarisTcpConnectionTest, ASecondConnectAfterAFailureIsAnsweredWithAlreadyConnected) {
    sim_.stop();
    ASSERT_TRUE(connect());
    std::future<boost::system::error_code> again =
        robot_platforms::test::connect(*connection_, port_);
    ASSERT_EQ(again.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(again.get(), platform_code(velmaris::already_connected));
}

TEST_F(VelmarisTcpConnectionTest, StopAbortsThePendingRequestsOnTheWorkerAndLaterOnesAtOnce) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    ASSERT_FALSE(connect());
    std::future<Reply> first = issue(*connection_, "getpose");
    std::future<Reply> second = issue(*connection_, "getpose");
    ASSERT_TRUE(sim_.waitForRequests(2, milliseconds(5000)));

    connection_->stop();
    for (std::future<Reply>* future : {&first, &second}) {
        const Reply reply = await(*future);
        EXPECT_EQ(reply.error, boost::asio::error::operation_aborted);
        EXPECT_NE(reply.thread, std::this_thread::get_id());
        EXPECT_EQ(reply.responseId, 0u);
        EXPECT_TRUE(reply.body.isNull());
    }
    std::future<Reply> late = issue(*connection_, "getpose");
    ASSERT_EQ(late.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(late.get().error, boost::asio::error::operation_aborted);
}

TEST_F(VelmarisTcpConnectionTest, APeerThatClosesFailsThePendingRequestsWithEndOfStream) {
    sim_.setBehaviour("getpose", Behaviour::close());
    ASSERT_FALSE(connect());
    std::future<Reply> pending = issue(*connection_, "getpose");
    EXPECT_EQ(await(pending).error, boost::asio::error::eof);
    // The worker ran dry by itself.
    connection_->join();
}

TEST_F(VelmarisTcpConnectionTest, APeerThatResetsFailsThePendingRequestsWithConnectionReset) {
    sim_.setBehaviour("getpose", Behaviour::reset());
    ASSERT_FALSE(connect());
    std::future<Reply> pending = issue(*connection_, "getpose");
    EXPECT_EQ(await(pending).error, boost::asio::error::connection_reset);
    connection_->join();
}

TEST_F(VelmarisTcpConnectionTest, AStopBeforeTheWorkerRunsLeavesNothingToConnect) {
    std::future<Reply> pending = issue(*connection_, "getpose");
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    std::future<boost::system::error_code> connected = promise->get_future();
    connection_->asyncConnect("127.0.0.1", port_, [promise](const boost::system::error_code& e) {
        promise->set_value(e);
    });
    connection_->stop();
    connection_->start();

    EXPECT_EQ(await(connected), boost::asio::error::operation_aborted);
    EXPECT_EQ(await(pending).error, boost::asio::error::operation_aborted);
    connection_->join();
    EXPECT_EQ(sim_.connectionCount(), 0u);
}

TEST_F(VelmarisTcpConnectionTest, ARequestWithoutReplyExpiresWithConnectionTimeout) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    ASSERT_FALSE(connect());
    const auto started = std::chrono::steady_clock::now();
    std::future<Reply> lost = issue(*connection_, "getpose", Json::Value(), 80);
    std::future<Reply> later = issue(*connection_, "getpose", Json::Value(), 5000);
    const Reply reply = await(lost);
    EXPECT_EQ(reply.error, platform_code(velmaris::connection_timeout));
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(80));
    EXPECT_NE(reply.thread, std::this_thread::get_id());
    // The other request keeps waiting for its own time-out.
    EXPECT_EQ(later.wait_for(milliseconds(50)), std::future_status::timeout);
}

// A controller that streams bytes without ever ending a frame must not exhaust the client's memory.
TEST_F(VelmarisTcpConnectionTest, AFrameBeyondTheSizeCapEndsTheConnection) {
    // The default cap works the same way, but filling 256 MiB makes a slow test.
    const std::size_t cap = 1 << 20;
    connection_->setMaxFrameBytes(cap);
    sim_.setBehaviour("getpose", Behaviour::silence());
    ASSERT_FALSE(connect());
    std::future<Reply> pending = issue(*connection_, "getpose");
    ASSERT_TRUE(sim_.waitForRequests(1, milliseconds(5000)));
    sim_.sendRaw(std::string(cap / 2, 'x'));
    sim_.sendRaw("\r\n\r\n" + std::string(cap + 1, 'x'));
    EXPECT_EQ(await(pending).error, boost::asio::error::message_size);
    connection_->join();
}

// A reply of many small values costs far more memory parsed than as text; one with more values
// than the limit is refused before parsing. Only its request fails, and as the frame was cut at
// its separator, the connection carries on.
TEST_F(VelmarisTcpConnectionTest, AReplyWithTooManyValuesFailsOnlyItsRequest) {
    struct Row {
        const char* name;
        std::size_t limit;  // 0: the default
        std::size_t numbers;
        boost::system::error_code expected;
    };
    // The reply is {"request_id":id,"result":[0,...]}: the object, the id and the array are
    // three values besides the numbers.
    const std::size_t kDefault = kDefaultMaxReplyValues;
    const std::vector<Row> rows = {
        {"at a small limit", 1000, 997, boost::system::error_code()},
        {"one past a small limit", 1000, 998, platform_code(velmaris::parse_invalid)},
        {"one past the default limit", 0, kDefault - 2, platform_code(velmaris::parse_invalid)},
    };
    for (const Row& row : rows) {
        const auto connection = boost::make_shared<VelmarisTcpConnection>();
        if (row.limit != 0) {
            connection->setMaxReplyValues(row.limit);
        }
        std::future<boost::system::error_code> connected =
            robot_platforms::test::connect(*connection, port_);
        ASSERT_FALSE(await(connected)) << row.name;
        sim_.clearRequests();
        sim_.setBehaviour("getmapkinds", Behaviour::silence().times(1));
        std::future<Reply> large = issue(*connection, "getmapkinds");
        ASSERT_TRUE(sim_.waitForRequests(1, milliseconds(5000))) << row.name;
        std::string numbers(2 * row.numbers - 1, ',');
        for (std::size_t i = 0; i < numbers.size(); i += 2) {
            numbers[i] = '0';
        }
        sim_.sendRaw("{\"request_id\":" + std::to_string(sim_.requests()[0].requestId) +
                     ",\"result\":[" + numbers + "]}\r\n\r\n");
        const Reply reply = await(large);
        EXPECT_EQ(reply.error, row.expected) << row.name;
        EXPECT_EQ(reply.body.size(), row.expected ? 0u : row.numbers) << row.name;

        std::future<Reply> next = issue(*connection, "getpose");
        EXPECT_FALSE(await(next).error) << row.name;
        connection->stop();
        connection->join();
    }
}

// A controller that stops reading holds back what the client writes. A request whose caller
// was told it timed out meanwhile must not start once the controller reads again.
TEST_F(VelmarisTcpConnectionTest, ARequestThatFailedWhileTheControllerStalledIsNeverWritten) {
    std::future<Reply> stalling = connectToStalledController();
    ASSERT_FALSE(HasFailure());
    std::future<Reply> expired = issue(*connection_, "getlocalization", Json::Value(), 100);
    EXPECT_EQ(await(expired).error, platform_code(velmaris::connection_timeout));

    sim_.resumeReading();
    std::future<Reply> next = issue(*connection_, "getpose", Json::Value(), 60000);
    EXPECT_FALSE(await(next).error);
    EXPECT_TRUE(sim_.requests("getlocalization").empty());
    EXPECT_EQ(sim_.requests("getpose").size(), 1u);
}

// A controller that stops reading finds no more than the bound in its socket: past it, requests
// wait in the client instead of the socket, whose bytes cannot be recalled. One whose caller gives
// up meanwhile is never written; one whose caller still waits goes out once the controller reads.
TEST_F(VelmarisTcpConnectionTest, RequestsWaitWhileTheControllerIsSilentAndGoOutWhenItAnswers) {
    sim_.setBehaviour("getlocation", Behaviour::stall().times(1));
    ASSERT_FALSE(connect());
    std::future<Reply> stalling = issue(*connection_, "getlocation", Json::Value(), 60000);
    ASSERT_TRUE(sim_.waitForRequests(1, milliseconds(5000)));
    const std::size_t kCallerPlaces =
        VelmarisTcpConnection::kMaxUnreadFrames - VelmarisTcpConnection::kQueryCommands.size();
    std::vector<std::future<Reply>> handed;
    for (std::size_t i = 1; i < kCallerPlaces; ++i) {
        handed.push_back(issue(*connection_, "getpose", Json::Value(), 20000));
    }
    std::future<Reply> abandoned = issue(*connection_, "getmapdata", Json::Value(), 200);
    EXPECT_EQ(await(abandoned).error, platform_code(velmaris::connection_timeout));
    std::future<Reply> waiting = issue(*connection_, "getmapkinds", Json::Value(), 20000);

    sim_.resumeReading();
    EXPECT_FALSE(await(waiting).error);
    for (std::future<Reply>& reply : handed) {
        EXPECT_FALSE(await(reply).error);
    }
    std::vector<std::string> commands;
    for (const RecordedRequest& request : sim_.requests()) {
        commands.push_back(request.command);
    }
    std::vector<std::string> expected(kCallerPlaces, "getpose");
    expected.front() = "getlocation";
    expected.push_back("getmapkinds");
    EXPECT_EQ(commands, expected);
}

// A controller that read one request and stopped, with as many caller frames handed to it as the
// bound allows, and one request more that must wait for it to read again.
class StoppedReader {
public:
    // `maxReplyValues` bounds the replies the connection parses; 0 keeps its own bound.
    explicit StoppedReader(std::size_t maxReplyValues = 0)
        : connection_(boost::make_shared<VelmarisTcpConnection>()) {
        sim_.setBehaviour("getlocation", Behaviour::stall().times(1));
        if (maxReplyValues != 0) {
            connection_->setMaxReplyValues(maxReplyValues);
        }
        std::future<boost::system::error_code> connected =
            robot_platforms::test::connect(*connection_, sim_.start());
        EXPECT_FALSE(await(connected));
        handed_.push_back(issue(*connection_, "getlocation", Json::Value(), 20000));
        EXPECT_TRUE(sim_.waitForRequests(1, milliseconds(5000)));
        firstId_ = sim_.requests().empty() ? 0 : sim_.requests()[0].requestId;
        while (handed_.size() + VelmarisTcpConnection::kQueryCommands.size() <
               VelmarisTcpConnection::kMaxUnreadFrames) {
            handed_.push_back(issue(*connection_, "getpose", Json::Value(), 20000));
        }
        // Ids are consecutive, and no query is asked while every handed frame is young and
        // nothing has waited long.
        waitingId_ = firstId_ + static_cast<std::uint32_t>(handed_.size());
        waiting_ = issue(*connection_, "getmapdata", Json::Value(), 500);
    }
    ~StoppedReader() {
        connection_->stop();
        connection_->join();
    }

    ControllerSim& sim() { return sim_; }
    std::uint32_t waitingId() const { return waitingId_; }
    // How the waiting request ended.
    boost::system::error_code waitingEnded() { return await(waiting_).error; }
    // Once the controller reads again, a later request is answered, and the one that waited and
    // timed out was never written.
    void expectReadingAgainWritesNothingThatTimedOut() {
        sim_.resumeReading();
        std::future<Reply> fence = issue(*connection_, "getmapkinds", Json::Value(), 20000);
        EXPECT_FALSE(await(fence).error);
        EXPECT_TRUE(sim_.requests("getmapdata").empty());
    }

private:
    ControllerSim sim_;
    const boost::shared_ptr<VelmarisTcpConnection> connection_;
    std::vector<std::future<Reply>> handed_;
    std::uint32_t firstId_ = 0;
    std::uint32_t waitingId_ = 0;
    std::future<Reply> waiting_;
};

// Callers write their frames with the table unlocked, so a frame recorded first may reach the
// socket after one recorded later. The answer to the later frame shows nothing of the earlier one,
// which still counts against the window: with one caller's write held back, the frames that fill
// the window leave the next request waiting.
TEST_F(VelmarisTcpConnectionTest, AnAnswerShowsReadOnlyTheFramesWrittenBeforeIt) {
    sim_.setBehaviour("getlocation", Behaviour::silence());
    ASSERT_FALSE(connect());
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    connection_->setBeforeWrite([&](std::uint32_t, const VelmarisTcpRequest& request) {
        if (request.getCommand() == "getmapkinds") {
            holding.set_value();
            released.wait();
        }
    });
    std::future<Reply> heldBack;
    std::thread writer(
        [&] { heldBack = issue(*connection_, "getmapkinds", Json::Value(), 20000); });
    if (holding.get_future().wait_for(robot_platforms::test::kReplyWait) !=
        std::future_status::ready) {
        release.set_value();
        writer.join();
        FAIL() << "the held-back frame was never written";
    }
    std::future<Reply> overtaking = issue(*connection_, "getpose", Json::Value(), 20000);
    EXPECT_FALSE(await(overtaking).error);

    const auto since = std::chrono::steady_clock::now();
    const std::size_t kCallerPlaces =
        VelmarisTcpConnection::kMaxUnreadFrames - VelmarisTcpConnection::kQueryCommands.size();
    std::vector<std::future<Reply>> filling;
    for (std::size_t i = 1; i < kCallerPlaces; ++i) {
        filling.push_back(issue(*connection_, "getlocation", Json::Value(), 20000));
    }
    EXPECT_EQ(connection_->firstHeldSince(since), std::chrono::steady_clock::time_point())
        << "a request waited with room in the window";
    std::future<Reply> beyond = issue(*connection_, "getlocation", Json::Value(), 20000);
    EXPECT_NE(connection_->firstHeldSince(since), std::chrono::steady_clock::time_point())
        << "the held-back frame was counted read before it was written";
    release.set_value();
    writer.join();
    EXPECT_FALSE(await(heldBack).error);
}

// A line that names no frame handed to the controller shows nothing of what it read: one that
// stopped reading may still write. Such lines let no waiting request out.
TEST_F(VelmarisTcpConnectionTest, LinesThatNameNoHandedFrameLetNoWaitingRequestOut) {
    struct Row {
        const char* name;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"bare line", "unknown command\r\n\r\n"},
        {"unknown id", ControllerSim::replyFrame(7, Json::Value(true))},
        {"unknown id, no result", "{\"request_id\":7}\r\n\r\n"},
        {"no id", "{\"result\":true}\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoppedReader reader;
        for (int i = 0; i < 3; ++i) {
            reader.sim().sendRaw(row.line);
        }
        EXPECT_EQ(reader.waitingEnded(), platform_code(velmaris::connection_timeout));
        reader.expectReadingAgainWritesNothingThatTimedOut();
    }
}

// A reply that names a request still waiting here, never written, answers nothing the controller
// was asked (ids are consecutive, so a confused or hostile peer can name the next one): the
// caller's request neither completes with it nor fails by it, and the requests behind it are let
// out as before once the controller reads again.
TEST_F(VelmarisTcpConnectionTest, AReplyNamingARequestNotYetWrittenCompletesNothing) {
    struct Row {
        const char* name;
        bool refused;  // too many values: refused before parsing, by its id
    };
    const Row rows[] = {{"answer", false}, {"refused answer", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoppedReader reader(64);
        Json::Value result(true);
        if (row.refused) {
            result = Json::Value(Json::arrayValue);
            for (int i = 0; i < 100; ++i) {
                result.append(i);
            }
        }
        reader.sim().sendRaw(ControllerSim::replyFrame(reader.waitingId(), result));
        EXPECT_EQ(reader.waitingEnded(), platform_code(velmaris::connection_timeout));
        reader.expectReadingAgainWritesNothingThatTimedOut();
    }
}

// A request the controller ignores, overdue long since, is no sign that it stopped reading: with
// the connection's query out and unanswered, the next request is written at once and its slow
// answer still comes within its caller's time-out.
TEST_F(VelmarisTcpConnectionTest, AnIgnoredRequestAndAnUnansweredQueryDoNotHoldTheNext) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    const milliseconds slow(300);
    for (const char* command : VelmarisTcpConnection::kQueryCommands) {
        sim_.setBehaviour(command, Behaviour::delay(slow));
    }
    sim_.setBehaviour("getmapkinds", Behaviour::delay(slow));
    ASSERT_FALSE(connect());
    std::future<Reply> ignored = issue(*connection_, "getpose", Json::Value(), 1100);
    EXPECT_EQ(await(ignored).error, platform_code(velmaris::connection_timeout));
    // The query is out now; held until its answer, this call would need twice `slow`.
    std::future<Reply> next = issue(*connection_, "getmapkinds", Json::Value(),
                                    static_cast<unsigned long>((slow + milliseconds(250)).count()));
    EXPECT_FALSE(await(next).error);
}

// A controller that reads at once and answers half a second late shows, from small requests, a
// pace of a few hundred bytes a second: far less than a 100,000-byte request, which still goes
// at once, behind a small request not yet answered, and is answered within its time-out.
TEST_F(VelmarisTcpConnectionTest, ARequestLargerThanThePaceReadsIsNotHeldBehindASmallOne) {
    const milliseconds late(500);
    sim_.setDefaultBehaviour(Behaviour::delay(late));
    ASSERT_FALSE(connect());
    for (int i = 0; i < 5; ++i) {
        std::future<Reply> small = issue(*connection_, "getpose", Json::Value(), 2000);
        ASSERT_FALSE(await(small).error);
    }
    std::future<Reply> unanswered = issue(*connection_, "getpose", Json::Value(), 2000);
    Json::Value args;
    args["name"] = std::string(100000, 'p');
    std::future<Reply> large =
        issue(*connection_, "getpose", args, static_cast<unsigned long>((late * 3).count()));
    EXPECT_FALSE(await(large).error);
    EXPECT_FALSE(await(unanswered).error);
}

// A controller that ignores one command and answers the connection's queries with a line naming
// nothing shows nothing of what it reads once only such frames are unread. The pace it showed
// before, answering half a second late, would hold the next request for an answer that never
// comes; once it has been silent for longer than that pace needs to read everything unread, and a
// second more, only the frame count holds, and the request goes.
TEST_F(VelmarisTcpConnectionTest, AControllerSilentForLongerThanItsPaceNeedsIsHeldByTheCountAlone) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    for (const char* command : VelmarisTcpConnection::kQueryCommands) {
        sim_.setBehaviour(command, Behaviour::bareLine("unknown command"));
    }
    sim_.setBehaviour("getmapkinds", Behaviour::delay(milliseconds(500)));
    ASSERT_FALSE(connect());
    for (int i = 0; i < 5; ++i) {
        std::future<Reply> paced = issue(*connection_, "getmapkinds", Json::Value(), 3000);
        ASSERT_FALSE(await(paced).error);
    }
    const auto answered = std::chrono::steady_clock::now();
    // About 430 bytes the controller reads and never answers: more than its pace reads by a
    // second after a 2 s caller gives up, less than it reads in 3.5 s.
    std::vector<std::future<Reply>> ignored;
    for (int i = 0; i < 7; ++i) {
        ignored.push_back(issue(*connection_, "getpose", Json::Value(), 30000));
    }
    ASSERT_TRUE(sim_.waitForRequests("getpose", 7, milliseconds(5000)));
    std::this_thread::sleep_until(answered + std::chrono::seconds(4));
    std::future<Reply> next = issue(*connection_, "getmapkinds", Json::Value(), 2000);
    EXPECT_FALSE(await(next).error);
}

// A controller that reads once a second, called now and then, has read each request long before
// the next: the time in between shows nothing of its pace. Called by several callers at once,
// it reads several requests at its next read, and none of their calls waits past its time-out.
TEST_F(VelmarisTcpConnectionTest, TimeInWhichTheControllerHadReadEverythingNeverLowersThePace) {
    ASSERT_FALSE(connect());
    const auto origin = std::chrono::steady_clock::now();
    sim_.setReadRate(1000, milliseconds(1000), ControllerSim::ReadTiming::kOnTheClock);
    // Each call just after a read, so that the controller has it for most of a second; the burst
    // two seconds after the last answer.
    const auto afterRead = [&](int second) {
        std::this_thread::sleep_until(origin + std::chrono::seconds(second) + milliseconds(100));
    };
    for (int second : {1, 3, 5}) {
        afterRead(second);
        std::future<Reply> sparse = issue(*connection_, "getpose", Json::Value(), 2000);
        ASSERT_FALSE(await(sparse).error);
    }
    afterRead(8);
    std::vector<std::future<Reply>> burst;
    for (int i = 0; i < 6; ++i) {
        burst.push_back(issue(*connection_, "getpose", Json::Value(), 2500));
    }
    for (std::future<Reply>& reply : burst) {
        EXPECT_FALSE(await(reply).error);
    }
}

// Against a controller that reads and answers nothing, requests handed and requests that waited
// and expired leave nothing behind but the bound, and each caller's request is named once in the
// log; the connection's own queries expire without a word, and holding is named once.
TEST_F(VelmarisTcpConnectionTest, AControllerThatAnswersNothingCostsBoundedBookkeepingAndLog) {
    sim_.setDefaultBehaviour(Behaviour::silence());
    ASSERT_FALSE(connect());
    vexa::test::LogCapture log({kVelmarisTcpConnectionLogSource});
    const auto end =
        std::chrono::steady_clock::now() + VelmarisTcpConnection::kQueryTimeout + milliseconds(500);
    std::size_t calls = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<std::future<Reply>> batch;
        for (int i = 0; i < 20; ++i) {
            batch.push_back(issue(*connection_, "getpose", Json::Value(), 50));
        }
        for (std::future<Reply>& reply : batch) {
            EXPECT_EQ(await(reply).error, platform_code(velmaris::connection_timeout));
        }
        calls += batch.size();
    }
    const std::size_t tracked = connection_->trackedEntries();
    std::printf("%zu calls against a silent controller: %zu entries tracked\n", calls, tracked);
    EXPECT_LE(tracked, 2 * VelmarisTcpConnection::kMaxUnreadFrames);
    std::size_t timedOut = 0;
    std::size_t holding = 0;
    std::vector<std::string> others;
    for (const vexa::test::CapturedLog& record : log.records()) {
        const std::string& message = record.message;
        if (record.level == system::util::debug) {
            continue;  // the frames written, when wanted
        } else if (message.find("got no reply in time") != std::string::npos &&
                   message.find("(getpose)") != std::string::npos) {
            ++timedOut;
        } else if (message.find("Requests wait") == 0) {
            ++holding;
        } else {
            others.push_back(message);
        }
    }
    EXPECT_EQ(timedOut, calls);
    EXPECT_EQ(holding, 1u);
    EXPECT_EQ(others, std::vector<std::string>());
    EXPECT_GE(sim_.requests(VelmarisTcpConnection::kQueryCommands[0]).size(), 1u);
}

// Frames dropped unwritten are nothing the controller owes: though their callers gave up over a
// second ago, they do not hold the next request.
TEST_F(VelmarisTcpConnectionTest, RequestsDroppedUnwrittenDoNotHoldTheNextOne) {
    std::future<Reply> stalling = connectToStalledController();
    ASSERT_FALSE(HasFailure());
    std::vector<std::future<Reply>> dropped;
    for (int i = 0; i < 30; ++i) {
        dropped.push_back(issue(*connection_, "getpose", Json::Value(), 1000));
    }
    for (std::future<Reply>& reply : dropped) {
        EXPECT_EQ(await(reply).error, platform_code(velmaris::connection_timeout));
    }

    sim_.resumeReading();
    std::future<Reply> next = issue(*connection_, "getlocalization", Json::Value(), 5000);
    EXPECT_FALSE(await(next).error);
    EXPECT_TRUE(sim_.requests("getpose").empty());
}

// A controller that never answers one request is not taken for one that stopped reading for good:
// the next request still reaches it.
TEST_F(VelmarisTcpConnectionTest, ARequestTheControllerIgnoresDoesNotHoldTheNextOne) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    ASSERT_FALSE(connect());
    std::future<Reply> ignored = issue(*connection_, "getpose", Json::Value(), 1000);
    EXPECT_EQ(await(ignored).error, platform_code(velmaris::connection_timeout));
    std::future<Reply> next = issue(*connection_, "getlocation", Json::Value(), 5000);
    EXPECT_FALSE(await(next).error);
}

// A write that makes no progress, or a queue that outgrows its limit, resets the connection: the
// pending requests fail with the reason, and what was queued never reaches the controller.
TEST_F(VelmarisTcpConnectionTest, AStalledWriteOrAnOverfullQueueResetsTheConnection) {
    struct Row {
        const char* name;
        milliseconds stallTimeout;
        std::size_t maxQueuedBytes;
        boost::system::error_code expected;
    };
    const std::vector<Row> rows = {
        {"no progress", milliseconds(200), VelmarisTcpConnection::kDefaultMaxQueuedBytes,
         boost::asio::error::timed_out},
        {"queue past its limit", VelmarisTcpConnection::kDefaultWriteStallTimeout, 1u << 20,
         boost::asio::error::no_buffer_space},
    };
    for (const Row& row : rows) {
        sim_.clearRequests();
        sim_.setBehaviour("getlocation", Behaviour::stall().times(1));
        const auto connection = boost::make_shared<VelmarisTcpConnection>();
        connection->setWriteStallTimeout(row.stallTimeout);
        connection->setMaxQueuedBytes(row.maxQueuedBytes);
        std::future<boost::system::error_code> connected =
            robot_platforms::test::connect(*connection, port_);
        ASSERT_FALSE(await(connected)) << row.name;
        std::future<Reply> stalling = issue(*connection, "getlocation", Json::Value(), 60000);
        ASSERT_TRUE(sim_.waitForRequests(1, milliseconds(5000))) << row.name;
        connection->send(std::vector<std::uint8_t>(16u << 20, ' '));
        std::future<Reply> queued = issue(*connection, "getpose", Json::Value(), 60000);
        // Too large to be handed while the controller has not read the first request: it waits
        // in the connection, and what outgrows the queue is written past the connection.
        Json::Value large;
        large["name"] = std::string(2u << 20, 'n');
        std::future<Reply> waiting = issue(*connection, "sethomedocks", large, 60000);
        connection->send(std::vector<std::uint8_t>(2u << 20, ' '));

        EXPECT_EQ(await(stalling).error, row.expected) << row.name;
        EXPECT_EQ(await(queued).error, row.expected) << row.name;
        EXPECT_EQ(await(waiting).error, row.expected) << row.name;
        sim_.resumeReading();
        EXPECT_TRUE(sim_.waitForOpenConnections(0, milliseconds(5000))) << row.name;
        EXPECT_EQ(sim_.requestCount(), 1u) << row.name;
        connection->join();
    }
}

TEST_F(VelmarisTcpConnectionTest, ACallbackThatThrowsDoesNotStopTheWorker) {
    ASSERT_FALSE(connect());
    std::promise<void> thrown;
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest("getpose"));
    connection_->asyncRequest(request, [&](const boost::system::error_code&,
                                           const VelmarisTcpRequest&, const VelmarisTcpResponse&) {
        thrown.set_value();
        throw std::runtime_error("completion failed");
    });
    thrown.get_future().wait_for(robot_platforms::test::kReplyWait);
    std::future<Reply> next = issue(*connection_, "getpose");
    EXPECT_FALSE(await(next).error);
}

// The socket option only tunes the connection; a socket that refuses it still carries requests.
TEST_F(VelmarisTcpConnectionTest, FailingToSetNoDelayStillCompletesTheConnect) {
    std::future<Reply> pending = issue(*connection_, "getpose");
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    const auto delivered = std::make_shared<bool>(false);
    std::future<boost::system::error_code> connected = promise->get_future();
    // Called again, on the worker, when the stopped resolution ends.
    connection_->asyncConnect("127.0.0.1", port_,
                              [promise, delivered](const boost::system::error_code& e) {
                                  if (!*delivered) {
                                      *delivered = true;
                                      promise->set_value(e);
                                  }
                              });
    // The event arrives for a socket that is not open, so setting the option fails.
    VelmarisTcpConnectionHandler handler;
    handler.onConnected(connection_, VelmarisTcpClientBase::ResolverIterator());
    ASSERT_EQ(connected.wait_for(milliseconds(0)), std::future_status::ready);
    EXPECT_FALSE(connected.get());
    connection_->stop();
    connection_->start();
    EXPECT_TRUE(await(pending).error);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
