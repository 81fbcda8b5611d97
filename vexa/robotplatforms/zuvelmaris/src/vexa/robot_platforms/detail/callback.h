// The completion types of the asynchronous client's operations, shared with the await bridge:
// Callback<T>::type receives the error code and the decoded value, Callback<Void>::type the code
// alone; completion_result gives T back from a completion's type.
#pragma once

#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

#include "system/util/completion.h"

namespace vexa::robot_platforms::detail {

using system::util::Callback;
using system::util::Void;

template <class Completion>
struct completion_result;
template <class T>
struct completion_result<boost::function<void(const boost::system::error_code&, const T&)>> {
    using type = T;
};
template <>
struct completion_result<boost::function<void(const boost::system::error_code&)>> {
    using type = Void;
};

}  // namespace vexa::robot_platforms::detail
