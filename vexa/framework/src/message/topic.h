// A named in-process publish/subscribe channel. Publishing numbers each message (1, 2, 3, ...
// without gaps) and keeps it while some subscription may still need it; there is no delivery
// thread: readers pull messages on their own threads and may wait on the topic's condition. A
// subscription's quality of service decides what a read returns and how long messages stay; one
// left unused for its time-out is retired at the next publish.
//
// Operations whose names end in an underscore expect the caller to hold both the subscription's
// and the topic's mutex (see SubscriptionLock); the others lock the topic themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "message/message.h"
#include "message/message_seq_num_range.h"
#include "message/subscription.h"
#include "message/subscription_options.h"
#include "system/util/time_utils.h"

namespace vexa::message {

template <typename T>
class Topic {
public:
    struct message_entry_t {
        int64_t seqNum;
        Message<T> message;
    };

    struct resumable_read_result_t {
        message_seq_num_range_t seqNumRange;
        message_seq_num_range_t serverSeqNumRange;
        int64_t serverLatestSeqNum = -1;
        int64_t serverLastAckSeqNum = -1;
        // Null when nothing was read.
        boost::shared_ptr<std::vector<Message<T>>> messages;
    };

    // Subscriptions that keep history come first, the one that has read (or acknowledged) least
    // at their head; so retiring messages looks only at the first element. The keys change: a
    // subscription is taken out of the set before its last read number changes and put back after.
    struct SubscriptionComparer {
        bool operator()(const Subscription<T>* a, const Subscription<T>* b) const {
            if (a == nullptr || b == nullptr) {
                return a != nullptr && b == nullptr;
            }
            const bool aKeeps = a->options().qos != at_most_once;
            const bool bKeeps = b->options().qos != at_most_once;
            if (aKeeps != bKeeps) {
                return aKeeps;
            }
            if (a->lastReadSeqNum() != b->lastReadSeqNum()) {
                return a->lastReadSeqNum() < b->lastReadSeqNum();
            }
            return std::less<const Subscription<T>*>()(a, b);
        }
    };

    using MessageQueue = std::deque<message_entry_t>;

    // A batch of a resumable read when its reader asks for no particular count.
    static constexpr uint32_t kDefaultResumableReadCount = 512;

    explicit Topic(const std::string& name) : name_(name), closed_(false), lastSeqNum_(0) {}

    // Detaches every subscription without taking its mutex: a topic must not be destroyed while
    // its subscriptions are in use on other threads.
    ~Topic() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        closed_ = true;
        while (!subscriptions_.empty()) {
            Subscription<T>* subscription = *subscriptions_.begin();
            subscriptions_.erase(subscriptions_.begin());
            retireMessages_();
            subscription->topic() = nullptr;
        }
    }

    Topic(const Topic&) = delete;
    Topic& operator=(const Topic&) = delete;

    const std::string& getName() const { return name_; }
    boost::mutex& mutex() { return mutex_; }
    boost::condition_variable& condition() { return condition_; }

