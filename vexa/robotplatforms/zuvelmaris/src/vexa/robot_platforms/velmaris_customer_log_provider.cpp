/*
 * Sends customer-log commands through the platform's asynchronous client and turns each reply into
 * a result code plus a typed payload. customerLogRequest does the awaited call, checks the
 * envelope and lifts out the payload. queryServerStatus and readLogs each name a command, build
 * its request, and decode the payload through customer_log_payload.
 */
#include "vexa/robot_platforms/velmaris_customer_log_provider.h"

#include <json/value.h>

#include "vexa/robot_platforms/customer_log_message_json.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/detail/velmaris_reply_envelope.h"

namespace vexa::robot_platforms {

namespace {

using namespace customer_log_message;
using system::serialization::json::Serializer;

// The payload read as T; no payload reads as a default T.
template <class T>
T customer_log_payload(const Json::Value& payload) {
    // A null payload, which customerLogRequest leaves when the reply has no "response", becomes a
    // default T and is never passed to the deserializer.
    return payload.isNull() ? T() : Serializer<T>::deserialize(payload);
}

}  // namespace

VelmarisCustomerLogProvider::VelmarisCustomerLogProvider(
    boost::shared_ptr<detail::VelmarisAsyncClient> client)
    : detail::VelmarisClientCalls(client) {}

ResultCode VelmarisCustomerLogProvider::customerLogRequest(const std::string& command,
                                                           const Json::Value& request,
                                                           Json::Value& response) {
    Json::Value reply =
        call(&detail::VelmarisAsyncClient::asyncCustomerLogRequest, command, request);
    // The envelope check runs before any field is read, so resultCode is only decoded from a reply
    // that passed it.
    detail::checked_success_envelope(reply);
    const ResultCode code = Serializer<ResultCode>::deserialize(reply["resultCode"]);
    // Starting from null and swapping means the caller's old response content is always replaced.
    // For example, a reply without "response" leaves the caller's value null.
    Json::Value payload;
    if (reply.isMember("response")) {
        // The swap moves the payload subtree out of reply instead of copying it.
        payload.swap(reply["response"]);
    }
    response.swap(payload);
    // The code is returned as the service gave it, so callers must inspect it themselves.
    return code;
}

ResultCode VelmarisCustomerLogProvider::queryServerStatus(ServerStatus& status) {
    Json::Value response;
    // The status command carries a null request.
    const ResultCode code = customerLogRequest("log_data/status", Json::Value(), response);
    status = customer_log_payload<ServerStatus>(response);
    return code;
}

ResultCode VelmarisCustomerLogProvider::readLogs(std::int64_t startSeqNum, ReadResult& result,
                                                 std::uint32_t maxCount) {
    Json::Value response;
    // ReadRequest is built in field order from startSeqNum and maxCount, then serialized as the
    // request body.
    const ResultCode code = customerLogRequest(
        "log_data/read", Serializer<ReadRequest>::serialize(ReadRequest{startSeqNum, maxCount}),
        response);
    result = customer_log_payload<ReadResult>(response);
    return code;
}

}  // namespace vexa::robot_platforms
