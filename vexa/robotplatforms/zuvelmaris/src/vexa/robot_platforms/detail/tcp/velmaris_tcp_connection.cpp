#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "system/util/log_scope.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_log_text.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request_json.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response_json.h"
#include "vexa/robot_platforms/detail/velmaris_transport_helpers.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

static vexa::system::util::LogScope s_logger(
    vexa::robot_platforms::detail::kVelmarisTcpConnectionLogSource);

namespace vexa::robot_platforms::detail {
namespace {

namespace json = system::serialization::json;
typedef VelmarisTcpConnection::Clock Clock;

// The kernel keeps at most this much unsent, so that requests waiting for a slow controller wait
// in the client's queue, where a request whose caller gave up is still dropped.
constexpr std::size_t kUnsentLimit = 16 * 1024;

// The id a reply names, whatever else it holds; false when it names none that a request can carry.
bool named_request_id(const Json::Value& reply, std::uint32_t& id) {
    if (!reply.isObject()) {
        return false;
    }
    const Json::Value& value = reply["request_id"];
    if (!value.isIntegral() || value.isBool() || !value.isUInt()) {
        return false;
    }
    id = value.asUInt();
    return true;
}

std::string request_frame(const boost::shared_ptr<VelmarisTcpRequest>& request, std::uint32_t id) {
    Json::Value object =
        json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(request);
    object["request_id"] = Json::UInt(id);
    return write_request_frame(object);
}

}  // namespace

VelmarisTcpConnection::VelmarisTcpConnection()
    : nextRequestId_(first_request_id()),
      connectRequested_(false),
      state_(kNotConnected),
      expiryTimer_(ioContext()),
      expiryArmed_(false),
      nextQuery_(0),
      pace_(0.0),
      paceRead_(0),
      paceBusy_(Clock::duration::zero()),
      paceMarks_(1, PaceMark{Clock::duration::zero(), 0}),
      lastAnswerAt_(),
      busySince_(Clock::time_point::max()),
      busySinceAnswer_(Clock::duration::zero()),
      holdingNow_(false) {
    setUnsentLimit(kUnsentLimit);
}

VelmarisTcpConnection::~VelmarisTcpConnection() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    connectCallback_.clear();
    pending_.clear();
}

void VelmarisTcpConnection::asyncConnect(const std::string& host, int port,
                                         ConnectCallback callback) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (connectRequested_) {
        call_guarded(s_logger,
                     [&] { callback(velmaris::make_error_code(velmaris::already_connected)); });
        return;
    }
    connectRequested_ = true;
    connectCallback_ = callback;
    connect(host, port);
}

void VelmarisTcpConnection::asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request,
                                         ReplyCallback callback) {
    asyncRequest(std::move(request), kDefaultRequestTimeoutMs, std::move(callback));
}

void VelmarisTcpConnection::asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request,
                                         unsigned long timeoutMs, ReplyCallback callback) {
    asyncRequest(std::move(request), Clock::now() + std::chrono::milliseconds(timeoutMs),
                 std::move(callback));
}

void VelmarisTcpConnection::asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request,
                                         Clock::time_point deadline, ReplyCallback callback) {
    Context context;
    context.request = std::move(request);
    context.callback = std::move(callback);
    context.deadline = deadline;
    performRequest(context);
}

void VelmarisTcpConnection::performRequest(Context& context) {
    // The JSON is written before the table is locked; only the id is added under the lock.
    const std::string head = write_request_frame_head(
        json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(context.request));
    std::vector<Outgoing> frames;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (state_ == kFailed) {
            const VelmarisTcpResponse empty;
            call_guarded(s_logger, [&] { context.callback(lastError_, *context.request, empty); });
            return;
        }
        const std::uint32_t id = takeId_();
        context.requestId = id;
        context.wanted = std::make_shared<bool>(true);
        Context& stored = pending_.emplace(id, std::move(context)).first->second;
        std::string frame = finish_request_frame(head, id);
        const Clock::time_point now = Clock::now();
        // A request whose caller has given up already is left to the expiry, unwritten. Before
        // the connect, and behind others that wait, a request waits too.
        if (now < stored.deadline) {
            if (state_ == kConnected) {
                release_(now, frames);
            }
            if (state_ == kConnected && heldOrder_.empty() &&
                mayHand_(frame.size(), stored.deadline, now)) {
                frames.push_back(hand_(stored, std::move(frame), now));
            } else {
                stored.held = true;
                stored.frame = std::move(frame);
                stored.heldAt = now;
                heldOrder_.push_back(id);
                noteHolding_(now);
                armExpiry_(now + kReadTarget);
                armExpiry_(silentFrom_(unreadBytes_()));
            }
            if (state_ == kConnected) {
                review_(now, frames);
            }
        }
        armExpiry_(stored.deadline);
    }
    // Written with the table unlocked, so that callers on other threads do not queue behind this
    // one's socket write. Replies are matched by id, so frames need not leave in id order; a
    // request that fails meanwhile has given up its token, so its frame is dropped.
    write_(frames);
}

