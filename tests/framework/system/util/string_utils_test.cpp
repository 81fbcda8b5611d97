/*
 * Table-driven checks of the string helpers: number formatting and parsing, hex and uuid text,
 * trimming, searching, replacing, splitting, joining, case changes, and UTF-8 and locale
 * conversions. Most tests loop over a local array of cases and tag each failure with its input, so
 * a new case is one more row. Several tests seed outputs with a sentinel such as -99, 0xEE or
 * "stale", to show whether a call writes its output on failure, leaves it alone or replaces it.
 */
#include "system/util/string_utils.h"

#include <climits>
#include <cstdlib>
#include <limits>
#include <new>

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

const std::string kSentence = "hello, world, this is Vomy Pardu";

// Integers print in full at their type's extremes, and both double and float print with six
// decimals, as printf's %f does.
TEST(StringUtilsTest, NumbersFormatWithTheCLibraryPatterns) {
    EXPECT_EQ(to_string(INT_MIN), "-2147483648");
    EXPECT_EQ(to_string(static_cast<long>(LLONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(to_string(UINT_MAX), "4294967295");
    EXPECT_EQ(to_string(static_cast<unsigned long>(ULLONG_MAX)), "18446744073709551615");
    EXPECT_EQ(to_string(-1.5), "-1.500000");
    EXPECT_EQ(to_string(0.25f), "0.250000");
}

// 1e70 printed in fixed notation has a 71-digit integer part; parsing it back must give the same
// double, so no digit may be cut.
TEST(StringUtilsTest, HugeDoubleKeepsAllItsDigits) {
    const double huge = 1e70;
    std::string text = to_string(huge);
    double back = 0;
    ASSERT_TRUE(try_parse(text, back)) << text;
    EXPECT_EQ(back, huge);
}

TEST(StringUtilsTest, TryParseSignedTable) {
    struct Case {
        const char* text;
        int base;
        bool ok;
        long long value;
    };
    // Empty text succeeds as 0, leading blanks are skipped but trailing ones fail, trailing junk
    // fails yet still leaves the parsed prefix in value (12 for "12x"), and out-of-range text
    // clamps to LLONG_MAX or LLONG_MIN while still reporting success.
    const Case cases[] = {
        {"", 10, true, 0},
        {" 12", 10, true, 12},
        {"12 ", 10, false, 12},
        {"+7", 10, true, 7},
        {"-12345678901234567", 10, true, -12345678901234567LL},
        {"00", 10, true, 0},
        {"ABCDEF", 16, true, 0xABCDEF},
        {"12x", 10, false, 12},
        {"99999999999999999999", 10, true, LLONG_MAX},
        {"-99999999999999999999", 10, true, LLONG_MIN},
    };
    for (const Case& c : cases) {
        // No row expects -99, so every row shows that value was written, on failure as well as
        // success.
        long long value = -99;
        EXPECT_EQ(try_parse(c.text, value, c.base), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(StringUtilsTest, TryParseNarrowFormsWriteOnlyOnSuccess) {
    // Unlike the long long form, the int and long forms leave their output untouched when parsing
    // fails.
    int i = -99;
    long l = -99;
    EXPECT_FALSE(try_parse("12 ", i, 10));
    EXPECT_FALSE(try_parse("12 ", l, 10));
    EXPECT_EQ(i, -99);
    EXPECT_EQ(l, -99);

    // The largest 64-bit value must come through unclamped, so this test expects long to be 64
    // bits wide.
    ASSERT_TRUE(try_parse("9223372036854775807", l, 10));
    EXPECT_EQ(l, LONG_MAX);
}

TEST(StringUtilsTest, TryParseIntKeepsTheLow32Bits) {
    int value = 0;
    // The int form keeps the low 32 bits of the wider result: 4294967297 is 2^32 + 1, leaving 1,
    // and 2147483648 is 2^31, which becomes INT_MIN.
    ASSERT_TRUE(try_parse("4294967297", value, 10));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(try_parse("2147483648", value, 10));
    EXPECT_EQ(value, INT_MIN);
}

TEST(StringUtilsTest, TryParseUnsignedAndFloatingAlwaysWrite) {
    unsigned long u = 0;
    // A minus sign on unsigned text wraps rather than failing: -1 becomes ULONG_MAX.
    EXPECT_TRUE(try_parse("-1", u, 10));
    EXPECT_EQ(u, ULONG_MAX);
    // Trailing text fails, yet the prefix 5 is still written; floating forms behave the same way,
    // leaving 2.5 after "2.5x".
    EXPECT_FALSE(try_parse("5 ", u, 10));
    EXPECT_EQ(u, 5u);

    double d = 0;
    float f = 0;
    EXPECT_TRUE(try_parse(" 1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(try_parse("2.5x", f));
    EXPECT_EQ(f, 2.5f);
}

TEST(StringUtilsTest, TryParseWithAnInvalidBaseFailsCleanly) {
    long long value = 0;
    // Base 1 is not a usable base, so the call must report false instead of throwing.
    EXPECT_FALSE(try_parse("12", value, 1));
}

TEST(StringUtilsTest, HexText) {
    const unsigned char bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
    EXPECT_EQ(to_hex_string(bytes, 4, true), "007FABFF");
    EXPECT_EQ(to_hex_string(bytes, 4, false), "007fabff");
    EXPECT_EQ(to_hex_string(nullptr, 0, true), "");
    // Bytes above 0x7F must come out as two digits, so a char holding 0xF0 gives "f0"; this helper
    // writes lower case.
    EXPECT_EQ(stringToHexString(std::string("K\xF0", 2)), "4bf0");
}

TEST(StringUtilsTest, HexTextTooLongForAStringIsReportedAsBadAlloc) {
    const unsigned char byte = 0;
    // Thrown before any byte is read, so one real byte stands for the whole claimed length.
    for (size_t length : {std::string().max_size() / 2 + 1, std::numeric_limits<size_t>::max()}) {
        // Each byte needs two characters, so a length of half of max_size plus one already cannot
        // fit, and SIZE_MAX would overflow when doubled; both must raise bad_alloc.
        EXPECT_THROW(to_hex_string(&byte, length, true), std::bad_alloc) << length;
    }
}

TEST(StringUtilsTest, HexStringToStringTable) {
    struct Case {
        std::string hex;
        std::string bytes;
    };
    // An odd length, any non-hex digit or a blank gives an empty result rather than a partial one;
    // digits of either case decode.
    const Case cases[] = {
        {"0A1b", "\x0A\x1B"},
        {"4b6573746f7661", "Kestova"},
        {"", ""},
        {"0A1", ""},
        {"0G", ""},
        {"GH", ""},
        {" A", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexStringToString(c.hex), c.bytes) << c.hex;
    }
}

TEST(StringUtilsTest, UuidTextRoundTrips) {
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    // Dashes follow bytes 4, 6, 8 and 10, in the 8-4-4-4-12 layout, and the flag picks the case of
    // the letters.
    EXPECT_EQ(to_uuid_string(bytes, true), "00010203-0405-0607-0809-0A0B0C0D0E0F");
    EXPECT_EQ(to_uuid_string(bytes, false), "00010203-0405-0607-0809-0a0b0c0d0e0f");

    const std::vector<unsigned char> expected(bytes, bytes + 16);
    // Dashes are skipped wherever they stand in these inputs, doubled or at the ends, and digits
    // of either case are taken.
    for (const char* text :
         {"00010203-0405-0607-0809-0A0B0C0D0E0F", "000102030405060708090a0b0c0d0e0f",
          "-0001020304050607-08090A0B0C0D0E0F--"}) {
        std::vector<unsigned char> parsed;
        EXPECT_TRUE(try_parse_uuid(text, parsed)) << text;
        EXPECT_EQ(parsed, expected) << text;
    }
}

TEST(StringUtilsTest, UuidParseFailures) {
    std::vector<unsigned char> parsed(3, 0xEE);
    // Too few digits fail with the output untouched, so the three 0xEE bytes remain.
    EXPECT_FALSE(try_parse_uuid("00010203-0405-0607-0809-0a0b0c", parsed));
    EXPECT_EQ(parsed, std::vector<unsigned char>(3, 0xEE));

    // A bad pair stops the loop; the bytes before it are already written.
    EXPECT_FALSE(try_parse_uuid("FFFFFFFF-0405-0607-0809-0a0b0c0d0esg", parsed));
    ASSERT_EQ(parsed.size(), 16u);
    EXPECT_EQ(parsed[0], 0xFF);
    EXPECT_EQ(parsed[14], 0x0E);

    // Pairs must be two hexadecimal digits; blanks and signs are no part of a uuid.
    for (const char* text : {"+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", " f f f f f f f f f f f f f f f f",
                             "0\f0102030405060708090a0b0c0d0e0f"}) {
        // Each text is 32 characters long, as many as an undashed uuid, so only the check on each
        // pair can reject them.
        EXPECT_FALSE(try_parse_uuid(text, parsed)) << text;
    }
}

TEST(StringUtilsTest, TrimTable) {
    struct Case {
        std::string text, left, right, both;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"  \n\r ", "", "", ""},
        {"\t x \n", "x \n", "\t x", "x"},
        {"  \n\r n s t  ", "n s t  ", "  \n\r n s t", "n s t"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_left(c.text), c.left) << c.text;
        EXPECT_EQ(trim_right(c.text), c.right) << c.text;
        EXPECT_EQ(trim(c.text), c.both) << c.text;
    }
    // An empty string counts as all whitespace.
    EXPECT_TRUE(is_whitespace(""));
    EXPECT_TRUE(is_whitespace(" \r\n \t"));
    EXPECT_FALSE(is_whitespace(" He"));
}

TEST(StringUtilsTest, PrefixSuffixAndContainsTable) {
    struct Case {
        std::string s, t;
        bool starts, ends, has;
    };
    // An empty needle matches at start, end and anywhere, even in an empty string; the char forms
    // are false on an empty string and matching is case-sensitive.
    const Case cases[] = {
        {"", "", true, true, true},           {"hello", "", true, true, true},
        {"hello", "he", true, false, true},   {"hello", "lo", false, true, true},
        {"hello", "ll", false, false, true},  {"", "he", false, false, false},
        {"he", "hello", false, false, false}, {"hello", "ol", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starts_with(c.s, c.t), c.starts) << c.s << "/" << c.t;
        EXPECT_EQ(ends_with(c.s, c.t), c.ends) << c.s << "/" << c.t;
        EXPECT_EQ(contains(c.s, c.t), c.has) << c.s << "/" << c.t;
    }
    EXPECT_FALSE(starts_with("", 'c'));
    EXPECT_FALSE(ends_with("", 'c'));
    EXPECT_FALSE(contains("", 'c'));
    EXPECT_FALSE(starts_with("hello", 'H'));
    EXPECT_TRUE(starts_with("hello", 'h'));
    EXPECT_TRUE(ends_with("hello", 'o'));
    EXPECT_TRUE(contains("hello", 'l'));
}

TEST(StringUtilsTest, FindTable) {
    const size_t npos = std::string::npos;
    struct Case {
        std::string s, t;
        size_t pos, expected;
    };
    // Unlike std::string::find, an empty needle gives npos instead of pos; a start at or past the
    // end, as 3 or 9 in "abc", also gives npos, and "aaab" finds "aab" at 1 after the match at 0
    // breaks.
    const Case cases[] = {
        {"aaab", "aab", 0, 1},  {"abab", "ab", 1, 2},   {"abab", "b", 2, 3},
        {"abc", "", 0, npos},   {"ab", "abc", 0, npos}, {"abc", "c", 3, npos},
        {"abc", "bc", 9, npos}, {"abcab", "ca", 0, 2},  {"abcab", "cb", 0, npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::find(c.s, c.t, c.pos), c.expected) << c.s << "/" << c.t << "@" << c.pos;
    }
    EXPECT_EQ(util::find("abcb", 'b', 2), 3u);
    EXPECT_EQ(util::find("abc", 'x', 0), npos);
}

TEST(StringUtilsTest, ReplaceStringTable) {
    struct Case {
        std::string s, from, to, expected;
    };
    // Matches are replaced left to right without overlap: "aaaa" with "aa" gives "bb", and "aaab"
    // finds "aab" at 1, giving "ax". An empty pattern changes nothing.
    const Case cases[] = {
        {"aaab", "aab", "x", "ax"},
        {"aaaa", "aa", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},
        {"", "is", "", ""},
        {kSentence, "is", "was", "hello, world, thwas was Vomy Pardu"},
        {kSentence, "is", "", "hello, world, th  Vomy Pardu"},
        {kSentence, "Hello", "", kSentence},
        {kSentence, "i", "", "hello, world, ths s Vomy Pardu"},
        {"a.b.c", ".", "::", "a::b::c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::replace(c.s, c.from, c.to), c.expected) << c.s << "/" << c.from;
    }
}

TEST(StringUtilsTest, ReplaceAndRemoveCharacters) {
    EXPECT_EQ(util::replace(kSentence, 'A', ""), kSentence);
    // Each of the three l's becomes LL once, giving six L's, so inserted text is never searched
    // again.
    EXPECT_EQ(util::replace(kSentence, 'l', "LL"), "heLLLLo, worLLd, this is Vomy Pardu");
    EXPECT_EQ(util::replace(kSentence, 'o', "O"), "hellO, wOrld, this is VOmy Pardu");
    EXPECT_EQ(util::replace(kSentence, ' ', '\t'), "hello,\tworld,\tthis\tis\tVomy\tPardu");
    EXPECT_EQ(util::replace("", 'a', "xyz"), "");
    EXPECT_EQ(util::remove(kSentence, ' '), "hello,world,thisisVomyPardu");
    EXPECT_EQ(util::remove(kSentence, 'A'), kSentence);
    // Removing a string acts like replacing it with nothing, leaving two spaces where "is" stood.
    EXPECT_EQ(util::remove(kSentence, "is"), "hello, world, th  Vomy Pardu");
}

TEST(StringUtilsTest, SplitTable) {
    using List = std::vector<std::string>;
    struct Case {
        std::string s;
        size_t maxCount;
        bool merge;
        List expected;
    };
    // A trailing separator adds no empty part, but a leading one does, and "," alone gives one
    // empty part. Merge drops empty parts between separators. maxCount caps the number of parts,
    // the last keeping the rest of the text; 0 means no cap, and 1 returns the whole string. With
    // merge, ",," counts as one separator before the cap applies.
    const Case cases[] = {
        {"", 0, false, {}},
        {"a,b,", 0, false, {"a", "b"}},
        {"a,,b", 0, false, {"a", "", "b"}},
        {"a,,b", 0, true, {"a", "b"}},
        {",a", 0, false, {"", "a"}},
        {",", 0, false, {""}},
        {"a,,,", 0, true, {"a"}},
        {"abc", 0, false, {"abc"}},
        {"a,b,c", 2, false, {"a", "b,c"}},
        {"a,b,c", 1, false, {"a,b,c"}},
        {"a,,b,c", 2, true, {"a", "b,c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split(c.s, ',', c.maxCount, c.merge), c.expected)
            << c.s << " max " << c.maxCount << " merge " << c.merge;
    }
    // split_trim also strips blanks and tabs around each part.
    EXPECT_EQ(split_trim(" a , b ,\tc ", ',', 0, false), (List{"a", "b", "c"}));
}

TEST(StringUtilsTest, JoinAndRepeat) {
    const std::vector<std::string> parts = {"a", "", "bc"};
    // The part lengths 1 + 0 + 2 give 3, plus two separators of length 2, giving 7; an empty list
    // gives 0, not a negative separator count.
    EXPECT_EQ(joined_string_size_(parts, 2), 7u);
    EXPECT_EQ(joined_string_size_({}, 2), 0u);
    EXPECT_EQ(join(parts), "abc");
    EXPECT_EQ(join(parts, ','), "a,,bc");
    EXPECT_EQ(join(parts, ", "), "a, , bc");
    EXPECT_EQ(join({}, ", "), "");
    EXPECT_EQ(join({"x"}, ", "), "x");

    // Repetition works with the count on either side, and a zero or negative count yields an empty
    // string.
    EXPECT_EQ(std::string("ab") * 3, "ababab");
    EXPECT_EQ(2 * std::string("ab"), "abab");
    EXPECT_EQ(std::string("ab") * 0, "");
    EXPECT_EQ(std::string("ab") * -1, "");
}

TEST(StringUtilsTest, CaseChangesAsciiLettersOnly) {
    // Bytes above 0x7F, such as 0xC4 and 0xE4, pass through unchanged.
    EXPECT_EQ(lowerCase("AbC-1\xC4"), "abc-1\xC4");
    EXPECT_EQ(upperCase("aBc-1\xE4"), "ABC-1\xE4");
}

TEST(StringUtilsTest, Utf8DecodingSkipsBadBytes) {
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring expected;
    };
    // Every row still returns true: bad bytes are dropped, not reported. Overlong forms,
    // surrogates and values above U+10FFFF lose the whole sequence, while a lead byte without its
    // continuation loses only itself, so the ASCII after it survives.
    const Case cases[] = {
        {"invalid lead",
         "A\xFF"
         "B",
         L"AB"},
        {"stray continuation",
         "A\x80"
         "B",
         L"AB"},
        {"overlong two-byte",
         "\xC0\xAF"
         "B",
         L"B"},
        {"overlong three-byte",
         "\xE0\x80\xAF"
         "B",
         L"B"},
        {"surrogate",
         "\xED\xA0\x80"
         "B",
         L"B"},
        {"above U+10FFFF",
         "\xF4\x90\x80\x80"
         "B",
         L"B"},
        {"lead without continuation",
         "\xC3"
         "AB",
         L"AB"},
        {"cut off at the end", "A\xE2\x82", L"A"},
        {"well formed", "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"A\u00E9\u20AC\U0001F600"},
        {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Starting from "stale" shows that the output is replaced, not appended to.
        std::wstring out = L"stale";
        EXPECT_TRUE(utf8_to_wcs(out, c.bytes));
        EXPECT_EQ(out, c.expected) << c.label;
    }
}

TEST(StringUtilsTest, Utf8EncodingSkipsNonCodePoints) {
    // A surrogate, a value just past U+10FFFF and -1 are not code points and are left out, so only
    // A, the accented e and the four-byte character are encoded.
    const std::wstring wide = {L'A',
                               static_cast<wchar_t>(0xD800),
                               L'\u00E9',
                               static_cast<wchar_t>(0x110000),
                               static_cast<wchar_t>(-1),
                               L'\U0001F600'};
    std::string out = "stale";
    EXPECT_TRUE(wcs_to_utf8(out, wide));
    EXPECT_EQ(out, "A\xC3\xA9\xF0\x9F\x98\x80");

    std::wstring back;
    // Decoding the result gives back exactly the characters that were kept.
    utf8_to_wcs(back, out);
    EXPECT_EQ(back, L"A\u00E9\U0001F600");
}

TEST(StringUtilsTest, LocaleConversionsInTheCLocale) {
    std::wstring wide = L"stale";
    // A length of 0 gives an empty string and true, whatever the pointer holds; a null pointer
    // with a nonzero length fails.
    EXPECT_TRUE(acp_to_wcs(wide, "abc", 0));
    EXPECT_EQ(wide, L"");
    EXPECT_FALSE(acp_to_wcs(wide, nullptr, 3));

    // Not zero-terminated: the length bounds the read.
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_TRUE(acp_to_wcs(wide, unterminated, 3));
    EXPECT_EQ(wide, L"abc");
    // A zero byte ends the conversion even inside the given length, so "ab\0cd" gives "ab".
    EXPECT_TRUE(acp_to_wcs(wide, "ab\0cd", 5));
    EXPECT_EQ(wide, L"ab");

    std::string narrow = "stale";
    EXPECT_TRUE(wcs_to_acp(narrow, L"xyz", 3));
    EXPECT_EQ(narrow, "xyz");
    EXPECT_FALSE(wcs_to_acp(narrow, nullptr, 1));
    // On failure the output is cleared, not left as "xyz".
    EXPECT_EQ(narrow, "");
}

}  // namespace
}  // namespace vexa::system::util
