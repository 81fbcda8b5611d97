// The statistics feature: running figures of the robot (sweep time, odometry, system running
// time, local time). The handle forwards every call unchanged to the platform's implementation.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/feature.h"

namespace vexa::features {
namespace detail {

// The platform implements the operations in this slot order, after those of FeatureImpl.
class StatisticsProviderImpl : public core::detail::FeatureImpl {
public:
    StatisticsProviderImpl();
    ~StatisticsProviderImpl() override;

    std::string featureId() override;
    std::string description() override;
    std::vector<std::string> dependencies() override;

    virtual int getSweepTimeMs() = 0;
    virtual double getOdometry() = 0;
    virtual double getSystemRunningTime() = 0;
    virtual int getLocalTimeSinceEpoch() = 0;
};

}  // namespace detail

// Every operation requires a handle that holds an implementation.
class StatisticsProvider : public core::Feature {
public:
    typedef detail::StatisticsProviderImpl ImplType;

    StatisticsProvider();
    explicit StatisticsProvider(const boost::shared_ptr<detail::StatisticsProviderImpl>& impl);
    StatisticsProvider(const StatisticsProvider& other);
    StatisticsProvider& operator=(const StatisticsProvider& other);
    ~StatisticsProvider();

    int getSweepTimeMs() const;
    double getOdometry() const;
    double getSystemRunningTime() const;
    int getLocalTimeSinceEpoch() const;
};

}  // namespace vexa::features
