#include "message/topic_manager.h"

#include <map>

namespace vexa::message {

namespace {

struct Registry {
    boost::mutex globalLock_;
    std::map<std::string, boost::shared_ptr<TopicManager>> managers_;
};

// Never destroyed: log records published from the log worker while the process exits, and
// destructors of static objects that unsubscribe, must still find their managers and topics.
Registry& registry() {
    static Registry* const instance = new Registry();
    return *instance;
}

}  // namespace

boost::shared_ptr<TopicManager> TopicManager::managerFor(const std::string& name) {
    Registry& managers = registry();
    boost::lock_guard<boost::mutex> lock(managers.globalLock_);
    boost::shared_ptr<TopicManager>& manager = managers.managers_[name];
    if (!manager) {
        manager = boost::make_shared<TopicManager>();
    }
    return manager;
}

boost::shared_ptr<TopicManager> TopicManager::defaultManager() {
    return managerFor("default");
}

}  // namespace vexa::message
