/*
 * Dispatches diagnosis commands by name and serves the built-in subscription commands. A single
 * manager is made lazily and shared by the whole process. Commands, topic factories and live
 * subscriptions sit in tables guarded by one mutex. Handlers run outside that mutex, and any
 * blocking read happens on a shared_ptr copied out under it, so one slow client holds no lock. Log
 * lines produced while the mutex is held are collected in a DeferredLog and written only after the
 * lock is released.
 */
#include "system/util/diagnosis_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/bind/bind.hpp>
#include <boost/thread/locks.hpp>

#include "system/util/diagnosis_message/subscription_messages_json.h"
#include "system/util/diagnosis_response.h"
#include "system/util/log_scope.h"

// The file's log scope; only DeferredLog's destructor writes through it.
static vexa::system::util::LogScope logger("vexa.system.util.DiagnosisManager");

namespace vexa::system::util {

namespace {

// Never destroyed: a subscription or a command arriving while the process exits must not meet a
// destroyed manager.
boost::shared_ptr<DiagnosisManager>& sharedServer_() {
    // Allocated and never freed, so no destructor runs for it at process exit.
    static auto* const server = new boost::shared_ptr<DiagnosisManager>();
    return *server;
}
// Lets createSharedManager_ run exactly once, however many threads call sharedManager together.
boost::once_flag once_ = BOOST_ONCE_INIT;

// Both the default read time-out and its upper bound.
constexpr int kDefaultReadTimeoutInMs = 100;

using namespace diagnosis_message;
using serialization::json::Serializer;

// Lines composed while the manager's mutex is held and logged once it is released (declare it
// before the lock, so that it is destroyed after). See the lock order in the header.
class DeferredLog {
public:
    DeferredLog() = default;
    DeferredLog(const DeferredLog&) = delete;
    DeferredLog& operator=(const DeferredLog&) = delete;
    // Runs after the lock_guard declared later has released the mutex; lines are written in the
    // order they were added.
    ~DeferredLog() {
        try {
            for (const auto& line : lines_) {
                logger.log(line.first, "%s", line.second.c_str());
            }
        } catch (...) {
            // A lost log line must not turn a reply into a crash.
        }
    }

    // Formats in two passes: it measures with a copy of the va_list, because a consumed va_list
    // cannot be reused, then writes. For "%d" with 42 the length is 2 and the write gets room for
    // 3 bytes including the terminator. A negative length yields an empty line.
    void add(LogLevel level, const char* format, ...) VEXA_PRINTF_FORMAT(3, 4) {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        std::vsnprintf(&text[0], text.size() + 1, format, args);
        va_end(args);
        lines_.emplace_back(level, std::move(text));
    }

private:
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Narrows a table size to int so it matches the %d in the log formats.
int count_of(std::size_t size) {
    return static_cast<int>(size);
}

Json::Value not_found() {
    return diagnosis_response::error("not_found", "Not Found");
}

}  // namespace

// The pointer is read and written with the atomic shared_ptr operations, as the log manager's
// default is, so that the thread sanitizer sees the hand-over that boost::call_once makes through
// its own atomics.
boost::shared_ptr<DiagnosisManager> DiagnosisManager::sharedManager() {
    boost::call_once(once_, &DiagnosisManager::createSharedManager_);
    return boost::atomic_load(&sharedServer_());
}

void DiagnosisManager::createSharedManager_() {
    boost::atomic_store(&sharedServer_(), boost::make_shared<DiagnosisManager>());
}

// Ids start at 0; the topic manager named "diagnosis" is where every subscription made here is
// attached.
DiagnosisManager::DiagnosisManager()
    : topicManager_(message::TopicManager::managerFor("diagnosis")), nextSubscriptionId_(0) {
    using Handler = Json::Value (DiagnosisManager::*)(const std::string&, const Json::Value&);
    // Each entry is bound to this instance with placeholders for the command name and args;
    // registerCommand takes the mutex once per entry.
    static const std::pair<const char*, Handler> kBuiltInCommands[] = {
        {"topic/subscribe", &DiagnosisManager::subscribeCommand_},
        {"subscription/unsubscribe", &DiagnosisManager::unsubscribeCommand_},
        {"subscription/read", &DiagnosisManager::readCommand_},
        {"topic/resumableSubscribe", &DiagnosisManager::resumableSubscribeCommand_},
        {"subscription/resumableRead", &DiagnosisManager::resumableReadCommand_},
        {"subscription/resumableAck", &DiagnosisManager::resumableAckCommand_},
    };
    using namespace boost::placeholders;
    for (const auto& command : kBuiltInCommands) {
        registerCommand(command.first, boost::bind(command.second, this, _1, _2));
    }
}

DiagnosisManager::~DiagnosisManager() = default;

void DiagnosisManager::registerCommand(const std::string& name, CommandHandler handler) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // operator[] overwrites any handler already stored under the name.
    commands_[name] = std::move(handler);
}

void DiagnosisManager::unregisterCommand(const std::string& name) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    commands_.erase(name);
}

