#include "vexa/robot_platforms/customer_log_receiver.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/json_values.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/service_channel_script.h"
#include "system/util/log_data.h"
#include "vexa/robot_platforms/customer_log_message_json.h"
#include "vexa/robot_platforms/velmaris_customer_log_provider.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms {
namespace {

using namespace customer_log_message;
using vexa::test::compact;
using vexa::test::FakeAsyncClient;
using vexa::test::parse_json;
using vexa::test::ServiceChannelScript;

Json::Value status_reply(const std::string& uuid) {
    return parse_json(R"({"result":"success","resultCode":"Ok","response":{"serviceUuid":")" +
                      uuid + R"("}})");
}

// A read reply of the service `uuid` whose records end at `last`.
Json::Value read_reply(const std::string& uuid, std::int64_t last, const std::string& code = "Ok") {
    Json::Value reply = parse_json(R"({"result":"success"})");
    reply["resultCode"] = code;
    reply["response"]["serverStatus"]["serviceUuid"] = uuid;
    reply["response"]["seqNumRange"]["last"] = std::to_string(last);
    return reply;
}

std::string read_text(std::int64_t start) {
    return R"(log_data/read {"maxCntToRead":10,"startSeqNum":")" + std::to_string(start) + "\"}";
}

class CustomerLogProviderTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    ServiceChannelScript channel_{*client_,
                                  &FakeAsyncClient::VelmarisAsyncClient::asyncCustomerLogRequest};
    boost::shared_ptr<VelmarisCustomerLogProvider> provider_ =
        boost::make_shared<VelmarisCustomerLogProvider>(client_);
};

// The code comes from "resultCode" (Unknown when absent or no name), the payload from
// "response" (the type's default when absent), whatever the code.
TEST_F(CustomerLogProviderTest, SuccessGivesCodeAndPayload) {
    ServerStatus status;
    status.serviceUuid = "before";
    channel_.reply("log_data/status", parse_json(R"({"result":"success"})"));
    EXPECT_EQ(provider_->queryServerStatus(status), Unknown);
    EXPECT_EQ(compact(system::serialization::json::Serializer<ServerStatus>::serialize(status)),
              R"({"latestSeqNum":"-1","seqNumRange":{"first":"-1","last":"-1"},"serviceUuid":""})");

    channel_.reply("log_data/status",
                   parse_json(R"({"result":"success","resultCode":"Ok","response":{}})"));
    EXPECT_EQ(provider_->queryServerStatus(status), Ok);
    EXPECT_EQ(status.latestSeqNum, 0);
    EXPECT_EQ(status.seqNumRange.first, 0);

    ReadResult result;
    result.logs.push_back(boost::make_shared<system::util::LogData>());
    channel_.reply("log_data/read", parse_json(R"({"result":"success","resultCode":0})"));
    EXPECT_EQ(provider_->readLogs(-1, result, 50), Unknown);
    EXPECT_TRUE(result.logs.empty());
    EXPECT_EQ(result.seqNumRange.last, -1);

    channel_.reply("log_data/read", read_reply("u", 8, "Failed"));
    EXPECT_EQ(provider_->readLogs(3, result, 0), Failed);
    EXPECT_EQ(result.seqNumRange.last, 8);
    EXPECT_EQ(channel_.take(),
              (std::vector<std::string>{"log_data/status null", "log_data/status null",
                                        R"(log_data/read {"maxCntToRead":50,"startSeqNum":"-1"})",
                                        R"(log_data/read {"maxCntToRead":0,"startSeqNum":"3"})"}));
}

// The envelope is checked as the diagnosis channel's is: an error is the service's message,
// every other shape "parse invalid".
TEST_F(CustomerLogProviderTest, ErrorAndMalformedEnvelopesThrow) {
    ServerStatus status;
    channel_.reply("log_data/status", ServiceChannelScript::error("stopping", "Service stopping"));
    try {
        provider_->queryServerStatus(status);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Service stopping");
    }
    for (const char* reply : {"[]", "null", R"({"result":"SUCCESS"})",
                              R"({"result":"error","error":{"code":3,"message":"m"}})"}) {
        SCOPED_TRACE(reply);
        channel_.reply("log_data/status", parse_json(reply));
        EXPECT_THROW(provider_->queryServerStatus(status), ParseInvalidException);
    }
}