    // Stores the message under the next number when anyone is subscribed (otherwise it is
    // dropped and gets no number), retires idle subscriptions and wakes every waiting reader.
    void publish(const Message<T>& message) {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            if (subscriptions_.empty()) {
                return;
            }
            messages_.push_back(message_entry_t{++lastSeqNum_, message});
            if (retireIdleSubscriptions_()) {
                retireMessages_();
                messages_.shrink_to_fit();
            }
        }
        condition_.notify_all();
    }

    // A subscription that sees only messages published from now on. On a closed topic it is
    // detached and has the default options.
    Subscription<T> subscribe(const SubscriptionOptions& options) {
        boost::unique_lock<boost::mutex> lock(mutex_);
        if (closed_) {
            lock.unlock();
            return Subscription<T>();
        }
        Subscription<T> subscription(this, options, lastSeqNum_);
        subscriptions_.insert(&subscription);
        lock.unlock();
        // Moving the result re-registers it under its new address.
        return subscription;
    }

    std::size_t getSubscriptionCount() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return subscriptions_.size();
    }

    // The number of the newest published message; 0 before the first.
    int64_t getLastSeqNum() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return lastSeqNum_;
    }

    // The numbers of the oldest and newest kept message ({-1, -1} when none is kept).
    message_seq_num_range_t getKeptSeqNumRange() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return keptSeqNumRange_();
    }

    // One message for the subscription: the next one in order, or for at_most_once the newest
    // one not yet seen. False when there is none.
    bool read_(Subscription<T>* subscription, Message<T>& out) {
        subscriptions_.erase(subscription);
        auto position = messages_.end();
        if (subscription->options().qos != at_most_once) {
            position = lookupMessageByStartSeqNum_(subscription->lastReadSeqNum() + 1);
        } else if (!messages_.empty() && messages_.back().seqNum > subscription->lastReadSeqNum()) {
            position = std::prev(messages_.end());
        }
        subscription->lastActiveTime() = now_();
        if (position == messages_.end()) {
            subscriptions_.insert(subscription);
            return false;
        }
        out = position->message;
        subscription->lastReadSeqNum() = position->seqNum;
        subscriptions_.insert(subscription);
        retireMessages_();
        return true;
    }

    // Appends every kept message newer than the subscription's last read, oldest first.
    void readAll_(Subscription<T>* subscription, std::vector<Message<T>>& out) {
        subscriptions_.erase(subscription);
        bool readAny = false;
        for (auto position = lookupMessageByStartSeqNum_(subscription->lastReadSeqNum() + 1);
             position != messages_.end(); ++position) {
            out.push_back(position->message);
            readAny = true;
        }
        if (readAny) {
            subscription->lastReadSeqNum() = messages_.back().seqNum;
        }
        subscription->lastActiveTime() = now_();
        subscriptions_.insert(subscription);
        if (readAny) {
            retireMessages_();
        }
    }

    // A batch from `startSeqNum` (or, when it is 0 or below, from just after the last
    // acknowledgement made before this call), at most `maxReadCount` messages (512 for 0); the
    // read itself moves nothing. Then the acknowledgement is applied.
    resumable_read_result_t resumableRead_(Subscription<T>* subscription, int64_t ackSeqNum,
                                           int64_t startSeqNum, uint32_t maxReadCount) {
        resumable_read_result_t result;
        if (startSeqNum <= 0) {
            startSeqNum = subscription->lastReadSeqNum() + 1;
        }
        const auto position = lookupMessageByStartSeqNum_(startSeqNum);
        if (position != messages_.end()) {
            const std::size_t available =
                static_cast<std::size_t>(std::distance(position, messages_.end()));
            const std::size_t count = std::min<std::size_t>(
                maxReadCount == 0 ? kDefaultResumableReadCount : maxReadCount, available);
            const auto end = position + static_cast<std::ptrdiff_t>(count);
            result.seqNumRange = {position->seqNum, std::prev(end)->seqNum};
            result.messages = boost::make_shared<std::vector<Message<T>>>();
            result.messages->reserve(count);
            for (auto entry = position; entry != end; ++entry) {
                result.messages->push_back(entry->message);
            }
        }
        applyAck_(subscription, ackSeqNum);
        subscription->lastActiveTime() = now_();
        result.serverSeqNumRange = keptSeqNumRange_();
        result.serverLatestSeqNum = lastSeqNum_;
        result.serverLastAckSeqNum = subscription->lastReadSeqNum();
        return result;
    }

    // Applies an acknowledgement (only a positive number above the current one counts, clamped
    // to the newest published number), refreshes the last-active time, fills the kept range and
    // the newest number when asked, and returns the acknowledged number.
    int64_t resumableUpdateAck_(Subscription<T>* subscription, int64_t ackSeqNum,
                                message_seq_num_range_t* serverSeqNumRange,
                                int64_t* serverLatestSeqNum) {
        applyAck_(subscription, ackSeqNum);
        subscription->lastActiveTime() = now_();
        if (serverSeqNumRange != nullptr) {
            *serverSeqNumRange = keptSeqNumRange_();
        }
        if (serverLatestSeqNum != nullptr) {
            *serverLatestSeqNum = lastSeqNum_;
        }
        return subscription->lastReadSeqNum();
    }

    // The first kept message numbered `startSeqNum` or later. Constant time: the numbering has no
    // gaps, so the offset from the front is the difference of the numbers.
    typename MessageQueue::iterator lookupMessageByStartSeqNum_(int64_t startSeqNum) {
        if (messages_.empty() || messages_.back().seqNum < startSeqNum) {
            return messages_.end();
        }
        if (messages_.front().seqNum >= startSeqNum) {
            return messages_.begin();
        }
        return messages_.begin() +
               static_cast<std::ptrdiff_t>(startSeqNum - messages_.front().seqNum);
    }

    void retire_(Subscription<T>* subscription) { subscriptions_.erase(subscription); }

    // Drops the messages that no attached subscription needs any more.
    void retireMessages_() {
        if (subscriptions_.empty()) {
            messages_.clear();
            return;
        }
        const Subscription<T>* first = *subscriptions_.begin();
        if (first->options().qos != at_most_once) {
            while (!messages_.empty() && messages_.front().seqNum < first->lastReadSeqNum()) {
                messages_.pop_front();
            }
        } else {
            while (messages_.size() > 1) {
                messages_.pop_front();
            }
        }
    }

private:
    friend class Subscription<T>;

    static int64_t now_() { return system::util::high_resolution_clock::get_time_in_ns(); }

    // Detaches every subscription idle for longer than its time-out (topic first, then the
    // subscription's mutex). True when any was retired.
    bool retireIdleSubscriptions_() {
        const int64_t now = now_();
        bool retiredAny = false;
        for (;;) {
            const auto idle =
                std::find_if(subscriptions_.begin(), subscriptions_.end(), [now](const auto* s) {
                    return static_cast<int64_t>(s->options().timeoutInSeconds) * 1000000000 <
                           now - s->lastActiveTime();
                });
            if (idle == subscriptions_.end()) {
                return retiredAny;
            }
            Subscription<T>* subscription = *idle;
            boost::lock_guard<boost::mutex> lock(subscription->mutex());
            subscriptions_.erase(idle);
            subscription->topic() = nullptr;
            retiredAny = true;
        }
    }

    void applyAck_(Subscription<T>* subscription, int64_t ackSeqNum) {
        if (ackSeqNum <= 0 || ackSeqNum <= subscription->lastReadSeqNum()) {
            return;
        }
        subscriptions_.erase(subscription);
        subscription->lastReadSeqNum() = std::min(ackSeqNum, lastSeqNum_);
        subscriptions_.insert(subscription);
        retireMessages_();
    }

    message_seq_num_range_t keptSeqNumRange_() const {
        if (messages_.empty()) {
            return message_seq_num_range_t{-1, -1};
        }
        return message_seq_num_range_t{messages_.front().seqNum, messages_.back().seqNum};
    }

    boost::mutex mutex_;
    boost::condition_variable condition_;
    const std::string name_;
    bool closed_;
    int64_t lastSeqNum_;
    std::set<Subscription<T>*, SubscriptionComparer> subscriptions_;
    MessageQueue messages_;
};

}  // namespace vexa::message