// The handler is copied out under the lock and called without it. A handler can therefore take the
// mutex itself, as the built-ins do, without deadlock, and unregistering a command mid-call does
// not destroy the running handler. catch(...) also covers args that fail to deserialize.
Json::Value DiagnosisManager::handleCommand(const std::string& command, const Json::Value& args) {
    try {
        CommandHandler handler;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            const auto found = commands_.find(command);
            if (found == commands_.end()) {
                return not_found();
            }
            handler = found->second;
        }
        return handler(command, args);
    } catch (...) {
        return diagnosis_response::error("server_internal_error", "Server Internal Error");
    }
}

void DiagnosisManager::registerFactory_(const std::string& topic,
                                        boost::shared_ptr<IDiagnosisSubscriptionFactory> factory) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Subscriptions made through a replaced factory hold their own pointers and keep working.
    factories_[topic] = std::move(factory);
}

// Returns a shared_ptr copy, so the subscription survives a concurrent unsubscribe while the
// caller uses it.
boost::shared_ptr<IDiagnosisSubscription> DiagnosisManager::safeFindSubscription_(
    int32_t id) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    const auto found = subscriptions_.find(id);
    return found == subscriptions_.end() ? boost::shared_ptr<IDiagnosisSubscription>()
                                         : found->second;
}

// Worked examples: no value gives 100, 250 gives 100, -5 gives 0 and 40 gives 40.
int DiagnosisManager::resolveTimeoutInMs_(const boost::optional<int>& timeoutInMs) const {
    if (!timeoutInMs) {
        return kDefaultReadTimeoutInMs;
    }
    return std::clamp(*timeoutInMs, 0, kDefaultReadTimeoutInMs);
}

// Rejects the resumable QoS here, since that mode has its own command. An id is used up only once
// the factory is found: after ids 0 and 1 the next one is 2. The factory subscribes while the
// manager's mutex is held, which the header's lock order allows.
Json::Value DiagnosisManager::subscribeCommand_(const std::string&, const Json::Value& args) {
    const SubscribeRequest request = Serializer<SubscribeRequest>::deserialize(args);
    if (request.options.qos == message::resumable_mode) {
        return diagnosis_response::error("bad_request",
                                         "Bad Request, wrong qos type for command subscribe.");
    }
    DeferredLog log;
    boost::lock_guard<boost::mutex> lock(mutex_);
    const auto factory = factories_.find(request.topic);
    if (factory == factories_.end()) {
        return not_found();
    }
    const int32_t id = nextSubscriptionId_++;
    subscriptions_[id] = factory->second->subscribe(request.topic, request.options, *topicManager_);
    log.add(info, "subscribe:%s(%d), subscription count:%d", request.topic.c_str(), id,
            count_of(subscriptions_.size()));
    return diagnosis_response::ok(Serializer<SubscribeResponse>::serialize(SubscribeResponse{id}));
}

// The logged count is taken before the erase, so it includes the subscription being removed: 3 is
// logged and 2 remain.
Json::Value DiagnosisManager::unsubscribeCommand_(const std::string&, const Json::Value& args) {
    const UnsubscribeReqest request = Serializer<UnsubscribeReqest>::deserialize(args);
    DeferredLog log;
    boost::lock_guard<boost::mutex> lock(mutex_);
    const auto found = subscriptions_.find(request.subscriptionId);
    if (found == subscriptions_.end()) {
        return not_found();
    }
    log.add(info, "unsubscribe:%d, subscription count:%d", request.subscriptionId,
            count_of(subscriptions_.size()));
    // The last reference: the subscription leaves its topic here.
    subscriptions_.erase(found);
    return diagnosis_response::ok();
}

// Looks the subscription up through the locked helper and releases the lock before the read waits.
Json::Value DiagnosisManager::readCommand_(const std::string&, const Json::Value& args) {
    const ReadRequest request = Serializer<ReadRequest>::deserialize(args);
    const boost::shared_ptr<IDiagnosisSubscription> subscription =
        safeFindSubscription_(request.subscriptionId);
    if (!subscription) {
        return not_found();
    }
    // Waits, if at all, without the manager's mutex: one slow read blocks no other command.
    return subscription->read(request.readMultipleMessages,
                              resolveTimeoutInMs_(request.timeoutInMs));
}

