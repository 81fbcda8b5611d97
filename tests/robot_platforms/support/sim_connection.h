// Helpers for tests of the line-protocol transport against the simulated controller: issuing a
// request on a connection and waiting for its callback with a future, and waiting for a connect.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "vexa/robot_platforms/detail/velmaris_tcp_connection.h"

namespace vexa::robot_platforms::test {

// Generous: only a broken client waits this long.
constexpr std::chrono::seconds kReplyWait(10);

// What a request callback received, and on which thread.
struct Reply {
    boost::system::error_code error;
    Json::Value body;
    unsigned int responseId = 0;
    std::thread::id thread;
};

// Issues one request; the future is ready once its callback ran. The time-out is the connection's
// own expiry of the request.
inline std::future<Reply> issue(detail::VelmarisTcpConnection& connection,
                                const std::string& command, const Json::Value& args = Json::Value(),
                                unsigned long timeoutMs = 5000) {
    const auto promise = std::make_shared<std::promise<Reply>>();
    std::future<Reply> future = promise->get_future();
    const boost::shared_ptr<detail::VelmarisTcpRequest> request(
        new detail::VelmarisTcpRequest(command));
    request->setArguments(args);
    connection.asyncRequest(
        request, timeoutMs,
        [promise](const boost::system::error_code& error, const detail::VelmarisTcpRequest&,
                  const detail::VelmarisTcpResponse& response) {
            promise->set_value(Reply{error, response.getBody(), response.getRequestId(),
                                     std::this_thread::get_id()});
        });
    return future;
}

// Starts the one connect of a connection and its worker; the future holds the connect outcome.
inline std::future<boost::system::error_code> connect(detail::VelmarisTcpConnection& connection,
                                                      unsigned short port) {
    const auto promise = std::make_shared<std::promise<boost::system::error_code>>();
    const auto delivered = std::make_shared<bool>(false);
    std::future<boost::system::error_code> future = promise->get_future();
    connection.asyncConnect("127.0.0.1", port,
                            [promise, delivered](const boost::system::error_code& error) {
                                if (!*delivered) {
                                    *delivered = true;
                                    promise->set_value(error);
                                }
                            });
    connection.start();
    return future;
}

// The value of a future that must become ready; a default value (and a test failure) otherwise.
template <class T>
T await(std::future<T>& future) {
    if (future.wait_for(kReplyWait) != std::future_status::ready) {
        ADD_FAILURE() << "no callback within " << kReplyWait.count() << " s";
        return T();
    }
    return future.get();
}

}  // namespace vexa::robot_platforms::test
