/*
 * Reads the impact sensors through the asynchronous client. The sensor list and the full value map
 * each come from one awaited call, and replace overwrites the caller's container with the answer.
 * The reads by id run inside readUnlessIdsRejected, which turns the controller's rejection of the
 * ids into false. Any other failure passes on as an exception. Because the call finishes before
 * anything is assigned, a throw leaves the output as it was.
 */
#include "vexa/robot_platforms/detail/features/velmaris_impact_sensor_impl.h"

#include <utility>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {

namespace is = features::impact_sensor;

namespace {

// Runs a read by id: false when the controller rejects the ids, true once the read stored its
// answer. Every other failure passes.
template <class Read>
bool readUnlessIdsRejected(Read read) {
    try {
        read();
    } catch (const InvalidArgumentsException&) {
        return false;
    }
    return true;
}

}  // namespace

VelmarisImpactSensorImpl::VelmarisImpactSensorImpl(boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

bool VelmarisImpactSensorImpl::getSensors(std::vector<is::ImpactSensorInfo>& sensors) {
    return replace(sensors, call(&VelmarisAsyncClient::asyncGetSensors));
}

bool VelmarisImpactSensorImpl::getSensorValues(std::map<int, is::ImpactSensorValue>& values) {
    return replace(values, call(&VelmarisAsyncClient::asyncGetSensorValues));
}

bool VelmarisImpactSensorImpl::getSensorValues(const std::vector<int>& ids,
                                               std::vector<is::ImpactSensorValue>& values) {
    // replace's true is thrown away here, so the answer depends only on whether the read threw
    // InvalidArgumentsException.
    return readUnlessIdsRejected(
        [&] { replace(values, call(&VelmarisAsyncClient::asyncGetSensorValuesById, ids)); });
}

bool VelmarisImpactSensorImpl::getSensorValue(int id, is::ImpactSensorValue& value) {
    // The value is assigned only after the awaited call returns, so a rejected id leaves `value`
    // unchanged.
    return readUnlessIdsRejected(
        [&] { value = call(&VelmarisAsyncClient::asyncGetSensorValue, id); });
}

}  // namespace vexa::robot_platforms::detail
