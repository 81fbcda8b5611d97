// The line-protocol connection: turns the TCP client into a request/reply channel. Every request
// gets the next 32-bit id and waits in the pending table until the reply with that id arrives, the
// connection fails, or its time-out passes; replies may come in any order. After a failure every
// pending request is answered with it and every later request at once.
//
// Lock order: the connection mutex before the TCP client's send and state mutexes. Callbacks
// called with the connection mutex held (the code-2 answer to a repeated connect, the immediate
// answer on a failed connection, the success call of the connect callback) must not connect or
// issue requests on the same connection; reply, abort and expiry callbacks run with no lock held.
//
// A request that has failed is never written afterwards: its frame is queued with a token that
// the request holds until it leaves the table, and the transport drops frames whose token is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_map.hpp>
#include <boost/weak_ptr.hpp>

#include "vexa/robot_platforms/detail/velmaris_tcp_connection_handler.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_request.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_response.h"

namespace Json {
class Value;
}

namespace vexa::robot_platforms::detail {

class VelmarisTcpConnection : public VelmarisTcpClientBase {
public:
    typedef boost::function<void(const boost::system::error_code&, const VelmarisTcpRequest&,
                                 const VelmarisTcpResponse&)>
        ReplyCallback;
    typedef boost::function<void(const boost::system::error_code&)> ConnectCallback;

    // What the two-argument asyncRequest records as a request's time-out.
    static constexpr unsigned long kDefaultRequestTimeoutMs = 60000;

    struct Context {
        std::uint32_t requestId = 0;
        boost::shared_ptr<VelmarisTcpRequest> request;
        ReplyCallback callback;
        boost::asio::steady_timer::time_point deadline;
        // Alive while the request waits in the table; its queued frame is written only then.
        std::shared_ptr<const void> wanted;
    };

    // Seeds the runtime's random generator from the steady clock and draws the first request id
    // from it, its low 16 bits zero.
    VelmarisTcpConnection();
    // Releases the connect callback and the pending requests without calling them.
    ~VelmarisTcpConnection() override;

    // The one connection attempt: the callback gets success once connected or the failure; a
    // later call is answered at once, on the calling thread, with already_connected.
    void asyncConnect(const std::string& host, int port, ConnectCallback callback);
    // The callback is called once: with the reply, or with the failure and an empty response.
    void asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request, ReplyCallback callback);
    // A request still without reply when its time-out has passed is answered with
    // connection_timeout, so lost replies do not stay in the table for the connection's life.
    void asyncRequest(boost::shared_ptr<VelmarisTcpRequest> request, unsigned long timeoutMs,
                      ReplyCallback callback);

    // The longest reply accepted (kDefaultMaxFrameBytes unless set); set before connecting.
    void setMaxFrameBytes(std::size_t bytes) { handler().setMaxFrameBytes(bytes); }
    // The most JSON values a reply may hold (kDefaultMaxReplyValues unless set); set before
    // connecting.
    void setMaxReplyValues(std::size_t values) { handler().setMaxReplyValues(values); }

    // Entry points of the frame reader, on the worker thread.
    void onConnected();
    void onResponseReceived(Json::Value&& reply);
    // A reply to this request was refused unparsed; the request fails with parse_invalid.
    void onResponseRefused(std::uint32_t requestId);
    // Resolution failed or every endpoint was refused.
    void onConnectionFailure(const boost::system::error_code& error);
    // A read or a write failed, end of stream and aborted operations included.
    void onCommunicationFailure(const boost::system::error_code& error);
    void onConnectionLost();

private:
    enum State { kNotConnected = 0, kConnected = 1, kFailed = 2 };
    typedef boost::unordered_map<std::uint32_t, Context> PendingTable;

    void performRequest(Context& context);
    void sendRequest(const Context& context);
    void abortAll(const boost::system::error_code& error);
    // Fails one request that is still waiting; false when none has this id.
    bool fail_(std::uint32_t requestId, const boost::system::error_code& error);
    void armExpiry_(boost::asio::steady_timer::time_point deadline);
    static void onExpiry_(boost::weak_ptr<VelmarisTcpClientBase> self,
                          const boost::system::error_code& error);
    void expire_();

    boost::mutex mutex_;
    std::uint32_t nextRequestId_;
    PendingTable pending_;
    ConnectCallback connectCallback_;
    // Set by the first asyncConnect, never cleared: a connection connects once in its life.
    bool connectRequested_;
    int state_;
    boost::system::error_code lastError_;
    boost::asio::steady_timer expiryTimer_;
    bool expiryArmed_;
    boost::asio::steady_timer::time_point armedDeadline_;
};

}  // namespace vexa::robot_platforms::detail
