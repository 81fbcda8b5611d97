/*
 * Checks the unit helpers: try_parse maps a unit name to its enumerator, get_unit_factor gives
 * that unit's factor to the base unit as a fraction, split_number_and_units cuts a text into a
 * number and the units above and below a slash, and try_parse_with_unit combines them to turn a
 * text such as "10 cm" into a value in base units. Results that do not fit the target type,
 * temperatures below the slash and malformed texts must fail and leave the target as it was.
 */
#include "system/util/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vexa::system::util {
namespace {

using units::Unit;

// Each row holds a name, the enumerator it must parse to and that unit's factor to the base unit;
// "degree" and "deg" share one enumerator and one factor.
TEST(UnitsTest, EveryNameMapsToItsUnitAndFactor) {
    struct Row {
        const char* name;
        Unit unit;
        std::uint64_t numerator, denominator;
    };
    const Row rows[] = {
        {"m", units::Metre, 1, 1},
        {"um", units::Micrometre, 1, 1000000},
        {"mm", units::Millimetre, 1, 1000},
        {"cm", units::Centimetre, 1, 100},
        {"dm", units::Decimetre, 1, 10},
        {"km", units::Kilometre, 1000, 1},
        {"mil", units::Mil, 254, 10000000},
        {"inch", units::Inch, 254, 10000},
        {"foot", units::Foot, 3048, 10000},
        {"mile", units::Mile, 1609344, 1000},
        {"rad", units::Radian, 1, 1},
        {"degree", units::Degree, 174532925, 10000000000ULL},
        {"deg", units::Degree, 174532925, 10000000000ULL},
        {"pi", units::Pi, 314159265359ULL, 100000000000ULL},
        {"kg", units::Kilogram, 1, 1},
        {"ug", units::Microgram, 1, 1000000000},
        {"mg", units::Milligram, 1, 1000000},
        {"g", units::Gram, 1, 1000},
        {"oz", units::Ounce, 283495231, 10000000000ULL},
        {"pound", units::Pound, 45359237, 100000000},
        {"s", units::Second, 1, 1},
        {"us", units::Microsecond, 1, 1000000},
        {"ms", units::Millisecond, 1, 1000},
        {"minute", units::Minute, 60, 1},
        {"hour", units::Hour, 3600, 1},
        {"day", units::Day, 86400, 1},
        {"amp", units::Ampere, 1, 1},
        {"ua", units::Microampere, 1, 1000000},
        {"ma", units::Milliampere, 1, 1000},
        {"kelvin", units::Kelvin, 1, 1},
        {"celsius", units::Celsius, 1, 1},
        {"fahrenheit", units::Fahrenheit, 5, 9},
        {"mol", units::Mole, 1, 1},
        {"cd", units::Candela, 1, 1},
    };
    for (const Row& row : rows) {
        // Seeded with Candela, so a parse that returns true without writing shows as a mismatch on
        // every row except "cd".
        Unit unit = units::Candela;
        ASSERT_TRUE(try_parse(row.name, unit)) << row.name;
        EXPECT_EQ(unit, row.unit) << row.name;
        Fraction<std::uint64_t> factor = get_unit_factor<std::uint64_t>(unit);
        EXPECT_EQ(factor.numerator, row.numerator) << row.name;
        EXPECT_EQ(factor.denominator, row.denominator) << row.name;
        // Only the numerator is checked for int64_t and only the denominator for double, against
        // the same uint64_t numbers.
        EXPECT_EQ(get_unit_factor<std::int64_t>(unit).numerator,
                  static_cast<std::int64_t>(row.numerator));
        EXPECT_EQ(get_unit_factor<double>(unit).denominator, static_cast<double>(row.denominator));
    }
}

TEST(UnitsTest, UnknownNamesLeaveTheUnitUnchanged) {
    // Matching is exact and case sensitive: "M", "Km" and a trailing space all fail, as does the
    // empty name.
    for (const char* name : {"", "M", "Km", "furlong", "deg "}) {
        Unit unit = units::Hour;
        EXPECT_FALSE(try_parse(name, unit)) << name;
        EXPECT_EQ(unit, units::Hour);
    }
}

TEST(UnitsTest, FactorOfAValueOutsideTheEnumerationThrows) {
    for (int value : {-1, 33}) {
        // FAIL is reached only when the call returned; the catch takes only std::invalid_argument,
        // so any other exception escapes and fails the test.
        try {
            get_unit_factor<double>(static_cast<Unit>(value));
            FAIL() << value;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid unit");
        }
    }
}

TEST(UnitsTest, SplitAppendsToBothSides) {
    std::string number = "old";
    std::vector<Unit> top = {units::Day};
    std::vector<Unit> bottom;
    // Leading blanks are skipped and the number is "-1.5"; kg goes on top, m and s (split by a
    // space) go below the slash, and "*hour" goes back on top. Top already held Day, which stays:
    // both lists are appended to, not cleared.
    ASSERT_TRUE(split_number_and_units("  -1.5 kg/m s*hour", number, top, bottom));
    EXPECT_EQ(number, "-1.5");
    EXPECT_EQ(top, (std::vector<Unit>{units::Day, units::Kilogram, units::Hour}));
    EXPECT_EQ(bottom, (std::vector<Unit>{units::Metre, units::Second}));

    number = "old";
    // "-." passes as a number text, and blanks alone succeed without touching `number`, while two
    // decimal points fail.
    ASSERT_TRUE(split_number_and_units("-.", number, top, bottom));
    EXPECT_EQ(number, "-.");
    number = "old";
    ASSERT_TRUE(split_number_and_units(" \t", number, top, bottom));
    EXPECT_EQ(number, "old");
    EXPECT_FALSE(split_number_and_units("1.2.3", number, top, bottom));
}

// Picks which instantiations a row runs; Any runs float, unsigned short and int.
enum class Target { Float, UShort, Int, Any };

// Parses into `Target` with a sentinel in place, so a false result can also show the value
// was left alone.
template <typename T>
void expectParse(const std::string& text, bool ok, double expected) {
    // 77 fits every target type, so a refused parse can be told apart from one that wrote a value.
    const T sentinel = static_cast<T>(77);
    T value = sentinel;
    ASSERT_EQ(try_parse_with_unit<T>(text, value), ok) << "'" << text << "'";
    if (ok) {
        // The tolerance is 1e-6 relative to the expected value but never below 1e-6: -5000 allows
        // 0.005, 0.1 allows 1e-6.
        EXPECT_NEAR(static_cast<double>(value), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << "'" << text << "'";
    } else {
        EXPECT_EQ(value, sentinel) << "'" << text << "'";
    }
}

TEST(UnitsTest, TryParseWithUnitTable) {
    struct Case {
        const char* text;
        Target target;
        bool ok;
        double value;
    };
    // "90deg" is 90 × 174532925 / 10000000000 = 1.570796325. A fractional number is refused for
    // int, while "1 inch" into unsigned short gives 0. Celsius is accepted on top but not below
    // the slash, "1e3" is refused, and an empty or blank text succeeds with 0.
    const Case cases[] = {
        {"10cm", Target::Float, true, 0.1},
        {"10 cm", Target::Float, true, 0.1},
        {"1.5 km/hour", Target::Float, true, 1500.0 / 3600.0},
        {"90deg", Target::Float, true, 1.570796325},
        {"2 kg", Target::Float, true, 2},
        {"500 g", Target::Float, true, 0.5},
        {"1 pound", Target::Float, true, 0.45359237},
        {"3 minute", Target::UShort, true, 180},
        {"1 inch", Target::UShort, true, 0},
        {"5 m s", Target::Float, true, 5},
        {"5 m/s s", Target::Float, true, 5},
        {"20 celsius", Target::Float, true, 20},
        {"1 m/celsius", Target::Float, false, 0},
        {"1 m/fahrenheit", Target::Int, false, 0},
        {"-5 km", Target::Int, true, -5000},
        {"7", Target::Int, true, 7},
        {"1.5", Target::Int, false, 0},
        {"5 m/", Target::Any, false, 0},
        {"5 m*", Target::Any, false, 0},
        {"5 m/ s", Target::Any, false, 0},
        {"5 m2", Target::Any, false, 0},
        {"5 furlong", Target::Any, false, 0},
        {"5 Km", Target::Any, false, 0},
        {"5 m,", Target::Any, false, 0},
        {"m", Target::Any, false, 0},
        {"-", Target::Any, false, 0},
        {"1e3", Target::Any, false, 0},
        {"", Target::Any, true, 0},
        {"   ", Target::Any, true, 0},
    };
    // Each row runs under every type its Target names, with the same text, result and value.
    for (const Case& c : cases) {
        if (c.target == Target::Float || c.target == Target::Any) {
            expectParse<float>(c.text, c.ok, c.value);
        }
        if (c.target == Target::UShort || c.target == Target::Any) {
            expectParse<unsigned short>(c.text, c.ok, c.value);
        }
        if (c.target == Target::Int || c.target == Target::Any) {
            expectParse<int>(c.text, c.ok, c.value);
        }
    }
}

// Wrapped 64-bit products and silently narrowed results would hand a configuration a plausible
// but wrong number; they are refused instead.
TEST(UnitsTest, IntegerResultsThatDoNotFitAreRefused) {
    // In 64 bits 314159265359 × 10000000000 already exceeds the uint64_t range, so the integer
    // path refuses it, while float gets 180.
    expectParse<int>("1 pi/deg", false, 0);
    // The denominator 10000000000 squared overflows uint64_t.
    expectParse<unsigned short>("1 deg deg", false, 0);
    // 70000 is above 65535, -1 is below zero, and 3000000 km is 3e9, above the int maximum
    // 2147483647.
    expectParse<unsigned short>("70000", false, 0);
    expectParse<unsigned short>("-1", false, 0);
    expectParse<int>("3000000 km", false, 0);
    // The exact limits of each type are still accepted.
    expectParse<unsigned short>("65535", true, 65535);
    expectParse<int>("-2147483648", true, -2147483648.0);
    expectParse<float>("1 pi/deg", true, 180.0);
}

}  // namespace
}  // namespace vexa::system::util
