/*
 * Fixes the JSON form of each diagnosis message struct: subscription, read and acknowledgement
 * messages, snapshot, stash and device-record messages, and the log record. Sequence numbers and
 * 64-bit device-record sizes, offsets and free space are written as decimal strings. Other sizes
 * and offsets, and message time stamps, keep only their low 32 bits. The defaults of the resumable
 * messages are -1, yet members missing from the input read as zero. A read time-out that is not a
 * whole number fitting in 32 bits reads as unset. A missing or unknown qos is rejected with
 * std::invalid_argument.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_form.h"
#include "system/serialization/diagnosis_log_data_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/diagnosis_message/device_record_messages_json.h"
#include "system/util/diagnosis_message/snapshot_messages_json.h"
#include "system/util/diagnosis_message/stash_messages_json.h"
#include "system/util/diagnosis_message/subscription_messages_json.h"
#include "system/util/json_text.h"

namespace vexa::system::util::diagnosis_message {
namespace {

using vexa::message::at_least_once;
using vexa::message::exact_once;
using vexa::message::resumable_mode;
using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;

// 2^32 + 5 = 4294967301: its low 32 bits are 5, which shows whether a field is cut to 32 bits or
// written whole.
constexpr uint64_t kAbove32Bits = (uint64_t{1} << 32) + 5;

TEST(DiagnosisMessagesJsonTest, SubscriptionMessages) {
    expectJsonForm(SubscribeRequest{"log", {at_least_once, 7}},
                   R"({"topic":"log","options":{"qos":"at_least_once","timeoutInSeconds":7}})");
    expectJsonForm(SubscribeResponse{3}, R"({"subscriptionId":3})");
    expectJsonForm(UnsubscribeReqest{4}, R"({"subscriptionId":4})");
    // An unset time-out leaves "timeoutInMs" out of the text, unlike a set one such as 50.
    expectJsonForm(ReadRequest{1, true, {}}, R"({"subscriptionId":1,"readMultipleMessages":true})");
    expectJsonForm(ReadRequest{1, false, 50},
                   R"({"subscriptionId":1,"readMultipleMessages":false,"timeoutInMs":50})");
    // A default resumable subscribe has qos at_most_once, a 30 s time-out and id -1.
    expectJsonForm(ResumableSubscribeRequest{},
                   R"({"topic":"","options":{"qos":"at_most_once","timeoutInSeconds":30},
                       "subscriptionId":-1,"subscriptionUuidString":""})");
    expectJsonForm(ResumableSubscribeResponse{},
                   R"({"subscriptionId":-1,"subscriptionUuidString":"","isResumeSucceed":false,
                       "serverOptions":{"qos":"at_most_once","timeoutInSeconds":30},
                       "serverSeqNumRange":{"first":"-1","last":"-1"},
                       "serverLatestSeqNum":"-1","serverLastAckSeqNum":"-1"})");
    // Sequence numbers are strings even at their -1 defaults; an unset time-out is left out here
    // as well.
    expectJsonForm(ResumableReadRequest{},
                   R"({"subscriptionId":-1,"ackSeqNum":"-1","startSeqNum":"-1","maxReadCount":0})");
    // 5000000000 does not fit in 32 bits and still comes through whole, as text.
    expectJsonForm(ResumableReadRequest{2, 100, 5000000000, 7, 4},
                   R"({"subscriptionId":2,"timeoutInMs":100,"ackSeqNum":"5000000000",
                       "startSeqNum":"7","maxReadCount":4})");
    expectJsonForm(ResumableReadResponseInfo{{1, 4}, {1, 10}, 10, 0},
                   R"({"seqNumRange":{"first":"1","last":"4"},
                       "serverSeqNumRange":{"first":"1","last":"10"},
                       "serverLatestSeqNum":"10","serverLastAckSeqNum":"0"})");
    expectJsonForm(ResumableAckRequest{5, 9}, R"({"subscriptionId":5,"ackSeqNum":"9"})");
    expectJsonForm(ResumableAckResponse{},
                   R"({"serverSeqNumRange":{"first":"-1","last":"-1"},
                       "serverLatestSeqNum":"-1","serverLastAckSeqNum":"-1"})");
}

TEST(DiagnosisMessagesJsonTest, MissingMembersReadAsZeroAndBadTimeOutsAsUnset) {
    // A missing "timeoutInSeconds" reads as 0.
    expectJsonReadsAs<SubscribeRequest>(
        R"({"topic":"log","options":{"qos":"at_least_once"}})",
        R"({"topic":"log","options":{"qos":"at_least_once","timeoutInSeconds":0}})");
    // Unlike the -1 defaults of a constructed request, members missing from the input read as 0
    // and "0".
    expectJsonReadsAs<ResumableReadRequest>(
        "{}", R"({"subscriptionId":0,"ackSeqNum":"0","startSeqNum":"0","maxReadCount":0})");
    // A string, a fraction, 2^32 = 4294967296 (one past the 32-bit range) and null all read as an
    // unset time-out rather than failing.
    for (const char* timeOut : {R"("50")", "1.5", "4294967296", "null"}) {
        expectJsonReadsAs<ReadRequest>(std::string(R"({"timeoutInMs":)") + timeOut + "}",
                                       R"({"subscriptionId":0,"readMultipleMessages":false})");
    }
    // Without "options" there is no qos to read, and the read throws instead of falling back to a
    // default.
    expectJsonRejected<SubscribeRequest, std::invalid_argument>(R"({"topic":"log"})",
                                                                "Invalid argument for qos");
    expectJsonRejected<ResumableSubscribeResponse, std::invalid_argument>(
        R"({"serverOptions":{"qos":"sometimes"}})", "Invalid argument for qos");
}

TEST(DiagnosisMessagesJsonTest, SnapshotStashAndDeviceRecordMessages) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    // The byte array's JSON form is taken from the byte serializer, so these checks do not depend
    // on how bytes are encoded.
    const std::string bytesText = vexa::system::util::to_compact_json_text(
        system::serialization::json::Serializer<std::vector<uint8_t>>::serialize(bytes));

    expectJsonForm(UpdateSnapshotResponse{6}, R"({"snapshotId":6})");
    expectJsonForm(GetSnapshotSizeRequest{6}, R"({"snapshotId":6})");
    expectJsonForm(GetSnapshotSizeResponse{4096}, R"({"size":4096})");
    expectJsonForm(ReadSnapshotRequest{6, 10, 20}, R"({"snapshotId":6,"offset":10,"size":20})");
    expectJsonForm(ReadSnapshotResponse{3, bytes}, R"({"read":3,"data":)" + bytesText + "}");
    expectJsonForm(ReleaseSnapshotRequest{6}, R"({"snapshotId":6})");
    expectJsonForm(CreateStashResponse{2}, R"({"id":2})");
    expectJsonForm(GetStashSizeResponse{2, 99}, R"({"id":2,"size":99})");
    // Sizes and offsets outside records keep their low 32 bits on the wire.
    expectJsonForm(ReadStashRequest{2, kAbove32Bits, 8}, R"({"id":2,"offset":5,"size":8})");
    expectJsonForm(ReadStashResponse{2, 3, bytes}, R"({"id":2,"read":3,"data":)" + bytesText + "}");
    expectJsonForm(SupportDeviceRecordResponse{true}, R"({"isSupported":true})");
    expectJsonForm(SupportDeviceRecordLoopSaveResponse{false}, R"({"isSupported":false})");
    expectJsonForm(GetWritingDeviceRecordIdResponse{"r1"}, R"({"id":"r1"})");
    expectJsonForm(CreateDeviceRecordResponse{"r2"}, R"({"id":"r2"})");
    // 2^40 = 1099511627776 is written whole, as a string.
    expectJsonForm(DeviceRecordInfo{"2024-01-02", "03:04:05", uint64_t{1} << 40},
                   R"({"dateStr":"2024-01-02","timeStr":"03:04:05","size":"1099511627776"})");
    // The message time stamp keeps its low 32 bits, 5, while the payload text is written as is.
    expectJsonForm(WriteDeviceRecordRequest{"r1", "log", {kAbove32Bits, "text"}, 3},
                   R"({"id":"r1","topic":"log","message":{"timestamp":5,"payload":"text"},
                       "flags":3})");
    expectJsonForm(WriteDeviceRecordResponse{true}, R"({"success":true})");
    expectJsonForm(GetDeviceRecordInfoListResponse{}, R"({"list":[]})");
    expectJsonForm(GetDeviceRecordInfoListResponse{{{"d", "t", 1}, {"e", "u", 2}}},
                   R"({"list":[{"dateStr":"d","timeStr":"t","size":"1"},
                               {"dateStr":"e","timeStr":"u","size":"2"}]})");
    // A device record's offset travels whole, as text.
    expectJsonForm(ReadDeviceRecordRequest{{"d", "t", 1}, kAbove32Bits, 16},
                   R"({"info":{"dateStr":"d","timeStr":"t","size":"1"},"offset":"4294967301",
                       "size":16})");
    expectJsonForm(ReadDeviceRecordResponse{3, bytes}, R"({"read":3,"data":)" + bytesText + "}");
    expectJsonForm(DeleteDeviceRecordRequest{{"d", "t", 1}},
                   R"({"info":{"dateStr":"d","timeStr":"t","size":"1"}})");
    expectJsonForm(DeleteDeviceRecordResponse{false}, R"({"success":false})");
    // 2^33 = 8589934592 of available space is written whole, as a string.
    expectJsonForm(GetDeviceRecordAvailableSizeResponse{uint64_t{1} << 33},
                   R"({"available":"8589934592"})");
    expectJsonForm(GetRollRecordFlagResponse{true}, R"({"rollRecordFlag":true})");
    expectJsonForm(MergeDeviceRecordResponse{true}, R"({"success":true})");
    expectJsonForm(TriangleLidarModel{0.5, -1.25, 2.0, 3.0, 4.5, -0.125},
                   R"({"a":0.5,"b":-1.25,"c":2.0,"d":3.0,"e":4.5,"f":-0.125})");

    // A missing "list" reads as an empty list.
    expectJsonReadsAs<GetDeviceRecordInfoListResponse>("{}", R"({"list":[]})");
    // A snapshot read reply without "data" is rejected with std::invalid_argument.
    expectJsonRejected<ReadSnapshotResponse, std::invalid_argument>(R"({"read":1})", "value");
}

TEST(DiagnosisMessagesJsonTest, LogRecord) {
    expectJsonForm(diagnosis::LogData{"a", 2, "b"},
                   R"({"logSource":"a","logLevel":2,"logMessage":"b"})");
    // A missing member of a log record reads as an empty string or zero.
    expectJsonReadsAs<diagnosis::LogData>("{}", R"({"logSource":"","logLevel":0,"logMessage":""})");
}

}  // namespace
}  // namespace vexa::system::util::diagnosis_message
