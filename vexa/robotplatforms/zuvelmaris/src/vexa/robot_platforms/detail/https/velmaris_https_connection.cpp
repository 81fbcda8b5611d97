/*
 * Carries the controller's REST requests over the HTTPS engine it derives from. asyncRequest wraps
 * each request in a Context, and performRequest files it under a fresh id in the pending table and
 * passes it to send. The engine's handler later brings the finished transfer through
 * receiveComplete to onResponseReceived, which removes the context and calls its callback outside
 * the lock. A request that send refuses is taken back out and answered at once; abortAll empties
 * the whole table and answers each entry with the code it is given. syncRequest skips the table
 * and performs one transfer on the calling thread. The helpers choose TLS settings, check URL
 * hosts and turn reply header lines into a header map.
 */
#include "vexa/robot_platforms/detail/https/velmaris_https_connection.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/make_shared.hpp>

#include "system/util/log_scope.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_log_text.h"
#include "vexa/robot_platforms/detail/velmaris_transport_helpers.h"
#include "vexa/robot_platforms/https_handle/detail/response_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

// One logger serves the whole file: warnings about insecure TLS, unknown ids and failed sync
// transfers, plus the debug trace of sync requests.
static vexa::system::util::LogScope connectionLogger(
    "vexa.robot_platforms.detail.VelmarisHttpsConnection");

namespace vexa::robot_platforms::detail {
namespace {

typedef std::chrono::steady_clock HttpsConnectionClock;

// Only an exact match counts: an unset variable, or a value such as "true" or "1 ", gives false.
bool https_env_is(const char* name, const char* value) {
    const char* text = std::getenv(name);
    return text != nullptr && std::string(text) == value;
}

// Checks DNS syntax: at most 253 characters in all, and labels of 1 to 63 letters, digits or
// hyphens that neither start nor end with a hyphen.
bool is_dns_name(const std::string& host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t labelStart = 0;
    // The loop runs one past the end so the last label is checked. With "a." the second label is
    // empty and the host is rejected; "robot-1.local" passes.
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != '.') {
            const unsigned char c = static_cast<unsigned char>(host[i]);
            if (!std::isalnum(c) && c != '-') {
                return false;
            }
            continue;
        }
        const std::size_t length = i - labelStart;
        // Reading host[i - 1] is only reached when the label length is above zero, because the
        // length test comes first.
        if (length == 0 || length > 63 || host[labelStart] == '-' || host[i - 1] == '-') {
            return false;
        }
        labelStart = i + 1;
    }
    return true;
}

}  // namespace

// The insecure switch wins even over an explicit caPath. Otherwise the argument comes before
// VEXA_HTTPS_CA_FILE, and an empty path leaves the choice of CA store to the engine.
system::util::HttpsClientConfig https_tls_config(const std::string& caPath) {
    if (https_env_is("VEXA_HTTPS_INSECURE", "1")) {
        static std::once_flag warned;
        // call_once makes the warning appear once, however many connections are built.
        std::call_once(warned, [] {
            connectionLogger.warn_out(
                "VEXA_HTTPS_INSECURE=1: the controller's TLS certificate is not verified");
        });
        return system::util::HttpsClientConfig(false, "");
    }
    if (!caPath.empty()) {
        return system::util::HttpsClientConfig(true, caPath);
    }
    const char* caFile = std::getenv("VEXA_HTTPS_CA_FILE");
    // An unset variable becomes "", so the engine keeps verification on with its default store.
    return system::util::HttpsClientConfig(true, caFile != nullptr ? caFile : "");
}

bool is_url_host(const std::string& host) {
    unsigned char address[16];
    // Brackets are stripped before the IPv6 parse, so "[::1]" is accepted. "[]" fails the size
    // test and is then rejected as a DNS name because of its brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), address) == 1;
    }
    if (::inet_pton(AF_INET, host.c_str(), address) == 1) {
        return true;
    }
    // A name of digits and dots only would be read as a (malformed) address by resolvers.
    return is_dns_name(host) && host.find_first_not_of("0123456789.") != std::string::npos;
}

// "Content-Type: text/json" gives the name "Content-Type" and the value "text/json". A status line
// like "HTTP/1.1 200 OK" has no colon and is stored under itself, and "X:  a" keeps " a", since
// only one blank is dropped.
HttpHeaders https_header_map(const std::vector<std::string>& headerLines) {
    HttpHeaders headers;
    for (const std::string& line : headerLines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            headers[line].setAsString(line);
            continue;
        }
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') {
            value.erase(0, 1);
        }
        headers[line.substr(0, colon)].setAsString(value);
    }
    return headers;
}

