// The line-protocol connection: turns the TCP client into a request/reply channel. Every request
// gets the next 32-bit id and waits in the pending table until the reply with that id arrives, the
// connection fails, or its time-out passes; replies may come in any order. After a failure every
// pending request is answered with it and every later request at once.
//
// Lock order: the connection mutex before the TCP client's send and state mutexes. Callbacks
// called with the connection mutex held (the code-2 answer to a repeated connect, the immediate
// answer on a failed connection, the success call of the connect callback) must not connect or
// issue requests on the same connection; reply, abort and expiry callbacks run with no lock held.
//
// A request that has failed is never written afterwards: its frame is queued with a token that
// the request holds until it leaves the table, and with its caller's deadline; the transport drops
// frames whose token is gone or whose deadline has passed.
//
// Bytes the controller's kernel has accepted cannot be recalled, so requests are not handed to the
// socket while the controller is not reading. A request left unanswered past its caller's deadline
// is no such evidence: a controller may ignore a command it does not know. So the connection then
// asks for itself: it writes a round of read-only queries that move nothing (kProbeCommands, each
// answered by every controller; two at a time, none of a command an overdue request carries, as
// a controller may ignore one of them too), never more than one round unanswered, and none for a
// frame that an unanswered query already follows. The controller reads the stream in order, so an
// answer to any query of the latest round, or to anything written after them, shows that it has
// read all that was written before it. An answer to an earlier round's query shows no such thing:
// a controller that reads slowly answers each round long after the next one was asked, and
// releasing requests on that answer would write them behind an ever longer backlog. Only while the
// round goes unanswered for longer than the controller's own recent answers took (twice the slowest
// of the last few, and at least kProbeSilenceBeforeHolding) do new requests wait here instead of
// in the socket; the first such answer releases those whose callers still wait, and the others
// fail at their callers' deadlines without ever being written.
// A round still unanswered after kProbeTimeout is given up and, while a written request is still
// overdue, the next round asks the next commands of the list. After an answer that came later than
// its caller's whole time-out after the frame was written, the connection stays wary for
// kWaryPeriod: requests wait as soon as the round is out, so a controller that reads too slowly to
// keep up is never handed more than it reads within a caller's time-out. A request that waited
// here and was answered within its time-out of being written shows no such controller, though its
// caller may have given up.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_map.hpp>
#include <boost/weak_ptr.hpp>

#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection_handler.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response.h"

namespace Json {
class Value;
}

namespace vexa::robot_platforms::detail {

class VelmarisTcpConnection : public VelmarisTcpClientBase {
public:
    typedef boost::function<void(const boost::system::error_code&, const VelmarisTcpRequest&,
                                 const VelmarisTcpResponse&)>
        ReplyCallback;
    typedef boost::function<void(const boost::system::error_code&)> ConnectCallback;

    typedef boost::asio::steady_timer::clock_type Clock;

    // What the two-argument asyncRequest records as a request's time-out.
    static constexpr unsigned long kDefaultRequestTimeoutMs = 60000;
    // The connection's own queries once a written request is overdue, asked in this order: each
    // read-only, small, and answered by every controller.
    static constexpr std::array<const char*, 3> kProbeCommands{"getdeviceinfo", "getsystemresource",
                                                               "getlocation"};
    static constexpr std::size_t kProbesPerRound = 2;
    // The least time a round of queries goes unanswered before requests wait.
    static constexpr std::chrono::milliseconds kProbeSilenceBeforeHolding{500};
    // How many of the latest answer times the wait before holding follows.
    static constexpr std::size_t kAnswerTimesKept = 8;
    static constexpr std::chrono::milliseconds kProbeTimeout{10000};
    static constexpr std::chrono::milliseconds kWaryPeriod{10000};

    struct Context {
        std::uint32_t requestId = 0;
        boost::shared_ptr<VelmarisTcpRequest> request;
        ReplyCallback callback;
        boost::asio::steady_timer::time_point deadline;
        // Alive while the request waits in the table; its queued frame is written only then.
        std::shared_ptr<const void> wanted;
        // Waits for the controller to read again, not yet handed to the socket.
        bool held = false;
        // When its caller called (a held request's frame is written later), or the connection
        // asked its own query.
        Clock::time_point calledAt{};
    };

    // Seeds the runtime's random generator from the steady clock and draws the first request id
    // from it, its low 16 bits zero.
    VelmarisTcpConnection();
    // Releases the connect callback and the pending requests without calling them.
    ~VelmarisTcpConnection() override;

    // The one connection attempt: the callback gets success once connected or the failure; a
    // later call is answered at once, on the calling thread, with already_connected.
    void asyncConnect(const std::string& host, int port, ConnectCallback callback);
    // The callback is called once: with the reply, or with the failure and an empty response.
    void asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request, ReplyCallback callback);
    // A request still without reply when its time-out has passed is answered with
    // connection_timeout, so lost replies do not stay in the table for the connection's life.
    void asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request, unsigned long timeoutMs,
                      ReplyCallback callback);
    // The same with the moment the caller gives up; a deadline already passed is never written.
    void asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request, Clock::time_point deadline,
                      ReplyCallback callback);

    // The longest reply accepted (kDefaultMaxFrameBytes unless set); set before connecting.
    void setMaxFrameBytes(std::size_t bytes) { handler().setMaxFrameBytes(bytes); }
    // The most JSON values a reply may hold (kDefaultMaxReplyValues unless set); set before
    // connecting.
    void setMaxReplyValues(std::size_t values) { handler().setMaxReplyValues(values); }

    // When new requests first had to wait on this connection at or after `since` (`since` itself
    // when they were waiting then); the clock's epoch when they have not. Lets tests tell the
    // frames written before a hold from those written after, whatever held earlier.
    Clock::time_point firstHeldSince(Clock::time_point since);

    // Entry points of the frame reader, on the worker thread.
    void onConnected();
    void onResponseReceived(Json::Value&& reply);
    // A reply to this request was refused unparsed; the request fails with parse_invalid.
    void onResponseRefused(std::uint32_t requestId);
    // Resolution failed or every endpoint was refused.
    void onConnectionFailure(const boost::system::error_code& error);
    // A read or a write failed, end of stream and aborted operations included.
    void onCommunicationFailure(const boost::system::error_code& error);
    void onConnectionLost();

