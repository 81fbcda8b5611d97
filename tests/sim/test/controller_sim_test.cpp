// The simulated controller over real loopback sockets: framing in both directions, request
// recording, the per-command behaviours and the connection controls.
#include "sim/controller_sim.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include "raw_client.h"
#include "sim/detail/wire_forms.h"
#include "support/json_values.h"

namespace vexa::test::sim {
namespace {

using std::chrono::milliseconds;

using vexa::test::parse_json;

class ControllerSimTest : public ::testing::Test {
protected:
    // SetUp runs before every test body, so each TEST_F talks to a simulator that is already
    // listening on the port its start() returned. Tests that need a stopped or differently started
    // simulator build their own ControllerSim instead.
    void SetUp() override { port_ = sim_.start(); }

    ControllerSim sim_;
    unsigned short port_ = 0;
};

// --- framing ----------------------------------------------------------------------------------

TEST_F(ControllerSimTest, AnswersEachRequestWithItsIdAndTheSeparator) {
    RawClient client(port_);
    client.request("getpose", Json::Value(), 305397760u);
    const std::string frame = client.readFrame();
    // readFrame yields the bytes before the separator. The equality shows the id comes back
    // unchanged and the result is a fresh robot's zero pose, its members in sorted key order.
    EXPECT_EQ(frame,
              "{\"request_id\":305397760,\"result\":{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,"
              "\"y\":0.0,\"yaw\":0.0,\"z\":0.0}}");
}

TEST_F(ControllerSimTest, RequestCutAnywhereIsAnsweredOnceWhenItsLastByteArrives) {
    // requestFrame gives the whole bytes a client sends, separator included, so the cuts can be
    // placed relative to its end.
    const std::string request = RawClient::requestFrame("getlocation", Json::Value(), 7);
    // Cut inside the JSON, between the line feed and the separator, and inside the separator.
    for (const std::size_t cut :
         {std::size_t(5), request.size() - 4, request.size() - 2, request.size() - 1}) {
        // Each cut gets its own connection, so bytes left from one case cannot join the next.
        RawClient client(port_);
        client.send(request.substr(0, cut));
        client.send(request.substr(cut));
        EXPECT_EQ(client.readReply()["request_id"].asUInt(), 7u) << "cut at " << cut;
    }
    // Four cases give four records: the partial first piece is never recorded or answered on its
    // own.
    EXPECT_EQ(sim_.requests("getlocation").size(), 4u);
}

TEST_F(ControllerSimTest, ThreeRequestsInOneWriteAreAnsweredInOrder) {
    RawClient client(port_);
    // All three frames go out in a single send, so the simulator must find several frames in one
    // read.
    client.send(RawClient::requestFrame("getpose", Json::Value(), 1) +
                RawClient::requestFrame("getlocation", Json::Value(), 2) +
                RawClient::requestFrame("getmapkinds", Json::Value(), 3));
    for (std::uint32_t id = 1; id <= 3; ++id) {
        EXPECT_EQ(client.readReply()["request_id"].asUInt(), id);
    }
}

TEST_F(ControllerSimTest, MalformedFramesAreRecordedButNotAnswered) {
    RawClient client(port_);
    // The four frames are: an empty frame (a separator first), text that is not JSON, a JSON
    // array, and an object with a command but no request_id.
    client.send(std::string(detail::kFrameSeparator) + "not json" + detail::kFrameSeparator +
                "[1,2]" + detail::kFrameSeparator + "{\"command\":\"getpose\"}" +
                detail::kFrameSeparator);
    client.request("getpose", Json::Value(), 9);
    // The first reply that comes is the one to the good request after them.
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 9u);
    // The records come in arrival order: the four malformed frames, then the good request. Record
    // 0 holds the empty frame, and record 3 still has its command parsed.
    const std::vector<RecordedRequest> requests = sim_.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(requests[i].wellFormed) << i;
    }
    EXPECT_EQ(requests[0].frame, "");
    EXPECT_EQ(requests[1].frame, "not json");
    EXPECT_EQ(requests[3].command, "getpose");  // recorded, though it has no id
    EXPECT_TRUE(requests[4].wellFormed);
}

