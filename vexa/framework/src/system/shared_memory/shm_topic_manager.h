// The directory of a segment's shared-memory topics: the table (ShmTopicMgrData, the segment's
// one instance) maps a topic name to the handle of its ShmTopicData under a robust process-shared
// lock. Each process reaches it through ShmTopicManager, a handle that SharedMemory's
// getTopicManager makes; managers hold no other state and keep the segment mapped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/container/map.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "system/shared_memory/shm_topic.h"

namespace vexa::system::shared_memory {

// Byte-wise name order that also compares shared strings with process-local text, so lookups
// need no allocation in the segment.
struct ShmTopicNameLess {
    using is_transparent = void;
    static std::string_view view(const ShmString& name) { return {name.data(), name.size()}; }
    static std::string_view view(const std::string& name) { return name; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return view(a) < view(b);
    }
};

using ShmTopicMap = boost::container::map<ShmString, int64_t, ShmTopicNameLess,
                                          ShmAllocator<std::pair<const ShmString, int64_t>>>;

struct ShmTopicMgrData {
    explicit ShmTopicMgrData(const ShmVoidAllocator& allocator);

    ShmTopicMap topics_;
    detail::RobustMutex mutex_;
    // Steady-clock milliseconds at which the current or last holder took mutex_.
    std::atomic<int64_t> lockTime_;
};

class ShmTopicManager {
public:
    // `data` null (a segment not initialised) gives a manager that finds and creates nothing.
    ShmTopicManager(boost::shared_ptr<detail::ShmSegment> segment, ShmTopicMgrData* data);

    // The topic of that name, created with `qos` when absent (an existing topic keeps its
    // quality of service); null on failure (logged).
    template <typename T>
    boost::shared_ptr<ShmTopic<T>> getOrCreateTopic(const std::string& name, ShmTopicQos qos) {
        ShmTopicData* data = findOrCreateTopicData_(name, qos);
        if (data == nullptr) {
            return nullptr;
        }
        return boost::make_shared<ShmTopic<T>>(segment_, data);
    }

    // Destroys the topic's shared data, then removes its name; `topic` is not used again.
    template <typename T>
    void deleteTopic(boost::shared_ptr<ShmTopic<T>>& topic) {
        if (!topic || topic->data_ == nullptr) {
            return;
        }
        const std::string name(topic->data_->name_.data(), topic->data_->name_.size());
        topic->destroy();
        if (topic->data_ != nullptr) {
            shmLogger.error_out("delete topic error:%s", "topic lock not taken");
            return;
        }
        eraseTopicName_(name);
    }

    // Removes the name and destroys the topic's shared data; nothing when the name is absent.
    template <typename T>
    void deleteTopic(const std::string& name) {
        if (ShmTopicData* data = eraseTopicName_(name)) {
            boost::make_shared<ShmTopic<T>>(segment_, data)->destroy();
        }
    }

    bool containsTopic(const std::string& name);

    // Takes the table lock: a lock whose holder died between changes is recovered, one whose
    // holder died changing the table is left broken (the segment is damaged); a live holder that
    // has kept it for more than 10 s is not broken: lock_exception is thrown (logged) instead.
    void doTimedLock(ShmLock& lock);

private:
    ShmTopicData* findOrCreateTopicData_(const std::string& name, ShmTopicQos qos);
    // Removes the name under the table lock; the data it named, or null.
    ShmTopicData* eraseTopicName_(const std::string& name);

    boost::shared_ptr<detail::ShmSegment> segment_;
    ShmTopicMgrData* mgrData_;
};

}  // namespace vexa::system::shared_memory
