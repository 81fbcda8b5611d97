// One reader's position in a shared-memory topic. Its record lives in the segment so that the
// topic sees the readers of every process when it retires messages and idle readers; a process
// holds it through ShmSubscription<T> and pulls messages with read or readAll (nothing blocks).
// A ShmSubscription is used by one thread at a time; dropping its last reference unsubscribes.
// A read that finds nothing published since the last one it made under the topic lock does not
// take that lock, so polling readers and publishers do not wait for each other.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "message/message.h"
#include "system/util/time_utils.h"

namespace vexa::system::shared_memory {

template <typename T>
class ShmTopic;

enum ShmReadMode : int32_t {
    // The newest message, when it is newer than the last one read.
    ShmReadModeLatest = 0,
    // The oldest message not read yet.
    ShmReadModeInOrder = 1,
};

struct ShmSubscriptionOptions {
    int32_t readMode = ShmReadModeLatest;
    // A subscription not read for longer than this is removed at the next publish; -1 never.
    int32_t timeoutInSeconds = 30;
};

// In the segment, named by its handle in the topic's subscription set.
struct ShmSubscriptionData {
    int32_t readMode = ShmReadModeLatest;
    int32_t timeoutInSeconds = 30;
    int32_t lastReadId = 0;
    // Steady-clock milliseconds of the creation or the last read attempt.
    int64_t lastAccessTime = util::high_resolution_clock::get_time_in_ms();
};

// What a subscription's last read under the topic lock left behind (process-local): whether
// nothing was left to read, the topic's publish sequence then and the access time it wrote. Until
// the sequence moves, a read finds nothing new without taking the lock.
struct ShmReadMark {
    bool caughtUp = false;
    uint32_t sequence = 0;
    int64_t accessTime = 0;
};

template <typename T>
class ShmSubscription {
public:
    ShmSubscription(int64_t handle, boost::shared_ptr<ShmTopic<T>> topic)
        : handle_(handle), topic_(std::move(topic)) {}
    ~ShmSubscription() { unsubscribe(); }
    ShmSubscription(const ShmSubscription&) = delete;
    ShmSubscription& operator=(const ShmSubscription&) = delete;

    // True when a message was copied into `message` (by the read mode); false when there is
    // nothing new, the record is gone (removed for idleness or unsubscribed) or the topic lock
    // cannot be taken. Every read of an existing record renews its last access.
    bool read(message::Message<T>& message) {
        return topic_ && topic_->read_(handle_, message, mark_);
    }

    // Clears `messages` and appends every unread message, oldest first, whatever the read mode.
    bool readAll(std::vector<message::Message<T>>& messages) {
        messages.clear();
        return topic_ && topic_->readAll_(handle_, messages, mark_);
    }

    // Removes the record (a queue topic then retires what the others have all read) and drops
    // the topic.
    void unsubscribe() {
        if (topic_) {
            topic_->unsubscribe_(handle_);
            topic_.reset();
        }
    }

private:
    int64_t handle_;
    boost::shared_ptr<ShmTopic<T>> topic_;
    ShmReadMark mark_;
};

}  // namespace vexa::system::shared_memory