// --- recording --------------------------------------------------------------------------------

TEST_F(ControllerSimTest, RecordsCommandArgumentsIdAndConnection) {
    RawClient first(port_);
    RawClient second(port_);
    // A value set through the first connection is read back through the second, so both share one
    // robot. Reading the first reply before sending the second fixes the record order.
    first.request("setsystemparameter", parse_json(R"({"param":"speed","value":"fast"})"), 41);
    first.readReply();
    // 4294967295 is the largest 32-bit unsigned value; it must survive both recording and the
    // reply.
    second.request("getsystemparameter", parse_json(R"({"param":"speed"})"), 4294967295u);
    EXPECT_EQ(second.readReply()["result"].asString(), "fast");

    const std::vector<RecordedRequest> requests = sim_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, "setsystemparameter");
    EXPECT_EQ(requests[0].args, parse_json(R"({"param":"speed","value":"fast"})"));
    EXPECT_EQ(requests[0].requestId, 41u);
    // Connections are numbered from 1; the two clients here connect in order and get 1 and 2.
    EXPECT_EQ(requests[0].connection, 1u);
    EXPECT_EQ(requests[1].requestId, 4294967295u);
    EXPECT_EQ(requests[1].connection, 2u);
    EXPECT_EQ(sim_.requests("getsystemparameter").size(), 1u);
    sim_.clearRequests();
    EXPECT_EQ(sim_.requestCount(), 0u);
}

TEST_F(ControllerSimTest, CanonicalFlagTellsExactClientBytesFromLookalikes) {
    struct Case {
        const char* what;
        std::string frame;
        bool wellFormed;
        bool canonical;
    };
    const std::string separator = detail::kFrameSeparator;
    const std::vector<Case> cases = {
        {"conforming", "{\"args\":null,\"command\":\"getpose\",\"request_id\":1}\n", true, true},
        {"object args in key order",
         "{\"args\":{\"a\":1,\"b\":2},\"command\":\"x\",\"request_id\":2}\n", true, true},
        {"no line feed", "{\"args\":null,\"command\":\"getpose\",\"request_id\":3}", true, false},
        {"blanks", "{\"args\": null, \"command\": \"getpose\", \"request_id\": 4}\n", true, false},
        {"members out of order", "{\"command\":\"getpose\",\"args\":null,\"request_id\":5}\n", true,
         false},
        {"args missing", "{\"command\":\"getpose\",\"request_id\":6}\n", true, false},
        {"extra member", "{\"args\":null,\"command\":\"getpose\",\"extra\":1,\"request_id\":7}\n",
         true, false},
        {"escaped UTF-8", "{\"args\":\"\\u00e9\",\"command\":\"erasepoi\",\"request_id\":8}\n",
         true, false},
        {"raw UTF-8", "{\"args\":\"\xc3\xa9\",\"command\":\"erasepoi\",\"request_id\":9}\n", true,
         true},
        {"negative id", "{\"args\":null,\"command\":\"getpose\",\"request_id\":-1}\n", false,
         false},
        {"real id", "{\"args\":null,\"command\":\"getpose\",\"request_id\":10.0}\n", false, false},
        {"id beyond 32 bits", "{\"args\":null,\"command\":\"getpose\",\"request_id\":4294967296}\n",
         false, false},
    };
    RawClient client(port_);
    for (const Case& c : cases) {
        client.send(c.frame + separator);
    }
    // This waits on the record count rather than on replies, because frames that are not well
    // formed get no answer.
    ASSERT_TRUE(sim_.waitForRequests(cases.size(), kWait));
    const std::vector<RecordedRequest> requests = sim_.requests();
    // Records line up with cases by index because one connection keeps arrival order.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i].wellFormed, cases[i].wellFormed) << cases[i].what;
        EXPECT_EQ(requests[i].canonical, cases[i].canonical) << cases[i].what;
    }
}

TEST_F(ControllerSimTest, WaitForRequestsTimesOutWhenTooFewArrive) {
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    EXPECT_TRUE(sim_.waitForRequests(1, kWait));
    EXPECT_TRUE(sim_.waitForRequests("getpose", 1, kWait));
    // The short 30 ms timeouts keep the negative checks quick; with too few matching records, the
    // wait returns false once the time is up.
    EXPECT_FALSE(sim_.waitForRequests(2, milliseconds(30)));
    EXPECT_FALSE(sim_.waitForRequests("getlocation", 1, milliseconds(30)));
}