VelmarisHttpsConnection::VelmarisHttpsConnection()
    : VelmarisHttpsConnection(https_tls_config("")) {}

VelmarisHttpsConnection::VelmarisHttpsConnection(const std::string& caPath)
    : VelmarisHttpsConnection(https_tls_config(caPath)) {}

// The engine caps reply bodies at kMaxReplyBodyBytes. A port of 0 means parseRequestHeader adds no
// port until asyncConnect sets one.
VelmarisHttpsConnection::VelmarisHttpsConnection(const system::util::HttpsClientConfig& config)
    : HttpsClient(config, https_handle::detail::kMaxReplyBodyBytes),
      nextRequestId_(first_request_id()),
      port_(0) {}

// Pending contexts are dropped without their callbacks being called; abortAll is the path that
// answers them.
VelmarisHttpsConnection::~VelmarisHttpsConnection() {
    std::lock_guard<std::mutex> lock(requestLock_);
    requests_.clear();
}

void VelmarisHttpsConnection::asyncConnect(const std::string& host, int port) {
    host_ = host;
    port_ = port;
}

void VelmarisHttpsConnection::asyncRequest(boost::shared_ptr<VelmarisHttpsRequest> request,
                                           ReplyCallback callback, bool followLocation) {
    asyncRequest(std::move(request), kDefaultRequestTimeoutMs, std::move(callback), followLocation);
}

void VelmarisHttpsConnection::asyncRequest(boost::shared_ptr<VelmarisHttpsRequest> request,
                                           unsigned long timeLimitMs, ReplyCallback callback,
                                           bool followLocation) {
    // The response object is made before sending, so even a refused request has one to hand its
    // callback. With a 5000 ms limit, the deadline is five seconds after sentAt.
    Context context;
    context.request = std::move(request);
    context.response = boost::make_shared<VelmarisHttpsResponse>();
    context.sentAt = HttpsConnectionClock::now();
    context.deadline = context.sentAt + std::chrono::milliseconds(timeLimitMs);
    context.callback = std::move(callback);
    performRequest(context, timeLimitMs, followLocation);
}

void VelmarisHttpsConnection::performRequest(Context& context, unsigned long timeLimitMs,
                                             bool followLocation) {
    std::string url;
    std::vector<std::string> headerLines;
    // The URL and header lines are built before the lock is taken, from host_ and port_ as they
    // are now.
    parseRequestHeader(*context.request, url, headerLines);
    Context refused;
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        // The counter is unsigned 32-bit, so it wraps to 0 after 4294967295.
        std::uint32_t id = nextRequestId_++;
        // Only after a full wrap of the ids could one still be pending; it keeps its id.
        while (requests_.count(id) != 0) {
            id = nextRequestId_++;
        }
        context.id = id;
        // send runs with requestLock_ held. A reply that arrives quickly waits in
        // onResponseReceived for the lock, so it always finds its context already stored.
        const Context& stored = requests_.emplace(id, std::move(context)).first->second;
        if (send(id, stored.request->getMethod(), url, headerLines, stored.request->getBody(),
                 followLocation, timeLimitMs)) {
            return;
        }
        // The context is moved out before erasing it, so the callback can be called after the lock
        // is released and may issue new requests.
        refused = std::move(requests_[id]);
        requests_.erase(id);
    }
    // The engine is not running, or the caller waits no time: the request fails now, as a
    // transfer that got no answer.
    if (refused.callback) {
        // The callback gets code 0 and the response that was never filled, the same shape as a
        // transfer that got no answer.
        call_guarded(connectionLogger, [&] {
            refused.callback(boost::system::error_code(0, velmaris::error_category()),
                             *refused.request, *refused.response);
        });
    }
}

void VelmarisHttpsConnection::parseRequestHeader(const VelmarisHttpsRequest& request,
                                                 std::string& url,
                                                 std::vector<std::string>& headerLines) const {
    url = host_;
    if (port_ > 0) {
        url += ":" + std::to_string(port_);
    }
    url += request.getResource();
    headerLines.clear();
    // Header values that are not strings are written as integers through getAsInt.
    for (const HttpHeaders::value_type& header : request.getHeaders()) {
        headerLines.push_back(header.first + ": " +
                              (header.second.isString()
                                   ? header.second.getAsString()
                                   : std::to_string(header.second.getAsInt())));
    }
}