// Only after a full wrap of the ids could one still be waiting; it keeps its id.
std::uint32_t VelmarisTcpConnection::takeId_() {
    std::uint32_t id = nextRequestId_++;
    while (pending_.count(id) != 0) {
        id = nextRequestId_++;
    }
    return id;
}

// A request still waiting here was never written: a reply naming it answers nothing asked.
VelmarisTcpConnection::PendingTable::iterator VelmarisTcpConnection::answerable_(
    std::uint32_t requestId) {
    const PendingTable::iterator found = pending_.find(requestId);
    return found != pending_.end() && found->second.held ? pending_.end() : found;
}

bool VelmarisTcpConnection::mayHand_(std::size_t bytes, Clock::time_point deadline,
                                     Clock::time_point now) const {
    if (unread_.size() + kQueryCommands.size() >= kMaxUnreadFrames) {
        return false;
    }
    if (pace_ <= 0.0) {
        return true;  // no pace shown yet: the frame count alone holds
    }
    const double unreadBytes = unreadBytes_();
    double callersBytes = 0.0;
    for (const Unread& unread : unread_) {
        callersBytes += unread.query ? 0.0 : static_cast<double>(unread.bytes);
    }
    if (now >= silentFrom_(unreadBytes)) {
        return true;  // it shows nothing of what it reads: the frame count alone holds
    }
    // What the controller reads at its pace by the read target after the caller gives up: the
    // frame must be read whole by then, or, when it is larger than that, begun.
    const Clock::duration left = std::max(deadline - now, Clock::duration::zero()) + kReadTarget;
    const double reach = pace_ * std::chrono::duration<double>(left).count();
    const double size = static_cast<double>(bytes);
    return unreadBytes + size <= reach || (size > reach && callersBytes <= reach);
}

double VelmarisTcpConnection::unreadBytes_() const {
    double bytes = 0.0;
    for (const Unread& unread : unread_) {
        bytes += static_cast<double>(unread.bytes);
    }
    return bytes;
}

// A controller that reads answers what it reads: one that has shown nothing, since its last answer
// or since it was handed a frame, for longer than its pace needs to read everything unread and the
// read target more, has stopped or does not answer what it reads (an ignored command, queries
// answered with a line naming nothing). Its pace no longer tells how fast it reads, and holding on
// to it would wait for an answer that may never come.
VelmarisTcpConnection::Clock::time_point VelmarisTcpConnection::silentFrom_(
    double unreadBytes) const {
    if (unread_.empty() || pace_ <= 0.0) {
        return Clock::time_point::max();
    }
    return std::max(lastAnswerAt_, busySince_) + kReadTarget +
           std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double>(unreadBytes / pace_));
}

VelmarisTcpConnection::Outgoing VelmarisTcpConnection::hand_(const Context& context,
                                                             std::string frame,
                                                             Clock::time_point now) {
    if (unread_.empty()) {
        busySince_ = now;
    }
    const auto place = std::make_shared<std::atomic<std::uint64_t>>(0);
    unread_.push_back(Unread{context.requestId, context.request, frame.size(), context.deadline,
                             place, context.query, false});
    return Outgoing{std::move(frame), context.request,  context.requestId,
                    context.wanted,   context.deadline, place};
}

