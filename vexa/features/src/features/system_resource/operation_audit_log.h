// One entry of the robot's operation audit log: who did what, when.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::features::system_resource {

struct OperationAuditLog {
    std::uint32_t timestamp = 0;
    std::string peer_ip;  // address of the peer that performed the operation
    std::int32_t level = 0;
    std::string source;
    std::string content;
    std::string timestampstr;  // the time as readable text
};

}  // namespace vexa::features::system_resource
