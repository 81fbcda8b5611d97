// Reads the controller's customer logs in order from a remembered position. The position (the
// service uuid and the last sequence number received) moves with every result that carries
// records; an owner that saves it from the results can hand it back through init, which adopts it
// only when the service is still the same instance. Every received record gets the source name
// "zu.log.customer". Calls on one receiver must not overlap.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "vexa/robot_platforms/customer_log_message.h"

namespace vexa::robot_platforms {

class VelmarisCorePlatform;
class VelmarisCustomerLogProvider;

struct CustomerLogReceiverLastRecvStatus {
    std::string serviceUuid;
    std::int64_t lastRecvSeqNum = -1;
};

struct CustomerLogReceiverInitArg {
    std::string serviceUuid;
    std::int64_t lastRecvSeqNum = -1;
};

class CustomerLogReceiver {
public:
    // A receiver over the platform's line-protocol client; empty for a platform handle without an
    // implementation or with another kind of implementation.
    static boost::shared_ptr<CustomerLogReceiver> createCustomerLogReceiver(
        VelmarisCorePlatform& platform);

    explicit CustomerLogReceiver(boost::shared_ptr<VelmarisCustomerLogProvider> provider);

    // Asks the service for its status; with Ok, adopts `arg` as the position when its uuid is the
    // service's (an empty or other uuid keeps the position). Any other code is returned with
    // nothing changed.
    customer_log_message::ResultCode init(const CustomerLogReceiverInitArg& arg);
    customer_log_message::ResultCode queryServerStatus(customer_log_message::ServerStatus& status);
    // The next read, and only that one, starts at seqNum.
    void setNextReadStartSeqNum(std::int64_t seqNum);
    void resetNextReadStartSeqNum();
    // Reads up to maxCount records from one past the position (-1 without a position). The result
    // is processed and the position moved whatever the code.
    customer_log_message::ResultCode recvLogs(customer_log_message::ReadResult& result,
                                              std::uint32_t maxCount);

private:
    std::int64_t resolveReadStartSeqNum_();
    void processLogsAfterReceived_(customer_log_message::ReadResult& result) const;

    boost::shared_ptr<VelmarisCustomerLogProvider> provider_;
    bool initialized_;
    CustomerLogReceiverLastRecvStatus lastRecvStatus_;
    bool hasNextReadStartSeqNum_;
    std::int64_t nextReadStartSeqNum_;
};

}  // namespace vexa::robot_platforms
