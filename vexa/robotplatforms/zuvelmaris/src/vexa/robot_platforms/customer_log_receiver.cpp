/*
 * Implements CustomerLogReceiver. Each read asks the provider from a start chosen by
 * resolveReadStartSeqNum_, stamps the source name on the returned records and then advances the
 * remembered position. A pending override from setNextReadStartSeqNum takes precedence over that
 * position for exactly one read.
 */
#include "vexa/robot_platforms/customer_log_receiver.h"

#include <limits>
#include <utility>

#include "system/util/log_data.h"
#include "vexa/robot_platforms/velmaris_customer_log_provider.h"

namespace vexa::robot_platforms {

using namespace customer_log_message;

namespace {

// The source name of every record received from the service.
const char* const kCustomerLogSource = "zu.log.customer";

}  // namespace

CustomerLogReceiver::CustomerLogReceiver(boost::shared_ptr<VelmarisCustomerLogProvider> provider)
    : provider_(std::move(provider)),
      initialized_(false),
      hasNextReadStartSeqNum_(false),
      nextReadStartSeqNum_(-1) {}

ResultCode CustomerLogReceiver::init(const CustomerLogReceiverInitArg& arg) {
    initialized_ = false;
    ServerStatus status;
    const ResultCode code = provider_->queryServerStatus(status);
    if (code != Ok) {
        return code;
    }
    // An empty uuid never matches, so a caller without saved state keeps whatever position the
    // receiver already has.
    if (!arg.serviceUuid.empty() && arg.serviceUuid == status.serviceUuid) {
        lastRecvStatus_.serviceUuid = arg.serviceUuid;
        lastRecvStatus_.lastRecvSeqNum = arg.lastRecvSeqNum;
    }
    initialized_ = true;
    return Ok;
}

ResultCode CustomerLogReceiver::queryServerStatus(ServerStatus& status) {
    return provider_->queryServerStatus(status);
}

void CustomerLogReceiver::setNextReadStartSeqNum(std::int64_t seqNum) {
    nextReadStartSeqNum_ = seqNum;
    hasNextReadStartSeqNum_ = true;
}

void CustomerLogReceiver::resetNextReadStartSeqNum() {
    hasNextReadStartSeqNum_ = false;
}

ResultCode CustomerLogReceiver::recvLogs(ReadResult& result, std::uint32_t maxCount) {
    // Resolving consumes a pending override, so the override is used up by this read even when the
    // read fails.
    const std::int64_t start = resolveReadStartSeqNum_();
    const ResultCode code = provider_->readLogs(start, result, maxCount);
    processLogsAfterReceived_(result);
    // A last number of 0 or below leaves the position as it was, so the next read asks from the
    // same place again.
    if (result.seqNumRange.last > 0) {
        lastRecvStatus_.serviceUuid = result.serverStatus.serviceUuid;
        lastRecvStatus_.lastRecvSeqNum = result.seqNumRange.last;
    }
    return code;
}

std::int64_t CustomerLogReceiver::resolveReadStartSeqNum_() {
    if (hasNextReadStartSeqNum_) {
        hasNextReadStartSeqNum_ = false;
        return nextReadStartSeqNum_;
    }
    // A position of 0 counts as none. The service numbers the records, so the last number it
    // can hand out has no successor to ask for.
    if (lastRecvStatus_.lastRecvSeqNum > 0) {
        const std::int64_t last = lastRecvStatus_.lastRecvSeqNum;
        // Example: after receiving up to 41, the next read starts at 42.
        return last < std::numeric_limits<std::int64_t>::max() ? last + 1 : last;
    }
    // -1 leaves the choice of start to the service, as ReadRequest describes.
    return -1;
}

void CustomerLogReceiver::processLogsAfterReceived_(ReadResult& result) const {
    for (const boost::shared_ptr<system::util::LogData>& record : result.logs) {
        // Null entries in the result are skipped rather than stamped.
        if (record) {
            record->setSource(kCustomerLogSource);
        }
    }
}

}  // namespace vexa::robot_platforms
