/*
 * Checks the velmaris error category: its name, that it is one object, and the message for each
 * code value. Values 1 to 7 have their own texts; any other value, zero and negatives included,
 * reads "Unknown". It also checks that an enumerator converts to a boost error_code of this
 * category.
 */
#include "vexa/robot_platforms/velmaris/error_code.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::velmaris {
namespace {

TEST(VelmarisErrorCategoryTest, NamesItselfAndGivesTheKnownTexts) {
    EXPECT_STREQ(error_category().name(), "velmaris");
    // Comparing addresses shows each call returns the same category object.
    EXPECT_EQ(&error_category(), &error_category());

    const struct {
        int value;
        const char* text;
    } cases[] = {{1, "Request timeout"},
                 {2, "Already connected"},
                 {3, "Connection Lost"},
                 {4, "Unauthorized Request"},
                 {5, "Request Timeout"},
                 {6, "Path Find Fail"},
                 {7, "Unsupported Command"},
                 {0, "Unknown"},
                 {8, "Unknown"},
                 {9, "Unknown"},
                 {12, "Unknown"},
                 {400, "Unknown"},
                 {504, "Unknown"},
                 {-1, "Unknown"}};
    for (const auto& c : cases) {
        // Streaming the value names the failing row in the report.
        EXPECT_EQ(error_category().message(c.value), c.text) << c.value;
    }
}

TEST(VelmarisErrorCategoryTest, EnumeratorsConvertToCodesOfTheCategory) {
    // This copy-initialization compiles only if boost accepts the enumerator as an error code
    // enum.
    const boost::system::error_code ec = path_find_fail;
    EXPECT_EQ(ec.value(), 6);
    EXPECT_EQ(ec.category(), error_category());
    EXPECT_EQ(ec.message(), "Path Find Fail");
}

}  // namespace
}  // namespace vexa::robot_platforms::velmaris
