#include "vexa/robot_platforms/velmaris_diagnosis_provider.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/service_channel_script.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using vexa::test::compact;
using vexa::test::FakeAsyncClient;
using vexa::test::parse_json;
using vexa::test::ServiceChannelScript;

class VelmarisDiagnosisProviderTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    ServiceChannelScript channel_{*client_,
                                  &FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest};
    VelmarisDiagnosisProvider provider_{client_};
};

// The command goes out with its request unchanged, and a success gives its "response" alone.
TEST_F(VelmarisDiagnosisProviderTest, SuccessGivesTheResponseOrNull) {
    channel_.reply("topic/list",
                   parse_json(R"({"result":"success","response":{"topics":["a"]},"extra":1})"));
    EXPECT_EQ(compact(provider_.diagnosisRequest("topic/list", parse_json(R"({"all":true})"))),
              R"({"topics":["a"]})");
    channel_.reply("topic/list", ServiceChannelScript::success());
    EXPECT_TRUE(provider_.diagnosisRequest("topic/list", Json::Value(), 50).isNull());
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{R"(topic/list {"all":true})", "topic/list null"}));
}

// An error envelope with its two texts is the controller's message; every other shape is
// "parse invalid", an error envelope whose parts are not texts included.
TEST_F(VelmarisDiagnosisProviderTest, ErrorAndMalformedEnvelopesThrow) {
    channel_.reply("c", ServiceChannelScript::error("not_found", "Not Found"));
    try {
        provider_.diagnosisRequest("c", Json::Value());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Not Found");
    }

    const char* const malformed[] = {
        "null",
        "[]",
        R"("success")",
        R"({})",
        R"({"result":1})",
        R"({"result":"Success","response":1})",
        R"({"result":"ok"})",
        R"({"result":"error"})",
        R"({"result":"error","error":"Not Found"})",
        R"({"result":"error","error":{"code":404,"message":"Not Found"}})",
        R"({"result":"error","error":{"code":"not_found"}})",
        R"({"result":"error","error":{"code":"not_found","message":["Not Found"]}})",
    };
    for (const char* reply : malformed) {
        SCOPED_TRACE(reply);
        channel_.reply("c", parse_json(reply));
        EXPECT_THROW(provider_.diagnosisRequest("c", Json::Value()), ParseInvalidException);
    }
}

// Transport failures are the platform's exceptions, and a reply that never comes ends the wait
// at the caller's time-out.
TEST_F(VelmarisDiagnosisProviderTest, TransportFailuresAndSilenceThrowThePlatformExceptions) {
    channel_.fail("c", velmaris::make_error_code(velmaris::connection_lost));
    EXPECT_THROW(provider_.diagnosisRequest("c", Json::Value()), ConnectionLostException);
    channel_.stall("c");
    try {
        provider_.diagnosisRequest("c", Json::Value(), 20);
        ADD_FAILURE() << "no exception";
    } catch (const ConnectionTimeOutException& error) {
        EXPECT_EQ(error.getMessage(), "connection timeout");
    }
}

// A wait beyond the signed range still waits, rather than turning negative and giving up at
// once: the reply comes from another thread after the call has started.
TEST(VelmarisDiagnosisProviderConcurrencyTest, HugeWaitStillWaitsForTheReply) {
    const auto client = boost::make_shared<FakeAsyncClient>();
    std::thread replier;
    client->on(&FakeAsyncClient::VelmarisAsyncClient::asyncDiagnosisRequest,
               [&replier](const std::string&, const Json::Value&,
                          FakeAsyncClient::Completion<Json::Value> done) {
                   replier = std::thread([done] {
                       done(boost::system::error_code(), ServiceChannelScript::success(7));
                   });
               });
    VelmarisDiagnosisProvider provider(client);
    EXPECT_EQ(provider.diagnosisRequest("c", Json::Value(), UINT_MAX), 7);
    replier.join();
}

}  // namespace
}  // namespace vexa::robot_platforms