class CustomerLogReceiverTest : public CustomerLogProviderTest {
protected:
    // One read of the receiver, answered with `reply`; the start it asked for.
    std::string readWith(const Json::Value& reply) {
        channel_.reply("log_data/read", reply);
        ReadResult result;
        receiver_.recvLogs(result, 10);
        const std::vector<std::string> sent = channel_.take();
        return sent.empty() ? "" : sent.back();
    }

    CustomerLogReceiver receiver_{provider_};
};

// Where each read starts: -1 without a position, one past the last record received, a saved
// position only when init finds the same service, a one-shot start once.
TEST_F(CustomerLogReceiverTest, ReadsStartOnePastThePosition) {
    EXPECT_EQ(readWith(read_reply("A", -1)), read_text(-1));
    EXPECT_EQ(readWith(read_reply("B", 57)), read_text(-1));
    EXPECT_EQ(readWith(read_reply("B", 0)), read_text(58));
    EXPECT_EQ(readWith(read_reply("B", 60, "Failed")), read_text(58));
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(61));

    receiver_.setNextReadStartSeqNum(100);
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(100));
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(61));
    receiver_.setNextReadStartSeqNum(5);
    receiver_.resetNextReadStartSeqNum();
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(61));
}

TEST_F(CustomerLogReceiverTest, InitAdoptsOnlyThePositionOfTheSameService) {
    struct Row {
        const char* savedUuid;
        std::int64_t saved;
        std::int64_t expectedStart;
    };
    const Row rows[] = {{"S", 41, 42}, {"T", 41, -1}, {"", 41, -1}, {"S", 0, -1}, {"S", -1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.savedUuid + std::string(" ") + std::to_string(row.saved));
        CustomerLogReceiver receiver(provider_);
        channel_.reply("log_data/status", status_reply("S"));
        EXPECT_EQ(receiver.init(CustomerLogReceiverInitArg{row.savedUuid, row.saved}), Ok);
        channel_.reply("log_data/read", read_reply("S", -1));
        ReadResult result;
        receiver.recvLogs(result, 10);
        EXPECT_EQ(channel_.take().back(), read_text(row.expectedStart));
    }
    // A status other than Ok is returned and adopts nothing.
    CustomerLogReceiver receiver(provider_);
    channel_.reply("log_data/status",
                   parse_json(R"({"result":"success","resultCode":"ServiceStopping"})"));
    EXPECT_EQ(receiver.init(CustomerLogReceiverInitArg{"", 41}), ServiceStopping);
}

// A failed read moves no position but uses up a pending one-shot start.
TEST_F(CustomerLogReceiverTest, FailedReadConsumesTheOneShotStart) {
    readWith(read_reply("B", 20));
    receiver_.setNextReadStartSeqNum(7);
    channel_.reply("log_data/read", ServiceChannelScript::error("failed", "Failed"));
    ReadResult result;
    EXPECT_THROW(receiver_.recvLogs(result, 10), std::runtime_error);
    EXPECT_EQ(channel_.take(), (std::vector<std::string>{read_text(7)}));
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(21));
}

// The last number the service can hand out has no successor: the next read asks for it again
// rather than for an overflowed number.
TEST_F(CustomerLogReceiverTest, LastPossiblePositionIsNotOverflowed) {
    const std::int64_t last = std::numeric_limits<std::int64_t>::max();
    readWith(read_reply("B", last));
    EXPECT_EQ(readWith(read_reply("B", -1)), read_text(last));
}

// Every record received carries the customer-log source, whatever the code; the rest of the
// record stays as received.
TEST_F(CustomerLogReceiverTest, ReceivedRecordsGetTheCustomerLogSource) {
    Json::Value reply = read_reply("B", 3, "Failed");
    reply["response"]["logs"] = parse_json(
        R"([{"logSource":"svc","logLevel":"warn","isJsonLog":false,"stringOfLog":"disk"},
            {"logSource":"x","logLevel":"info","isJsonLog":true,"jsonOfLog":{"k":1}}])");
    channel_.reply("log_data/read", reply);
    ReadResult result;
    EXPECT_EQ(receiver_.recvLogs(result, 10), Failed);
    ASSERT_EQ(result.logs.size(), 2u);
    EXPECT_EQ(result.logs[0]->getSource(), "zu.log.customer");
    EXPECT_EQ(result.logs[0]->getLogLevel(), system::util::warn);
    EXPECT_EQ(result.logs[0]->getMessage(), "disk");
    EXPECT_EQ(result.logs[1]->getSource(), "zu.log.customer");
    EXPECT_EQ(compact(*result.logs[1]->getJsonLog()), R"({"k":1})");
}

}  // namespace
}  // namespace vexa::robot_platforms
