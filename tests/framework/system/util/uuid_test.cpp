/*
 * Checks that the text form has 36 lowercase hex characters with dashes at 8, 13, 18 and 23, a '4'
 * at 14 and one of 8, 9, a, b at 19, and that 1000 generated UUIDs report the random-number
 * version and the RFC 4122 variant with no repeats.
 */
#include "system/util/uuid.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

TEST(UuidTest, TextHasTheVersionFourShape) {
    std::string text = generateUuidString();

    ASSERT_EQ(text.size(), 36u) << text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(text[i], '-') << text;
        } else {
            EXPECT_NE(std::string("0123456789abcdef").find(text[i]), std::string::npos) << text;
        }
    }
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
}

TEST(UuidTest, UuidsCarryVersionAndVariantAndDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        boost::uuids::uuid uuid = generateUuid();
        ASSERT_EQ(uuid.version(), boost::uuids::uuid::version_random_number_based);
        ASSERT_EQ(uuid.variant(), boost::uuids::uuid::variant_rfc_4122);
        // The 16 raw bytes become the set key, so the set's size counts distinct UUIDs.
        seen.insert(std::string(uuid.begin(), uuid.end()));
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace vexa::system::util
