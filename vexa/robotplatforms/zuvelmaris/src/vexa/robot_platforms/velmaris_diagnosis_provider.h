// The client side of the controller's diagnosis channel: sends one command through the platform's
// asynchronous client, waits for the reply and unwraps its envelope. It keeps its client alive and
// holds nothing else, so any number of threads may use it at once.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "features/diagnosis_provider.h"
#include "vexa/robot_platforms/detail/velmaris_client_calls.h"

namespace vexa::robot_platforms {

// The wait of a diagnosis command when the caller names none.
constexpr unsigned int kDiagnosisRequestTimeoutMs = 3000;

class VelmarisDiagnosisProvider : public features::DiagnosisProvider,
                                  private detail::VelmarisClientCalls {
public:
    explicit VelmarisDiagnosisProvider(boost::shared_ptr<detail::VelmarisAsyncClient> client);
    ~VelmarisDiagnosisProvider() override;

    Json::Value diagnosisRequest(const std::string& command, const Json::Value& request) override;
    // The reply's "response", or null when a success carries none. Throws the platform's
    // exceptions for transport failures and time-outs (ConnectionTimeOutException "connection
    // timeout"), std::runtime_error with the controller's message for an error reply and
    // ParseInvalidException "parse invalid" for a reply of any other shape.
    Json::Value diagnosisRequest(const std::string& command, const Json::Value& request,
                                 unsigned int timeoutMs) override;
};

}  // namespace vexa::robot_platforms
