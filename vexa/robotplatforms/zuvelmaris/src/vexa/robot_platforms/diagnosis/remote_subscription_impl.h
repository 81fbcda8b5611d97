// The member definitions of RemoteSubscription<T>, for the source that instantiates it for a
// payload; T needs its JSON form (Serializer<T>) declared before this header is included.
#pragma once

#include <utility>

#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_algorithms.hpp>
#include <boost/thread/lock_guard.hpp>

#include "system/serialization/json_serializer.h"
#include "vexa/robot_platforms/diagnosis/remote_subscription.h"
#include "vexa/robot_platforms/diagnosis/topic_manager.h"

namespace vexa::robot_platforms::diagnosis {

template <class T>
RemoteSubscription<T>::RemoteSubscription()
    : subscriptionId_(0), resumable_(false), uuid_(boost::make_shared<const std::string>()) {}

template <class T>
RemoteSubscription<T>::RemoteSubscription(boost::shared_ptr<TopicManager> manager,
                                          int subscriptionId,
                                          const message::SubscriptionOptions& options,
                                          const std::string& uuid)
    : manager_(std::move(manager)),
      subscriptionId_(subscriptionId),
      options_(options),
      resumable_(false),
      uuid_(boost::make_shared<const std::string>(uuid)) {}

// The lock keeps a concurrent read or swap from using the id while it is being closed.
template <class T>
RemoteSubscription<T>::~RemoteSubscription() {
    try {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (manager_) {
            // A resumable subscription is acknowledged with -1, which only keeps it alive so it
            // can be resumed later, instead of being unsubscribed.
            if (resumable_ && options_.qos == message::resumable_mode) {
                manager_->resumableUpdateAck_(subscriptionId_, -1);
            } else {
                manager_->unsubscribe_(subscriptionId_);
            }
        }
        // Skipped when the command throws; the object is being destroyed either way.
        manager_.reset();
        subscriptionId_ = 0;
    } catch (...) {
        // The controller retires an unread subscription by itself after its idle time-out.
    }
}

template <class T>
void RemoteSubscription<T>::readAll(std::vector<message::Message<T>>& out,
                                    const SubscriptionReadOption& option) {
    // The command runs under the lock, so an unsubscribe cannot close the id partway through a
    // read. Decoding happens after the lock is released.
    Json::Value reply;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (!manager_) {
            return;
        }
        manager_->readAll_(subscriptionId_, reply, option);
    }
    // Messages are collected in a temporary and swapped in only at the end. If a timestamp or
    // payload fails to decode and throws, `out` keeps its old contents.
    std::vector<message::Message<T>> messages;
    // readAll_ guarantees the reply is an array, so its size is the message count.
    messages.reserve(reply.size());
    for (const Json::Value& element : reply) {
        messages.emplace_back(
            static_cast<std::uint64_t>(element["timestamp"].asUInt()),
            system::serialization::json::Serializer<T>::deserialize(element["payload"]));
    }
    out.swap(messages);
}

template <class T>
bool RemoteSubscription<T>::isSubscribed() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Holding a manager is what "open" means. Every close path resets it together with the id.
    return static_cast<bool>(manager_);
}

template <class T>
void RemoteSubscription<T>::unsubscribe() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (!manager_) {
        return;
    }
    // The reset comes after the command, so a throwing close keeps the manager and id.
    manager_->unsubscribe_(subscriptionId_);
    manager_.reset();
    subscriptionId_ = 0;
}

template <class T>
void RemoteSubscription<T>::swap(RemoteSubscription& other) {
    // Locking the same mutex twice through boost::lock would deadlock, so a self-swap returns
    // first.
    if (&other == this) {
        return;
    }
    // Both at once, in an order that cannot deadlock against a swap the other way round.
    boost::lock(mutex_, other.mutex_);
    boost::lock_guard<boost::mutex> ownLock(mutex_, boost::adopt_lock);
    boost::lock_guard<boost::mutex> otherLock(other.mutex_, boost::adopt_lock);
    using std::swap;
    swap(manager_, other.manager_);
    swap(subscriptionId_, other.subscriptionId_);
    swap(options_, other.options_);
    swap(resumable_, other.resumable_);
    swap(uuid_, other.uuid_);
}

}  // namespace vexa::robot_platforms::diagnosis
