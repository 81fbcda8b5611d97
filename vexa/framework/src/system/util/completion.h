// The completion of an asynchronous operation: a function that receives the error code and, for
// an operation with a result, the decoded value. Void stands for "no value" and gives a
// completion that takes the error code alone.
#pragma once

#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

namespace vexa::system::util {

struct Void {};

template <class T>
struct Callback {
    typedef boost::function<void(const boost::system::error_code&, const T&)> type;
};

template <>
struct Callback<Void> {
    typedef boost::function<void(const boost::system::error_code&)> type;
};

}  // namespace vexa::system::util