// --- behaviours -------------------------------------------------------------------------------

TEST_F(ControllerSimTest, FixedResultStatusAndComputedReplies) {
    // result sends fixed JSON, and status sends a {"code","codestr"} object. compute derives the
    // result from the recorded request: here an id of 21 becomes 21 * 2 = 42.
    sim_.setBehaviour("getpose", Behaviour::result(parse_json(R"({"x":5})")));
    sim_.setBehaviour("getlocation", Behaviour::status("unauthorized"));
    sim_.setBehaviour("getruntime", Behaviour::compute([](const RecordedRequest& request) {
                          return Json::Value(request.args["id"].asInt() * 2);
                      }));
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getlocation", Json::Value(), 2);
    client.request("getruntime", parse_json(R"({"id":21})"), 3);
    EXPECT_EQ(client.readFrame(), "{\"request_id\":1,\"result\":{\"x\":5}}");
    EXPECT_EQ(client.readFrame(),
              "{\"request_id\":2,\"result\":{\"code\":0,\"codestr\":\"unauthorized\"}}");
    EXPECT_EQ(client.readReply()["result"].asInt(), 42);
}

TEST_F(ControllerSimTest, FixedAnswerLeavesTheRobotUnchanged) {
    // A status answer replaces the command's normal handling, so the x of 3 never reaches the
    // robot and its pose stays the default.
    sim_.setBehaviour("setpose", Behaviour::status("done", 1));
    RawClient client(port_);
    client.request("setpose", parse_json(R"({"x":3})"), 1);
    client.readReply();
    EXPECT_EQ(sim_.state().pose(), SimPose());
}

TEST_F(ControllerSimTest, DelayedReplyIsOvertakenByLaterOnes) {
    // getpose's reply is held 100 ms, while getlocation, sent after it, is answered at once, so
    // the replies arrive as 2 then 1.
    sim_.setBehaviour("getpose", Behaviour::delay(milliseconds(100)));
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getlocation", Json::Value(), 2);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 2u);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
}

TEST_F(ControllerSimTest, SilencedRequestIsRecordedButNeverAnswered) {
    sim_.setBehaviour("getpose", Behaviour::silence());
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getlocation", Json::Value(), 2);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 2u);
    // readSome with a 50 ms limit returns "" when nothing more arrives in that time.
    EXPECT_EQ(client.readSome(milliseconds(50)), "");
    EXPECT_EQ(sim_.requests("getpose").size(), 1u);
}

TEST_F(ControllerSimTest, GarbageAndRawBytesReplaceTheReply) {
    sim_.setBehaviour("getpose", Behaviour::garbage());
    // raw writes exactly these bytes as the reply, including the separator the test appends itself
    // and a member a normal reply never carries.
    sim_.setBehaviour("getlocation", Behaviour::raw("{\"request_id\":2,\"result\":7,\"extra\":1}" +
                                                    std::string(detail::kFrameSeparator)));
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getlocation", Json::Value(), 2);
    Json::Value ignored;
    // Garbage only has to fail to parse as JSON; its exact bytes are not checked.
    EXPECT_FALSE(detail::parse_json(client.readFrame(), ignored));
    EXPECT_EQ(client.readFrame(), "{\"request_id\":2,\"result\":7,\"extra\":1}");
}

TEST_F(ControllerSimTest, AReplyMayBeABareLineOrLackItsResult) {
    // bareLine writes plain text with no JSON around it. withoutResult keeps request_id and drops
    // "result".
    sim_.setBehaviour("getpose", Behaviour::bareLine("unknown command"));
    sim_.setBehaviour("getlocation", Behaviour::normal().withoutResult());
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getlocation", Json::Value(), 2);
    EXPECT_EQ(client.readFrame(), "unknown command");
    EXPECT_EQ(client.readFrame(), "{\"request_id\":2}");
}

