/*
 * Checks the JSON forms of the user-defined object request and response. The payload is written as
 * the byte-vector serializer's string, and the response adds an integer "result". A payload that
 * is missing or not a string is rejected with std::invalid_argument by both readers.
 */
#include "vexa/robot_platforms/objects/user_defined_object_json.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/json_form.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::robot_platforms::objects {
namespace {

using vexa::test::expectJsonForm;
using vexa::test::expectJsonReadsAs;
using vexa::test::expectJsonRejected;

TEST(UserDefinedObjectJsonTest, PayloadTravelsAsAByteVectorString) {
    const std::vector<std::uint8_t> bytes = {1, 2, 2, 2, 2, 9};
    const std::string encoded =
        system::serialization::json::Serializer<std::vector<std::uint8_t>>::serialize(bytes)
            .asString();

    RequestUserDefinedObject request;
    request.payload = bytes;
    expectJsonForm(request, R"({"payload": ")" + encoded + R"("})");

    ResponseUserDefinedObject response;
    response.payload = bytes;
    response.result = -2;
    expectJsonForm(response, R"({"payload": ")" + encoded + R"(", "result": -2})");
    // A missing "result" reads as 0.
    expectJsonReadsAs<ResponseUserDefinedObject>(
        R"({"payload": ")" + encoded + R"("})",
        R"({"payload": ")" + encoded + R"(", "result": 0})");

    // Empty payloads are written as an empty string, not left out.
    expectJsonForm(RequestUserDefinedObject(), R"({"payload": ""})");
    expectJsonForm(ResponseUserDefinedObject(), R"({"payload": "", "result": 0})");
}

TEST(UserDefinedObjectJsonTest, PayloadMustBeAString) {
    for (const char* bad :
         {R"({"result": 1})", R"({"payload": 5, "result": 1})", R"({"payload": null})"}) {
        SCOPED_TRACE(bad);
        expectJsonRejected<ResponseUserDefinedObject, std::invalid_argument>(bad);
        expectJsonRejected<RequestUserDefinedObject, std::invalid_argument>(bad);
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
