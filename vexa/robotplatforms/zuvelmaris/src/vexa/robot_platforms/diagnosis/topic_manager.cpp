/*
 * Each TopicManager call serializes one request struct through its Serializer, sends it as a named
 * diagnosis command through the provider with the header's wait, and decodes the reply. read_ and
 * readAll_ share one private read that differs only in the flag that asks for several messages.
 * The resumable calls send a copy of the caller's request with the subscription id replaced.
 * Failures of the provider or of a Serializer propagate to the caller. The read is the only call
 * here that checks the reply's shape itself.
 */
#include "vexa/robot_platforms/diagnosis/topic_manager.h"

#include <utility>

#include <json/value.h>

#include "features/diagnosis_provider.h"
#include "system/util/diagnosis_message/subscription_messages_json.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::diagnosis {

namespace {

using namespace system::util::diagnosis_message;
using system::serialization::json::Serializer;

// One place that turns any request struct into the JSON body of its command.
template <class Request>
Json::Value topic_command_form(const Request& request) {
    return Serializer<Request>::serialize(request);
}

}  // namespace

TopicManager::TopicManager(boost::shared_ptr<features::DiagnosisProvider> provider)
    : provider_(std::move(provider)) {}

TopicManager::~TopicManager() = default;

int TopicManager::subscribe_(const std::string& topic,
                             const message::SubscriptionOptions& options) {
    const Json::Value reply = provider_->diagnosisRequest(
        "topic/subscribe", topic_command_form(SubscribeRequest{topic, options}),
        kTopicCommandTimeoutMs);
    // Only the id is kept from the decoded SubscribeResponse.
    return Serializer<SubscribeResponse>::deserialize(reply).subscriptionId;
}

void TopicManager::read_(int subscriptionId, Json::Value& out,
                         const SubscriptionReadOption& option) {
    read_(subscriptionId, false, out, option);
}

void TopicManager::readAll_(int subscriptionId, Json::Value& out,
                            const SubscriptionReadOption& option) {
    read_(subscriptionId, true, out, option);
}

void TopicManager::read_(int subscriptionId, bool readMultipleMessages, Json::Value& out,
                         const SubscriptionReadOption& option) {
    ReadRequest request;
    request.subscriptionId = subscriptionId;
    request.readMultipleMessages = readMultipleMessages;
    // The optional is copied unchanged, so an unset wait stays unset in the request.
    request.timeoutInMs = option.timeoutInMs;
    Json::Value reply = provider_->diagnosisRequest(
        "subscription/read", topic_command_form(request), kTopicCommandTimeoutMs);
    // The check runs before anything touches `out`, so a rejected reply leaves the caller's value
    // as it was.
    if (!reply.isArray()) {
        detail::VelmarisErrorHandler::bad_response();
    }
    // Swapping hands over the parsed array without copying it.
    out.swap(reply);
}

void TopicManager::unsubscribe_(int subscriptionId) {
    // Uses the shorter unsubscribe wait, and the reply is discarded.
    provider_->diagnosisRequest("subscription/unsubscribe",
                                topic_command_form(UnsubscribeReqest{subscriptionId}),
                                kUnsubscribeTimeoutMs);
}

void TopicManager::resumableSubscribe_(const ResumableSubscribeRequest& request,
                                       ResumableSubscribeResponse& response) {
    const Json::Value reply = provider_->diagnosisRequest(
        "topic/resumableSubscribe", topic_command_form(request), kTopicCommandTimeoutMs);
    response = Serializer<ResumableSubscribeResponse>::deserialize(reply);
}

void TopicManager::resumableRead_(int subscriptionId, const ResumableReadRequest& request,
                                  Json::Value& out) {
    // The caller's request is copied so that replacing its id does not change it.
    ResumableReadRequest sent = request;
    sent.subscriptionId = subscriptionId;
    out = provider_->diagnosisRequest("subscription/resumableRead", topic_command_form(sent),
                                      kTopicCommandTimeoutMs);
}

void TopicManager::resumableAck_(int subscriptionId, const ResumableAckRequest& request,
                                 Json::Value& out) {
    ResumableAckRequest sent = request;
    sent.subscriptionId = subscriptionId;
    out = provider_->diagnosisRequest("subscription/resumableAck", topic_command_form(sent),
                                      kTopicCommandTimeoutMs);
}

std::int64_t TopicManager::resumableUpdateAck_(int subscriptionId, std::int64_t ackSeqNum) {
    Json::Value reply;
    // The id is set both in the request and by resumableAck_. Example: the destructor passes -1,
    // which only refreshes the subscription, and the server's last acknowledged number is
    // returned.
    resumableAck_(subscriptionId, ResumableAckRequest{subscriptionId, ackSeqNum}, reply);
    return Serializer<ResumableAckResponse>::deserialize(reply).serverLastAckSeqNum;
}

// Static accessors read a response's fields without needing a manager.
int TopicManager::sfGetSubscriptionId_(const ResumableSubscribeResponse& response) {
    return response.subscriptionId;
}

const std::string& TopicManager::sfGetSubscriptionUuidString_(
    const ResumableSubscribeResponse& response) {
    return response.subscriptionUuidString;
}

const message::SubscriptionOptions& TopicManager::sfGetSubscriptionOptions_(
    const ResumableSubscribeResponse& response) {
    return response.serverOptions;
}

}  // namespace vexa::robot_platforms::diagnosis