TEST_F(ControllerSimTest, ReplyIdsCanBeChanged) {
    sim_.setBehaviour("getpose", Behaviour::unknownId());
    sim_.setBehaviour("getlocation", Behaviour::normal().withRequestId(99));
    RawClient client(port_);
    client.request("getpose", Json::Value(), 0x12340001u);
    client.request("getlocation", Json::Value(), 2);
    // The expected id differs from the one sent, 0x12340001, only in its top bit. withRequestId
    // instead puts a fixed id on the reply.
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 0x92340001u);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 99u);
}

TEST_F(ControllerSimTest, SplitReplyArrivesInSeparateReadsAtTheCuts) {
    const milliseconds gap(150);  // long enough for the reader to take each piece alone
    // A negative cut counts from the end. With {10, -2} the frame goes out as three writes: the
    // first 10 bytes, the middle, and the last 2 bytes, with a gap between each.
    sim_.setBehaviour("getlocation", Behaviour::normal().splitAt({10, -2}, gap));
    RawClient client(port_);
    client.request("getlocation", Json::Value(), 1);
    const std::string first = client.readSome();
    const std::string second = client.readSome();
    const std::string third = client.readSome();
    EXPECT_EQ(first.size(), 10u);
    EXPECT_EQ(third, "\r\n");  // the last two bytes of the separator
    // Joined, the pieces equal replyFrame of a zero location, separator included, so splitting
    // neither adds nor drops a byte.
    EXPECT_EQ(first + second + third,
              ControllerSim::replyFrame(1, parse_json(R"({"x":0.0,"y":0.0,"z":0.0})")));
}

TEST_F(ControllerSimTest, BatchedRepliesAreHeldAndWrittenTogether) {
    // Replies to getpose are held until three are pending and then written together.
    sim_.setBehaviour("getpose", Behaviour::normal().batched(3));
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    client.request("getpose", Json::Value(), 2);
    // Waiting until both requests are recorded makes the empty read below show held replies, not
    // requests still unread.
    ASSERT_TRUE(sim_.waitForRequests(2, kWait));
    EXPECT_EQ(client.readSome(milliseconds(50)), "");  // held until the third
    client.request("getpose", Json::Value(), 3);
    // A single readSome returns all three frames, in request order.
    const std::string together = client.readSome();
    EXPECT_EQ(together, ControllerSim::replyFrame(1, detail::pose_json(SimPose())) +
                            ControllerSim::replyFrame(2, detail::pose_json(SimPose())) +
                            ControllerSim::replyFrame(3, detail::pose_json(SimPose())));
}

TEST_F(ControllerSimTest, DuplicatedReplyIsWrittenTwice) {
    sim_.setBehaviour("getpose", Behaviour::normal().duplicated());
    RawClient client(port_);
    client.request("getpose", Json::Value(), 5);
    // The two reads must return the same frame, which shows the duplicate is a second full copy of
    // the reply.
    EXPECT_EQ(client.readFrame(), client.readFrame());
}

TEST_F(ControllerSimTest, CloseEndsTheConnectionAfterEarlierReplies) {
    sim_.setBehaviour("getpose", Behaviour::close());
    RawClient client(port_);
    client.request("getlocation", Json::Value(), 1);
    client.request("getpose", Json::Value(), 2);
    // getlocation, sent before the closing request, is still answered. getpose itself is recorded,
    // and afterwards no connection stays open.
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kWait));
    EXPECT_EQ(sim_.requests("getpose").size(), 1u);
}

TEST_F(ControllerSimTest, ResetEndsTheConnectionAfterEarlierReplies) {
    sim_.setBehaviour("getpose", Behaviour::reset());
    RawClient client(port_);
    client.request("getlocation", Json::Value(), 1);
    // The reply to request 1 is read before getpose is sent, so it cannot be lost to the reset
    // that follows.
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
    client.request("getpose", Json::Value(), 2);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kWait));
}

