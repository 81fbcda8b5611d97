// Sends diagnosis commands to the controller's diagnosis channel and returns the payload of its
// reply; every failure (transport, time-out, an error or malformed reply) is an exception. The
// platform creates the implementation over its client.
#pragma once

#include <string>

namespace Json {
class Value;
}

namespace vexa::features {

class DiagnosisProvider {
public:
    virtual ~DiagnosisProvider() = default;

    // The same as the three-argument form with the channel's usual wait of 3000 ms.
    virtual Json::Value diagnosisRequest(const std::string& command,
                                         const Json::Value& request) = 0;
    // Waits at most timeoutMs for the reply.
    virtual Json::Value diagnosisRequest(const std::string& command, const Json::Value& request,
                                         unsigned int timeoutMs) = 0;
};

}  // namespace vexa::features
