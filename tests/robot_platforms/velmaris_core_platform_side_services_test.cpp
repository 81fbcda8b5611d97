/*
 * Builds a core platform implementation over a FakeAsyncClient and checks that the side services
 * it and its platform hand out (diagnosis, movement, customer log, system events) send their
 * requests through that client. ServiceChannelScript attaches to one client operation, answers
 * each command from replies queued beforehand, and take() returns what was sent as "command
 * request" strings in order, so the tests compare the exact wire traffic. Replies must be queued
 * before the call that consumes them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "core/diagnosis_info.h"
#include "features/diagnosis_provider.h"
#include "features/movement_controller.h"
#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/service_channel_script.h"
#include "vexa/robot_platforms/customer_log_receiver.h"
#include "vexa/robot_platforms/detail/platform/velmaris_core_platform_impl.h"
#include "vexa/robot_platforms/objects/system_event_provider.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using vexa::test::FakeAsyncClient;
using vexa::test::parse_json;
using vexa::test::ServiceChannelScript;

class VelmarisCorePlatformSideServicesTest : public testing::Test {
protected:
    // Default member initializers run in declaration order: impl_ is built from client_ and
    // platform_ from impl_, so moving a member above the one it uses would read a pointer not yet
    // built.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    boost::shared_ptr<detail::VelmarisCorePlatformImpl> impl_ =
        boost::make_shared<detail::VelmarisCorePlatformImpl>(client_);
    VelmarisCorePlatform platform_{impl_};
};

// Each service goes to the controller through the platform's client, and keeps that client
// after the platform is gone.
TEST_F(VelmarisCorePlatformSideServicesTest, ServicesUseAndKeepThePlatformsClient) {
    // The scripts take over the client's diagnosis and customer-log operations before any service
    // exists, so every request below lands in one of them.
    ServiceChannelScript diagnosis(*client_,
                                   &FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest);
    ServiceChannelScript customerLog(
        *client_, &FakeAsyncClient::VelmarisAsyncClient::asyncCustomerLogRequest);
    client_->on(&FakeAsyncClient::VelmarisAsyncClient::asyncGetMovementEnable,
                FakeAsyncClient::succeedWith(true));

    // Two services come from the implementation and one from the platform handle, so both ways of
    // making a service are covered.
    const boost::shared_ptr<features::DiagnosisProvider> provider =
        impl_->createDiagnosisProvider();
    const boost::shared_ptr<features::MovementController> movement =
        impl_->createMovementController();
    const boost::shared_ptr<CustomerLogReceiver> receiver = impl_->createCustomerLogReceiver();
    // The 45 reappears as "timeoutInSeconds" in the subscribe request expected below.
    const boost::shared_ptr<objects::SystemEventProvider> events =
        platform_.createSystemEventProvider(45);
    // Both holders of the implementation are dropped before any service is used; every call after
    // this works only through the client each service kept.
    platform_ = VelmarisCorePlatform();
    impl_.reset();

    // success(3) wraps 3 as the envelope's response, which diagnosisRequest returns on its own.
    diagnosis.reply("topic/list", ServiceChannelScript::success(3));
    EXPECT_EQ(provider->diagnosisRequest("topic/list", Json::Value()), 3);
    EXPECT_TRUE(movement->getMovementEnable());
    // A raw envelope is used here so its "resultCode" of "Failed" can be seen to come back as
    // customer_log_message::Failed.
    customerLog.reply("log_data/status",
                      parse_json(R"({"result":"success","resultCode":"Failed"})"));
    customer_log_message::ServerStatus status;
    EXPECT_EQ(receiver->queryServerStatus(status), customer_log_message::Failed);

    // readEvents subscribes first and then reads; the subscriptionId 2 given here is the one the
    // read request must carry.
    diagnosis.reply("topic/subscribe",
                    ServiceChannelScript::success(parse_json(R"({"subscriptionId":2})")));
    diagnosis.reply("subscription/read", ServiceChannelScript::success(parse_json("[]")));
    std::vector<core::DiagnosisInfoInternalSystemEvent> read;
    EXPECT_TRUE(events->readEvents(read));
    // A default Json::Value request goes out as "null"; the subscribe carries the provider's 45
    // seconds and the system-event topic, and the read asks for several messages with no wait.
    EXPECT_EQ(
        diagnosis.take(),
        (std::vector<std::string>{
            "topic/list null",
            R"(topic/subscribe {"options":{"qos":"exact_once","timeoutInSeconds":45},"topic":"device/system/event"})",
            R"(subscription/read {"readMultipleMessages":true,"subscriptionId":2,"timeoutInMs":0})"}));
    EXPECT_EQ(customerLog.take(), (std::vector<std::string>{"log_data/status null"}));
}

// Every system event provider has its own subscription.
TEST_F(VelmarisCorePlatformSideServicesTest, EachSystemEventProviderSubscribesForItself) {
    // Replies are matched by command, so both subscribe replies can be queued ahead of both reads:
    // the first provider's subscribe takes id 1, the second's takes id 2.
    ServiceChannelScript diagnosis(*client_,
                                   &FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest);
    diagnosis.reply("topic/subscribe",
                    ServiceChannelScript::success(parse_json(R"({"subscriptionId":1})")));
    diagnosis.reply("topic/subscribe",
                    ServiceChannelScript::success(parse_json(R"({"subscriptionId":2})")));
    diagnosis.reply("subscription/read", ServiceChannelScript::success(parse_json("[]")));
    diagnosis.reply("subscription/read", ServiceChannelScript::success(parse_json("[]")));
    std::vector<core::DiagnosisInfoInternalSystemEvent> read;
    // Each provider is a temporary that ends with its statement; its subscribe, read and
    // unsubscribe make three requests, six for the two.
    EXPECT_TRUE(platform_.createSystemEventProvider(5)->readEvents(read));
    EXPECT_TRUE(platform_.createSystemEventProvider(5)->readEvents(read));
    const std::vector<std::string> sent = diagnosis.take();
    ASSERT_EQ(sent.size(), 6u);
    // The unsubscribe for id 1 comes before the second provider subscribes, so the two
    // subscriptions never overlap and neither is reused.
    EXPECT_EQ(sent[2], R"(subscription/unsubscribe {"subscriptionId":1})");
    EXPECT_EQ(sent[5], R"(subscription/unsubscribe {"subscriptionId":2})");
}

// A receiver comes only from a platform that holds a core implementation; a platform without
// one cannot make a system event provider either.
TEST_F(VelmarisCorePlatformSideServicesTest, PlatformWithoutImplementationMakesNoService) {
    // A default-built platform holds no implementation.
    VelmarisCorePlatform none;
    // The receiver factory answers an empty pointer instead of throwing, while the event provider
    // below throws.
    EXPECT_FALSE(CustomerLogReceiver::createCustomerLogReceiver(none));
    EXPECT_TRUE(CustomerLogReceiver::createCustomerLogReceiver(platform_));
    EXPECT_THROW(none.createSystemEventProvider(30), ConnectionFailException);
}

}  // namespace
}  // namespace vexa::robot_platforms
