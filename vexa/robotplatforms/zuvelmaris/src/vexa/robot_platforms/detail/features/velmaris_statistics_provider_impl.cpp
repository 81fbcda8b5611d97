/*
 * Each figure is one statistics query through call, picked by its option number and turned into a
 * number with jsoncpp's asInt or asDouble. No figure is cached, so every getter call sends a new
 * request.
 */
#include "vexa/robot_platforms/detail/features/velmaris_statistics_provider_impl.h"

#include <utility>

#include <json/value.h>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace {

// The controller's numbers of the four figures.
using features::statistics_provider::StatisticsOption;
// Option numbers the controller expects; each getter sends exactly one of them.
constexpr StatisticsOption kStatisticSweepTimeMs{0};
constexpr StatisticsOption kStatisticOdometry{1};
constexpr StatisticsOption kStatisticSystemRunningTime{2};
constexpr StatisticsOption kStatisticLocalTimeSinceEpoch{3};

}  // namespace

VelmarisStatisticsProviderImpl::VelmarisStatisticsProviderImpl(
    boost::shared_ptr<VelmarisAsyncClient> client)
    : VelmarisFeatureImpl(std::move(client)) {}

int VelmarisStatisticsProviderImpl::getSweepTimeMs() {
    // asInt truncates a fractional answer toward zero and throws only when the value falls outside
    // the int range.
    return call(&VelmarisAsyncClient::asyncGetStatistics, kStatisticSweepTimeMs).asInt();
}

double VelmarisStatisticsProviderImpl::getOdometry() {
    return call(&VelmarisAsyncClient::asyncGetStatistics, kStatisticOdometry).asDouble();
}

double VelmarisStatisticsProviderImpl::getSystemRunningTime() {
    return call(&VelmarisAsyncClient::asyncGetStatistics, kStatisticSystemRunningTime).asDouble();
}

int VelmarisStatisticsProviderImpl::getLocalTimeSinceEpoch() {
    return call(&VelmarisAsyncClient::asyncGetStatistics, kStatisticLocalTimeSinceEpoch).asInt();
}

}  // namespace vexa::robot_platforms::detail
