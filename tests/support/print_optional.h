// Lets GoogleTest and gMock print boost::optional values (arguments of unexpected calls, failed
// matchers) through the printer of the held type, without requiring an operator<< for it.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <boost/optional/optional.hpp>

namespace boost {

// Found by argument-dependent lookup.
template <typename T>
void PrintTo(const optional<T>& value, std::ostream* out) {
    *out << (value ? ::testing::PrintToString(*value) : std::string("none"));
}

}  // namespace boost
