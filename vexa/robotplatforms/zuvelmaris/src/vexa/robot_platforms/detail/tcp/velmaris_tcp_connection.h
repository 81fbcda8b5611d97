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
// Bytes the controller's kernel has accepted cannot be recalled, so what is handed to the socket is
// bounded by what the controller has been seen to read: a frame handed is read within kReadTarget
// of its caller giving up, at the pace the controller has shown, or it waits here. It reads the
// stream in order: a frame is seen read once the controller answers it, or any frame that went
// out after it, in any form (a reply naming its id, whatever else it holds; a refused reply). A
// line naming no handed frame (another id, no JSON) shows nothing, as a controller that stopped
// reading may still write.
//  - At most kMaxUnreadFrames frames are handed and unread, and a caller's frame leaves
//    kQueryCommands.size() of them to queries. Otherwise a request waits here, in the order it
//    came, and is never written if its caller gives up first.
//  - The pace: the bytes the controller was seen to read over the last kPaceSpan of time in
//    which it had a handed frame unread, from any answer naming a handed frame. Time in which it
//    had read everything handed is idle, not slow, and never lowers the pace. No pace is known
//    before the controller has had frames unread for kPaceSpan; until then only the frame count
//    holds.
//  - A caller's frame is handed only if, at that pace, the controller reads it whole within
//    kReadTarget of its caller's deadline: one whose caller has seconds left goes where one with
//    0.2 s left waits. A frame larger than that goes once the callers' unread bytes are within
//    it, so a small unread frame never holds a large request back.
//  - A controller silent for longer than its pace needs to read everything unread, and kReadTarget
//    more, since its last answer or since it was handed a frame, has stopped or does not answer
//    what it reads (a command it ignores, queries answered with a line naming nothing): only the
//    frame count holds until it answers again, so that no request waits for an answer that never
//    comes.
//  - One caller: its unread frames count as the controller's time to read, so its own answers
//    (and the query asked when one is overdue) teach the pace, whether or not requests wait here.
//  - After a slow spell: a controller that reads everything it is handed shows at least what it
//    was handed over the time it had it, so each read lets the next hand out the callers' time-out
//    plus kReadTarget times as much, until the frame count bounds again.
//  - A controller that reads at once and answers late shows, in its answer time, a pace at least
//    the callers' bytes over that time: a frame whose answer can come before its caller gives up
//    fits within what that pace reads by then, and is handed.
//  - A frame the controller ignores is seen read only through a later answer. So when a handed
//    frame is unread after its caller gave up, or a request has waited kReadTarget, the connection
//    asks one of kQueryCommands (read-only; none that such a frame carries; the next after one left
//    unanswered): one query out at a time, at most one per such frame, never a caller's frame. A
//    query unanswered after kQueryTimeout is forgotten without a word.
// Timing never loosens the frame count. The window costs callers who fire many requests at once:
// the 14th waits for an answer, so N requests against a controller that takes d over each take
// at least N / 13 x d instead of d (200 requests answered after 10 ms: 0.15-0.25 s). It is the
// price of never handing a controller that stopped reading more than the window. Constants and the
// test rows they answer: kMaxUnreadFrames: a controller that stops reading; kReadTarget: readers of
// 150 to 2,000 bytes a second, smoothly or in one read a second, from one caller or several (a
// frame is read by the reader's next read, well within 2 s of its caller's time-out); kPaceSpan:
// one that reads once a second while ignoring a command, whose answers show what it read only
// once a second; kQueryCommands: one that ignores the first query too; kQueryTimeout: queries
// answered 3 s late, and a log without a line per query.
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
    // The most frames handed and not seen read: what a controller that stops reading may still
    // find in its socket later.
    static constexpr std::size_t kMaxUnreadFrames = 16;
    // The connection's own queries, each read-only, small and answered by every controller; the
    // next is asked after one that went unanswered.
    static constexpr std::array<const char*, 3> kQueryCommands{"getdeviceinfo", "getsystemresource",
                                                               "getlocation"};
    static constexpr std::chrono::milliseconds kQueryTimeout{5000};
    // How long after its caller gives up a controller that reads is given to reach a frame, and
    // how long a request waits before a query asks whether the controller reads.
    static constexpr std::chrono::milliseconds kReadTarget{1000};
    // The span of the controller's reading time over which its pace is measured: two reads of one
    // that reads once a second, so that what one read happened to find does not halve or double
    // it.
    static constexpr std::chrono::milliseconds kPaceSpan{2000};

    struct Context {
        std::uint32_t requestId = 0;
        boost::shared_ptr<VelmarisTcpRequest> request;
        ReplyCallback callback;
        boost::asio::steady_timer::time_point deadline;
        // Alive while the request waits in the table; its queued frame is written only then.
        std::shared_ptr<const void> wanted;
        // Not handed to the socket: it waits here with its frame since heldAt, or its caller gave
        // up first and it never will be.
        bool held = false;
        std::string frame;
        Clock::time_point heldAt{};
        // The connection's own query, whose end concerns no caller.
        bool query = false;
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
    // Returns at once; beyond the window of unread frames the request waits here (see above), so
    // a burst of N requests costs about N / 13 answer times, not one.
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

    // When requests first had to wait on this connection at or after `since` (`since` itself
    // when they were waiting then); the clock's epoch when they have not. Lets tests tell the
    // frames written before a hold from those written after, whatever held earlier.
    Clock::time_point firstHeldSince(Clock::time_point since);
    // The requests and frames the connection keeps track of (pending, waiting, handed and not
    // seen read), for tests that its bookkeeping stays bounded.
    std::size_t trackedEntries();

    // Called on the writing thread just before each frame goes to the transport, with the
    // frame's id; lets tests hold one writer back while others write. Set before requests.
    void setBeforeWrite(boost::function<void(std::uint32_t, const VelmarisTcpRequest&)> hook) {
        beforeWrite_ = std::move(hook);
    }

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
    // A frame handed to the socket that the controller has not been seen to read.
    struct Unread {
        std::uint32_t requestId;
        boost::shared_ptr<VelmarisTcpRequest> request;
        std::size_t bytes;
        Clock::time_point deadline;
        // Its place in the stream once its first byte went out; a frame still at 0 when its
        // deadline has passed is never written.
        std::shared_ptr<std::atomic<std::uint64_t>> place;
        bool query;
        // Unread after its caller gave up, and a query has been asked for it.
        bool queried;
    };
    // The latest query while it is out.
    struct QueryWatch {
        bool out = false;
        std::uint32_t requestId = 0;
        std::size_t command = 0;
        Clock::time_point handedAt{};
    };
    // Bytes seen read and time passed, both counted only while something handed was unread.
    struct PaceMark {
        Clock::duration busy;
        std::uint64_t read;
    };
    // A frame to write once the connection mutex is released.
    struct Outgoing {
        std::string frame;
        boost::shared_ptr<VelmarisTcpRequest> request;
        std::uint32_t requestId;
        std::weak_ptr<const void> wanted;
        Clock::time_point deadline;
        std::shared_ptr<std::atomic<std::uint64_t>> place;
    };

    void performRequest(Context& context);
    // Connection mutex held. The next id that no waiting request carries.
    std::uint32_t takeId_();
    // Connection mutex held. The request a reply naming this id answers, pending_.end() when none
    // (a request still waiting here was never written).
    PendingTable::iterator answerable_(std::uint32_t requestId);
    // Connection mutex held. Whether a caller's frame of this size, whose caller gives up at
    // `deadline`, may be handed now.
    bool mayHand_(std::size_t bytes, Clock::time_point deadline, Clock::time_point now) const;
    // Connection mutex held. The bytes of the frames handed and not seen read.
    double unreadBytes_() const;
    // Connection mutex held. From when the controller counts as silent about what it reads, and
    // its pace no longer holds (the clock's maximum while it does).
    Clock::time_point silentFrom_(double unreadBytes) const;
    // Connection mutex held. Records the frame as handed and says what to write.
    Outgoing hand_(const Context& context, std::string frame, Clock::time_point now);
    // Connection mutex held. Lets the waiting requests out in the order they came, while the bound
    // allows.
    void release_(Clock::time_point now, std::vector<Outgoing>& frames);
    // Connection mutex held. Asks a query when a handed frame is unread after its caller gave up.
    void review_(Clock::time_point now, std::vector<Outgoing>& frames);
    // Connection mutex held. A reply names this id: the frame and every one before it were read.
    void markRead_(std::uint32_t requestId, Clock::time_point now);
    // Connection mutex held. Counts what an answer showed read toward the pace, with the time
    // since the answer before in which the controller had something to read.
    void measurePace_(std::uint64_t read, Clock::time_point now);
    // Connection mutex held, after frames left unread_. Ends the spell in which the controller
    // had something to read once nothing handed is unread.
    void noteBusy_(Clock::time_point now);
    // Connection mutex held. Notes a spell of waiting as it begins or ends, and names it once.
    void noteHolding_(Clock::time_point now);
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
    // Handed frames, until seen read.
    std::deque<Unread> unread_;
    // Ids of the requests that wait to be handed (and of those only), in the order they came.
    std::deque<std::uint32_t> heldOrder_;
    QueryWatch watch_;
    // Where in kQueryCommands the next query starts.
    std::size_t nextQuery_;
    // Bytes a second the controller read while it had a handed frame unread; 0 until it has been
    // measured.
    double pace_;
    std::uint64_t paceRead_;
    Clock::duration paceBusy_;
    // Marks at least kPaceMarkGap of reading time apart, back to the latest kPaceSpan ago.
    std::deque<PaceMark> paceMarks_;
    static constexpr std::size_t kMaxPaceMarks = 64;
    static constexpr std::chrono::milliseconds kPaceMarkGap{50};
    // When the latest answer naming a handed frame came, since when a handed frame is unread (the
    // clock's maximum while none is), and how long frames were unread since that answer before.
    Clock::time_point lastAnswerAt_;
    Clock::time_point busySince_;
    Clock::duration busySinceAnswer_;
    boost::function<void(std::uint32_t, const VelmarisTcpRequest&)> beforeWrite_;
    // The spells during which requests waited, the first kMaxRecordedHolds of them; one that
    // lasts has no end yet (the clock's maximum).
    struct HoldSpell {
        Clock::time_point began;
        Clock::time_point ended;
    };
    static constexpr std::size_t kMaxRecordedHolds = 1024;
    std::vector<HoldSpell> holds_;
    bool holdingNow_;
};

}  // namespace vexa::robot_platforms::detail
