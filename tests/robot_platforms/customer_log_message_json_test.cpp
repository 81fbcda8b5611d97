/*
 * Tests of the JSON form of the customer log messages, checked through the shared helpers
 * expectJsonForm and expectJsonReadsAs. Sequence numbers travel as strings and counts as numbers,
 * and a default-built value writes -1 for every sequence number. Result codes travel as their
 * names. The response builders each overwrite the whole output envelope.
 */
#include "vexa/robot_platforms/customer_log_message_json.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/json_form.h"
#include "support/json_values.h"
#include "system/util/log_data.h"
#include "vexa/robot_platforms/customer_log_response.h"

namespace vexa::robot_platforms::customer_log_message {
namespace {

using system::serialization::json::Serializer;
using vexa::test::compact;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::parse_json;

TEST(CustomerLogMessageJsonTest, FormsWriteEveryKey) {
    // The expected text lists keys in sorted order, so it does not follow the order of the
    // constructor arguments.
    expectJsonForm(ReadRequest{-1, 50}, R"({"maxCntToRead":50,"startSeqNum":"-1"})");
    expectJsonForm(
        ServerStatus{"u-1", 9, {3, 9}},
        R"({"latestSeqNum":"9","seqNumRange":{"first":"3","last":"9"},"serviceUuid":"u-1"})");
    ReadResult result;
    // Only the uuid is set, so the nested status shows that unset fields are still written with
    // their -1 defaults.
    result.serverStatus.serviceUuid = "u-1";
    result.seqNumRange = {4, 5};
    // A string record is written with isJsonLog false and its level as a name.
    result.logs.push_back(
        boost::make_shared<system::util::LogData>("svc", system::util::info, "hello"));
    expectJsonForm(
        result,
        R"({"logs":[{"isJsonLog":false,"logLevel":"info","logSource":"svc","stringOfLog":"hello"}],)"
        R"("seqNumRange":{"first":"4","last":"5"},)"
        R"("serverStatus":{"latestSeqNum":"-1","seqNumRange":{"first":"-1","last":"-1"},"serviceUuid":"u-1"}})");
    // An empty log list is still written as an empty array, not left out.
    expectJsonForm(
        ImmutableReadResult(),
        R"({"logs":[],"seqNumRange":{"first":"-1","last":"-1"},)"
        R"("serverStatus":{"latestSeqNum":"-1","seqNumRange":{"first":"-1","last":"-1"},"serviceUuid":""}})");
}

// A missing key reads as null, which is zero or empty, not the constructor's -1.
TEST(CustomerLogMessageJsonTest, MissingKeysReadAsNull) {
    expectJsonReadsAs<ReadRequest>("{}", R"({"maxCntToRead":0,"startSeqNum":"0"})");
    expectJsonReadsAs<ServerStatus>(
        "{}", R"({"latestSeqNum":"0","seqNumRange":{"first":"0","last":"0"},"serviceUuid":""})");
    expectJsonReadsAs<ReadResultBase>(
        "{}",
        R"({"seqNumRange":{"first":"0","last":"0"},)"
        R"("serverStatus":{"latestSeqNum":"0","seqNumRange":{"first":"0","last":"0"},"serviceUuid":""}})");
    // A number where startSeqNum expects a string is rejected rather than converted.
    EXPECT_THROW(Serializer<ReadRequest>::deserialize(parse_json(R"({"startSeqNum":5})")),
                 std::exception);
}

// Codes travel as names; an unknown number cannot be written, an unknown name reads as Unknown.
TEST(CustomerLogMessageJsonTest, ResultCodesTravelAsNames) {
    const std::pair<ResultCode, const char*> rows[] = {
        {Ok, "Ok"},
        {Failed, "Failed"},
        {ServiceNotFound, "ServiceNotFound"},
        {ServiceStopping, "ServiceStopping"},
        {CommandNotFound, "CommandNotFound"},
        {Unknown, "Unknown"},
    };
    for (const auto& row : rows) {
        expectJsonForm(row.first, std::string("\"") + row.second + "\"");
    }
    try {
        // 7 is not one of the named codes, so it has no name to write and serialize throws.
        Serializer<ResultCode>::serialize(static_cast<ResultCode>(7));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid ResultCode");
    }
    // A number, a name in another case, null and an empty string all fall back to Unknown, so name
    // matching is case-sensitive.
    for (const char* input : {"0", R"("ok")", "null", R"("")"}) {
        EXPECT_EQ(Serializer<ResultCode>::deserialize(parse_json(input)), Unknown) << input;
    }
}

// The builders make the envelopes the provider unwraps; the payload is moved out.
TEST(CustomerLogMessageJsonTest, ResponseBuildersReplaceTheOutput) {
    Json::Value out = parse_json(R"({"old":1})");
    Json::Value payload = parse_json(R"({"a":[1]})");
    // The old key is dropped, and the payload is moved into "response", leaving the caller's value
    // null.
    customer_log_response::response(Ok, payload, out);
    EXPECT_TRUE(payload.isNull());
    EXPECT_EQ(compact(out), R"({"response":{"a":[1]},"result":"success","resultCode":"Ok"})");
    // Without a payload, no "response" key is written at all.
    customer_log_response::response(Failed, out);
    EXPECT_EQ(compact(out), R"({"result":"success","resultCode":"Failed"})");
    // An error envelope carries no resultCode, only the code and message under "error".
    customer_log_response::error("busy", "Try later", out);
    EXPECT_EQ(compact(out), R"({"error":{"code":"busy","message":"Try later"},"result":"error"})");
}

}  // namespace
}  // namespace vexa::robot_platforms::customer_log_message