// A stalled controller reads nothing more, even frames that arrived in the same write, until it
// is told to read again; then every waiting frame is answered in order.
TEST_F(ControllerSimTest, StallStopsReadingUntilReadingResumes) {
    // times(1) limits the stall to the first getpose, so request 3, also a getpose, is later
    // handled normally. Request 1, the one that stalls, is recorded but never answered.
    sim_.setBehaviour("getpose", Behaviour::stall().times(1));
    RawClient client(port_);
    client.send(RawClient::requestFrame("getpose", Json::Value(), 1) +
                RawClient::requestFrame("getlocation", Json::Value(), 2));
    ASSERT_TRUE(sim_.waitForRequests(1, kWait));
    client.request("getpose", Json::Value(), 3);
    EXPECT_EQ(client.readSome(milliseconds(50)), "");
    // The count stays at 1 even though two more frames are waiting, which shows nothing is read
    // during the stall.
    EXPECT_EQ(sim_.requestCount(), 1u);

    sim_.resumeReading();
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 2u);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 3u);
    EXPECT_EQ(sim_.requestCount(), 3u);
}

TEST_F(ControllerSimTest, TimesLimitsABehaviourToTheNextRequests) {
    // The first two getpose requests get the status; the third falls back to the normal pose
    // reply.
    sim_.setBehaviour("getpose", Behaviour::status("operation_fail").times(2));
    RawClient client(port_);
    for (std::uint32_t id = 1; id <= 3; ++id) {
        client.request("getpose", Json::Value(), id);
    }
    EXPECT_EQ(client.readReply()["result"]["codestr"].asString(), "operation_fail");
    EXPECT_EQ(client.readReply()["result"]["codestr"].asString(), "operation_fail");
    EXPECT_TRUE(client.readReply()["result"].isMember("yaw"));
}

TEST_F(ControllerSimTest, DefaultBehaviourCoversCommandsWithoutTheirOwn) {
    // The default applies only to commands without a behaviour of their own; getpose's explicit
    // normal() overrides it. clearBehaviours then drops both, so getlocation answers normally
    // again.
    sim_.setDefaultBehaviour(Behaviour::status("unauthorized"));
    sim_.setBehaviour("getpose", Behaviour::normal());
    RawClient client(port_);
    client.request("getlocation", Json::Value(), 1);
    client.request("getpose", Json::Value(), 2);
    EXPECT_EQ(client.readReply()["result"]["codestr"].asString(), "unauthorized");
    EXPECT_TRUE(client.readReply()["result"].isMember("yaw"));
    sim_.clearBehaviours();
    client.request("getlocation", Json::Value(), 3);
    EXPECT_TRUE(client.readReply()["result"].isMember("x"));
}

TEST_F(ControllerSimTest, UnknownCommandGetsTheUnsupportedStatus) {
    RawClient client(port_);
    client.request("nosuchcommand", Json::Value(), 305397760u);
    EXPECT_EQ(client.readFrame(),
              "{\"request_id\":305397760,\"result\":{\"code\":0,\"codestr\":"
              "\"unsupported_command\"}}");
}

// --- connections and lifecycle ----------------------------------------------------------------

TEST_F(ControllerSimTest, RawBytesAndClosingFromTheControllerSide) {
    RawClient client(port_);
    ASSERT_TRUE(sim_.waitForOpenConnections(1, kWait));
    // Waiting for an open connection first ensures the raw bytes have a receiver.
    sim_.sendRaw(ControllerSim::replyFrame(77, Json::Value(1)));
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 77u);
    sim_.closeConnections();
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kWait));
    // connectionCount still reports 1 after the close, so it counts connections accepted, not
    // those still open.
    EXPECT_EQ(sim_.connectionCount(), 1u);
}

TEST_F(ControllerSimTest, ClientLeavingIsNoticed) {
    RawClient client(port_);
    ASSERT_TRUE(sim_.waitForConnections(1, kWait));
    // The client closes its own side, and the simulator must notice and drop its open count to 0.
    client.close();
    EXPECT_TRUE(sim_.waitForOpenConnections(0, kWait));
}