void VelmarisTcpConnection::write_(const std::vector<Outgoing>& frames) {
    for (const Outgoing& outgoing : frames) {
        if (beforeWrite_) {
            beforeWrite_(outgoing.requestId, *outgoing.request);
        }
        if (is_frame_debug_wanted()) {
            Json::Value object = json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(
                outgoing.request);
            object["request_id"] = Json::UInt(outgoing.requestId);
            s_logger.debug_out("Sending request: %s", loggable_json_text(object).c_str());
        }
        send(std::vector<std::uint8_t>(outgoing.frame.begin(), outgoing.frame.end()),
             outgoing.wanted, outgoing.deadline, outgoing.place);
    }
}

void VelmarisTcpConnection::release_(Clock::time_point now, std::vector<Outgoing>& frames) {
    while (!heldOrder_.empty()) {
        const PendingTable::iterator found = pending_.find(heldOrder_.front());
        if (found != pending_.end() && found->second.held && now < found->second.deadline) {
            if (!mayHand_(found->second.frame.size(), found->second.deadline, now)) {
                armExpiry_(silentFrom_(unreadBytes_()));  // it may never answer
                break;
            }
            found->second.held = false;
            frames.push_back(hand_(found->second, std::move(found->second.frame), now));
        } else if (found != pending_.end()) {
            // Its deadline has passed: it is left to its expiry, unwritten (and still held, so
            // that no reply can answer it).
            found->second.frame.clear();
        }
        heldOrder_.pop_front();
    }
    noteHolding_(now);
}

void VelmarisTcpConnection::review_(Clock::time_point now, std::vector<Outgoing>& frames) {
    if (watch_.out && now - watch_.handedAt >= kQueryTimeout) {
        watch_.out = false;  // never answered: the next query asks another command
        nextQuery_ = (watch_.command + 1) % kQueryCommands.size();
    }
    std::size_t queries = 0;
    bool overdue = false;
    for (const Unread& unread : unread_) {
        queries += unread.query ? 1 : 0;
        overdue = overdue || (!unread.query && !unread.queried && unread.deadline <= now &&
                              *unread.place != 0);
    }
    const PendingTable::const_iterator waiting =
        heldOrder_.empty() ? pending_.end() : pending_.find(heldOrder_.front());
    const bool waitedLong = waiting != pending_.end() && waiting->second.held &&
                            now - waiting->second.heldAt >= kReadTarget;
    // A frame unread after its caller gave up, or a request that waits long: is it reading?
    if (!(overdue || waitedLong) || watch_.out || queries >= kQueryCommands.size() ||
        unread_.size() >= kMaxUnreadFrames) {
        return;
    }
    // The controller may ignore a command that an overdue frame carries: none such is asked.
    for (std::size_t step = 0; step < kQueryCommands.size(); ++step) {
        const std::size_t command = (nextQuery_ + step) % kQueryCommands.size();
        const bool carried = std::any_of(unread_.begin(), unread_.end(), [&](const Unread& unread) {
            return unread.deadline <= now &&
                   unread.request->getCommand() == kQueryCommands[command];
        });
        if (carried) {
            continue;
        }
        Context query;
        query.requestId = takeId_();
        query.request = boost::make_shared<VelmarisTcpRequest>(kQueryCommands[command]);
        // Its answer matters only as an answer; onResponseReceived reads it like any other.
        query.callback = [](const boost::system::error_code&, const VelmarisTcpRequest&,
                            const VelmarisTcpResponse&) {};
        query.deadline = now + kQueryTimeout;
        query.wanted = std::make_shared<bool>(true);
        query.query = true;
        const Context& stored = pending_.emplace(query.requestId, std::move(query)).first->second;
        armExpiry_(stored.deadline);
        for (Unread& unread : unread_) {
            unread.queried = unread.queried || unread.deadline <= now;
        }
        std::string frame = request_frame(stored.request, stored.requestId);
        watch_ = QueryWatch();
        watch_.out = true;
        watch_.requestId = stored.requestId;
        watch_.command = command;
        watch_.handedAt = now;
        frames.push_back(hand_(stored, std::move(frame), now));
        return;
    }
}