void VelmarisHttpsConnection::onResponseReceived(unsigned int id, const std::string& status,
                                                 const std::vector<std::string>& headerLines,
                                                 std::vector<unsigned char>& body) {
    Context context;
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        const PendingTable::iterator found = requests_.find(id);
        // An id missing from the table, for example one already answered by abortAll, is logged
        // with the response text and dropped.
        if (found == requests_.end()) {
            connectionLogger.warn_out(
                "Request context with request id %08x not found, the response is: \n%s", id,
                loggable_response_text(status, body).c_str());
            return;
        }
        // Taking the context out under the lock means each id is answered once, either here or by
        // abortAll, never by both.
        context = std::move(found->second);
        requests_.erase(found);
    }
    context.response->setStatus(status);
    context.response->setHeaders(https_header_map(headerLines));
    // The body is moved, so the engine's vector is left empty.
    context.response->setBody(std::move(body));
    if (context.callback) {
        call_guarded(connectionLogger, [&] {
            context.callback(boost::system::error_code(0, velmaris::error_category()),
                             *context.request, *context.response);
        });
    }
}

void VelmarisHttpsConnection::abortAll(const boost::system::error_code& ec) {
    PendingTable taken;
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        // The swap leaves an empty table. Requests that callbacks issue below go into that new
        // table and are not aborted by this call.
        taken.swap(requests_);
    }
    for (const PendingTable::value_type& entry : taken) {
        if (entry.second.callback) {
            // Each entry gets a fresh empty response, not the one stored in its context.
            VelmarisHttpsResponse empty;
            call_guarded(connectionLogger,
                         [&] { entry.second.callback(ec, *entry.second.request, empty); });
        }
    }
}

std::size_t VelmarisHttpsConnection::pendingCount() {
    std::lock_guard<std::mutex> lock(requestLock_);
    return requests_.size();
}

boost::shared_ptr<VelmarisHttpsResponse> VelmarisHttpsConnection::syncRequest(
    boost::shared_ptr<VelmarisHttpsRequest> request, unsigned long timeLimitMs, bool followLocation,
    bool lowSpeedLimit, std::size_t keptBodyBytes) {
    // This transfer gets no id and no table entry, so abortAll and pendingCount do not see it.
    system::util::HttpsTransfer transfer;
    parseRequestHeader(*request, transfer.url, transfer.headerLines);
    transfer.method = request->getMethod();
    transfer.body = request->getBody();
    transfer.followLocation = followLocation;
    transfer.keptBodyBytes = keptBodyBytes;
    const auto startedAt = HttpsConnectionClock::now();
    connectionLogger.debug_out("Sync requesting: [%s] %s", transfer.method.c_str(),
                               request->getResource().c_str());
    for (std::size_t i = 0; i < transfer.headerLines.size(); ++i) {
        connectionLogger.debug_out("    Headers[%d] %s", static_cast<int>(i),
                                   loggable_header_line(transfer.headerLines[i]).c_str());
    }
    connectionLogger.debug_out("    Body: %d bytes", static_cast<int>(transfer.body.size()));
    system::util::HttpsReply reply;
    const int result = perform(transfer, timeLimitMs, lowSpeedLimit, reply);
    // The engine could not create a transfer handle; the caller gets an empty pointer, the same as
    // for a failed transfer.
    if (result == kNoTransferHandle) {
        connectionLogger.warn_out("%s %s failed, create curl handle error", transfer.method.c_str(),
                                  request->getResource().c_str());
        return boost::shared_ptr<VelmarisHttpsResponse>();
    }
    // Any other nonzero engine result is logged with the elapsed milliseconds and also gives an
    // empty pointer. An HTTP error status still counts as success here.
    if (result != 0) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 HttpsConnectionClock::now() - startedAt)
                                 .count();
        connectionLogger.warn_out("%s %s failed, time:%d, result:%d", transfer.method.c_str(),
                                  request->getResource().c_str(), static_cast<int>(elapsed),
                                  result);
        return boost::shared_ptr<VelmarisHttpsResponse>();
    }
    boost::shared_ptr<VelmarisHttpsResponse> response(new VelmarisHttpsResponse);
    response->setStatus(reply.status);
    response->setHeaders(https_header_map(reply.headerLines));
    response->setBody(std::move(reply.body));
    return response;
}

void VelmarisHttpsConnectionHandler::receiveComplete(
    boost::shared_ptr<system::util::HttpsClient<VelmarisHttpsConnectionHandler>> client,
    unsigned int id, std::string& status, std::vector<std::string>& headerLines,
    std::vector<unsigned char>& body) {
    // A client that is not a VelmarisHttpsConnection has its reply dropped without a callback.
    const boost::shared_ptr<VelmarisHttpsConnection> connection =
        boost::dynamic_pointer_cast<VelmarisHttpsConnection>(client);
    if (connection) {
        connection->onResponseReceived(id, status, headerLines, body);
    }
}

}  // namespace vexa::robot_platforms::detail
