// The statistics feature over the asynchronous client: each figure is one statistics query,
// converted to a number in the controller's units.
#pragma once

#include <boost/shared_ptr.hpp>

#include "features/statistics_provider/statistics_provider.h"
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

namespace vexa::robot_platforms::detail {

// An answer that is no number (a text, a list, an int figure out of range) throws
// Json::LogicError, unchanged.
class VelmarisStatisticsProviderImpl
    : public VelmarisFeatureImpl<features::detail::StatisticsProviderImpl> {
public:
    explicit VelmarisStatisticsProviderImpl(boost::shared_ptr<VelmarisAsyncClient> client);

    int getSweepTimeMs() override;
    double getOdometry() override;
    double getSystemRunningTime() override;
    int getLocalTimeSinceEpoch() override;
};

}  // namespace vexa::robot_platforms::detail
