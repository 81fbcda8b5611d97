// The string utilities: predicates, white space, decimal and UUID text, trimming, replacing and
// removing, integer parsing and hexadecimal decoding.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/util/string_utils.h"

namespace vexa::system::util::test::string_cases {

namespace util = vexa::system::util;

// Fourteen hex digits decode in pairs into seven bytes; the second check shows the result also
// compares equal to a plain string literal.
TEST(hexStringToString, valid_hex_string) {
    std::string hexStr = "4b6573746f7661";
    ASSERT_EQ(util::hexStringToString(hexStr), std::string("Kestova"));
    ASSERT_EQ(util::hexStringToString(hexStr), "Kestova");
}

// A character outside the hex digits makes the whole decode yield an empty string, not a partial
// one.
TEST(hexStringToString, invalid_hex_string) {
    std::string hexStr = "GH";
    ASSERT_EQ(util::hexStringToString(hexStr), std::string());
}

// An odd digit count, here one, cannot form a byte, so the result is expected to be empty.
TEST(hexStringToString, one_byte_hex_string) {
    std::string hexStr = "4";
    ASSERT_EQ(util::hexStringToString(hexStr), std::string());
}

// 0x7fffffff is the largest 32-bit signed value, 2147483647; -1 checks that the sign is written.
TEST(string_utils, to_string_int32) {
    ASSERT_EQ(util::to_string((std::int32_t)0), "0");
    ASSERT_EQ(util::to_string((std::int32_t)-1), "-1");
    ASSERT_EQ(util::to_string((std::int32_t)0x7fffffff), "2147483647");
}

// The same values as the int32 case, so both widths are expected to format them identically.
TEST(string_utils, to_string_int64) {
    ASSERT_EQ(util::to_string((std::int64_t)0), "0");
    ASSERT_EQ(util::to_string((std::int64_t)-1), "-1");
    ASSERT_EQ(util::to_string((std::int64_t)0x7fffffff), "2147483647");
}

// -1 has no unsigned form, so the unsigned overloads are checked at 0 and the 32-bit signed
// maximum only.
TEST(string_utils, to_string_uint32) {
    ASSERT_EQ(util::to_string((std::uint32_t)0), "0");
    ASSERT_EQ(util::to_string((std::uint32_t)0x7fffffff), "2147483647");
}

TEST(string_utils, to_string_uint64) {
    ASSERT_EQ(util::to_string((std::uint64_t)0), "0");
    ASSERT_EQ(util::to_string((std::uint64_t)0x7fffffff), "2147483647");
}

// The bytes come out in order, two hex digits each, with hyphens after bytes 4, 6, 8 and 10
// (8-4-4-4-12 digits); true asks for upper-case digits, false for lower case.
TEST(string_utils, to_uuid_string) {
    unsigned char buff[16] = {};
    ASSERT_EQ(util::to_uuid_string(buff, false), "00000000-0000-0000-0000-000000000000");
    // Byte i holds i, so the expected text reads 00, 01 up to 0F and any reordering of bytes
    // shows.
    for (int i = 0; i < 16; ++i) {
        buff[i] = static_cast<unsigned char>(i);
    }
    ASSERT_EQ(util::to_uuid_string(buff, true), "00010203-0405-0607-0809-0A0B0C0D0E0F");
    ASSERT_EQ(util::to_uuid_string(buff, false), "00010203-0405-0607-0809-0a0b0c0d0e0f");
    // All bytes at 0xFF check that the top of the byte range prints as two digits each.
    unsigned char buff2[16];
    for (int i = 0; i < 16; ++i) {
        buff2[i] = 0xFF;
    }
    ASSERT_EQ(util::to_uuid_string(buff2, false), "ffffffff-ffff-ffff-ffff-ffffffffffff");
}

TEST(string_utils, try_parse_uuid) {
    // Every successful parse below is expected to give byte i equal to i; data is cleared before
    // each parse so each check sees only that parse's bytes.
    std::string s;
    std::vector<unsigned char> data;

    s = "00010203-0405-0607-0809-0A0B0C0D0E0F";
    ASSERT_TRUE(util::try_parse_uuid(s, data));
    for (std::uint64_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    // Without hyphens the 32 digits are expected to give the same 16 bytes as the hyphenated form.
    s = "000102030405060708090A0B0C0D0E0F";
    data.clear();
    ASSERT_TRUE(util::try_parse_uuid(s, data));
    for (std::uint64_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    // Lower-case digits are accepted as well as upper case.
    s = "00010203-0405-0607-0809-0a0b0c0d0e0f";
    data.clear();
    ASSERT_TRUE(util::try_parse_uuid(s, data));
    for (std::uint64_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    s = "000102030405060708090a0b0c0d0e0f";
    data.clear();
    ASSERT_TRUE(util::try_parse_uuid(s, data));
    for (std::uint64_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    // The first four bytes become 0xFF and the rest stay 4 to 15, so a high value in the first
    // group is checked.
    s = "FFFFFFFF-0405-0607-0809-0a0b0c0d0e0f";
    data.clear();
    ASSERT_TRUE(util::try_parse_uuid(s, data));
    for (std::uint64_t i = 0; i < 4; ++i) {
        ASSERT_EQ(data[i], 0xFF);
    }
    for (std::uint64_t i = 4; i < data.size(); ++i) {
        ASSERT_EQ(data[i], i);
    }

    // The length and hyphens are right, but 's' and 'g' are not hex digits, so the parse must
    // fail.
    s = "00010203-0405-0607-0809-0a0b0c0d0esg";
    data.clear();
    ASSERT_FALSE(util::try_parse_uuid(s, data));

    // Only 26 digits, 13 bytes, so a short text is refused.
    s = "00010203-0405-0607-0809-0a0b0c";
    data.clear();
    ASSERT_FALSE(util::try_parse_uuid(s, data));
}

// Spaces, \n and \r count as white space; text of white space only trims to empty, and inner or
// trailing spaces stay.
TEST(string_utils, trim_left) {
    ASSERT_EQ(util::trim_left(""), "");
    ASSERT_EQ(util::trim_left("  \n\r "), "");
    ASSERT_EQ(util::trim_left("  \n\r n"), "n");
    ASSERT_EQ(util::trim_left("  \n\r n s t  "), "n s t  ");
}

// Only the end is stripped, so the leading white space survives.
TEST(string_utils, trim_right) {
    ASSERT_EQ(util::trim_right(""), "");
    ASSERT_EQ(util::trim_right("  \n\r "), "");
    ASSERT_EQ(util::trim_right("  \n\r n"), "  \n\r n");
    ASSERT_EQ(util::trim_right("  \n\r n s t  "), "  \n\r n s t");
}

// trim is expected to equal trim_left and trim_right applied together.
TEST(string_utils, trim) {
    ASSERT_EQ(util::trim(""), "");
    ASSERT_EQ(util::trim("  \n\r "), "");
    ASSERT_EQ(util::trim("  \n\r n"), "n");
    ASSERT_EQ(util::trim("  \n\r n s t  "), "n s t");
}

TEST(string_utils, replace_str_str) {
    const char* srcString = "hello, world, this is Vomy Pardu";
    // An empty search text leaves the source unchanged.
    ASSERT_EQ(util::replace(srcString, "", ""), srcString);
    // Every occurrence is replaced, including the one inside "this", giving "thwas was".
    ASSERT_EQ(util::replace(srcString, "is", "was"), "hello, world, thwas was Vomy Pardu");
    ASSERT_EQ(util::replace("", "is", ""), "");
    // Replacing with empty text removes both occurrences and leaves two adjacent spaces.
    ASSERT_EQ(util::replace(srcString, "is", ""), "hello, world, th  Vomy Pardu");
}

TEST(string_utils, replace_char_str) {
    const char* srcString = "hello, world, this is Vomy Pardu";
    ASSERT_EQ(util::replace(srcString, 'A', ""), srcString);
    ASSERT_EQ(util::replace(srcString, 'o', "O"), "hellO, wOrld, this is VOmy Pardu");
    ASSERT_EQ(util::replace(srcString, ' ', ""), "hello,world,thisisVomyPardu");
    // Each 'l' grows to two characters, so "hello" becomes "heLLLLo".
    ASSERT_EQ(util::replace(srcString, 'l', "LL"), "heLLLLo, worLLd, this is Vomy Pardu");
}

TEST(string_utils, replace_char_char) {
    const char* srcString = "hello, world, this is Vomy Pardu";
    ASSERT_EQ(util::replace(srcString, 'A', 'a'), srcString);
    ASSERT_EQ(util::replace(srcString, 'o', 'O'), "hellO, wOrld, this is VOmy Pardu");
    ASSERT_EQ(util::replace(srcString, ' ', '\t'), "hello,\tworld,\tthis\tis\tVomy\tPardu");
}

TEST(string_utils, remove_str) {
    const char* srcString = "hello, world, this is Vomy Pardu";
    // An empty or absent pattern returns the source unchanged; "Hello" shows that matching is
    // case-sensitive.
    ASSERT_EQ(util::remove(srcString, ""), srcString);
    ASSERT_EQ(util::remove(srcString, "Hello"), srcString);
    ASSERT_EQ(util::remove(srcString, " "), "hello,world,thisisVomyPardu");
    ASSERT_EQ(util::remove(srcString, "is"), "hello, world, th  Vomy Pardu");
}

TEST(string_utils, remove_char) {
    const char* srcString = "hello, world, this is Vomy Pardu";
    // An absent character leaves the source unchanged; removing ' ' drops all five spaces.
    ASSERT_EQ(util::remove(srcString, 'A'), srcString);
    ASSERT_EQ(util::remove(srcString, ' '), "hello,world,thisisVomyPardu");
    // "i" is a string literal, so this calls the string overload of remove.
    ASSERT_EQ(util::remove(srcString, "i"), "hello, world, ths s Vomy Pardu");
}

TEST(string_utils, is_whitespace) {
    // The empty string counts as white space, and tab is accepted along with space, \r and \n.
    ASSERT_TRUE(util::is_whitespace(""));
    ASSERT_TRUE(util::is_whitespace(" \r\n \t"));
    ASSERT_FALSE(util::is_whitespace(" He"));
}

TEST(string_utils, starts_with_str) {
    // Every text starts with the empty prefix, the empty text included, but the empty text starts
    // with no non-empty one.
    ASSERT_TRUE(util::starts_with("", ""));
    ASSERT_TRUE(util::starts_with("hello", ""));
    ASSERT_TRUE(util::starts_with("hello", "he"));
    ASSERT_FALSE(util::starts_with("hello", "ll"));
    ASSERT_FALSE(util::starts_with("", "he"));
}

TEST(string_utils, starts_with_char) {
    // The empty string has no first character, so the result is false; the comparison is
    // case-sensitive.
    ASSERT_FALSE(util::starts_with("", 'c'));
    ASSERT_FALSE(util::starts_with("hello", 'H'));
    ASSERT_TRUE(util::starts_with("hello", 'h'));
}

TEST(string_utils, ends_with_str) {
    // The same empty-string rules as for starts_with hold at the end.
    ASSERT_TRUE(util::ends_with("", ""));
    ASSERT_TRUE(util::ends_with("hello", ""));
    ASSERT_TRUE(util::ends_with("hello", "lo"));
    ASSERT_FALSE(util::ends_with("hello", "ll"));
    ASSERT_FALSE(util::ends_with("", "he"));
}

TEST(string_utils, ends_with_char) {
    ASSERT_FALSE(util::ends_with("", 'c'));
    ASSERT_FALSE(util::ends_with("hello", 'H'));
    ASSERT_TRUE(util::ends_with("hello", 'o'));
}

TEST(string_utils, contains_str) {
    // The empty needle is found in any text; "ol" checks that the letters must be adjacent and in
    // order.
    ASSERT_TRUE(util::contains("", ""));
    ASSERT_TRUE(util::contains("hello", ""));
    ASSERT_TRUE(util::contains("hello", "ll"));
    ASSERT_FALSE(util::contains("hello", "ol"));
    ASSERT_FALSE(util::contains("", "he"));
}

TEST(string_utils, contains_char) {
    ASSERT_FALSE(util::contains("", 'c'));
    ASSERT_FALSE(util::contains("hello", 'H'));
    ASSERT_TRUE(util::contains("hello", 'l'));
}

// The third argument is the number base.
TEST(string_utils, try_parse) {
    std::string str;
    long long vll = 0;
    long vl = 0;

    // Seventeen digits exceed the 32-bit range, so the long long result must hold the full value.
    str = "12345678901234567";
    vll = 0;
    ASSERT_TRUE(util::try_parse(str, vll, 10));
    ASSERT_EQ(vll, 12345678901234567);

    str = "00";
    vll = 0;
    ASSERT_TRUE(util::try_parse(str, vll, 10));
    ASSERT_EQ(vll, 0);

    str = "-12345678901234567";
    vll = 0;
    ASSERT_TRUE(util::try_parse(str, vll, 10));
    ASSERT_EQ(vll, -12345678901234567);

    // 9223372036854775807 is the largest 64-bit signed value; parsing it exactly shows that the
    // edge does not count as overflow.
    str = "9223372036854775807";
    vll = 0;
    ASSERT_TRUE(util::try_parse(str, vll, 10));
    ASSERT_EQ(vll, (9223372036854775807L));

    vl = 0;
    ASSERT_TRUE(util::try_parse(str, vl, 10));
    ASSERT_EQ(vl, (long)9223372036854775807);

    // In base 16, ABCDEF is 10·16^5 + 11·16^4 + 12·16^3 + 13·16^2 + 14·16 + 15 = 11259375.
    str = "ABCDEF";
    vl = 0;
    ASSERT_TRUE(util::try_parse(str, vl, 16));
    ASSERT_EQ(vl, 11259375);
}

}  // namespace vexa::system::util::test::string_cases
