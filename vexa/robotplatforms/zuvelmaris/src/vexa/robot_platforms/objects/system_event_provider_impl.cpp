/*
 * Implements the subscription lifecycle over a diagnosis TopicManager. subscribe builds a fresh
 * manager and subscription on each call and swaps it in, readAll drains what is queued without
 * waiting, and readEvents chains them with a single reopen. Each of the three catches
 * std::exception from the channel and answers false instead.
 */
#include "vexa/robot_platforms/objects/system_event_provider_impl.h"

#include <exception>
#include <utility>

#include <boost/make_shared.hpp>

#include "core/diagnosis_info.h"
#include "features/diagnosis_provider.h"
#include "message/message.h"
#include "vexa/robot_platforms/diagnosis/topic_manager.h"

namespace vexa::robot_platforms::objects {

const char* const kSystemEventTopic = "device/system/event";

namespace {

typedef diagnosis::RemoteSubscription<core::DiagnosisInfoInternalSystemEvent>
    SystemEventSubscription;

}  // namespace

SystemEventProviderImpl::SystemEventProviderImpl(
    boost::shared_ptr<features::DiagnosisProvider> provider, int timeoutInSeconds)
    : provider_(std::move(provider)), timeoutInSeconds_(timeoutInSeconds) {}

SystemEventProviderImpl::~SystemEventProviderImpl() {
    unsubscribe();
}

bool SystemEventProviderImpl::subscribe() {
    try {
        // A new manager is built for each subscribe on the stored provider and handed to the
        // subscription.
        const auto manager = boost::make_shared<diagnosis::TopicManager>(provider_);
        // exact_once delivery, with the idle time-out given to the constructor.
        const message::SubscriptionOptions options{message::exact_once, timeoutInSeconds_};
        // Should this throw, the current subscription is untouched and false comes back.
        const int id = manager->subscribe_(kSystemEventTopic, options);
        // The replaced subscription ends up in `opened` and is closed with it.
        SystemEventSubscription opened(manager, id, options, std::string());
        subscription_.swap(opened);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SystemEventProviderImpl::unsubscribe() {
    if (!subscription_.isSubscribed()) {
        return;
    }
    try {
        subscription_.unsubscribe();
    } catch (const std::exception&) {
        // Kept open: the id goes out again when the subscription is replaced or destroyed.
    }
}

bool SystemEventProviderImpl::readAll(std::vector<core::DiagnosisInfoInternalSystemEvent>& events) {
    try {
        diagnosis::SubscriptionReadOption immediately;
        // A zero time-out takes only what is already queued instead of waiting for new events.
        immediately.timeoutInMs = 0;
        std::vector<message::Message<core::DiagnosisInfoInternalSystemEvent>> messages;
        subscription_.readAll(messages, immediately);
        // One reservation covers the whole batch; events already in the vector stay in front.
        events.reserve(events.size() + messages.size());
        for (const auto& message : messages) {
            events.push_back(message.payload());
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SystemEventProviderImpl::readEvents(
    std::vector<core::DiagnosisInfoInternalSystemEvent>& events) {
    // Opens a subscription on first use or after one was closed; failing to open gives false with
    // events untouched.
    if (!subscription_.isSubscribed() && !subscribe()) {
        return false;
    }
    if (readAll(events)) {
        return true;
    }
    // A failure to close is ignored here; the swap in subscribe closes the old subscription again.
    unsubscribe();
    if (!subscribe()) {
        return false;
    }
    // The second read's answer is final; there is no further reopen.
    return readAll(events);
}

}  // namespace vexa::robot_platforms::objects
