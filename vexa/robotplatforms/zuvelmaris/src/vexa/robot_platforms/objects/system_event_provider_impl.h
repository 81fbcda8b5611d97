// Keeps one subscription to the controller's system event topic open and hands the caller the
// events queued since the previous read. A read that fails (the controller retires a subscription
// nobody read within its idle time-out) reopens the subscription once and reads again. No failure
// of the diagnosis channel leaves it as an exception: operations answer false instead.
//
// Only the subscription's fields are guarded (by the subscription's mutex), so concurrent calls
// keep them consistent but may each reopen the subscription.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "vexa/robot_platforms/diagnosis/remote_subscription.h"

namespace vexa::features {
class DiagnosisProvider;
}

namespace vexa::robot_platforms::objects {

// The controller's topic of internal system events.
extern const char* const kSystemEventTopic;

class SystemEventProviderImpl {
public:
    // `timeoutInSeconds` is how long the controller keeps a subscription nobody reads. Sends
    // nothing.
    SystemEventProviderImpl(boost::shared_ptr<features::DiagnosisProvider> provider,
                            int timeoutInSeconds);
    // Closes the subscription on the controller.
    ~SystemEventProviderImpl();

    SystemEventProviderImpl(const SystemEventProviderImpl&) = delete;
    SystemEventProviderImpl& operator=(const SystemEventProviderImpl&) = delete;

    // Opens a new subscription and puts it in place of the current one, which is then closed.
    // On false the current one stays.
    bool subscribe();
    // Closes the current subscription. When closing fails the subscription stays in place, so its
    // id is sent again when it is replaced or destroyed.
    void unsubscribe();
    // Appends the queued events to `events`, after what it holds. On false `events` is unchanged.
    // A closed subscription gives true and nothing.
    bool readAll(std::vector<core::DiagnosisInfoInternalSystemEvent>& events);
    // readAll with the subscription opened first when closed, and reopened once when the read
    // fails. True when a read succeeded, even with no events.
    bool readEvents(std::vector<core::DiagnosisInfoInternalSystemEvent>& events);

private:
    const boost::shared_ptr<features::DiagnosisProvider> provider_;
    const int timeoutInSeconds_;
    diagnosis::RemoteSubscription<core::DiagnosisInfoInternalSystemEvent> subscription_;
};

}  // namespace vexa::robot_platforms::objects
