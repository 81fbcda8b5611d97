/*
 * Converts a configuration number with units into its quantity's base unit. split_number_and_units
 * cuts the text into a number and two lists of units resolved through the table.
 * try_parse_with_unit then parses the number in a wide type (double, int64 or uint64, chosen by
 * target) and multiplies each unit's fraction into a running top and bottom. It divides once and
 * narrows the result into the target. The unit table serves both as the name lookup and, by
 * enumerator index, as the factor source, and a compile-time check keeps those two uses in step.
 */
#include "system/util/units.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "system/util/char_class.h"
#include "system/util/string_utils.h"

namespace vexa::system::util {

namespace {

// One unit: its accepted name and the exact fraction that converts one of it to the base unit,
// e.g. inch is 254/10000 metre.
struct UnitRow {
    units::Unit unit;
    const char* name;
    std::uint64_t numerator;
    std::uint64_t denominator;
};

// Indexed by the enumerator's value; Degree appears twice, once per accepted name, and the
// alias is kept last so indexing by value stays valid.
constexpr UnitRow kUnitTable[] = {
    {units::Metre, "m", 1, 1},
    {units::Micrometre, "um", 1, 1000000},
    {units::Millimetre, "mm", 1, 1000},
    {units::Centimetre, "cm", 1, 100},
    {units::Decimetre, "dm", 1, 10},
    {units::Kilometre, "km", 1000, 1},
    {units::Mil, "mil", 254, 10000000},
    {units::Inch, "inch", 254, 10000},
    {units::Foot, "foot", 3048, 10000},
    {units::Mile, "mile", 1609344, 1000},
    {units::Radian, "rad", 1, 1},
    {units::Degree, "degree", 174532925, 10000000000ULL},
    {units::Pi, "pi", 314159265359ULL, 100000000000ULL},
    {units::Kilogram, "kg", 1, 1},
    {units::Microgram, "ug", 1, 1000000000},
    {units::Milligram, "mg", 1, 1000000},
    {units::Gram, "g", 1, 1000},
    {units::Ounce, "oz", 283495231, 10000000000ULL},
    {units::Pound, "pound", 45359237, 100000000},
    {units::Second, "s", 1, 1},
    {units::Microsecond, "us", 1, 1000000},
    {units::Millisecond, "ms", 1, 1000},
    {units::Minute, "minute", 60, 1},
    {units::Hour, "hour", 3600, 1},
    {units::Day, "day", 86400, 1},
    {units::Ampere, "amp", 1, 1},
    {units::Microampere, "ua", 1, 1000000},
    {units::Milliampere, "ma", 1, 1000},
    {units::Kelvin, "kelvin", 1, 1},
    {units::Celsius, "celsius", 1, 1},
    {units::Fahrenheit, "fahrenheit", 5, 9},
    {units::Mole, "mol", 1, 1},
    {units::Candela, "cd", 1, 1},
    {units::Degree, "deg", 174532925, 10000000000ULL},
};

constexpr int kLastUnit = units::Candela;

// Checks only rows 0 through Candela, so the trailing alias row may carry any enumerator.
constexpr bool table_indexed_by_value() {
    for (int i = 0; i <= kLastUnit; ++i) {
        if (kUnitTable[i].unit != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_indexed_by_value(), "unit rows must stand in enumerator order");

// The type the scaling is computed in before the result is narrowed to the target.
template <typename T>
using WideType =
    std::conditional_t<std::is_floating_point<T>::value, double,
                       std::conditional_t<std::is_unsigned<T>::value, std::uint64_t, std::int64_t>>;

bool parse_number(const std::string& text, double& value) {
    return try_parse(text, value);
}

bool parse_number(const std::string& text, std::uint64_t& value) {
    unsigned long parsed = 0;
    bool whole = try_parse(text, parsed, 10);
    value = parsed;
    return whole;
}

bool parse_number(const std::string& text, std::int64_t& value) {
    long long parsed = 0;
    bool whole = try_parse(text, parsed, 10);
    value = parsed;
    return whole;
}

bool multiply(double& product, double factor) {
    product *= factor;
    return true;
}

// Products of several large factors (degree, pi, ounce) leave the 64-bit range; a wrapped
// product would be a plausible-looking wrong configuration value.
template <typename W>
bool multiply(W& product, W factor) {
    // On overflow the builtin still stores the wrapped product, but the false result makes the
    // caller drop it. Example: two pi units put 10^22 in the denominator, past the int64 range, so
    // the parse fails.
    return !__builtin_mul_overflow(product, factor, &product);
}

template <typename T>
bool narrow(double wide, T& value) {
    value = static_cast<T>(wide);
    return true;
}

template <typename T, typename W>
bool narrow(W wide, T& value) {
    // Compares in the wide type: for unsigned short, W is uint64 and the bounds are 0 and 65535,
    // so 70000 fails instead of wrapping to 4464.
    if (wide < static_cast<W>(std::numeric_limits<T>::min()) ||
        wide > static_cast<W>(std::numeric_limits<T>::max())) {
        return false;
    }
    value = static_cast<T>(wide);
    return true;
}

}  // namespace

bool try_parse(const std::string& name, units::Unit& unit) {
    // Scans rows in order and stops at the first name match, so both "degree" and "deg" resolve to
    // Degree.
    for (const UnitRow& row : kUnitTable) {
        if (name == row.name) {
            unit = row.unit;
            return true;
        }
    }
    return false;
}

template <typename T>
Fraction<T> get_unit_factor(units::Unit unit) {
    // The range check keeps indexing inside the enumerated rows; the alias row past Candela is
    // reachable only by name.
    if (unit < 0 || unit > kLastUnit) {
        throw std::invalid_argument("invalid unit");
    }
    const UnitRow& row = kUnitTable[unit];
    return Fraction<T>{static_cast<T>(row.numerator), static_cast<T>(row.denominator)};
}

template Fraction<double> get_unit_factor<double>(units::Unit);
template Fraction<std::uint64_t> get_unit_factor<std::uint64_t>(units::Unit);
template Fraction<std::int64_t> get_unit_factor<std::int64_t>(units::Unit);

bool split_number_and_units(const std::string& text, std::string& number,
                            std::vector<units::Unit>& numerators,
                            std::vector<units::Unit>& denominators) {
    size_t pos = 0;
    while (pos < text.size() && is_space(text[pos])) {
        ++pos;
    }
    // Blank or empty text succeeds and leaves the number and both lists untouched.
    if (pos == text.size()) {
        return true;
    }
    const char first = text[pos];
    if (!is_digit(first) && first != '-' && first != '+' && first != '.') {
        return false;
    }
    const size_t numberStart = pos;
    bool seenDot = first == '.';
    // Only the first character may be a sign; digits and at most one dot follow. A second dot, an
    // exponent such as "1e3" or a doubled sign ends the number, and the leftover character then
    // fails the unit scan below.
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '.' && !seenDot) {
            seenDot = true;
        } else if (!is_digit(text[pos])) {
            break;
        }
    }
    number = text.substr(numberStart, pos - numberStart);

