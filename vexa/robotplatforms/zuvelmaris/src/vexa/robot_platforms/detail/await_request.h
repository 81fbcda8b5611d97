// One awaited request to the controller with the platform's error policy: binds the client
// operation to the client and its leading arguments and waits for the completion.
//
//     Path path = await_request<Path>(30000, &VelmarisAsyncClient::asyncGetRemainingPath, client_,
//                                     actionId_);
#pragma once

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::detail {

// The time-out of an ordinary request.
constexpr int kRequestTimeoutMs = 30000;

// The arguments are copied into the request when it is made.
template <class T, class Operation, class... Args>
typename system::util::detail::await_types_<T>::return_type await_request(
    int timeoutMs, Operation operation, const boost::shared_ptr<VelmarisAsyncClient>& client,
    const Args&... args) {
    return system::util::awaitFor<T, VelmarisErrorHandler>(
        timeoutMs, boost::bind(operation, client, args..., boost::placeholders::_1));
}

}  // namespace vexa::robot_platforms::detail
