// REST reply decoding: the status line read, what each status makes of a reply by result type,
// and each result type's reading of a 2xx body, one table each; a row is a reply and what the
// completion receives (the code, and the value written as JSON for comparison).
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/line.h"
#include "core/location_json.h"
#include "core/pose_json.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/impact_sensor/impact_sensor_info_json.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map.h"
#include "features/motion_planner/path.h"
#include "features/motion_planner/path_json.h"
#include "support/robot_platforms/decoded_json.h"
#include "system/serialization/buffer_stream_adaptor.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/objects/map_package.h"
#include "vexa/robot_platforms/detail/objects/scheduled_task.h"
#include "vexa/robot_platforms/detail/objects/velmaris_tvq_version_info.h"

namespace vexa::robot_platforms::https_handle::detail {
namespace {

using robot_platforms::detail::VelmarisHttpsRequest;
using robot_platforms::detail::VelmarisHttpsResponse;

// The two velmaris codes as plain ints, so table rows can hold them beside HTTP statuses and
// compare them with error_code::value().
constexpr int kParseInvalid = velmaris::parse_invalid;
constexpr int kConnectionFail = velmaris::connection_fail;

// A value in its REST form where it has one, else as the line-protocol tests write it.
template <class T>
Json::Value rest_decoded_json(const T& value) {
    // has_rest_form chooses at compile time. Types with a REST serializer are written in that
    // form, and the rest through decoded_json, so each expected string is in the form the
    // handler's result type is written in.
    if constexpr (robot_platforms::detail::has_rest_form<T>::value) {
        return robot_platforms::detail::Serializer<T>::serialize(value);
    } else {
        return robot_platforms::test::decoded_json(value);
    }
}

// Expected strings in the tables are compared character for character with this compact text; for
// example, a default Pose writes as kZeroPose, six keys in sorted order.
template <class T>
std::string text_of(const T& value) {
    return system::util::to_compact_json_text(rest_decoded_json(value));
}

// The reply carries only a status line and a body. The body's bytes are copied from the string
// unchanged, so binary map packages can be sent through it as well.
VelmarisHttpsResponse reply(const std::string& status, const std::string& body) {
    VelmarisHttpsResponse response;
    response.setStatus(status);
    response.setBody(std::vector<unsigned char>(body.begin(), body.end()));
    return response;
}

// What one completion run left behind. value starts as T(), so a reply that never delivers a value
// compares against the default, and calls shows whether the completion ran exactly once.
template <class T>
struct RestOutcome {
    boost::system::error_code error;
    T value = T();
    int calls = 0;
};

// By value: a handler may take the body of the response it is given.
template <class T>
RestOutcome<T> handle_reply(VelmarisHttpsResponse response,
                            const boost::system::error_code& transport = {}) {
    // The lambda captures outcome by reference, and outcome is returned as soon as handle returns.
    // These tests therefore rely on handle calling the completion before it returns.
    RestOutcome<T> outcome;
    response_handler_<T>::handle(
        [&outcome](const boost::system::error_code& e, const T& value) {
            outcome.error = e;
            outcome.value = value;
            ++outcome.calls;
        },
        transport, VelmarisHttpsRequest("GET", "/api/core/any"), response);
    return outcome;
}

// The void path's completion gets only the error. This returns its value (0 when there is none)
// and counts runs through the caller's counter, so a row can check for exactly one call.
int void_code(const VelmarisHttpsResponse& response, const boost::system::error_code& transport,
              int& calls) {
    boost::system::error_code received;
    response_handler_<system::util::Void>::handle(
        [&](const boost::system::error_code& e) {
            received = e;
            ++calls;
        },
        transport, VelmarisHttpsRequest("POST", "/api/core/any"), response);
    // Any error on the void path must be in the velmaris category, so the returned int is
    // comparable with table codes such as 400 or kConnectionFail.
    EXPECT_TRUE(!received || received.category() == velmaris::error_category());
    return received.value();
}

TEST(HttpsResponseHandlerTest, StatusLineCodeIsTheThreeDigitTokenAfterTheFirstBlank) {
    // A code is read only when exactly three digits follow a single blank. "099" gives 99, while a
    // second blank, "2000", "20", "-20" and "2x0" all give -1, the value for no code.
    const struct {
        const char* line;
        int code;
    } rows[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.1 200", 200},
        {"HTTP/2 200", 200},
        {"HTTP/1.0 404 Not Found", 404},
        {"HTTP/1.1 504 Gateway Time-out", 504},
        {"HTTP/1.1 099", 99},
        {"", -1},
        {"HTTP/1.1", -1},
        {"HTTP/1.1 ", -1},
        {"HTTP/1.1 20", -1},
        {"HTTP/1.1 2000", -1},
        {"HTTP/1.1 2x0 OK", -1},
        {"HTTP/1.1  200 OK", -1},
        {"HTTP/1.1 -20", -1},
        {"garbage", -1},
    };
    // The line is quoted on failure so that the empty row and the trailing-blank row can be told
    // apart.
    for (const auto& row : rows) {
        EXPECT_EQ(status_line_code(row.line), row.code) << '"' << row.line << '"';
    }
}

// What the status makes of a reply before any body is read, for the three kinds of result: a
// value with a default (Pose), a yes-or-no answer, and no value at all.
TEST(HttpsResponseHandlerTest, EveryFinalStatusCompletesOnceWithItsCode) {
    // Success with the body decoded (Pose), or read as an answer (bool: an object is none).
    const int kDecoded = -1;
    // Each column is what one result type makes of the same status. A 404 gives Pose success with
    // its default (code 0) but a 404 error for bool and void. 402, 405, 418, 501 to 503, 1xx, 3xx
    // and 600 all fold into 500, and a status line without a code is kConnectionFail.
    const struct {
        const char* status;
        int valueCode;  // Pose: a default exists
        int boolCode;
        int voidCode;
    } rows[] = {
        {"HTTP/1.1 200 OK", kDecoded, kDecoded, 0},
        {"HTTP/2 204", kParseInvalid, kParseInvalid, 0},
        {"HTTP/1.1 299", kDecoded, kDecoded, 0},
        {"HTTP/1.1 400 Bad Request", 400, 400, 400},
        {"HTTP/1.1 401", 401, 401, 401},
        {"HTTP/1.1 403", 403, 403, 403},
        {"HTTP/1.1 404 Not Found", 0, 404, 404},
        {"HTTP/1.1 504", 504, 504, 504},
        {"HTTP/1.1 500", 500, 500, 500},
        {"HTTP/1.1 402", 500, 500, 500},
        {"HTTP/1.1 405", 500, 500, 500},
        {"HTTP/1.1 418", 500, 500, 500},
        {"HTTP/1.1 501", 500, 500, 500},
        {"HTTP/1.1 502", 500, 500, 500},
        {"HTTP/1.1 503", 500, 500, 500},
        {"HTTP/1.1 100 Continue", 500, 500, 500},
        {"HTTP/1.1 301 Moved Permanently", 500, 500, 500},
        {"HTTP/1.1 302", 500, 500, 500},
        {"HTTP/1.1 304", 500, 500, 500},
        {"HTTP/1.1 600", 500, 500, 500},
        {"", kConnectionFail, kConnectionFail, kConnectionFail},
        {"HTTP/1.1", kConnectionFail, kConnectionFail, kConnectionFail},
        {"H", kConnectionFail, kConnectionFail, kConnectionFail},
    };
    for (const auto& row : rows) {
        // A 204 carries no body; every other reply the same document.
        const std::string body =
            std::string(row.status).find("204") != std::string::npos ? "" : "{\"x\":1.5}";
        const VelmarisHttpsResponse response = reply(row.status, body);

        // Only kDecoded rows may yield x 1.5 from the body {"x":1.5}. Every other row, including
        // the 404 that succeeds with code 0, leaves the default x of 0.0.
        const RestOutcome<core::Pose> pose = handle_reply<core::Pose>(response);
        EXPECT_EQ(pose.calls, 1) << row.status;
        EXPECT_EQ(pose.error.value(), row.valueCode == kDecoded ? 0 : row.valueCode) << row.status;
        EXPECT_EQ(pose.value.x(), row.valueCode == kDecoded ? 1.5 : 0.0) << row.status;
        // A failure must carry the velmaris category, so a 400 here is the velmaris code 400, not
        // an error from some other category.
        if (pose.error) {
            EXPECT_EQ(pose.error.category(), velmaris::error_category());
        }

        // An object body is no answer, so where Pose decodes {"x":1.5}, bool gets kParseInvalid
        // instead.
        const RestOutcome<bool> flag = handle_reply<bool>(response);
        EXPECT_EQ(flag.calls, 1) << row.status;
        EXPECT_EQ(flag.error.value(), row.boolCode == kDecoded ? kParseInvalid : row.boolCode)
            << row.status;

        // No body is read on the void path, so 200, 204 and 299 all give 0.
        int calls = 0;
        EXPECT_EQ(void_code(response, {}, calls), row.voidCode) << row.status;
        EXPECT_EQ(calls, 1);
    }
}

// A transport error comes back unchanged in code and category, even beside a 200 with a valid
// body. The value stays at its default, and the void and Map paths pass the same error.
TEST(HttpsResponseHandlerTest, ATransportFailurePassesWithoutLookingAtTheReply) {
    const boost::system::error_code aborted = velmaris::make_error_code(velmaris::connection_lost);
    const VelmarisHttpsResponse full = reply("HTTP/1.1 200 OK", "{\"x\":1}");
    const RestOutcome<core::Pose> pose = handle_reply<core::Pose>(full, aborted);
    EXPECT_EQ(pose.error, aborted);
    EXPECT_EQ(pose.value.x(), 0.0);
    int calls = 0;
    EXPECT_EQ(void_code(full, aborted, calls), velmaris::connection_lost);
    EXPECT_EQ(handle_reply<features::location_provider::Map>(full, aborted).error, aborted);
    // An empty status line with a body is still no reply.
    EXPECT_EQ(handle_reply<core::Pose>(reply("", "{\"x\":1}")).error.value(), kConnectionFail);
}

// One 200 body, the code it must produce and the text of the value delivered.
struct BodyRow {
    const char* body;
    int code;
    // The decoded value's JSON text; on failure, that of the default value.
    const char* expected;
};

// Each body is tried twice: under 200 to check how it decodes, and under 404 to check that the
// body is ignored and the default value arrives with no error.
template <class T>
void expect_2xx_decoding(const std::vector<BodyRow>& rows) {
    for (const BodyRow& row : rows) {
        const RestOutcome<T> outcome = handle_reply<T>(reply("HTTP/1.1 200 OK", row.body));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error.value(), row.code) << row.body;
        EXPECT_EQ(text_of(outcome.value), row.expected) << row.body;
        // 404 gives the default value as success, so a missing item reads as absent.
        const RestOutcome<T> missing = handle_reply<T>(reply("HTTP/1.1 404", row.body));
        EXPECT_EQ(missing.error.value(), 0) << row.body;
        EXPECT_EQ(text_of(missing.value), text_of(T())) << row.body;
    }
}

// A default Pose in REST form: all six keys at 0.0. Null, failed and all-zero bodies must write
// exactly this.
const char kZeroPose[] = "{\"pitch\":0.0,\"roll\":0.0,\"x\":0.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}";

TEST(HttpsResponseHandlerTest, ScalarAndRecordBodies) {
    // Keys that are missing stay 0 and null reads as the default. A comment before the object is
    // accepted, while an array, an empty body, a truncated object or plain text fails.
    expect_2xx_decoding<core::Pose>({
        {"{\"x\":1,\"y\":2,\"yaw\":0.5}", 0,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":2.0,\"yaw\":0.5,\"z\":0.0}"},
        {"null", 0, kZeroPose},
        {"/* a comment */ {\"x\":0}", 0, kZeroPose},
        {"[1,2]", kParseInvalid, kZeroPose},
        {"", kParseInvalid, kZeroPose},
        {"{\"x\":1", kParseInvalid, kZeroPose},
        {"plain text", kParseInvalid, kZeroPose},
    });
    // Only a JSON number reads as int; the same digits quoted fail.
    expect_2xx_decoding<int>({
        {"42", 0, "42"},
        {"\"42\"", kParseInvalid, "0"},
    });
    // 0.1 is stored as a float and written as a double, so the float's rounding shows:
    // 0.10000000149011612.
    expect_2xx_decoding<float>({
        {"0.1", 0, "0.10000000149011612"},
        {"{}", kParseInvalid, "0.0"},
    });
    // A number is taken as its text ("12"), and null becomes the empty string; an array fails.
    expect_2xx_decoding<std::string>({
        {"\"abc\"", 0, "\"abc\""},
        {"12", 0, "\"12\""},
        {"null", 0, "\"\""},
        {"[]", kParseInvalid, "\"\""},
    });
    // A Json::Value result receives the parsed document as it is.
    expect_2xx_decoding<Json::Value>({
        {"{\"a\":[1]}", 0, "{\"a\":[1]}"},
    });
    // This status type is read from the body's bare integer, 3, and written back as 3.
    expect_2xx_decoding<features::system_resource::LidarAutoTweakStatus>({
        {"3", 0, "3"},
    });
    // "optional":false gives none even when x is present. true, or no optional key at all, gives
    // the Pose, and a non-boolean optional fails and writes as "none".
    expect_2xx_decoding<boost::optional<core::Pose>>({
        {"{\"optional\":false,\"x\":5}", 0, "\"none\""},
        {"{\"optional\":true,\"x\":1}", 0,
         "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
        {"{\"x\":1}", 0, "{\"pitch\":0.0,\"roll\":0.0,\"x\":1.0,\"y\":0.0,\"yaw\":0.0,\"z\":0.0}"},
        {"{\"optional\":\"yes\"}", kParseInvalid, "\"none\""},
    });
    // A Location reads from a two-number array; z is left at 0.
    expect_2xx_decoding<std::vector<core::Location>>({
        {"[[1,2]]", 0, "[{\"x\":1.0,\"y\":2.0,\"z\":0.0}]"},
    });
}

// A yes-or-no answer is the body's integer reading, and a missing item is an error, not false.
TEST(HttpsResponseHandlerTest, BoolBodiesReadAsIntegers) {
    // true, false and integers are accepted, with any nonzero integer true and null false.
    // Strings, objects and arrays fail, leaving false.
    const struct {
        const char* body;
        int code;
        bool value;
    } rows[] = {
        {"true", 0, true},
        {"1", 0, true},
        {"2", 0, true},
        {"false", 0, false},
        {"0", 0, false},
        {"null", 0, false},
        {"\"true\"", kParseInvalid, false},
        {"{\"code\":1}", kParseInvalid, false},
        {"[1]", kParseInvalid, false},
    };
    for (const auto& row : rows) {
        const RestOutcome<bool> outcome = handle_reply<bool>(reply("HTTP/1.1 200 OK", row.body));
        EXPECT_EQ(outcome.error.value(), row.code) << row.body;
        EXPECT_EQ(outcome.value, row.value) << row.body;
    }
    EXPECT_EQ(handle_reply<bool>(reply("HTTP/1.1 404", "true")).error.value(), 404);
}

TEST(HttpsResponseHandlerTest, ListBodiesAreReadElementByElement) {
    // Each element is read as a single string would be, so 1 becomes "1". Null and an empty object
    // give an empty list, while a non-empty object or a nested array fails the whole list, leaving
    // [].
    expect_2xx_decoding<std::vector<std::string>>({
        {"[\"a\",1]", 0, "[\"a\",\"1\"]"},
        {"null", 0, "[]"},
        {"{}", 0, "[]"},
        {"{\"a\":\"b\"}", kParseInvalid, "[]"},
        {"[\"a\",[1]]", kParseInvalid, "[]"},
    });
    // Readings in a list are framework objects, unlike a single reading.
    expect_2xx_decoding<std::vector<features::impact_sensor::ImpactSensorValue>>({
        {"[{\"time\":5,\"value\":0.5}]", 0, "[{\"time\":5,\"value\":0.5}]"},
        {"[0.5]", kParseInvalid, "[]"},
    });
}

TEST(HttpsResponseHandlerTest, RestFormBodies) {
    // Each line needs an integer id and startp and endp objects of x and y. An object whose lines
    // key holds a string fails.
    expect_2xx_decoding<std::vector<core::Line>>({
        {"[{\"id\":7,\"startp\":{\"x\":1,\"y\":2},\"endp\":{\"x\":3,\"y\":4}}]", 0,
         "[{\"endp\":{\"x\":3.0,\"y\":4.0},\"id\":7,\"startp\":{\"x\":1.0,\"y\":2.0}}]"},
        {"null", 0, "[]"},
        {"{\"lines\":\"\"}", kParseInvalid, "[]"},
    });
    // On its own, a reading is a bare number. The object form that the list accepts fails here.
    expect_2xx_decoding<features::impact_sensor::ImpactSensorValue>({
        {"2", 0, "2.0"},
        {"{\"time\":1,\"value\":2}", kParseInvalid, "0.0"},
    });
    // Keys that are not integers, such as "x", are dropped, and the written text orders "10"
    // before "3". An array body still succeeds, leaving an empty map that writes as null.
    expect_2xx_decoding<std::map<int, features::impact_sensor::ImpactSensorValue>>({
        {"{\"3\":0.5,\"x\":1,\"10\":2}", 0, "{\"10\":2.0,\"3\":0.5}"},
        {"[1]", 0, "null"},
    });
    // A string or a number becomes the version text; an object fails, leaving the empty string.
    expect_2xx_decoding<robot_platforms::detail::objects::VelmarisTvqVersionInfo>({
        {"\"1.2.3\"", 0, "\"1.2.3\""},
        {"5", 0, "\"5\""},
        {"{}", kParseInvalid, "\"\""},
    });
    // Path points are arrays of two numbers, written back as doubles.
    expect_2xx_decoding<features::motion_planner::Path>({
        {"{\"path_points\":[[1,2]]}", 0, "{\"path_points\":[[1.0,2.0]]}"},
    });
    // Fields that are missing take their defaults, and the written startDate drops its seconds
    // (05:06:07 comes back as 05:06:00). An id given as a string fails the whole record, which
    // then writes all of its defaults.
    expect_2xx_decoding<robot_platforms::detail::objects::ScheduledTask>({
        {"{\"id\":3,\"startDate\":\"2021-03-04T05:06:07Z\",\"task\":\"sweep\"}", 0,
         "{\"enabled\":false,\"id\":3,\"maxWorkMinute\":0,\"repeat\":0,"
         "\"startDate\":\"2021-03-04T05:06:00Z\",\"task\":\"sweep\"}"},
        {"{\"id\":\"3\"}", kParseInvalid,
         "{\"enabled\":false,\"id\":0,\"maxWorkMinute\":0,\"repeat\":0,"
         "\"startDate\":\"0000-00-00T00:00:00Z\",\"task\":\"\"}"},
    });
}

// The map is packed with writeToStream into raw bytes, which then become a reply body exactly as
// written.
std::string map_package_body(const features::location_provider::Map& map) {
    robot_platforms::detail::objects::MapPackage package(
        map, features::location_provider::MapTypeBitmap8Bit,
        features::location_provider::MapKindExplorerMap, false);
    std::vector<unsigned char> bytes;
    system::serialization::BufferStreamAdaptor stream(&bytes);
    EXPECT_TRUE(package.writeToStream(stream));
    return std::string(bytes.begin(), bytes.end());
}

TEST(HttpsResponseHandlerTest, MapBodiesAreBinaryPackages) {
    // A whole package decodes to a non-null map. Unlike Pose, a Map under 404 is an error, not a
    // default.
    const std::string body = map_package_body(features::location_provider::BitmapMap::createMap());
    const RestOutcome<features::location_provider::Map> read =
        handle_reply<features::location_provider::Map>(reply("HTTP/1.1 200 OK", body));
    EXPECT_EQ(read.error.value(), 0);
    EXPECT_TRUE(read.value);

    // An empty body, JSON text and a package cut to six bytes must each fail and leave the map
    // null.
    for (const std::string& bad : {std::string(), std::string("{}"), body.substr(0, 6)}) {
        const RestOutcome<features::location_provider::Map> failed =
            handle_reply<features::location_provider::Map>(reply("HTTP/1.1 200 OK", bad));
        EXPECT_EQ(failed.error.value(), kParseInvalid);
        EXPECT_FALSE(failed.value);
    }
    EXPECT_EQ(
        handle_reply<features::location_provider::Map>(reply("HTTP/1.1 404", body)).error.value(),
        404);
}

// A body whose values would cost far more than its bytes is refused before it is parsed.
TEST(HttpsResponseHandlerTest, ABodyOfTooManyValuesIsRefusedUnparsed) {
    // The loop runs kMaxReplyValues + 1 times and a final 0 is then added, so the array holds
    // kMaxReplyValues + 2 values, enough to be over the limit.
    std::string many = "[";
    for (std::size_t i = 0; i <= kMaxReplyValues; ++i) {
        many += "0,";
    }
    many += "0]";
    EXPECT_EQ(handle_reply<std::vector<int>>(reply("HTTP/1.1 200 OK", many)).error.value(),
              kParseInvalid);
    // A short list under the limit still decodes in full.
    EXPECT_EQ(handle_reply<std::vector<int>>(reply("HTTP/1.1 200 OK", "[0,0]")).value.size(), 2u);
}

// What the completion throws is its own failure, not a reply that failed to decode.
TEST(HttpsResponseHandlerTest, ACompletionThatThrowsIsNotCalledAgainWithParseInvalid) {
    // The completion runs once and its exception leaves handle. It is not caught and turned into a
    // second call with kParseInvalid.
    int calls = 0;
    EXPECT_THROW(response_handler_<core::Pose>::handle(
                     [&](const boost::system::error_code&, const core::Pose&) {
                         ++calls;
                         throw std::runtime_error("caller failed");
                     },
                     boost::system::error_code(), VelmarisHttpsRequest("GET", "/api/core/pose"),
                     reply("HTTP/1.1 200 OK", "{\"x\":1}")),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vexa::robot_platforms::https_handle::detail
