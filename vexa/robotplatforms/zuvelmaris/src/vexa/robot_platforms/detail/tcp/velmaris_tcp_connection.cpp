#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"

#include <algorithm>
#include <chrono>
#include <exception>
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

}  // namespace

VelmarisTcpConnection::VelmarisTcpConnection()
    : nextRequestId_(first_request_id()),
      connectRequested_(false),
      state_(kNotConnected),
      expiryTimer_(ioContext()),
      expiryArmed_(false),
      heldCount_(0),
      holdingNow_(false),
      answeredLate_(false),
      probing_(false),
      probeStart_(0),
      probeEnd_(0),
      handed_(0),
      roundStart_(0) {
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
        const Clock::time_point now = Clock::now();
        stored.calledAt = now;
        // A request whose caller has given up already is left to the expiry, unwritten.
        if (state_ == kConnected && now < stored.deadline) {
            review_(now, frames);
            if (holding_(now)) {
                stored.held = true;
                heldOrder_.push_back(id);
                ++heldCount_;
            } else {
                release_(now, frames);
                frames.push_back(hand_(stored, now, finish_request_frame(head, id)));
            }
        }
        armExpiry_(stored.deadline);
    }
    // Written with the table unlocked, so that callers on other threads do not queue behind this
    // one's socket write. Replies are matched by id, so frames need not leave in id order; a
    // request that fails meanwhile has given up its token, so its frame is dropped.
    write_(frames);
}

void VelmarisTcpConnection::sendRequest(const Context& context) {
    Json::Value object =
        json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(context.request);
    object["request_id"] = Json::UInt(context.requestId);
    write_({hand_(context, Clock::now(), write_request_frame(object))});
}

// Only after a full wrap of the ids could one still be waiting; it keeps its id.
std::uint32_t VelmarisTcpConnection::takeId_() {
    std::uint32_t id = nextRequestId_++;
    while (pending_.count(id) != 0) {
        id = nextRequestId_++;
    }
    return id;
}

VelmarisTcpConnection::Outgoing VelmarisTcpConnection::hand_(const Context& context,
                                                             Clock::time_point now,
                                                             std::string frame, bool probe) {
    const auto begun = std::make_shared<std::atomic<bool>>(false);
    unread_.push_back(Unread{context.requestId, context.request, context.calledAt, now,
                             context.deadline, begun, probe, handed_++});
    return Outgoing{std::move(frame), context.request,  context.requestId,
                    context.wanted,   context.deadline, begun};
}

void VelmarisTcpConnection::write_(const std::vector<Outgoing>& frames) {
    for (const Outgoing& outgoing : frames) {
        if (is_frame_debug_wanted()) {
            Json::Value object = json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(
                outgoing.request);
            object["request_id"] = Json::UInt(outgoing.requestId);
            s_logger.debug_out("Sending request: %s", loggable_json_text(object).c_str());
        }
        send(std::vector<std::uint8_t>(outgoing.frame.begin(), outgoing.frame.end()),
             outgoing.wanted, outgoing.deadline, outgoing.begun);
    }
}

void VelmarisTcpConnection::review_(Clock::time_point now, std::vector<Outgoing>& frames) {
    bool overdue = false;
    bool gaveUp = false;
    for (std::deque<Unread>::iterator it = unread_.begin(); it != unread_.end();) {
        if (it->deadline > now) {
            // A query asked after an overdue frame already tells whether the controller read it.
            overdue = overdue && !it->probe;
            ++it;
        } else if (it->probe) {
            // The round's own time-out: its answer is no longer waited for. A query left over
            // from a round already answered is merely forgotten.
            gaveUp = gaveUp || (probing_ && it->sequence >= roundStart_);
            it = unread_.erase(it);
        } else if (!*it->begun) {
            it = unread_.erase(it);  // dropped by the transport, so nothing the controller owes
        } else {
            overdue = true;
            ++it;
        }
    }
    if (gaveUp) {
        probing_ = false;
        probeStart_ = probeEnd_;  // perhaps these are the commands it ignores
    }
    if (probing_ || !overdue || state_ != kConnected) {
        return;
    }
    if (!gaveUp) {
        probingSince_ = now;
    }
    probe_(now, frames);
}

