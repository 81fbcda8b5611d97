// The REST connection to the controller: the HTTPS engine plus what it does not know. Every
// asynchronous request gets the next 32-bit id and waits in the pending table until its transfer
// has been handed back; the callback then gets code 0 and the response (an empty status line when
// the transfer failed, which the reply decoding reports as connection_fail). A request the engine
// does not take (not started, or closed) is answered at once on the calling thread the same way,
// so no caller waits for a request that was never sent.
//
// URL: the host text given to asyncConnect (a scheme, if any, is part of it), then ":" and the
// port when it is above 0, then the request's resource. Header lines are "name: value" in the
// header map's order.
//
// Lock order: the request lock before the engine's own; callbacks run with no lock held and may
// issue further requests.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/unordered_map.hpp>

#include "system/util/https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_connection_handler.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_response.h"

namespace vexa::robot_platforms::detail {

// TLS settings of a connection: verification against `caPath`, else the bundle named by
// VEXA_HTTPS_CA_FILE, else the system's CA store; off only when VEXA_HTTPS_INSECURE=1, which is
// logged as a warning once per process.
system::util::HttpsClientConfig https_tls_config(const std::string& caPath);

// A host text fit for a URL built by hand: a DNS name, an IPv4 address or an IPv6 address in
// brackets, and nothing else (no scheme, port, path, user or blank).
bool is_url_host(const std::string& host);

class VelmarisHttpsConnection : public system::util::HttpsClient<VelmarisHttpsConnectionHandler> {
public:
    // The response is the callback's: it may take the body rather than copy it.
    typedef boost::function<void(const boost::system::error_code&, const VelmarisHttpsRequest&,
                                 VelmarisHttpsResponse&)>
        ReplyCallback;

    // What the overload without a time limit records.
    static constexpr unsigned long kDefaultRequestTimeoutMs = 60000;

    struct Context {
        std::uint32_t id = 0;
        boost::shared_ptr<VelmarisHttpsRequest> request;
        boost::shared_ptr<VelmarisHttpsResponse> response;
        std::chrono::steady_clock::time_point sentAt;
        // The request's transfer goes to the engine with the time until then: it waits in the
        // engine's queue and runs at most that long.
        std::chrono::steady_clock::time_point deadline;
        ReplyCallback callback;
    };

    // TLS as https_tls_config(""); the first request id drawn from the runtime's random
    // generator, seeded from the steady clock, with its low 16 bits zero.
    VelmarisHttpsConnection();
    explicit VelmarisHttpsConnection(const std::string& caPath);
    explicit VelmarisHttpsConnection(const system::util::HttpsClientConfig& config);
    ~VelmarisHttpsConnection() override;

    // Records host and port for later requests; nothing is checked or sent. Call before any
    // request.
    void asyncConnect(const std::string& host, int port);

    void asyncRequest(boost::shared_ptr<VelmarisHttpsRequest> request, ReplyCallback callback,
                      bool followLocation);
    // timeLimitMs: how long the caller waits for the reply; 0 fails the request at once.
    void asyncRequest(boost::shared_ptr<VelmarisHttpsRequest> request, unsigned long timeLimitMs,
                      ReplyCallback callback, bool followLocation);

    // One transfer on the calling thread (plain http allowed), the engine not involved. An empty
    // pointer when the transfer did not complete; a response of any status otherwise. Of the
    // reply's body at most keptBodyBytes are kept: the rest is not read, and the response holds
    // the body cut there.
    boost::shared_ptr<VelmarisHttpsResponse> syncRequest(
        boost::shared_ptr<VelmarisHttpsRequest> request, unsigned long timeLimitMs,
        bool followLocation, bool lowSpeedLimit,
        std::size_t keptBodyBytes = std::numeric_limits<std::size_t>::max());

    // Ends every pending request with `ec` and an empty response, on the calling thread.
    void abortAll(const boost::system::error_code& ec);

    // A finished transfer, on the worker.
    void onResponseReceived(unsigned int id, const std::string& status,
                            const std::vector<std::string>& headerLines,
                            std::vector<unsigned char>& body);

    // Requests waiting for their transfer.
    std::size_t pendingCount();

    // The URL and header lines of a request on this connection.
    void parseRequestHeader(const VelmarisHttpsRequest& request, std::string& url,
                            std::vector<std::string>& headerLines) const;

private:
    typedef boost::unordered_map<std::uint32_t, Context> PendingTable;

    void performRequest(Context& context, unsigned long timeLimitMs, bool followLocation);

    std::mutex requestLock_;
    std::uint32_t nextRequestId_;
    PendingTable requests_;
    std::string host_;
    int port_;
};

// The header map of a reply's header lines: the name before the first ':', the value after it
// with one leading blank dropped; a line without ':' is both name and value; a later line
// replaces an earlier one of the same name.
HttpHeaders https_header_map(const std::vector<std::string>& headerLines);

}  // namespace vexa::robot_platforms::detail
