// Typed reply decoding: one table per result type, each row a reply "result" and what the
// completion receives (the error code, and the value written in its JSON form for comparison).
#include "vexa/robot_platforms/tcp_handle/detail/response_handler.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include "core/line_json.h"
#include "core/location_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/location_provider/map_json.h"
#include "support/json_values.h"
#include "support/robot_platforms/decoded_json.h"
#include "system/serialization/json_bytes_serializer.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/objects/move_action_info_json.h"

namespace vexa::robot_platforms::tcp_handle::detail {
namespace {

using robot_platforms::detail::VelmarisTcpRequest;
using robot_platforms::detail::VelmarisTcpResponse;
namespace json = system::serialization::json;
using robot_platforms::test::decoded_json;

// The error value a completion receives when the body does not decode as the requested type.
constexpr int kParseInvalid = velmaris::parse_invalid;

using vexa::test::parse_json;

// Everything one completion received; calls lets a test check that the completion ran exactly
// once.
template <class T>
struct Outcome {
    boost::system::error_code error;
    // Default-constructed so that a case with no call compares like a failed decode.
    T value = T();
    int calls = 0;
};

// Runs response_handler_<T> on a response carrying body, with error as the connection's outcome.
// The outcome is returned right after handle, so the completion must have run synchronously.
template <class T>
Outcome<T> handle(const Json::Value& body,
                  const boost::system::error_code& error = boost::system::error_code()) {
    Outcome<T> outcome;
    VelmarisTcpResponse response;
    response.setBody(body);
    response_handler_<T>::handle(
        [&outcome](const boost::system::error_code& e, const T& value) {
            outcome.error = e;
            outcome.value = value;
            ++outcome.calls;
        },
        error, VelmarisTcpRequest("any"), response);
    return outcome;
}

struct Row {
    const char* body;
    // The expected error value; 0 means the decode succeeded.
    int code;
    // The decoded value's JSON text; on failure, that of the default value.
    const char* expected;
};

// Runs one result type's table, and checks that a failure code from the connection passes with
// the default value whatever the body holds.
template <class T>
void expect_decoding(const std::vector<Row>& rows) {
    // Each row is checked twice: once as a clean exchange, then again with unauthorized_request
    // from the connection. That code must pass through unchanged with T's default value.
    for (const Row& row : rows) {
        const Outcome<T> outcome = handle<T>(parse_json(row.body));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error.value(), row.code) << row.body;
        if (row.code != 0) {
            // Non-zero codes must also belong to the velmaris category, so a matching number from
            // another category still fails.
            EXPECT_EQ(outcome.error.category(), velmaris::error_category());
        }
        // Values are compared through their compact JSON text, so any type with a JSON form fits
        // the table.
        EXPECT_EQ(system::util::to_compact_json_text(decoded_json(outcome.value)), row.expected)
            << row.body;

        const boost::system::error_code refused =
            velmaris::make_error_code(velmaris::unauthorized_request);
        const Outcome<T> failed = handle<T>(parse_json(row.body), refused);
        EXPECT_EQ(failed.error, refused) << row.body;
        EXPECT_EQ(system::util::to_compact_json_text(decoded_json(failed.value)),
                  system::util::to_compact_json_text(decoded_json(T())))
            << row.body;
    }
}

TEST(ResponseHandlerTest, ScalarResults) {
    // Numbers truncate (42.9 gives 42) and true gives 1, null gives 0. A string, the out-of-range
    // 1e12 and an object all fail.
    expect_decoding<int>({
        {"42", 0, "42"},
        {"42.9", 0, "42"},
        {"true", 0, "1"},
        {"null", 0, "0"},
        {"\"42\"", kParseInvalid, "0"},
        {"1e12", kParseInvalid, "0"},
        {"{}", kParseInvalid, "0"},
        // A status object with a non-zero code is a successful exchange whose body is decoded
        // like any other: here it is no number.
        {"{\"code\":3,\"codestr\":\"operation_fail\"}", kParseInvalid, "0"},
    });
    // 4294967295 is the largest value accepted, and a negative number is rejected.
    expect_decoding<unsigned int>({
        {"7", 0, "7"},
        {"4294967295", 0, "4294967295"},
        {"-1", kParseInvalid, "0"},
    });
    expect_decoding<float>({
        {"1", 0, "1.0"},
        {"0.5", 0, "0.5"},
        {"[]", kParseInvalid, "0.0"},
    });
    // Numbers and booleans are converted to their text, while an object fails.
    expect_decoding<std::string>({
        {"\"abc\"", 0, "\"abc\""},
        {"12", 0, "\"12\""},
        {"false", 0, "\"false\""},
        {"{\"a\":1}", kParseInvalid, "\"\""},
    });
    // Enumerations that travel as a bare integer.
    expect_decoding<features::system_resource::LidarAutoTweakStatus>({
        {"3", 0, "3"},
        {"-2.5", 0, "-2"},
        {"\"3\"", kParseInvalid, "0"},
    });
    // Json::Value receives the body unchanged, even when it is not an object.
    expect_decoding<Json::Value>({
        {"{\"code\":0,\"codestr\":\"x\",\"n\":[1]}", 0, "{\"code\":0,\"codestr\":\"x\",\"n\":[1]}"},
        {"\"text\"", 0, "\"text\""},
    });
}

TEST(ResponseHandlerTest, BoolResultsReadTruthValuesAndStatusCodes) {
    // A bool comes from a true or false literal, or from an object's numeric "code" (1 gives true;
    // 0 or absent gives false). Numbers, strings, arrays, null and a string code all fail.
    expect_decoding<bool>({
        {"true", 0, "true"},
        {"false", 0, "false"},
        {"{\"code\":1}", 0, "true"},
        {"{\"code\":1,\"codestr\":\"done\"}", 0, "true"},
        {"{\"code\":0,\"codestr\":\"done\"}", 0, "false"},
        {"{}", 0, "false"},
        {"{\"code\":\"1\"}", kParseInvalid, "false"},
        {"1", kParseInvalid, "false"},
        {"\"true\"", kParseInvalid, "false"},
        {"[true]", kParseInvalid, "false"},
        {"null", kParseInvalid, "false"},
    });
}

TEST(ResponseHandlerTest, VoidResultsPassTheCodeAndNeverReadTheBody) {
    // Three bodies, each paired with success and with unsupported_command; the completion gets
    // exactly the connection's code, never kParseInvalid.
    for (const char* body : {"1", "{\"x\":[]}", "\"anything\""}) {
        for (const boost::system::error_code& error :
             {boost::system::error_code(),
              velmaris::make_error_code(velmaris::unsupported_command)}) {
            int calls = 0;
            boost::system::error_code received;
            VelmarisTcpResponse response;
            response.setBody(parse_json(body));
            response_handler_<system::util::Void>::handle(
                [&](const boost::system::error_code& e) {
                    received = e;
                    ++calls;
                },
                error, VelmarisTcpRequest("any"), response);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(received, error);
        }
    }
}

TEST(ResponseHandlerTest, RecordResultsUseTheirForms) {
    // Missing pose fields read as zero, while a non-object or a mistyped field fails. A status
    // object decodes as the zero pose with success.
    expect_decoding<core::Pose>({
        {"{\"x\":1,\"y\":2,\"yaw\":0.5}", 0,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.5,\"z\":0.0}"},
        {"[1,2]", kParseInvalid,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
        {"{\"x\":\"one\"}", kParseInvalid,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
        // What the record's form makes of a status object with a non-zero code.
        {"{\"code\":3,\"codestr\":\"operation_fail\"}", 0,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
    });
    expect_decoding<robot_platforms::detail::objects::MoveActionInfo>({
        {"{\"timestamp\":5,\"id\":9,\"action_name\":\"moveto\",\"action_type\":1}", 0,
         "{\"action_name\":\"moveto\",\"action_type\":1,\"id\":9,\"timestamp\":5}"},
        {"17", kParseInvalid, "{\"action_name\":\"\",\"action_type\":0,\"id\":0,\"timestamp\":0}"},
    });
    // The pair is read from "id" and "pose_entry"; the entry's missing fields take their defaults.
    expect_decoding<std::pair<std::string, core::PoseEntry>>({
        {"{\"id\":\"dock\",\"pose_entry\":{\"name\":\"d\"}}", 0,
         "[\"dock\",{\"flags\":0,\"metadata\":null,\"name\":\"d\",\"pose\":{\"pitch\":0.0,\"roll\":"
         "0.0,"
         "\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0},\"tags\":[]}]"},
    });
}

TEST(ResponseHandlerTest, OptionalResultsReadTheirFlagBesideTheValue) {
    // The JSON text decoded_json gives for an empty optional.
    const char* const none = "\"none\"";
    // A false or 0 flag gives none, and the rest of the object is ignored. A true or absent flag
    // reads the pose from the same object. A non-object body or a string flag fails.
    expect_decoding<boost::optional<core::Pose>>({
        {"{\"optional\":false,\"x\":5}", 0, none},
        {"{\"optional\":0}", 0, none},
        {"{\"optional\":true,\"x\":1,\"y\":2}", 0,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.0,\"z\":0.0}"},
        {"{\"x\":1}", 0, "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
        {"[]", kParseInvalid, none},
        {"3", kParseInvalid, none},
        {"{\"optional\":\"yes\"}", kParseInvalid, none},
    });
}

// A list is read element by element: what has no elements is an empty list, and one bad element
// fails the whole reply.
TEST(ResponseHandlerTest, ListResultsAreReadElementByElement) {
    // Non-array bodies read as an empty list with success, but an object with members fails. A
    // single bad element, such as [3], fails the whole list.
    expect_decoding<std::vector<core::Pose>>({
        {"null", 0, "[]"},
        {"7", 0, "[]"},
        {"\"text\"", 0, "[]"},
        {"{}", 0, "[]"},
        {"[{\"x\":1},{\"y\":2}]", 0,
         "[{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0},"
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":2.0,\"yaw\":0.0,\"z\":0.0}]"},
        {"{\"code\":1,\"codestr\":\"done\"}", kParseInvalid, "[]"},
        {"[{\"x\":1},{\"y\":2},[3]]", kParseInvalid, "[]"},
    });
    // Elements convert like scalar strings, null becoming ""; a nested array fails.
    expect_decoding<std::vector<std::string>>({
        {"[\"a\",1,true,null]", 0, "[\"a\",\"1\",\"true\",\"\"]"},
        {"[[1]]", kParseInvalid, "[]"},
    });
    // 2.7 truncates to 2, and a string element fails.
    expect_decoding<std::vector<features::location_provider::MapKind>>({
        {"[0,10,2.7]", 0, "[0,10,2]"},
        {"[\"0\"]", kParseInvalid, "[]"},
    });
}

TEST(ResponseHandlerTest, ListsWithAFormOfTheirOwnAreReadWhole) {
    // Each point takes x and y from its array and drops the third item; z stays 0. Non-array
    // bodies read as empty with success.
    expect_decoding<std::vector<core::Location>>({
        {"[[1,2],[3,4,5]]", 0, "[{\"x\":1.0,\"y\":2.0,\"z\":0.0},{\"x\":3.0,\"y\":4.0,\"z\":0.0}]"},
        {"{\"a\":1}", 0, "[]"},
        {"null", 0, "[]"},
    });
    // Unlike element-wise lists, null and a missing "lines" are malformed here.
    expect_decoding<std::vector<core::Line>>({
        {"{\"lines\":\"\"}", 0, "[]"},
        {"null", kParseInvalid, "[]"},
        {"{}", kParseInvalid, "[]"},
        {"{\"lines\":5}", kParseInvalid, "[]"},
    });
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const std::string text =
        json::Serializer<std::vector<std::uint8_t>>::serialize(bytes).asString();
    const std::string body = "\"" + text + "\"";
    // The body is the byte-vector serializer's string; an empty string gives no bytes, and a
    // number fails.
    expect_decoding<std::vector<std::uint8_t>>({
        {body.c_str(), 0, "[1,2,3]"},
        {"\"\"", 0, "[]"},
        {"3", kParseInvalid, "[]"},
    });
}

TEST(ResponseHandlerTest, MapResultsUseTheirForms) {
    // Entries sit under "payload"; an absent or null payload gives an empty map, and an array
    // payload fails.
    expect_decoding<std::map<std::string, core::PoseEntry>>({
        {"{}", 0, "{}"},
        {"{\"payload\":null}", 0, "{}"},
        {"{\"payload\":{\"a\":{\"name\":\"A\",\"flags\":1}}}", 0,
         "{\"a\":{\"flags\":1,\"metadata\":null,\"name\":\"A\",\"pose\":{\"pitch\":0.0,\"roll\":0."
         "0,"
         "\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0},\"tags\":[]}}"},
        {"{\"payload\":[1]}", kParseInvalid, "{}"},
    });
    // The key "3" is read as an integer, while "x" is skipped without failing. A negative time
    // fails the whole reply, yet an array body reads as an empty map with success.
    expect_decoding<std::map<int, features::impact_sensor::ImpactSensorValue>>({
        {"{\"3\":{\"time\":5,\"value\":0.5},\"x\":{}}", 0, "{\"3\":{\"time\":5,\"value\":0.5}}"},
        {"{\"3\":{\"time\":-5}}", kParseInvalid, "{}"},
        {"[1]", 0, "{}"},
    });
}

TEST(ResponseHandlerTest, AMapReplyThatFailsItsFormGivesAMapWithoutImplementation) {
    // A body that fails Map's form gives kParseInvalid and a Map that converts to false.
    const Outcome<features::location_provider::Map> outcome =
        handle<features::location_provider::Map>(parse_json("{\"type\":\"points\"}"));
    EXPECT_EQ(outcome.error.value(), kParseInvalid);
    EXPECT_FALSE(outcome.value);
}

// What the completion throws is its own failure, not a reply that failed to decode.
TEST(ResponseHandlerTest, ACompletionThatThrowsIsNotCalledAgainWithParseInvalid) {
    VelmarisTcpResponse response;
    response.setBody(parse_json("{\"x\":1}"));
    int calls = 0;
    // The exception leaves handle after exactly one call; the handler does not catch it and call
    // the completion again with kParseInvalid.
    EXPECT_THROW(response_handler_<core::Pose>::handle(
                     [&](const boost::system::error_code&, const core::Pose&) {
                         ++calls;
                         throw std::runtime_error("caller failed");
                     },
                     boost::system::error_code(), VelmarisTcpRequest("getpose"), response),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vexa::robot_platforms::tcp_handle::detail