// The controller reads the stream in order: an answer to a frame shows every frame read that went
// out before it. Frames are handed in one order and may reach the socket in another (callers write
// them with the table unlocked), so the order is their place in the stream.
void VelmarisTcpConnection::markRead_(std::uint32_t requestId, Clock::time_point now) {
    const std::deque<Unread>::iterator found =
        std::find_if(unread_.begin(), unread_.end(),
                     [&](const Unread& unread) { return unread.requestId == requestId; });
    if (found == unread_.end()) {
        return;
    }
    if (*found->place == 0) {
        fenceSends();  // answered as its write was still being recorded
    }
    const std::uint64_t place = *found->place;
    notePeerRead(place);
    const auto read = [place](const Unread& unread) {
        const std::uint64_t at = *unread.place;
        return at != 0 && at <= place;
    };
    std::uint64_t readBytes = 0;
    bool queryRead = false;
    for (const Unread& unread : unread_) {
        if (read(unread)) {
            readBytes += unread.bytes;
            queryRead = queryRead || (watch_.out && unread.requestId == watch_.requestId);
        }
    }
    unread_.erase(std::remove_if(unread_.begin(), unread_.end(), read), unread_.end());
    measurePace_(readBytes, now);
    noteBusy_(now);
    if (queryRead) {
        watch_.out = false;
        if (requestId != watch_.requestId) {
            nextQuery_ = (watch_.command + 1) % kQueryCommands.size();
        }
    }
}

// Only the time in which the controller had a frame handed and not seen read counts: it then had
// something to read, so what it read shows its pace. Time in which it had read everything it was
// given shows only what it was given, and so never lowers the pace.
void VelmarisTcpConnection::measurePace_(std::uint64_t read, Clock::time_point now) {
    Clock::duration busy = busySinceAnswer_;
    if (busySince_ != Clock::time_point::max()) {
        busy += now - std::max(busySince_, lastAnswerAt_);
    }
    lastAnswerAt_ = now;
    busySinceAnswer_ = Clock::duration::zero();
    paceBusy_ += std::max(busy, Clock::duration::zero());
    paceRead_ += read;
    if (paceMarks_.size() > 1 && paceBusy_ - paceMarks_.back().busy < kPaceMarkGap) {
        paceMarks_.back().read = paceRead_;  // answers read together count as one
    } else {
        paceMarks_.push_back(PaceMark{paceBusy_, paceRead_});
        if (paceMarks_.size() > kMaxPaceMarks) {
            paceMarks_.pop_front();
        }
    }
    // The latest mark at least kPaceSpan back, or the first while there is none; what lies before
    // it is no longer needed.
    std::size_t from = paceMarks_.size();
    while (from > 1 && paceBusy_ - paceMarks_[from - 1].busy < kPaceSpan) {
        --from;
    }
    paceMarks_.erase(paceMarks_.begin(),
                     paceMarks_.begin() + static_cast<std::ptrdiff_t>(from - 1));
    const PaceMark& mark = paceMarks_.front();
    if (paceBusy_ - mark.busy >= kPaceSpan) {
        pace_ = static_cast<double>(paceRead_ - mark.read) /
                std::chrono::duration<double>(paceBusy_ - mark.busy).count();
    }
}

void VelmarisTcpConnection::noteBusy_(Clock::time_point now) {
    if (unread_.empty() && busySince_ != Clock::time_point::max()) {
        busySinceAnswer_ += now - std::max(busySince_, lastAnswerAt_);
        busySince_ = Clock::time_point::max();
    }
}

// A spell lasts from the first request that waits until the controller has read everything and
// nothing waits, so that a controller that stays behind is named once.
void VelmarisTcpConnection::noteHolding_(Clock::time_point now) {
    const bool waiting = state_ == kConnected && !heldOrder_.empty();
    const bool holding = waiting || (holdingNow_ && !unread_.empty());
    if (holding && !holdingNow_) {
        s_logger.info_out(
            "Requests wait: the controller has not been seen to read %zu frames handed to it",
            unread_.size());
        if (holds_.size() < kMaxRecordedHolds) {
            holds_.push_back({now, Clock::time_point::max()});
        }
    } else if (!holding && holdingNow_ && !holds_.empty() &&
               holds_.back().ended == Clock::time_point::max()) {
        holds_.back().ended = now;
    }
    holdingNow_ = holding;
}

VelmarisTcpConnection::Clock::time_point VelmarisTcpConnection::firstHeldSince(
    Clock::time_point since) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    for (const HoldSpell& spell : holds_) {
        if (spell.ended > since) {
            return std::max(spell.began, since);
        }
    }
    return Clock::time_point();
}