TEST_F(ControllerSimTest, StopClosesClientsAndAStoppedSimulatorRestarts) {
    RawClient client(port_);
    sim_.setBehaviour("getpose", Behaviour::delay(milliseconds(60000)));
    client.request("getpose", Json::Value(), 1);
    ASSERT_TRUE(sim_.waitForRequests(1, kWait));
    sim_.stop();  // the pending delay must not hold the I/O thread
    EXPECT_FALSE(sim_.running());
    // After stop, port() reports 0, clients are closed, and a new connection to the old port
    // fails.
    EXPECT_EQ(sim_.port(), 0u);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_THROW(RawClient{port_}, std::runtime_error);

    // Robot state outlives stop. A pose set with x 1 and y 2 while stopped is reported after the
    // restart, and start(port_) returns the port it was given.
    sim_.state().setPose(SimPose{1.0, 2.0});
    EXPECT_EQ(sim_.start(port_), port_);
    RawClient again(port_);
    again.request("getlocation", Json::Value(), 2);
    EXPECT_EQ(again.readReply()["result"]["x"].asDouble(), 1.0);
}

// The listener's queue is full and nothing takes from it, so no connect finishes; a stopped
// simulator accepts again after a normal start.
TEST(ControllerSimListenerTest, AListenerThatNeverAcceptsKeepsItsQueueFull) {
    ControllerSim sim;
    // The simulator listens but never accepts, so its queue fills and no connection is counted.
    const unsigned short port = sim.startWithoutAccepting();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(sim.acceptQueueFull());
    EXPECT_FALSE(sim.waitForConnections(1, milliseconds(50)));
    sim.stop();

    // After stop, a plain start() accepts again on whatever port it returns.
    RawClient client(sim.start());
    client.request("getpose", Json::Value(), 1);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
}

// A scripted stall holds what arrives until it ends; then a slow reader takes the next frame ten
// bytes every 100 ms.
TEST_F(ControllerSimTest, AScriptedStallAndASlowReaderDelayWhatArrives) {
    RawClient client(port_);
    client.request("getpose", Json::Value(), 1);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
    const auto stalled = std::chrono::steady_clock::now();
    // The stall runs 300 ms from this call, so getlocation's arrival must come at least that long
    // after the timestamp taken just before.
    sim_.stallReading(milliseconds(300));
    sim_.setReadRate(100);
    client.request("getlocation", Json::Value(), 2);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 2u);
    EXPECT_GE(sim_.requests("getlocation").at(0).arrival - stalled, milliseconds(300));

    const std::string frame = RawClient::requestFrame("getmapkinds", Json::Value(), 3);
    const auto sent = std::chrono::steady_clock::now();
    client.send(frame);
    EXPECT_EQ(client.readReply()["request_id"].asUInt(), 3u);
    // The lower bound is the number of 100 ms reads the frame needs, less one that may happen at
    // once. For example, a 60-byte frame takes six reads, so it arrives at least 500 ms after it
    // was sent.
    EXPECT_GE(sim_.requests("getmapkinds").at(0).arrival - sent,
              milliseconds(100 * (frame.size() / 10 - 1)));
}

// A reader on the clock takes what arrives between two ticks at the next tick, however long it
// has been since its last read; one that reads after each pause takes it at once.
TEST_F(ControllerSimTest, AReaderOnTheClockReadsAtItsNextTick) {
    const milliseconds period(600);
    for (ControllerSim::ReadTiming timing :
         {ControllerSim::ReadTiming::kOnTheClock, ControllerSim::ReadTiming::kAfterEachRead}) {
        const bool onTheClock = timing == ControllerSim::ReadTiming::kOnTheClock;
        SCOPED_TRACE(onTheClock ? "on the clock" : "after each read");
        // Each case clears the record so that index 0 is the new connection's first request.
        sim_.clearRequests();
        sim_.setReadRate(10000, period, timing);
        // A new connection reads its first frame at once; the pause runs from there.
        RawClient client(port_);
        client.request("getpose", Json::Value(), 1);
        EXPECT_EQ(client.readReply()["request_id"].asUInt(), 1u);
        // This sleeps to 1.5 periods after the first read. On the clock, the next tick comes at 2
        // periods, so getlocation waits about 300 ms, at least the 150 ms bound. Reading after
        // each pause, the pause has already run out, so it is taken in under 150 ms.
        std::this_thread::sleep_until(sim_.requests().at(0).arrival + period + period / 2);
        const auto sent = std::chrono::steady_clock::now();
        client.request("getlocation", Json::Value(), 2);
        EXPECT_EQ(client.readReply()["request_id"].asUInt(), 2u);
        const auto waited = sim_.requests("getlocation").at(0).arrival - sent;
        if (onTheClock) {
            EXPECT_GE(waited, period / 4);
        } else {
            EXPECT_LT(waited, period / 4);
        }
        // Resets the read rate before the next case sets its own, so this case's timing does not
        // carry over.
        sim_.setReadRate(0);
    }
}

