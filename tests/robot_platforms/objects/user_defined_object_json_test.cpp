#include "vexa/robot_platforms/objects/user_defined_object_json.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "robot_platforms/json_form_rows.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::robot_platforms::objects {
namespace {

using test::expectJsonForm;
using test::readJson;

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
    EXPECT_EQ(readJson<ResponseUserDefinedObject>(R"({"payload": ")" + encoded + R"("})").payload,
              bytes);

    expectJsonForm(RequestUserDefinedObject(), R"({"payload": ""})");
    expectJsonForm(ResponseUserDefinedObject(), R"({"payload": "", "result": 0})");
}

TEST(UserDefinedObjectJsonTest, PayloadMustBeAString) {
    for (const char* bad :
         {R"({"result": 1})", R"({"payload": 5, "result": 1})", R"({"payload": null})"}) {
        EXPECT_THROW(readJson<ResponseUserDefinedObject>(bad), std::invalid_argument) << bad;
        EXPECT_THROW(readJson<RequestUserDefinedObject>(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::objects
