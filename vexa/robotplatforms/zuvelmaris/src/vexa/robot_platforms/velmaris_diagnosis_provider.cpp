#include "vexa/robot_platforms/velmaris_diagnosis_provider.h"

#include <algorithm>
#include <climits>

#include <json/value.h>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/detail/velmaris_reply_envelope.h"

namespace vexa::robot_platforms {

VelmarisDiagnosisProvider::VelmarisDiagnosisProvider(
    boost::shared_ptr<detail::VelmarisAsyncClient> client)
    : detail::VelmarisClientCalls(client) {}

VelmarisDiagnosisProvider::~VelmarisDiagnosisProvider() = default;

Json::Value VelmarisDiagnosisProvider::diagnosisRequest(const std::string& command,
                                                        const Json::Value& request) {
    return diagnosisRequest(command, request, kDiagnosisRequestTimeoutMs);
}

Json::Value VelmarisDiagnosisProvider::diagnosisRequest(const std::string& command,
                                                        const Json::Value& request,
                                                        unsigned int timeoutMs) {
    // The wait takes a signed count, and a negative one would not wait at all: a huge unsigned
    // wait is cut to the longest signed one instead.
    const int waitMs = static_cast<int>(std::min<unsigned int>(timeoutMs, INT_MAX));
    const Json::Value reply =
        callWithin(waitMs, &detail::VelmarisAsyncClient::asyncDiagnosisRequest, command, request);
    const Json::Value& envelope = detail::checked_success_envelope(reply);
    return envelope.isMember("response") ? envelope["response"] : Json::Value();
}

}  // namespace vexa::robot_platforms
