// A topic subscription read on behalf of a remote diagnosis client, seen by the diagnosis manager
// without its payload type: every read answers with the whole reply envelope, each message as
// {"timestamp": low 32 bits of its milliseconds, "payload": its JSON form}.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>

#include "message/message_seq_num_range.h"
#include "message/subscription_options.h"
#include "message/topic.h"
#include "message/topic_manager.h"
#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis_message/subscription_messages.h"
#include "system/util/diagnosis_message/subscription_messages_json.h"
#include "system/util/diagnosis_response.h"

namespace vexa::system::util {

// Lets the diagnosis manager hold subscriptions of any payload type. Reads return whole JSON
// replies, and acknowledgements fill plain records, so callers never need T.
class IDiagnosisSubscription {
public:
    virtual ~IDiagnosisSubscription() = default;
    // One message (an empty list when there is none), or with `readMultipleMessages` every
    // message not yet read; waits once for at most `timeoutInMs` when there is nothing.
    virtual Json::Value read(bool readMultipleMessages, int timeoutInMs) = 0;
    // Still attached to its topic.
    virtual bool isAlive() const = 0;
    // Taken under the subscription's mutex.
    virtual boost::shared_ptr<std::string> getUuidStringPtr() const = 0;
    virtual void getSubscriptionOptions(message::SubscriptionOptions& out) const = 0;
    // Returns the subscription's last read sequence number, taken under its mutex.
    virtual int64_t getLastAckSeqNum() const = 0;
    // Always fills `reply` with a success envelope whose "info" holds the sequence numbers and
    // whose "msg" holds the messages or null.
    virtual void resumableRead(const diagnosis_message::ResumableReadRequest& request,
                               int timeoutInMs, Json::Value& reply) = 0;
    // -1 when detached or not resumable; otherwise applies the acknowledgement (-1 applies none
    // but still counts as activity) and returns the acknowledged number.
    virtual int64_t resumableUpdateAck(int64_t ackSeqNum,
                                       message::message_seq_num_range_t* serverSeqNumRange,
                                       int64_t* serverLatestSeqNum) = 0;
    virtual void resumableAck(const diagnosis_message::ResumableAckRequest& request,
                              diagnosis_message::ResumableAckResponse& response) = 0;
};

// Owns one Subscription<T>. Every topic access goes through a SubscriptionLock whose topic() is
// null once the subscription is detached, so each method checks it before reading.
template <typename T>
class DiagnosisSubscription : public IDiagnosisSubscription {
public:
    explicit DiagnosisSubscription(message::Subscription<T>&& subscription)
        : subscription_(std::move(subscription)) {}

    Json::Value read(bool readMultipleMessages, int timeoutInMs) override {
        return readMultipleMessages ? readAll_(timeoutInMs) : readOne_(timeoutInMs);
    }

    bool isAlive() const override { return subscription_.attachedTopic() != nullptr; }

    boost::shared_ptr<std::string> getUuidStringPtr() const override {
        boost::lock_guard<boost::mutex> lock(subscription_.mutex());
        return subscription_.uuid();
    }

    void getSubscriptionOptions(message::SubscriptionOptions& out) const override {
        boost::lock_guard<boost::mutex> lock(subscription_.mutex());
        out = subscription_.options();
    }

    int64_t getLastAckSeqNum() const override {
        boost::lock_guard<boost::mutex> lock(subscription_.mutex());
        return subscription_.lastReadSeqNum();
    }

    void resumableRead(const diagnosis_message::ResumableReadRequest& request, int timeoutInMs,
                       Json::Value& reply) override {
        typename message::Topic<T>::resumable_read_result_t result;
        // A subscription that is not resumable or is detached keeps the default result, so its
        // reply carries the default numbers and a null "msg".
        if (isResumable_()) {
            message::SubscriptionLock<T> lock(subscription_);
            if (lock.topic() != nullptr) {
                result = lock.topic()->resumableRead_(&subscription_, request.ackSeqNum,
                                                      request.startSeqNum, request.maxReadCount);
                // Any non-zero timeout waits here and in readOne_, while readAll_ waits only for a
                // positive one.
                if ((!result.messages || result.messages->empty()) && timeoutInMs != 0) {
                    // Reading again applies the same acknowledgement again, which changes nothing.
                    result = lock.waitForPublish(timeoutInMs)
                                 ? lock.topic()->resumableRead_(&subscription_, request.ackSeqNum,
                                                                request.startSeqNum,
                                                                request.maxReadCount)
                                 : typename message::Topic<T>::resumable_read_result_t();
                }
            }
        }
        const diagnosis_message::ResumableReadResponseInfo info{
            result.seqNumRange, result.serverSeqNumRange, result.serverLatestSeqNum,
            result.serverLastAckSeqNum};
        Json::Value response(Json::objectValue);
        response["info"] = serialization::json::Serializer<
            diagnosis_message::ResumableReadResponseInfo>::serialize(info);
        // A reply with no messages shows "msg": null, not an empty list.
        response["msg"] = Json::Value();
        if (result.messages && !result.messages->empty()) {
            response["msg"] = entries_(*result.messages);
        }
        reply = diagnosis_response::ok(response);
    }

