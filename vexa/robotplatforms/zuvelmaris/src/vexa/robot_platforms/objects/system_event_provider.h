// The controller's internal system events for an application: each readEvents hands over the
// events queued since the previous one. Get one from
// VelmarisCorePlatform::createSystemEventProvider.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

namespace vexa::core {
struct DiagnosisInfoInternalSystemEvent;
}

namespace vexa::robot_platforms::objects {

class SystemEventProviderImpl;

class SystemEventProvider {
public:
    explicit SystemEventProvider(boost::shared_ptr<SystemEventProviderImpl> impl);

    // Appends the new events to `events`; false when no read succeeded (`events` unchanged).
    bool readEvents(std::vector<core::DiagnosisInfoInternalSystemEvent>& events);

private:
    boost::shared_ptr<SystemEventProviderImpl> impl_;
};

}  // namespace vexa::robot_platforms::objects
