// The bytes of the line protocol: request frames as written, the message forms, and what the
// connection may show of a frame in its log.
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/json_values.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_log_text.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_request_json.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_response_json.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace json = system::serialization::json;
// The two message forms: serialize turns a request or response into a Json::Value without any
// framing, and deserialize builds one back from a value.
typedef json::Serializer<boost::shared_ptr<VelmarisTcpRequest>> RequestForm;
typedef json::Serializer<boost::shared_ptr<VelmarisTcpResponse>> ResponseForm;

using vexa::test::parse_json;

// The request object as the connection builds it: the request's form plus its id.
std::string frame_of(const std::string& command, const Json::Value& args, unsigned int id) {
    const boost::shared_ptr<VelmarisTcpRequest> request(new VelmarisTcpRequest(command));
    request->setArguments(args);
    const Json::Value withoutId = RequestForm::serialize(request);
    // The id is added to a copy so that withoutId stays as the connection has it before an id is
    // chosen; the check below writes a frame head from it and finishes that head with the id.
    Json::Value object = withoutId;
    object["request_id"] = Json::UInt(id);
    // Writes the whole object, id included, in one step; the head-then-finish route must give
    // these same bytes.
    const std::string frame = write_request_frame(object);
    // A frame written before its id was known carries the same bytes.
    EXPECT_EQ(finish_request_frame(write_request_frame_head(withoutId), id), frame);
    return frame;
}

// The frame is 56 bytes of compact JSON plus the five-byte terminator, 61 in all; its keys come
// out in sorted order, and null arguments are written as null.
TEST(VelmarisTcpFrameTest, TheGetPoseRequestIsTheDocumentedSixtyOneBytes) {
    const std::string frame = frame_of("getpose", Json::Value(), 305397760u);
    ASSERT_EQ(frame.size(), 61u);
    EXPECT_EQ(frame,
              std::string("{\"args\":null,\"command\":\"getpose\",\"request_id\":305397760}") +
                  "\n\r\n\r\n");
    // Offset 53 plus 8 bytes reaches the frame's end. The tail is compared as raw bytes so that
    // the order of the terminator's CR and LF bytes is checked exactly.
    EXPECT_EQ(frame.substr(53), std::string("\x36\x30\x7d\x0a\x0d\x0a\x0d\x0a", 8));
}