TEST_F(ControllerSimTest, SecondStartWhileRunningIsRefused) {
    // A second start on a running simulator throws logic_error. Another simulator binding the same
    // port fails with a system error.
    EXPECT_THROW(sim_.start(), std::logic_error);
    ControllerSim other;
    EXPECT_THROW(other.start(port_), boost::system::system_error);
}

// --- threads ----------------------------------------------------------------------------------

TEST(ControllerSimConcurrencyTest, ClientsOnSeveralThreadsAreAllAnsweredAndRecorded) {
    ControllerSim sim;
    const unsigned short port = sim.start();
    constexpr int kClients = 4;
    constexpr int kRequests = 50;
    std::vector<std::future<int>> answered;
    for (int c = 0; c < kClients; ++c) {
        answered.push_back(std::async(std::launch::async, [port, c] {
            RawClient client(port);
            int matching = 0;
            for (int i = 0; i < kRequests; ++i) {
                // Ids are c * 1000 + i, unique across clients; client 2's request 7, for example,
                // is 2007.
                const std::uint32_t id = static_cast<std::uint32_t>(c * 1000 + i);
                client.request(i % 2 ? "getpose" : "getlocation", Json::Value(), id);
                // Counts only replies whose id matches, so a reply routed to the wrong client or
                // out of order lowers the count below 50.
                matching += client.readReply()["request_id"].asUInt() == id;
            }
            return matching;
        }));
    }
    // Meanwhile the test thread changes the robot and the behaviours.
    for (int i = 0; i < kRequests; ++i) {
        // While the clients run, the pose and getpose's behaviour keep changing, alternating
        // between normal and split after 3 bytes. Replies must still reach the right client with
        // the right id.
        sim.state().setPose(SimPose{double(i)});
        sim.setBehaviour("getpose", i % 2 ? Behaviour::normal() : Behaviour::normal().splitAt({3}));
    }
    for (std::future<int>& count : answered) {
        EXPECT_EQ(count.get(), kRequests);
    }
    // All 4 * 50 = 200 requests must be recorded, over exactly four accepted connections.
    EXPECT_TRUE(sim.waitForRequests(kClients * kRequests, kWait));
    EXPECT_EQ(sim.connectionCount(), std::size_t(kClients));
}

TEST(ControllerSimConcurrencyTest, WaitForRequestsWakesWhenTheRequestArrives) {
    ControllerSim sim;
    const unsigned short port = sim.start();
    auto waiting =
        std::async(std::launch::async, [&sim] { return sim.waitForRequests("getpose", 1, kWait); });
    RawClient client(port);
    client.request("getpose", Json::Value(), 1);
    EXPECT_TRUE(waiting.get());
}

TEST(ControllerSimConcurrencyTest, StopWhileClientsSendEndsCleanly) {
    ControllerSim sim;
    const unsigned short port = sim.start();
    std::atomic<bool> done{false};
    std::thread sender([port, &done] {
        RawClient client(port);
        // The sender keeps sending until done is set or a send throws.
        for (std::uint32_t id = 0; !done; ++id) {
            try {
                client.request("getpose", Json::Value(), id);
            } catch (const std::runtime_error&) {
                // A send that throws means the connection has gone, which ends the thread.
                return;  // the simulator has gone
            }
        }
    });
    // Ten records ensure the stop comes in the middle of steady traffic.
    ASSERT_TRUE(sim.waitForRequests(10, kWait));
    sim.stop();
    // done is set only after stop returns, so the sender is still writing throughout the stop.
    done = true;
    sender.join();
    EXPECT_FALSE(sim.running());
}

}  // namespace
}  // namespace vexa::test::sim