std::size_t VelmarisTcpConnection::trackedEntries() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pending_.size() + heldOrder_.size() + unread_.size();
}

void VelmarisTcpConnection::onConnected() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (state_ != kNotConnected) {
        return;
    }
    state_ = kConnected;
    std::vector<Outgoing> frames;
    const Clock::time_point now = Clock::now();
    release_(now, frames);
    review_(now, frames);
    write_(frames);
    if (connectCallback_) {
        call_guarded(s_logger, [&] { connectCallback_(boost::system::error_code()); });
    }
}

void VelmarisTcpConnection::onResponseReceived(Json::Value&& reply) {
    boost::shared_ptr<VelmarisTcpResponse> response;
    try {
        // Takes the result only when the reply is usable; the reply stays whole otherwise.
        response = take_response(std::move(reply));
    } catch (const std::exception&) {
        response.reset();
    }
    std::uint32_t named = 0;
    const bool namesId =
        response ? (named = response->getRequestId(), true) : named_request_id(reply, named);
    Context context;
    bool query = false;
    std::vector<Outgoing> released;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (namesId) {
            query = std::any_of(unread_.begin(), unread_.end(), [&](const Unread& unread) {
                return unread.requestId == named && unread.query;
            });
            // An answer in any form shows the controller read the frame.
            markRead_(named, now);
            release_(now, released);
            review_(now, released);
        }
        const PendingTable::iterator found = response ? answerable_(named) : pending_.end();
        if (found != pending_.end()) {
            query = query || found->second.query;
            context = std::move(found->second);
            pending_.erase(found);
        }
    }
    write_(released);
    if (!response) {
        if (!query) {
            s_logger.warn_out("Received illegal response: %s", loggable_json_text(reply).c_str());
        }
        return;
    }
    if (query) {
        return;
    }
    boost::system::error_code status;
    try {
        status = status_error_code(response->getBody());
    } catch (const std::exception&) {
        // The request is known, so it ends now rather than when its time-out passes.
        reply["result"] = response->getBody();  // the log shows the reply as it arrived
        s_logger.warn_out("Received illegal response: %s", loggable_json_text(reply).c_str());
        status = velmaris::make_error_code(velmaris::parse_invalid);
    }
    if (!context.callback) {
        reply["result"] = response->getBody();
        s_logger.warn_out("Request context with request id %08x not found, the raw response is: %s",
                          response->getRequestId(), loggable_json_text(reply).c_str());
        return;
    }
    call_guarded(s_logger, [&] { context.callback(status, *context.request, *response); });
}

void VelmarisTcpConnection::onResponseRefused(std::uint32_t requestId) {
    if (!fail_(requestId, velmaris::make_error_code(velmaris::parse_invalid))) {
        s_logger.warn_out("Request context with request id %08x not found for a refused response",
                          requestId);
    }
}

bool VelmarisTcpConnection::fail_(std::uint32_t requestId, const boost::system::error_code& error) {
    Context context;
    std::vector<Outgoing> released;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // A refused answer is an answer still: the controller has read the request.
        const Clock::time_point now = Clock::now();
        markRead_(requestId, now);
        release_(now, released);
        review_(now, released);
        const PendingTable::iterator found = answerable_(requestId);
        if (found != pending_.end()) {
            context = std::move(found->second);
            pending_.erase(found);
            context.wanted.reset();
        }
    }
    write_(released);
    if (!context.callback) {
        return false;
    }
    fenceSends();
    if (context.query) {
        return true;
    }
    const VelmarisTcpResponse empty;
    call_guarded(s_logger, [&] { context.callback(error, *context.request, empty); });
    return true;
}

void VelmarisTcpConnection::abortAll(const boost::system::error_code& error) {
    PendingTable taken;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (state_ != kFailed) {
            state_ = kFailed;
            lastError_ = error;
        }
        taken.swap(pending_);
        for (PendingTable::value_type& entry : taken) {
            entry.second.wanted.reset();
        }
        expiryTimer_.cancel();
        expiryArmed_ = false;
        unread_.clear();
        noteBusy_(Clock::now());
        heldOrder_.clear();
        watch_.out = false;
        noteHolding_(Clock::now());
    }
    fenceSends();
    const VelmarisTcpResponse empty;
    for (const PendingTable::value_type& entry : taken) {
        if (!entry.second.query) {
            call_guarded(s_logger,
                         [&] { entry.second.callback(error, *entry.second.request, empty); });
        }
    }
}