private:
    enum State { kNotConnected = 0, kConnected = 1, kFailed = 2 };
    typedef boost::unordered_map<std::uint32_t, Context> PendingTable;
    // A frame handed to the socket that the controller has not yet been seen to read.
    struct Unread {
        std::uint32_t requestId;
        boost::shared_ptr<VelmarisTcpRequest> request;
        // Its caller's whole time-out, from calledAt to deadline, is what the controller is given
        // from handedAt.
        Clock::time_point calledAt;
        Clock::time_point handedAt;
        Clock::time_point deadline;
        // Set once its first byte went out; a frame still unset at its deadline is never written.
        std::shared_ptr<std::atomic<bool>> begun;
        // The connection's own query, not a caller's request.
        bool probe;
        // Counts the frames handed on this connection, from 0.
        std::uint64_t sequence;
    };
    // A frame to write once the connection mutex is released.
    struct Outgoing {
        std::string frame;
        boost::shared_ptr<VelmarisTcpRequest> request;
        std::uint32_t requestId;
        std::weak_ptr<const void> wanted;
        Clock::time_point deadline;
        std::shared_ptr<std::atomic<bool>> begun;
    };

    void performRequest(Context& context);
    void sendRequest(const Context& context);
    // Connection mutex held. The next id that no waiting request carries.
    std::uint32_t takeId_();
    // Connection mutex held. Forgets frames the controller no longer owes (dropped unwritten, or a
    // query given up), and adds the connection's query to `frames` when a written request is
    // overdue and no query is unanswered.
    void review_(Clock::time_point now, std::vector<Outgoing>& frames);
    // Connection mutex held. Adds a round of the connection's queries to `frames`, none of a
    // command that an overdue frame carries.
    void probe_(Clock::time_point now, std::vector<Outgoing>& frames);
    // Connection mutex held, after review_. Whether new requests wait; `now` is the caller's
    // clock reading.
    // Whether new requests wait now; notes the spells of waiting for firstHeldSince.
    bool holding_(Clock::time_point now);
    bool mustHold_(Clock::time_point now) const;
    // Connection mutex held. The longest of the latest answer times (zero before any).
    Clock::duration slowestAnswer_() const;
    // Connection mutex held. Records the frame as handed and says what to write.
    Outgoing hand_(const Context& context, Clock::time_point now, std::string frame,
                   bool probe = false);
    // Connection mutex held. The controller has read the frame of this request and all before it;
    // an answer to a caller still waiting gives its answer time.
    void markRead_(std::uint32_t requestId, Clock::time_point now);
    // Connection mutex held, after review_. Adds the waiting requests to `frames` unless holding.
    void release_(Clock::time_point now, std::vector<Outgoing>& frames);
    void write_(const std::vector<Outgoing>& frames);
    void abortAll(const boost::system::error_code& error);
    // Fails one request that is still waiting; false when none has this id.
    bool fail_(std::uint32_t requestId, const boost::system::error_code& error);
    void armExpiry_(boost::asio::steady_timer::time_point deadline);
    static void onExpiry_(boost::weak_ptr<VelmarisTcpClientBase> self,
                          const boost::system::error_code& error);
    void expire_();

    boost::mutex mutex_;
    std::uint32_t nextRequestId_;
    PendingTable pending_;
    ConnectCallback connectCallback_;
    // Set by the first asyncConnect, never cleared: a connection connects once in its life.
    bool connectRequested_;
    int state_;
    boost::system::error_code lastError_;
    boost::asio::steady_timer expiryTimer_;
    bool expiryArmed_;
    boost::asio::steady_timer::time_point armedDeadline_;
    // Handed frames in the order they were handed, until read.
    std::deque<Unread> unread_;
    // Ids of the held requests in the order they came; ids no longer held are skipped.
    std::deque<std::uint32_t> heldOrder_;
    std::size_t heldCount_;
    // The spells during which new requests waited, the first kMaxRecordedHolds of them; one that
    // lasts has no end yet (the clock's maximum).
    struct HoldSpell {
        Clock::time_point began;
        Clock::time_point ended;
    };
    static constexpr std::size_t kMaxRecordedHolds = 1024;
    std::vector<HoldSpell> holds_;
    bool holdingNow_;
    // When a caller's request was last answered after its deadline; the connection is wary for
    // kWaryPeriod after it.
    bool answeredLate_;
    Clock::time_point lastLateAnswerAt_;
    // A round of the connection's queries is handed and unread; since when one has been (a round
    // given up and asked again keeps the time).
    bool probing_;
    Clock::time_point probingSince_;
    // Where in kProbeCommands the next round starts, and where the last one ended; a round given
    // up moves the start there.
    std::size_t probeStart_;
    std::size_t probeEnd_;
    // How many frames have been handed; the sequence number of the latest round's first query.
    std::uint64_t handed_;
    std::uint64_t roundStart_;
    // The latest answer times of callers' requests answered before their deadlines, oldest first.
    std::deque<Clock::duration> answerTimes_;
};

}  // namespace vexa::robot_platforms::detail