// Resuming needs five things: a non-empty UUID, an existing id, a live subscription, a matching
// UUID and the resumable QoS. In every other case a new subscription is made with a fresh id and
// UUID, and isResumeSucceed is false. An expired entry is erased, but one whose UUID or QoS does
// not match stays in the table, and no line is logged for it.
Json::Value DiagnosisManager::resumableSubscribeCommand_(const std::string&,
                                                         const Json::Value& args) {
    const ResumableSubscribeRequest request =
        Serializer<ResumableSubscribeRequest>::deserialize(args);
    if (request.options.qos != message::resumable_mode) {
        return diagnosis_response::error(
            "bad_request", "Bad Request, wrong qos type for command resumableSubscribe.");
    }
    DeferredLog log;
    boost::lock_guard<boost::mutex> lock(mutex_);
    const auto factory = factories_.find(request.topic);
    if (factory == factories_.end()) {
        return not_found();
    }
    ResumableSubscribeResponse response;
    boost::shared_ptr<IDiagnosisSubscription> subscription;
    if (!request.subscriptionUuidString.empty()) {
        const auto found = subscriptions_.find(request.subscriptionId);
        if (found == subscriptions_.end()) {
            log.add(info, "subscription(%d) not found", request.subscriptionId);
        } else if (!found->second->isAlive()) {
            log.add(info, "subscription(%d) is expired, re-subscribe it", request.subscriptionId);
            subscriptions_.erase(found);
        } else {
            message::SubscriptionOptions options;
            found->second->getSubscriptionOptions(options);
            if (*found->second->getUuidStringPtr() == request.subscriptionUuidString &&
                options.qos == message::resumable_mode) {
                subscription = found->second;
                response.subscriptionId = request.subscriptionId;
                response.subscriptionUuidString = request.subscriptionUuidString;
                response.isResumeSucceed = true;
                log.add(info, "resume subscription:%s(%d), subscription count:%d",
                        request.topic.c_str(), request.subscriptionId,
                        count_of(subscriptions_.size()));
            }
        }
    }
    if (!subscription) {
        const int32_t id = nextSubscriptionId_++;
        subscription = factory->second->subscribe(request.topic, request.options, *topicManager_);
        subscriptions_[id] = subscription;
        response.subscriptionId = id;
        response.subscriptionUuidString = *subscription->getUuidStringPtr();
        response.isResumeSucceed = false;
        log.add(info, "resumable subscribe:%s(%d), subscription count:%d", request.topic.c_str(),
                id, count_of(subscriptions_.size()));
    }
    // The server's options are reported on both paths, for a resumed subscription and for a new
    // one.
    subscription->getSubscriptionOptions(response.serverOptions);
    // Applies no acknowledgement but counts as activity, so a client that only re-subscribes
    // keeps its subscription from being retired.
    response.serverLastAckSeqNum = subscription->resumableUpdateAck(-1, &response.serverSeqNumRange,
                                                                    &response.serverLatestSeqNum);
    return diagnosis_response::ok(Serializer<ResumableSubscribeResponse>::serialize(response));
}

// Unlike resumableAck, this checks liveness under the lock and erases an expired subscription.
// That case gets its own "Subscription is expired" message rather than "Not Found".
Json::Value DiagnosisManager::resumableReadCommand_(const std::string&, const Json::Value& args) {
    const ResumableReadRequest request = Serializer<ResumableReadRequest>::deserialize(args);
    boost::shared_ptr<IDiagnosisSubscription> subscription;
    {
        DeferredLog log;
        boost::lock_guard<boost::mutex> lock(mutex_);
        const auto found = subscriptions_.find(request.subscriptionId);
        if (found == subscriptions_.end()) {
            log.add(warn, "subscription id(%d) not found", request.subscriptionId);
            return not_found();
        }
        if (!found->second->isAlive()) {
            log.add(warn, "subscription id(%d) is expired", request.subscriptionId);
            subscriptions_.erase(found);
            return diagnosis_response::error("not_found", "Subscription is expired");
        }
        subscription = found->second;
    }
    Json::Value reply;
    // The subscription writes the complete reply itself, so it is not wrapped in the ok envelope
    // here.
    subscription->resumableRead(request, resolveTimeoutInMs_(request.timeoutInMs), reply);
    return reply;
}

// Finds the subscription by id only; the subscription fills the response, and this method wraps it
// in the ok envelope.
Json::Value DiagnosisManager::resumableAckCommand_(const std::string&, const Json::Value& args) {
    const ResumableAckRequest request = Serializer<ResumableAckRequest>::deserialize(args);
    const boost::shared_ptr<IDiagnosisSubscription> subscription =
        safeFindSubscription_(request.subscriptionId);
    if (!subscription) {
        return not_found();
    }
    ResumableAckResponse response;
    subscription->resumableAck(request, response);
    return diagnosis_response::ok(Serializer<ResumableAckResponse>::serialize(response));
}

}  // namespace vexa::system::util
