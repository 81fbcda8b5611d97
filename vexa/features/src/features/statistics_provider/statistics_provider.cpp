/*
 * Implements the statistics feature in two parts. The implementation base supplies its id, its
 * description and an empty dependency list, and it leaves the four figures to the platform. The
 * handle passes each figure query to that implementation through requireImpl_. Both of the
 * handle's constructors call nameHandleClass_ with this.
 */
#include "features/statistics_provider/statistics_provider.h"

namespace vexa::features {

namespace detail {

StatisticsProviderImpl::StatisticsProviderImpl() {}

StatisticsProviderImpl::~StatisticsProviderImpl() {}

std::string StatisticsProviderImpl::featureId() {
    return "vexa.features.statistics_provider";
}

std::string StatisticsProviderImpl::description() {
    return "Statistics provider provides robot statistics data";
}

// Nothing is declared as a dependency.
std::vector<std::string> StatisticsProviderImpl::dependencies() {
    return {};
}

}  // namespace detail

StatisticsProvider::StatisticsProvider() {
    nameHandleClass_(this);
}

StatisticsProvider::StatisticsProvider(const boost::shared_ptr<ImplType>& impl) : Feature(impl) {
    nameHandleClass_(this);
}

StatisticsProvider::StatisticsProvider(const StatisticsProvider& other) = default;

StatisticsProvider& StatisticsProvider::operator=(const StatisticsProvider& other) = default;

StatisticsProvider::~StatisticsProvider() {}

// The figure is returned exactly as the implementation gives it: nothing is converted, cached or
// range-checked here.
int StatisticsProvider::getSweepTimeMs() const {
    return requireImpl_<ImplType>()->getSweepTimeMs();
}

double StatisticsProvider::getOdometry() const {
    return requireImpl_<ImplType>()->getOdometry();
}

double StatisticsProvider::getSystemRunningTime() const {
    return requireImpl_<ImplType>()->getSystemRunningTime();
}

// The figure comes back as an int, so it is whatever the implementation fits in that type.
int StatisticsProvider::getLocalTimeSinceEpoch() const {
    return requireImpl_<ImplType>()->getLocalTimeSinceEpoch();
}

}  // namespace vexa::features
