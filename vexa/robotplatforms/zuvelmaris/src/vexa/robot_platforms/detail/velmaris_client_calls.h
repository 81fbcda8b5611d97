// Awaited calls of the asynchronous client for the platform's actions and features: a class that
// derives from VelmarisClientCalls waits for any operation in one line, with the result type
// taken from the operation and the platform's error policy applied:
//
//     Path path = call(&VelmarisAsyncClient::asyncGetRemainingPath, actionId_);
//     callWithin(1000, &VelmarisAsyncClient::asyncSetVelocity, actionId_, vx, vy, omega);
//
// The client is only named here; the source file that calls includes velmaris_async_client.h.
#pragma once

#include <tuple>
#include <type_traits>

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/callback.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"

namespace vexa::robot_platforms::detail {

class VelmarisAsyncClient;

// The time-out of an ordinary request.
constexpr int kRequestTimeoutMs = 30000;

// The result type of a client operation: that of its completion, the last parameter.
template <class Operation>
struct operation_result;
template <class... Params>
struct operation_result<void (VelmarisAsyncClient::*)(Params...)> {
    using type = typename completion_result<
        std::decay_t<std::tuple_element_t<sizeof...(Params) - 1, std::tuple<Params...>>>>::type;
};

class VelmarisClientCalls {
public:
    explicit VelmarisClientCalls(const boost::shared_ptr<VelmarisAsyncClient>& client)
        : client_(client) {}

protected:
    // Calls the operation with the arguments (copied when the request is made) and waits for its
    // result up to the ordinary time-out.
    template <class Operation, class... Args>
    auto call(Operation operation, const Args&... args) const {
        return callWithin(kRequestTimeoutMs, operation, args...);
    }

    // The same, for the few operations whose answer is useless after a shorter time.
    template <class Operation, class... Args>
    auto callWithin(int timeoutMs, Operation operation, const Args&... args) const {
        using Result = typename operation_result<Operation>::type;
        return system::util::awaitFor<Result, VelmarisErrorHandler>(
            timeoutMs, boost::bind(operation, client_, args..., boost::placeholders::_1));
    }

    const boost::shared_ptr<VelmarisAsyncClient> client_;
};

}  // namespace vexa::robot_platforms::detail