TEST(VelmarisTcpFrameTest, RequestFramesAreCompactSortedAndCarryUtf8Unchanged) {
    struct Row {
        const char* args;
        unsigned int id;
        const char* expected;
    };
    // Each row checks one rule. Object keys are sorted (id, omega, vx). UTF-8 bytes and escaped
    // quotes and newlines pass through unchanged. The largest 32-bit id is written in full. A
    // double is written with enough digits to read back exactly.
    const std::vector<Row> rows = {
        {"{\"vx\":0.5,\"id\":3,\"omega\":0.25}", 7,
         "{\"args\":{\"id\":3,\"omega\":0.25,\"vx\":0.5},\"command\":\"c\",\"request_id\":7}"},
        {"\"Stra\xc3\x9f"
         "e \\\"7\\\"\\n\"",
         1,
         "{\"args\":\"Stra\xc3\x9f"
         "e \\\"7\\\"\\n\",\"command\":\"c\",\"request_id\":1}"},
        {"[1,[],{}]", 4294967295u,
         "{\"args\":[1,[],{}],\"command\":\"c\",\"request_id\":4294967295}"},
        {"0.10000000149011612", 0,
         "{\"args\":0.10000000149011612,\"command\":\"c\",\"request_id\":0}"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(frame_of("c", parse_json(row.args), row.id),
                  std::string(row.expected) + "\n\r\n\r\n");
    }
}

TEST(VelmarisTcpFrameTest, MessageFormsReadAndWriteTheirMembers) {
    const boost::shared_ptr<VelmarisTcpRequest> request =
        RequestForm::deserialize(parse_json("{\"command\":\"setpose\",\"args\":{\"x\":1}}"));
    EXPECT_EQ(request->getCommand(), "setpose");
    EXPECT_EQ(request->getArguments()["x"].asInt(), 1);
    EXPECT_EQ(system::util::to_compact_json_text(RequestForm::serialize(request)),
              "{\"args\":{\"x\":1},\"command\":\"setpose\"}");
    // A request without a command member reads as an empty command rather than failing.
    EXPECT_EQ(RequestForm::deserialize(parse_json("{}"))->getCommand(), "");

    const boost::shared_ptr<VelmarisTcpResponse> response =
        ResponseForm::deserialize(parse_json("{\"request_id\":7,\"result\":[1],\"extra\":true}"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->getRequestId(), 7u);
    EXPECT_EQ(system::util::to_compact_json_text(ResponseForm::serialize(response)),
              "{\"request_id\":7,\"result\":[1]}");
    // A response with a null or missing result, a missing id, or null in place of an object comes
    // back as an empty pointer, not as an error.
    for (const char* unusable :
         {"{\"request_id\":7,\"result\":null}", "{\"request_id\":7}", "{\"result\":1}", "null"}) {
        EXPECT_FALSE(ResponseForm::deserialize(parse_json(unusable))) << unusable;
    }
    // These throw: an id that is negative, a string, or 4294967296 (one past the 32-bit range),
    // and an array in place of an object.
    for (const char* illegal :
         {"{\"request_id\":-1,\"result\":1}", "{\"request_id\":\"7\",\"result\":1}", "[1]",
          "{\"request_id\":4294967296,\"result\":1}"}) {
        EXPECT_ANY_THROW(ResponseForm::deserialize(parse_json(illegal))) << illegal;
    }
}

TEST(VelmarisTcpFrameTest, LoggedFramesHideSecretsAndStopAtOneKibibyte) {
    struct Row {
        const char* json;
        const char* expected;
    };
    // Key names match without regard to case, and also when they only contain a secret word
    // (wifi_PSK). A value of any type becomes "***". A string value equal to a secret word is left
    // alone.
    const std::vector<Row> rows = {
        {"{\"args\":{\"password\":\"hunter2\",\"ssid\":\"lab\"},\"command\":\"confignetwork\"}",
         "{\"args\":{\"password\":\"***\",\"ssid\":\"lab\"},\"command\":\"confignetwork\"}"},
        {"{\"Token\":17,\"wifi_PSK\":[1,2],\"Secret\":{\"a\":1},\"passwd\":null,\"passphrase\":"
         "\"x\"}",
         "{\"Secret\":\"***\",\"Token\":\"***\",\"passphrase\":\"***\",\"passwd\":\"***\","
         "\"wifi_PSK\":\"***\"}"},
        {"[{\"token\":\"abc\"},\"token\"]", "[{\"token\":\"***\"},\"token\"]"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(loggable_json_text(parse_json(row.json)), row.expected);
    }
    // 10,000 ten-character strings give well over 100,000 bytes of text, so the cut must happen.
    // The result is kMaxLoggedFrameBytes of text followed by "...".
    Json::Value big(Json::arrayValue);
    for (int i = 0; i < 10000; ++i) {
        big.append("0123456789");
    }
    const std::string cut = loggable_json_text(big);
    EXPECT_EQ(cut.size(), kMaxLoggedFrameBytes + 3);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}

TEST(VelmarisTcpFrameTest, LoggedCorruptedFramesHideSecretsAsFarAsTheyCanBeRead) {
    struct Row {
        std::string raw;
        const char* expected;
    };
    // Raw bytes that are not whole JSON are rewritten only where they can be read. The secret pair
    // is written compactly while the rest keeps its spacing. A nested value is skipped even when
    // it holds a quoted brace. A key in the text that is not an object key stays. Unprintable
    // bytes become lowercase \x escapes, and empty input stays empty.
    const std::vector<Row> rows = {
        {"{\"password\": \"hunter2\", \"x\":1", "{\"password\":\"***\", \"x\":1"},
        {"{\"psk\":{\"a\":\"}\"},\"b\":2} trailing", "{\"psk\":\"***\",\"b\":2} trailing"},
        {"{\"token\":12345,", "{\"token\":\"***\","},
        {"\"token\" is not a key", "\"token\" is not a key"},
        {std::string("a\0b\x01\xff", 5), "a\\x00b\\x01\\xff"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(loggable_frame_text(row.raw.data(), row.raw.size()), row.expected);
    }
    const std::string flood(100000, 'x');
    EXPECT_EQ(loggable_frame_text(flood.data(), flood.size()).size(), kMaxLoggedFrameBytes + 3);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail

namespace vexa::robot_platforms::detail {
namespace {

// The frames of `bytes` when they arrive in reads of `read` bytes, and what stays buffered.
std::vector<std::string> split_in_reads(const std::string& bytes, std::size_t read,
                                        std::string& rest) {
    std::vector<std::string> frames;
    // Frame spans point into buffer as it stands after the append, so each frame is copied out
    // before the consumed bytes are erased.
    std::string buffer;
    std::size_t scanned = 0;
    FrameSplit split;
    // The last read is shorter when the size does not divide evenly, because append stops at the
    // end of bytes.
    for (std::size_t at = 0; at < bytes.size(); at += read) {
        buffer.append(bytes, at, read);
        split_frames(buffer.data(), buffer.size(), scanned, split);
        for (const FrameSpan& frame : split.frames) {
            frames.push_back(buffer.substr(frame.offset, frame.length));
        }
        buffer.erase(0, split.consumed);
        // split.scanned is carried into the next call so that the terminator search resumes where
        // it stopped. A terminator split across two reads must still be found.
        scanned = split.scanned;
    }
    rest = buffer;
    return frames;
}

TEST(VelmarisTcpFrameSplitTest, FramesAreTheSameWhateverTheReads) {
    struct Row {
        std::string bytes;
        std::vector<std::string> frames;
        std::string rest;
    };
    // Frames end at \r\n\r\n. A lone \r before it stays in the frame ("a\r"), and two terminators
    // in a row give two empty frames. An unfinished terminator stays buffered.
    const std::vector<Row> rows = {
        {"", {}, ""},
        {"{}\r\n\r\n", {"{}"}, ""},
        {"\r\n\r\n\r\n\r\n", {"", ""}, ""},
        {"a\r\n\r\nb\r\n\r\nc", {"a", "b"}, "c"},
        {"a\r\r\n\r\n", {"a\r"}, ""},
        {"a\r\n\r\r\n\r\n", {"a\r\n\r"}, ""},
        {"a\r\n\r", {}, "a\r\n\r"},
        {"\n\r\n\r\n", {"\n"}, ""},
    };
    for (const Row& row : rows) {
        // Read sizes run from 1 byte up to one more than the input, so the whole input in a single
        // read is also covered. Empty input runs no reads.
        for (std::size_t read = 1; read <= row.bytes.size() + 1; ++read) {
            std::string rest;
            EXPECT_EQ(split_in_reads(row.bytes, read, rest), row.frames)
                << testing::PrintToString(row.bytes) << " in reads of " << read;
            EXPECT_EQ(rest, row.rest) << testing::PrintToString(row.bytes);
        }
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
