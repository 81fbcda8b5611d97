// Awaited calls of the asynchronous client for the platform's actions and features: a class that
// derives from VelmarisClientCalls waits for any operation in one line, with the result type
// taken from the operation and the platform's error policy applied:
//
//     Path path = call(&VelmarisAsyncClient::asyncGetRemainingPath, actionId_);
//     callWithin(1000, &VelmarisAsyncClient::asyncSetVelocity, actionId_, vx, vy, omega);
//
// awaitCall does the same on a client of any class, for operations only one transport offers;
// awaitCallInPeriods for a caller that may be asked to stop while it waits.
// The client is only named here; the source file that calls includes the client's header.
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
template <class Client, class... Params>
struct operation_result<void (Client::*)(Params...)> {
    using type = typename completion_result<
        std::decay_t<std::tuple_element_t<sizeof...(Params) - 1, std::tuple<Params...>>>>::type;
};

// Calls the operation on the client with the arguments (copied when the request is made) and
// waits for its result up to timeoutMs. The bound client pointer keeps the client alive while the
// request is pending.
template <class Client, class Operation, class... Args>
auto awaitCall(int timeoutMs, const boost::shared_ptr<Client>& client, Operation operation,
               const Args&... args) {
    using Result = typename operation_result<Operation>::type;
    return system::util::awaitFor<Result, VelmarisErrorHandler>(
        timeoutMs, boost::bind(operation, client, args..., boost::placeholders::_1));
}

// awaitCall with the wait cut into `periods` periods of `periodMs`, `stopRequested()` asked before
// each: the result, or nothing when it asked to stop (system::util::awaitInPeriods).
template <class Client, class StopRequested, class Operation, class... Args>
auto awaitCallInPeriods(unsigned int periods, unsigned int periodMs, StopRequested stopRequested,
                        const boost::shared_ptr<Client>& client, Operation operation,
                        const Args&... args) {
    using Result = typename operation_result<Operation>::type;
    return system::util::awaitInPeriods<Result, VelmarisErrorHandler>(
        periods, periodMs, stopRequested,
        boost::bind(operation, client, args..., boost::placeholders::_1));
}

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
        return awaitCall(timeoutMs, client_, operation, args...);
    }

    const boost::shared_ptr<VelmarisAsyncClient> client_;
};

}  // namespace vexa::robot_platforms::detail
