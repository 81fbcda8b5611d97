// Numbers with units in configuration texts ("10cm", "1.5 km/hour", "90deg"), read into the base
// unit of their quantity: metres, radians, kilograms, seconds, amperes, kelvins, moles, candelas.
// Configuration parsing calls try_parse_with_unit<T>; the other functions are its building blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::system::util {

namespace units {

enum Unit : std::int32_t {
    Metre = 0,
    Micrometre = 1,
    Millimetre = 2,
    Centimetre = 3,
    Decimetre = 4,
    Kilometre = 5,
    Mil = 6,
    Inch = 7,
    Foot = 8,
    Mile = 9,
    Radian = 10,
    Degree = 11,
    Pi = 12,
    Kilogram = 13,
    Microgram = 14,
    Milligram = 15,
    Gram = 16,
    Ounce = 17,
    Pound = 18,
    Second = 19,
    Microsecond = 20,
    Millisecond = 21,
    Minute = 22,
    Hour = 23,
    Day = 24,
    Ampere = 25,
    Microampere = 26,
    Milliampere = 27,
    // Temperatures scale only, without an offset.
    Kelvin = 28,
    Celsius = 29,
    Fahrenheit = 30,
    Mole = 31,
    Candela = 32,
};

}  // namespace units

template <typename T>
struct Fraction {
    T numerator;
    T denominator;
};

// Exact, case-sensitive name match; `unit` is left unchanged when the name is unknown.
bool try_parse(const std::string& name, units::Unit& unit);

// The unit's factor to its base unit. Instantiated for double, std::uint64_t and std::int64_t.
// Throws std::invalid_argument("invalid unit") for a value outside the enumeration.
template <typename T>
Fraction<T> get_unit_factor(units::Unit unit);

// Splits "1.5 km/hour" into the number text and the units on each side of the fraction; units
// after "/" stay denominators until a "*". Appends to both lists without clearing them.
bool split_number_and_units(const std::string& text, std::string& number,
                            std::vector<units::Unit>& numerators,
                            std::vector<units::Unit>& denominators);

// Instantiated for float, unsigned short and int. `value` is written only on success; integer
// targets fail rather than wrap when the scaled value does not fit.
template <typename T>
bool try_parse_with_unit(const std::string& text, T& value);

}  // namespace vexa::system::util
