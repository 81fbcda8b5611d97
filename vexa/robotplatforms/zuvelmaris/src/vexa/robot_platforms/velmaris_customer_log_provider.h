// The client of the controller's customer-log service: sends one command through the platform's
// asynchronous client, waits up to 30000 ms and unwraps the reply envelope. It keeps no state
// between calls.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "vexa/robot_platforms/customer_log_message.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

namespace Json {
class Value;
}

namespace vexa::robot_platforms {

class VelmarisCustomerLogProvider : private detail::VelmarisClientCalls {
public:
    explicit VelmarisCustomerLogProvider(boost::shared_ptr<detail::VelmarisAsyncClient> client);

    // `response` becomes the reply's payload (null when it has none); returns the service's code,
    // Unknown when the reply names none. A success with a code other than Ok is no exception.
    // Throws the platform's exceptions for transport failures and time-outs, std::runtime_error
    // with the service's message for an error reply and ParseInvalidException "parse invalid" for
    // a reply of any other shape.
    customer_log_message::ResultCode customerLogRequest(const std::string& command,
                                                        const Json::Value& request,
                                                        Json::Value& response);
    // `status` is replaced whatever the code (a default status when the reply has no payload).
    customer_log_message::ResultCode queryServerStatus(customer_log_message::ServerStatus& status);
    // `result` is replaced whatever the code (a default result when the reply has no payload).
    customer_log_message::ResultCode readLogs(std::int64_t startSeqNum,
                                              customer_log_message::ReadResult& result,
                                              std::uint32_t maxCount);
};

}  // namespace vexa::robot_platforms
