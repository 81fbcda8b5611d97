// The impact-sensor feature over the asynchronous client: each operation fills the caller's
// output with the controller's answer, replacing what it held, and returns true.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "features/impact_sensor/impact_sensor.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::robot_platforms::detail {

// Failures are exceptions and leave the output as it was; only the reads by id answer false,
// when the controller rejects the ids as invalid arguments.
class VelmarisImpactSensorImpl : public VelmarisFeatureImpl<features::detail::ImpactSensorImpl> {
public:
    explicit VelmarisImpactSensorImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    std::vector<std::string> dependencies() override { return {}; }

    bool getSensors(std::vector<features::impact_sensor::ImpactSensorInfo>& sensors) override;
    bool getSensorValues(
        std::map<int, features::impact_sensor::ImpactSensorValue>& values) override;
    bool getSensorValues(const std::vector<int>& ids,
                         std::vector<features::impact_sensor::ImpactSensorValue>& values) override;
    bool getSensorValue(int id, features::impact_sensor::ImpactSensorValue& value) override;
};

}  // namespace vexa::robot_platforms::detail
