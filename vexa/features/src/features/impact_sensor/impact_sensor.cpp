/*
 * Gives the impact-sensor feature its identity and its handle. The implementation's base class
 * supplies the fixed feature id and description. Each query on the handle fetches the
 * implementation through requireImpl_, forwards the call and returns the implementation's result,
 * with the output argument filled by the implementation.
 */
#include "features/impact_sensor/impact_sensor.h"

namespace vexa::features {

using impact_sensor::ImpactSensorInfo;
using impact_sensor::ImpactSensorValue;

namespace detail {

ImpactSensorImpl::ImpactSensorImpl() {}

ImpactSensorImpl::~ImpactSensorImpl() {}

std::string ImpactSensorImpl::featureId() {
    return "zu.velmaris.features.impact_sensor";
}

std::string ImpactSensorImpl::description() {
    return "Impact sensor manager";
}

}  // namespace detail

ImpactSensor::ImpactSensor() {
    nameHandleClass_(this);
}

ImpactSensor::ImpactSensor(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

// The defaulted copy and assignment copy only the Feature base, because the handle declares no
// fields of its own.
ImpactSensor::ImpactSensor(const ImpactSensor& other) = default;

ImpactSensor& ImpactSensor::operator=(const ImpactSensor& other) = default;

ImpactSensor::~ImpactSensor() {}

bool ImpactSensor::getSensors(std::vector<ImpactSensorInfo>& sensors) const {
    // requireImpl_ runs on every query, so a handle built without an implementation is caught only
    // when a query is made, not when it is constructed.
    return requireImpl_<ImplType>()->getSensors(sensors);
}

bool ImpactSensor::getSensorValues(std::map<int, ImpactSensorValue>& values) const {
    return requireImpl_<ImplType>()->getSensorValues(values);
}

bool ImpactSensor::getSensorValues(const std::vector<int>& ids,
                                   std::vector<ImpactSensorValue>& values) const {
    return requireImpl_<ImplType>()->getSensorValues(ids, values);
}

bool ImpactSensor::getSensorValue(int id, ImpactSensorValue& value) const {
    return requireImpl_<ImplType>()->getSensorValue(id, value);
}

}  // namespace vexa::features
