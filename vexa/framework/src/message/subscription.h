// One reader's place on an in-process topic: what it has read, how it wants messages and when it
// was last used. Made by Topic<T>::subscribe and handed over by move; destroying it detaches it.
// Include message/topic.h to use it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <boost/chrono/duration.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "message/message.h"
#include "message/subscription_options.h"
#include "system/util/time_utils.h"
#include "system/util/uuid.h"

namespace vexa::message {

template <typename T>
class Topic;

// Lock order: a subscription's mutex and its topic's mutex are always taken together through
// boost::lock (which never holds one while blocking on the other), because a publisher holds the
// topic's mutex while it takes the mutexes of idle subscriptions to retire them.
template <typename T>
class Subscription {
public:
    // Detached, with a new uuid and the default options.
    Subscription()
        : uuid_(sfMakeSharedUuidString_()),
          topic_(nullptr),
          options_(),
          lastActiveTime_(now_()),
          lastReadSeqNum_(0) {}

    // Takes over the other's uuid, options, numbers and place in its topic; the other ends
    // detached, holding this object's fresh uuid.
    Subscription(Subscription&& other) : Subscription() {
        for (;;) {
            Topic<T>* topic = other.attachedTopic();
            boost::unique_lock<boost::mutex> mine(mutex_, boost::defer_lock);
            boost::unique_lock<boost::mutex> theirs(other.mutex_, boost::defer_lock);
            if (topic == nullptr) {
                boost::lock(mine, theirs);
                if (other.topic_ != nullptr) {
                    continue;
                }
                swapFields_(other);
                return;
            }
            boost::unique_lock<boost::mutex> topicLock(topic->mutex_, boost::defer_lock);
            boost::lock(topicLock, mine, theirs);
            if (other.topic_ != topic) {
                continue;
            }
            topic->retire_(&other);
            swapFields_(other);
            topic->subscriptions_.insert(this);
            return;
        }
    }

    ~Subscription() {
        Topic<T>* topic = attachedTopic();
        if (topic == nullptr) {
            return;
        }
        boost::unique_lock<boost::mutex> mine(mutex_, boost::defer_lock);
        boost::unique_lock<boost::mutex> topicLock(topic->mutex_, boost::defer_lock);
        boost::lock(mine, topicLock);
        if (topic_ == topic) {
            unsubscribe_();
        }
    }

    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription& operator=(Subscription&&) = delete;

    // One message by the subscription's quality of service (see Topic<T>::read_); false when
    // there is none or the subscription is detached.
    bool read(Message<T>& message);

    // The topic this subscription is attached to, read under its own mutex; null when detached.
    Topic<T>* attachedTopic() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return topic_;
    }

    // Direct access for the topic and the diagnosis channel. The topic pointer, the last-active
    // time and the last read number change only with both the subscription's and the topic's
    // mutexes held; the uuid and the options only under the subscription's.
    boost::mutex& mutex() const { return mutex_; }
    const boost::shared_ptr<std::string>& uuid() const { return uuid_; }
    Topic<T>* topic() const { return topic_; }
    Topic<T>*& topic() { return topic_; }
    const SubscriptionOptions& options() const { return options_; }
    SubscriptionOptions& options() { return options_; }
    // Steady clock, nanoseconds.
    int64_t lastActiveTime() const { return lastActiveTime_; }
    int64_t& lastActiveTime() { return lastActiveTime_; }
    // For resumable_mode the last acknowledged number.
    int64_t lastReadSeqNum() const { return lastReadSeqNum_; }
    int64_t& lastReadSeqNum() { return lastReadSeqNum_; }

    // With both mutexes held: leaves the topic, which then drops messages nobody needs.
    void unsubscribe_() {
        if (topic_ == nullptr) {
            return;
        }
        topic_->retire_(this);
        topic_->retireMessages_();
        topic_ = nullptr;
    }

    static boost::shared_ptr<std::string> sfMakeSharedUuidString_() {
        return boost::make_shared<std::string>(system::util::generateUuidString());
    }

private:
    friend class Topic<T>;

    // Attached, as Topic<T>::subscribe makes it (under the topic's mutex).
    Subscription(Topic<T>* topic, const SubscriptionOptions& options, int64_t lastReadSeqNum)
        : uuid_(sfMakeSharedUuidString_()),
          topic_(topic),
          options_(options),
          lastActiveTime_(now_()),
          lastReadSeqNum_(lastReadSeqNum) {}

    static int64_t now_() { return system::util::high_resolution_clock::get_time_in_ns(); }

    void swapFields_(Subscription& other) {
        std::swap(uuid_, other.uuid_);
        std::swap(topic_, other.topic_);
        std::swap(options_, other.options_);
        std::swap(lastActiveTime_, other.lastActiveTime_);
        std::swap(lastReadSeqNum_, other.lastReadSeqNum_);
    }

    mutable boost::mutex mutex_;
    boost::shared_ptr<std::string> uuid_;
    Topic<T>* topic_;
    SubscriptionOptions options_;
    int64_t lastActiveTime_;
    int64_t lastReadSeqNum_;
};

// Holds a subscription's mutex and its topic's together for one operation, after checking that the
// subscription is still attached to the topic it named before locking. `topic()` is null when the
// subscription is detached; the operation then takes its detached path.
template <typename T>
class SubscriptionLock {
public:
    explicit SubscriptionLock(Subscription<T>& subscription)
        : subscription_(subscription), topic_(nullptr) {
        lock_();
    }
    SubscriptionLock(const SubscriptionLock&) = delete;
    SubscriptionLock& operator=(const SubscriptionLock&) = delete;

    Topic<T>* topic() const { return topic_; }

    // Releases the subscription's mutex and waits once on the topic's condition, holding only the
    // topic's mutex, for at most `timeoutInMs` (an early or spurious wake-up is not waited out
    // again); then takes both again. False, with nothing held, when the subscription was detached
    // from the topic meanwhile.
    bool waitForPublish(int timeoutInMs) {
        Topic<T>* const topic = topic_;
        subscriptionLock_.unlock();
        if (timeoutInMs > 0) {
            topic->condition().wait_for(topicLock_, boost::chrono::milliseconds(timeoutInMs));
        }
        release();
        lock_();
        if (topic_ != topic) {
            release();
        }
        return topic_ != nullptr;
    }

    void release() {
        if (subscriptionLock_.owns_lock()) {
            subscriptionLock_.unlock();
        }
        if (topicLock_.owns_lock()) {
            topicLock_.unlock();
        }
        topic_ = nullptr;
    }

private:
    void lock_() {
        Topic<T>* topic = subscription_.attachedTopic();
        if (topic == nullptr) {
            return;
        }
        boost::unique_lock<boost::mutex> mine(subscription_.mutex(), boost::defer_lock);
        boost::unique_lock<boost::mutex> topicLock(topic->mutex(), boost::defer_lock);
        boost::lock(mine, topicLock);
        if (subscription_.topic() != topic) {
            return;
        }
        subscriptionLock_ = std::move(mine);
        topicLock_ = std::move(topicLock);
        topic_ = topic;
    }

    Subscription<T>& subscription_;
    Topic<T>* topic_;
    boost::unique_lock<boost::mutex> subscriptionLock_;
    boost::unique_lock<boost::mutex> topicLock_;
};

template <typename T>
bool Subscription<T>::read(Message<T>& message) {
    SubscriptionLock<T> lock(*this);
    return lock.topic() != nullptr && lock.topic()->read_(this, message);
}

}  // namespace vexa::message