    int64_t resumableUpdateAck(int64_t ackSeqNum,
                               message::message_seq_num_range_t* serverSeqNumRange,
                               int64_t* serverLatestSeqNum) override {
        if (!isResumable_()) {
            return -1;
        }
        // The resumable check's mutex is already released here; the topic is reached only through
        // this lock.
        message::SubscriptionLock<T> lock(subscription_);
        if (lock.topic() == nullptr) {
            return -1;
        }
        // The topic fills the two out-pointers and returns the acknowledged number.
        return lock.topic()->resumableUpdateAck_(&subscription_, ackSeqNum, serverSeqNumRange,
                                                 serverLatestSeqNum);
    }

    void resumableAck(const diagnosis_message::ResumableAckRequest& request,
                      diagnosis_message::ResumableAckResponse& response) override {
        if (isResumable_()) {
            message::SubscriptionLock<T> lock(subscription_);
            if (lock.topic() != nullptr) {
                // The returned number goes into serverLastAckSeqNum, while the topic fills the
                // range and latest number in place.
                response.serverLastAckSeqNum = lock.topic()->resumableUpdateAck_(
                    &subscription_, request.ackSeqNum, &response.serverSeqNumRange,
                    &response.serverLatestSeqNum);
                return;
            }
        }
        // On this path the range and latest number keep whatever the caller had put in `response`.
        response.serverLastAckSeqNum = -1;
    }

private:
    // Holds the mutex only for this comparison; it is released before the caller takes its
    // SubscriptionLock.
    bool isResumable_() const {
        boost::lock_guard<boost::mutex> lock(subscription_.mutex());
        return subscription_.options().qos == message::resumable_mode;
    }

    // A detached or resumable subscription answers with an empty list.
    Json::Value readOne_(int timeoutInMs) {
        message::Message<T> message;
        bool readOne = false;
        if (!isResumable_()) {
            message::SubscriptionLock<T> lock(subscription_);
            if (lock.topic() != nullptr) {
                readOne = lock.topic()->read_(&subscription_, message);
                // Reads a second time only if a message was published within the wait.
                if (!readOne && timeoutInMs != 0 && lock.waitForPublish(timeoutInMs)) {
                    readOne = lock.topic()->read_(&subscription_, message);
                }
            }
        }
        // Nothing read gives a success with an empty array, never an error.
        Json::Value messages(Json::arrayValue);
        if (readOne) {
            messages.append(entry_(message));
        }
        return diagnosis_response::ok(messages);
    }

    // A detached or resumable subscription answers "Not Found".
    Json::Value readAll_(int timeoutInMs) {
        std::vector<message::Message<T>> messages;
        if (isResumable_()) {
            return notFound_();
        }
        {
            message::SubscriptionLock<T> lock(subscription_);
            if (lock.topic() == nullptr) {
                return notFound_();
            }
            lock.topic()->readAll_(&subscription_, messages);
            if (messages.empty() && timeoutInMs > 0) {
                // A wait that ends with nothing published answers not_found rather than an empty
                // list.
                if (!lock.waitForPublish(timeoutInMs)) {
                    return notFound_();
                }
                lock.topic()->readAll_(&subscription_, messages);
            }
        }
        // Messages read before a wait that then times out are not lost, because the wait happens
        // only when the first read found none.
        return diagnosis_response::ok(entries_(messages));
    }

    static Json::Value notFound_() { return diagnosis_response::error("not_found", "Not Found"); }

    static Json::Value entry_(const message::Message<T>& message) {
        Json::Value entry(Json::objectValue);
        // Clients read 32 bits: the time stamp is cut, not widened to text.
        entry["timestamp"] = static_cast<Json::UInt>(message.timestamp() & 0xFFFFFFFFu);
        // T must have a declared JSON serializer for this class to compile.
        entry["payload"] = serialization::json::Serializer<T>::serialize(message.payload());
        return entry;
    }

    static Json::Value entries_(const std::vector<message::Message<T>>& messages) {
        Json::Value list(Json::arrayValue);
        for (const auto& message : messages) {
            list.append(entry_(message));
        }
        return list;
    }

    message::Subscription<T> subscription_;
};

// Lets the diagnosis manager open a subscription by topic name for a payload type chosen when the
// factory was made.
class IDiagnosisSubscriptionFactory {
public:
    virtual ~IDiagnosisSubscriptionFactory() = default;
    virtual boost::shared_ptr<IDiagnosisSubscription> subscribe(
        const std::string& topic, const message::SubscriptionOptions& options,
        message::TopicManager& manager) = 0;
};

// Subscribes to the topics of payload T of a topic manager, creating a topic that does not exist.
template <typename T>
class DiagnosisSubscriptionFactory : public IDiagnosisSubscriptionFactory {
public:
    boost::shared_ptr<IDiagnosisSubscription> subscribe(const std::string& topic,
                                                        const message::SubscriptionOptions& options,
                                                        message::TopicManager& manager) override {
        // The subscription is moved into the new DiagnosisSubscription, which owns it from then
        // on.
        return boost::make_shared<DiagnosisSubscription<T>>(
            manager.getOrCreateTopic<T>(topic).subscribe(options));
    }
};

}  // namespace vexa::system::util