    std::vector<units::Unit>* side = &numerators;
    while (pos < text.size()) {
        const char c = text[pos];
        if (is_space(c)) {
            ++pos;
            continue;
        }
        if (c == '/' || c == '*') {
            // A name with no operator before it joins the current side, so in "1 m/s kg" the kg is
            // a denominator.
            side = c == '/' ? &denominators : &numerators;
            ++pos;
        } else if (!is_alpha(c)) {
            return false;
        }
        // After an operator the name must follow at once: a blank or the end leaves it empty.
        const size_t nameStart = pos;
        while (pos < text.size() && !is_space(text[pos]) && text[pos] != '/' && text[pos] != '*') {
            if (is_digit(text[pos])) {
                return false;
            }
            ++pos;
        }
        units::Unit unit;
        if (!try_parse(text.substr(nameStart, pos - nameStart), unit)) {
            return false;
        }
        side->push_back(unit);
    }
    return true;
}

template <typename T>
bool try_parse_with_unit(const std::string& text, T& value) {
    using W = WideType<T>;
    std::string number;
    std::vector<units::Unit> numerators;
    std::vector<units::Unit> denominators;
    if (!split_number_and_units(text, number, numerators, denominators)) {
        return false;
    }
    W top = 0;
    if (!parse_number(number, top)) {
        return false;
    }
    // Celsius or Fahrenheit under the fraction bar rejects the whole text before any scaling.
    for (units::Unit unit : denominators) {
        if (unit == units::Celsius || unit == units::Fahrenheit) {
            return false;
        }
    }
    // Worked case, float target: "1.5 km/hour" gives top 1.5*1000 = 1500 and bottom 1*3600 = 3600,
    // so the value is about 0.4167 metres per second.
    W bottom = 1;
    for (units::Unit unit : numerators) {
        const Fraction<W> factor = get_unit_factor<W>(unit);
        if (!multiply(top, factor.numerator) || !multiply(bottom, factor.denominator)) {
            return false;
        }
    }
    // A denominator unit inverts its fraction: its denominator multiplies the top and its
    // numerator multiplies the bottom.
    for (units::Unit unit : denominators) {
        const Fraction<W> factor = get_unit_factor<W>(unit);
        if (!multiply(top, factor.denominator) || !multiply(bottom, factor.numerator)) {
            return false;
        }
    }
    // For integer types this division truncates: "10cm" read into int gives 10/100 = 0, and
    // "90deg" gives 15707963250/10000000000 = 1.
    return narrow(top / bottom, value);
}

template bool try_parse_with_unit<float>(const std::string&, float&);
template bool try_parse_with_unit<unsigned short>(const std::string&, unsigned short&);
template bool try_parse_with_unit<int>(const std::string&, int&);

}  // namespace vexa::system::util
