// The impact-sensor feature: the robot's impact and proximity sensors and their latest values.
// The handle forwards every call unchanged to the implementation the platform supplies.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/feature.h"
#include "features/impact_sensor/impact_sensor_info.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl, and
// also supplies dependencies(). Each operation fills its output and returns true on success.
class ImpactSensorImpl : public core::detail::FeatureImpl {
public:
    ImpactSensorImpl();
    ~ImpactSensorImpl() override;

    // Prefixed "zu.velmaris." unlike the other features: peers know it by this name.
    std::string featureId() override;
    std::string description() override;

    virtual bool getSensors(std::vector<impact_sensor::ImpactSensorInfo>& sensors) = 0;
    virtual bool getSensorValues(std::map<int, impact_sensor::ImpactSensorValue>& values) = 0;
    virtual bool getSensorValues(const std::vector<int>& ids,
                                 std::vector<impact_sensor::ImpactSensorValue>& values) = 0;
    virtual bool getSensorValue(int id, impact_sensor::ImpactSensorValue& value) = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation.
class ImpactSensor : public core::Feature {
public:
    typedef detail::ImpactSensorImpl ImplType;

    ImpactSensor();
    explicit ImpactSensor(const boost::shared_ptr<detail::ImpactSensorImpl>& impl);
    ImpactSensor(const ImpactSensor& other);
    ImpactSensor& operator=(const ImpactSensor& other);
    ~ImpactSensor();

    bool getSensors(std::vector<impact_sensor::ImpactSensorInfo>& sensors) const;
    bool getSensorValues(std::map<int, impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValues(const std::vector<int>& ids,
                         std::vector<impact_sensor::ImpactSensorValue>& values) const;
    bool getSensorValue(int id, impact_sensor::ImpactSensorValue& value) const;
};

}  // namespace vexa::features