void VelmarisTcpConnection::onConnectionFailure(const boost::system::error_code& error) {
    ConnectCallback callback;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        callback = connectCallback_;
    }
    if (callback) {
        call_guarded(s_logger, [&] { callback(error); });
    }
    abortAll(error);
}

void VelmarisTcpConnection::onCommunicationFailure(const boost::system::error_code& error) {
    abortAll(error);
}

void VelmarisTcpConnection::onConnectionLost() {
    abortAll(velmaris::make_error_code(velmaris::connection_lost));
}

// Connection mutex held. One timer serves the whole table: it is set for the earliest deadline
// and moves only when a request with an earlier one arrives.
void VelmarisTcpConnection::armExpiry_(boost::asio::steady_timer::time_point deadline) {
    if (deadline == Clock::time_point::max() || (expiryArmed_ && armedDeadline_ <= deadline)) {
        return;
    }
    expiryArmed_ = true;
    armedDeadline_ = deadline;
    expiryTimer_.expires_at(deadline);
    expiryTimer_.async_wait(boost::bind(&VelmarisTcpConnection::onExpiry_,
                                        boost::weak_ptr<VelmarisTcpClientBase>(shared_from_this()),
                                        boost::placeholders::_1));
}

// Holds the connection only weakly: a timer of a connection that never connected must not keep
// it alive through its own I/O context.
void VelmarisTcpConnection::onExpiry_(boost::weak_ptr<VelmarisTcpClientBase> self,
                                      const boost::system::error_code& error) {
    if (error == boost::asio::error::operation_aborted) {
        return;
    }
    const boost::shared_ptr<VelmarisTcpClientBase> client = self.lock();
    if (client) {
        static_cast<VelmarisTcpConnection*>(client.get())->expire_();
    }
}

void VelmarisTcpConnection::expire_() {
    std::vector<Context> expired;
    Clock::time_point expiredBy;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        expiryArmed_ = false;
        if (state_ == kFailed) {
            return;
        }
        expiredBy = Clock::now();
        Clock::time_point earliest = Clock::time_point::max();
        for (PendingTable::iterator it = pending_.begin(); it != pending_.end();) {
            if (it->second.deadline <= expiredBy) {
                it->second.wanted.reset();
                expired.push_back(std::move(it->second));
                it = pending_.erase(it);
            } else {
                earliest = std::min(earliest, it->second.deadline);
                if (it->second.held && it->second.heldAt + kReadTarget > expiredBy) {
                    earliest = std::min(earliest, it->second.heldAt + kReadTarget);
                }
                ++it;
            }
        }
        // Only the waiting requests stay in line.
        heldOrder_.erase(std::remove_if(heldOrder_.begin(), heldOrder_.end(),
                                        [&](std::uint32_t id) {
                                            const PendingTable::iterator found = pending_.find(id);
                                            return found == pending_.end() || !found->second.held;
                                        }),
                         heldOrder_.end());
        if (!pending_.empty()) {
            armExpiry_(earliest);
        }
    }
    // No frame of an expired request starts once its caller is told.
    fenceSends();
    std::vector<Outgoing> frames;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // Only now is it settled which expired frames were written: those the controller owes.
        unread_.erase(std::remove_if(unread_.begin(), unread_.end(),
                                     [&](const Unread& unread) {
                                         return unread.deadline <= expiredBy && *unread.place == 0;
                                     }),
                      unread_.end());
        const Clock::time_point now = Clock::now();
        noteBusy_(now);
        if (state_ == kConnected) {
            release_(now, frames);
            review_(now, frames);
        }
        noteHolding_(now);
    }
    write_(frames);
    const VelmarisTcpResponse empty;
    for (const Context& context : expired) {
        if (context.query) {
            continue;
        }
        s_logger.warn_out("Request %08x (%s) got no reply in time", context.requestId,
                          context.request->getCommand().c_str());
        call_guarded(s_logger, [&] {
            context.callback(velmaris::make_error_code(velmaris::connection_timeout),
                             *context.request, empty);
        });
    }
}

}  // namespace vexa::robot_platforms::detail
