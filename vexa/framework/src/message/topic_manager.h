// Named registries of in-process topics. A process has one manager per name (managerFor), made on
// first use and kept for the life of the process; each manager owns its topics, one per name and
// payload type.
#pragma once

#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "message/topic.h"
#include "system/generic_map.h"

namespace vexa::message {

class TopicManager {
public:
    TopicManager() = default;
    TopicManager(const TopicManager&) = delete;
    TopicManager& operator=(const TopicManager&) = delete;

    static boost::shared_ptr<TopicManager> managerFor(const std::string& name);
    // The manager named "default".
    static boost::shared_ptr<TopicManager> defaultManager();

    // The topic registered under `name` for payload T, created when absent. Asking for a name that
    // holds a topic of another payload type replaces that topic: the old one is destroyed (its
    // subscriptions end detached) and references to it must not be used any more. A returned
    // reference stays valid while the manager holds the topic.
    template <typename T>
    Topic<T>& getOrCreateTopic(const std::string& name) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (auto* existing = topics_.find<boost::shared_ptr<Topic<T>>>(name)) {
            return **existing;
        }
        return *topics_.set(name, boost::make_shared<Topic<T>>(name));
    }

private:
    boost::mutex mutex_;
    system::GenericMap<std::string> topics_;
};

}  // namespace vexa::message
