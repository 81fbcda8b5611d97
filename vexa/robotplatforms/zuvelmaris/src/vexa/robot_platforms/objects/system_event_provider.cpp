/*
 * A thin handle that shares ownership of the implementation and forwards readEvents to it; copies
 * of the handle share one subscription.
 */
#include "vexa/robot_platforms/objects/system_event_provider.h"

#include <utility>

#include "vexa/robot_platforms/objects/system_event_provider_impl.h"

namespace vexa::robot_platforms::objects {

SystemEventProvider::SystemEventProvider(boost::shared_ptr<SystemEventProviderImpl> impl)
    : impl_(std::move(impl)) {}

bool SystemEventProvider::readEvents(std::vector<core::DiagnosisInfoInternalSystemEvent>& events) {
    return impl_->readEvents(events);
}

}  // namespace vexa::robot_platforms::objects