void VelmarisTcpConnection::probe_(Clock::time_point now, std::vector<Outgoing>& frames) {
    std::size_t asked = 0;
    roundStart_ = handed_;
    for (std::size_t step = 0; step < kProbeCommands.size() && asked < kProbesPerRound; ++step) {
        const std::size_t index = (probeStart_ + step) % kProbeCommands.size();
        const char* const command = kProbeCommands[index];
        const bool carriedByOverdue =
            std::any_of(unread_.begin(), unread_.end(), [&](const Unread& unread) {
                return !unread.probe && unread.deadline <= now &&
                       unread.request->getCommand() == command;
            });
        if (carriedByOverdue) {
            continue;
        }
        Context probe;
        probe.requestId = takeId_();
        probe.request = boost::make_shared<VelmarisTcpRequest>(command);
        // Its answer matters only as an answer; it is read in onResponseReceived like any other.
        probe.callback = [](const boost::system::error_code&, const VelmarisTcpRequest&,
                            const VelmarisTcpResponse&) {};
        probe.calledAt = now;
        probe.deadline = now + kProbeTimeout;
        probe.wanted = std::make_shared<bool>(true);
        const Context& stored = pending_.emplace(probe.requestId, std::move(probe)).first->second;
        armExpiry_(stored.deadline);
        Json::Value object =
            json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(stored.request);
        object["request_id"] = Json::UInt(stored.requestId);
        frames.push_back(hand_(stored, now, write_request_frame(object), true));
        probeEnd_ = (index + 1) % kProbeCommands.size();
        ++asked;
    }
    probing_ = asked > 0;
}

Clock::duration VelmarisTcpConnection::slowestAnswer_() const {
    Clock::duration slowest = Clock::duration::zero();
    for (const Clock::duration& taken : answerTimes_) {
        slowest = std::max(slowest, taken);
    }
    return slowest;
}

bool VelmarisTcpConnection::holding_(Clock::time_point now) {
    const bool holding = mustHold_(now);
    if (holding && !holdingNow_ && holds_.size() < kMaxRecordedHolds) {
        holds_.push_back({now, Clock::time_point::max()});
    } else if (!holding && holdingNow_ && !holds_.empty() &&
               holds_.back().ended == Clock::time_point::max()) {
        holds_.back().ended = now;
    }
    holdingNow_ = holding;
    return holding;
}

