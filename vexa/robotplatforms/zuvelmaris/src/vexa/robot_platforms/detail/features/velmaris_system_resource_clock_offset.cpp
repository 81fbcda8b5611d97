// The system resource's life cycle and its clock-offset thread: the estimate of the controller's
// clock that the time-stamp conversions add to local steady time.
#include <exception>
#include <utility>

#include <json/value.h>
#include <boost/chrono/duration.hpp>
#include <boost/chrono/system_clocks.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/lock_types.hpp>

#include "system/serialization/json_serializer.h"
#include "system/util/time_utils.h"
#include "vexa/robot_platforms/detail/features/velmaris_system_resource_impl.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"

namespace vexa::robot_platforms::detail {

namespace {

// A controller on this exact address shares this machine's clock; other spellings of the local
// host are not recognised.
const char* const kClockOffsetLoopbackHost = "127.0.0.1";
// A clock reading is useless after a few seconds, so it waits less than other requests.
constexpr int kClockOffsetQueryTimeoutMs = 3000;
constexpr int kClockOffsetIntervalS = 60;

}  // namespace

std::int64_t clockOffsetNs(std::int64_t localBefore, std::uint64_t controllerFirst,
                           std::uint64_t controllerSecond, std::int64_t localAfter) {
    // Unsigned arithmetic wraps where the signed form would overflow.
    const std::uint64_t sum = (controllerFirst - static_cast<std::uint64_t>(localBefore)) +
                              (controllerSecond - static_cast<std::uint64_t>(localAfter));
    return static_cast<std::int64_t>(sum) / 2;
}

VelmarisSystemResourceImpl::VelmarisSystemResourceImpl(
    boost::shared_ptr<VelmarisAsyncClient> client, ServicePutSender sendServicePut)
    : VelmarisFeatureImpl(std::move(client)), sendServicePut_(std::move(sendServicePut)) {
    // Started only here, once every member the thread uses exists.
    syncRunning_ = true;
    syncThread_ = boost::thread(&VelmarisSystemResourceImpl::workHandler, this);
}

VelmarisSystemResourceImpl::~VelmarisSystemResourceImpl() {
    stopSyncTime();
    // A thread that ended by itself (loopback controller) is joined here.
    if (syncThread_.joinable()) {
        syncThread_.join();
    }
}

bool VelmarisSystemResourceImpl::initialize() {
    return true;
}

bool VelmarisSystemResourceImpl::finalize() {
    stopSyncTime();
    return true;
}

void VelmarisSystemResourceImpl::stopSyncTime() {
    if (!syncRunning_) {
        return;
    }
    {
        boost::lock_guard<boost::mutex> lock(syncMutex_);
        if (!syncRunning_) {
            return;
        }
        syncRunning_ = false;
        syncCondition_.notify_all();
    }
    if (syncThread_.joinable()) {
        syncThread_.join();
    }
}

std::uint64_t VelmarisSystemResourceImpl::getHostTimestampInNs() {
    return convertTimestampToHostInNs(
        static_cast<std::uint64_t>(system::util::high_resolution_clock::get_time_in_ns()));
}

std::uint64_t VelmarisSystemResourceImpl::convertTimestampToHostInNs(std::uint64_t localNs) {
    return localNs + static_cast<std::uint64_t>(hostTimeOffsetNs_.load());
}

std::uint64_t VelmarisSystemResourceImpl::syncTime() {
    return system::serialization::json::jsonStringValueToUInt64(
        callWithin(kClockOffsetQueryTimeoutMs, &VelmarisAsyncClient::asyncSyncTime));
}

void VelmarisSystemResourceImpl::workHandler() {
    while (syncRunning_) {
        if (client_->getHost() == kClockOffsetLoopbackHost) {
            hostTimeOffsetNs_ = 0;
            syncRunning_ = false;
            return;
        }
        std::int64_t offset = 0;
        try {
            const std::int64_t localBefore = system::util::high_resolution_clock::get_time_in_ns();
            const std::uint64_t controllerFirst = syncTime();
            const std::uint64_t controllerSecond = syncTime();
            const std::int64_t localAfter = system::util::high_resolution_clock::get_time_in_ns();
            offset = clockOffsetNs(localBefore, controllerFirst, controllerSecond, localAfter);
        } catch (const std::exception&) {
            // A failed pass discards the previous estimate: local time until the next one.
        }
        hostTimeOffsetNs_ = offset;

        boost::unique_lock<boost::mutex> lock(syncMutex_);
        const auto deadline =
            boost::chrono::steady_clock::now() + boost::chrono::seconds(kClockOffsetIntervalS);
        syncCondition_.wait_until(lock, deadline, [this] { return !syncRunning_; });
    }
}

}  // namespace vexa::robot_platforms::detail
