// The form-table helper itself: what it lets through and what it reports.
#include "support/json_form.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/location_json.h"
#include "core/rectangle_json.h"

namespace vexa::test {
namespace {

using vexa::core::Location;
using IntRectangle = vexa::core::detail::_Rectangle<Eigen::Vector2i>;

TEST(JsonFormHelperTest, IgnoresKeyOrderSpacingAndIntegerSignedness) {
    // Key order and spacing in the expected text are ignored, and the y of -2 must appear as the
    // real -2.0.
    expectJsonForm(Location(1.5, -2, 0.25), R"({ "z": 0.25, "y": -2.0, "x": 1.5 })");
    // The writer stores signed integers; the reader of the text makes the same numbers unsigned.
    expectJsonForm(IntRectangle(1, 2, 3, 4), R"({"x":1,"y":2,"width":3,"height":4})");
}

TEST(JsonFormHelperTest, ReportsBothTextsWhenTheyDiffer) {
    // Only z differs, so the check fails, and its message must quote both texts, the written one
    // under a padded label, and name the type.
    const ::testing::AssertionResult result =
        writesJson(Location(1, 2, 3), R"({"x":1.0,"y":2.0,"z":4.0})");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find(R"(expected: {"x":1.0,"y":2.0,"z":4.0})"), std::string::npos) << message;
    EXPECT_NE(message.find(R"(written:  {"x":1.0,"y":2.0,"z":3.0})"), std::string::npos) << message;
    EXPECT_NE(message.find("vexa::core::Location"), std::string::npos) << message;
}

TEST(JsonFormHelperTest, RealsAndIntegersDiffer) {
    // Location writes reals, so integer literals fail; for IntRectangle a real x fails the same
    // way.
    EXPECT_FALSE(writesJson(Location(1, 2, 3), R"({"x":1,"y":2,"z":3})"));
    EXPECT_FALSE(writesJson(IntRectangle(1, 2, 3, 4), R"({"x":1.0,"y":2,"width":3,"height":4})"));
}

TEST(JsonFormHelperTest, ReadFailuresAndBadTextsAreReported) {
    // Reading fails for a non-object and for text that does not parse, and a bad expected text
    // fails the write check too.
    EXPECT_FALSE(readsJsonAs<Location>("5", "null"));
    EXPECT_FALSE(readsJsonAs<Location>("{", "null"));
    EXPECT_FALSE(writesJson(Location(), "{"));
    expectJsonRejected<Location, Json::LogicError>("5", "requires objectValue or nullValue");
    // The extra parentheses keep the template's comma out of the macro's arguments; the check
    // fails because the reader throws Json::LogicError, not std::invalid_argument.
    EXPECT_FALSE((rejectsJson<Location, std::invalid_argument>("5")));
    EXPECT_FALSE(rejectsJson<Location>("{}"));
    EXPECT_FALSE(rejectsJson<Location>("5", "some other message"));
}

}  // namespace
}  // namespace vexa::test