bool VelmarisTcpConnection::mustHold_(Clock::time_point now) const {
    if (!probing_) {
        return false;
    }
    // A controller that reads answers the round about as fast as it answered its callers lately;
    // one that answers only after its callers gave up does not keep up, and gets nothing more.
    const bool wary = answeredLate_ && now - lastLateAnswerAt_ < kWaryPeriod;
    if (!wary && now - probingSince_ <
                     std::max<Clock::duration>(kProbeSilenceBeforeHolding, 2 * slowestAnswer_())) {
        return false;
    }
    return true;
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

// The controller reads the stream in order: an answer to a frame shows every earlier frame read.
void VelmarisTcpConnection::markRead_(std::uint32_t requestId, Clock::time_point now) {
    for (std::deque<Unread>::iterator it = unread_.begin(); it != unread_.end(); ++it) {
        if (it->requestId == requestId) {
            // Answers after the deadline say how slowly it read while callers gave up, not how
            // long a reading controller takes. Only one that took longer than its caller's whole
            // time-out from the writing shows a controller falling behind.
            if (it->probe) {
            } else if (now <= it->deadline) {
                answerTimes_.push_back(now - it->handedAt);
                if (answerTimes_.size() > kAnswerTimesKept) {
                    answerTimes_.pop_front();
                }
            } else if (now - it->handedAt > it->deadline - it->calledAt) {
                answeredLate_ = true;
                lastLateAnswerAt_ = now;
            }
            // Only the current round, or anything written after it, shows that the controller
            // has read what was written while it was out.
            if (it->sequence >= roundStart_) {
                probing_ = false;
            }
            unread_.erase(unread_.begin(), it + 1);
            return;
        }
    }
}

void VelmarisTcpConnection::release_(Clock::time_point now, std::vector<Outgoing>& frames) {
    if (heldCount_ == 0 || state_ != kConnected || holding_(now)) {
        return;
    }
    while (heldCount_ > 0 && !heldOrder_.empty()) {
        const std::uint32_t id = heldOrder_.front();
        heldOrder_.pop_front();
        const PendingTable::iterator found = pending_.find(id);
        if (found == pending_.end() || !found->second.held) {
            continue;
        }
        Context& context = found->second;
        context.held = false;
        --heldCount_;
        if (context.deadline <= now) {
            continue;  // its expiry is due and answers it
        }
        Json::Value object =
            json::Serializer<boost::shared_ptr<VelmarisTcpRequest>>::serialize(context.request);
        object["request_id"] = Json::UInt(id);
        frames.push_back(hand_(context, now, write_request_frame(object)));
    }
}

void VelmarisTcpConnection::onConnected() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (state_ != kNotConnected) {
        return;
    }
    const Clock::time_point now = Clock::now();
    for (const PendingTable::value_type& entry : pending_) {
        if (now < entry.second.deadline) {
            sendRequest(entry.second);
        }
    }
    state_ = kConnected;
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
    if (!response) {
        s_logger.warn_out("Received illegal response: %s", loggable_json_text(reply).c_str());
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
    Context context;
    std::vector<Outgoing> released;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        const PendingTable::iterator found = pending_.find(response->getRequestId());
        if (found != pending_.end()) {
            context = std::move(found->second);
            pending_.erase(found);
        }
        const Clock::time_point now = Clock::now();
        markRead_(response->getRequestId(), now);
        review_(now, released);
        release_(now, released);
    }
    write_(released);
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
        review_(now, released);
        release_(now, released);
        const PendingTable::iterator found = pending_.find(requestId);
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
        heldOrder_.clear();
        heldCount_ = 0;
        probing_ = false;
    }
    fenceSends();
    const VelmarisTcpResponse empty;
    for (const PendingTable::value_type& entry : taken) {
        call_guarded(s_logger, [&] { entry.second.callback(error, *entry.second.request, empty); });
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
    if (expiryArmed_ && armedDeadline_ <= deadline) {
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
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        expiryArmed_ = false;
        if (state_ == kFailed) {
            return;
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point earliest = Clock::time_point::max();
        for (PendingTable::iterator it = pending_.begin(); it != pending_.end();) {
            if (it->second.deadline <= now) {
                if (it->second.held) {
                    --heldCount_;
                }
                it->second.wanted.reset();
                expired.push_back(std::move(it->second));
                it = pending_.erase(it);
            } else {
                earliest = std::min(earliest, it->second.deadline);
                ++it;
            }
        }
        if (!pending_.empty()) {
            armExpiry_(earliest);
        }
    }
    // No frame of an expired request starts once its caller is told.
    fenceSends();
    // Only now is it settled which expired frames were written: those the controller owes.
    std::vector<Outgoing> frames;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (state_ == kConnected) {
            const Clock::time_point now = Clock::now();
            review_(now, frames);
            release_(now, frames);
        }
    }
    write_(frames);
    const VelmarisTcpResponse empty;
    for (const Context& context : expired) {
        s_logger.warn_out("Request %08x (%s) got no reply in time", context.requestId,
                          context.request->getCommand().c_str());
        call_guarded(s_logger, [&] {
            context.callback(velmaris::make_error_code(velmaris::connection_timeout),
                             *context.request, empty);
        });
    }
}

}  // namespace vexa::robot_platforms::detail
