// The vocabulary of the controller's customer-log service: result codes, the read request, the
// server's status (its running instance's uuid and the sequence numbers it holds) and read results
// with their log records. Plain copyable values; their JSON forms are in
// customer_log_message_json.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "message/message_seq_num_range.h"

namespace vexa::system::util {
class LogData;
}

namespace vexa::robot_platforms::customer_log_message {

enum ResultCode : std::int32_t {
    Unknown = -1,
    Ok = 0,
    Failed = 1,
    ServiceNotFound = 2,
    ServiceStopping = 3,
    CommandNotFound = 4,
};

struct ReadRequest {
    // -1: where the service chooses.
    std::int64_t startSeqNum = -1;
    std::uint32_t maxCntToRead = 0;
};

struct ServerStatus {
    std::string serviceUuid;
    std::int64_t latestSeqNum = -1;
    message::message_seq_num_range_t seqNumRange;
};

struct ReadResultBase {
    ServerStatus serverStatus;
    // The sequence numbers of the records in this result.
    message::message_seq_num_range_t seqNumRange;
};

struct ReadResult : ReadResultBase {
    std::vector<boost::shared_ptr<system::util::LogData>> logs;
};

struct ImmutableReadResult : ReadResultBase {
    std::vector<boost::shared_ptr<const system::util::LogData>> logs;
};

}  // namespace vexa::robot_platforms::customer_log_message
