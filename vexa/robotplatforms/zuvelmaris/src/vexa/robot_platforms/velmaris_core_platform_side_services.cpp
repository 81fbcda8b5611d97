// The services a core platform builds beside its features, each over the platform's client.
#include <boost/make_shared.hpp>

#include "vexa/robot_platforms/customer_log_receiver.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/objects/system_event_provider.h"
#include "vexa/robot_platforms/objects/system_event_provider_impl.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "vexa/robot_platforms/velmaris_customer_log_provider.h"
#include "vexa/robot_platforms/velmaris_diagnosis_provider.h"
#include "vexa/robot_platforms/velmaris_movement_controller.h"

namespace vexa::robot_platforms {

namespace detail {

// Each call builds a new provider over the same client_, with nothing cached, so separate callers
// get separate objects that share one connection.
boost::shared_ptr<features::DiagnosisProvider> VelmarisCorePlatformImpl::createDiagnosisProvider() {
    return boost::make_shared<VelmarisDiagnosisProvider>(client_);
}

boost::shared_ptr<features::MovementController>
VelmarisCorePlatformImpl::createMovementController() {
    return boost::make_shared<VelmarisMovementController>(client_);
}

// The receiver is handed its own customer-log provider, built over client_ like the other
// services.
boost::shared_ptr<CustomerLogReceiver> VelmarisCorePlatformImpl::createCustomerLogReceiver() {
    return boost::make_shared<CustomerLogReceiver>(
        boost::make_shared<VelmarisCustomerLogProvider>(client_));
}

// createDiagnosisProvider() makes a fresh diagnosis provider, so the event provider's queries go
// over the same client_; timeoutInSeconds reaches SystemEventProviderImpl unchanged.
boost::shared_ptr<robot_platforms::objects::SystemEventProvider>
VelmarisCorePlatformImpl::createSystemEventProvider(int timeoutInSeconds) {
    return boost::make_shared<robot_platforms::objects::SystemEventProvider>(
        boost::make_shared<robot_platforms::objects::SystemEventProviderImpl>(
            createDiagnosisProvider(), timeoutInSeconds));
}

}  // namespace detail

// The public platform only forwards to its implementation, which holds the client.
boost::shared_ptr<objects::SystemEventProvider> VelmarisCorePlatform::createSystemEventProvider(
    int timeoutInSeconds) const {
    return impl_()->createSystemEventProvider(timeoutInSeconds);
}

boost::shared_ptr<CustomerLogReceiver> CustomerLogReceiver::createCustomerLogReceiver(
    VelmarisCorePlatform& platform) {
    // dynamic_pointer_cast yields an empty pointer when getImpl() is empty or is not a
    // VelmarisCorePlatformImpl.
    const boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl =
        boost::dynamic_pointer_cast<detail::VelmarisCorePlatformImpl>(platform.getImpl());
    // In that case the caller gets an empty pointer rather than an exception, so it must test the
    // result before use.
    return impl ? impl->createCustomerLogReceiver() : boost::shared_ptr<CustomerLogReceiver>();
}

}  // namespace vexa::robot_platforms
