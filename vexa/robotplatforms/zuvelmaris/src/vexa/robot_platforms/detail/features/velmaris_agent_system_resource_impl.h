// The system-resource feature of the REST platform: the core feature, except that battery,
// charging, DC input and board temperature are each a request of its own (the REST interface has
// no combined reading), and that finalize() leaves the clock-offset thread running; the thread
// ends with the feature. Over the REST client the clock query is refused at once, so the offset
// stays 0 and the thread never reaches the network.
#pragma once

#include <boost/shared_ptr.hpp>

#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"

namespace vexa::robot_platforms::detail {

class VelmarisAgentSystemResourceImpl : public VelmarisSystemResourceImpl {
public:
    // Starts the clock-offset thread, as the core feature does; sends nothing. sendServicePut as
    // for the core feature.
    explicit VelmarisAgentSystemResourceImpl(boost::shared_ptr<VelmarisAsyncClient> client,
                                             ServicePutSender sendServicePut = ServicePutSender());
    // Stops and joins the clock-offset thread (the core feature's destructor).
    ~VelmarisAgentSystemResourceImpl() override;

    // Both do nothing and answer true; the clock-offset thread keeps running.
    bool initialize() override;
    bool finalize() override;

    int getBatteryPercentage() override;
    bool getBatteryIsCharging() override;
    bool getDCIsConnected() override;
    int getBoardTemperature() override;
};

}  // namespace vexa::robot_platforms::detail
