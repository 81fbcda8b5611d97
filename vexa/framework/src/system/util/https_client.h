// The HTTPS engine: one set of libcurl transfers driven by a worker thread of its own
// ("HttpsClient"). Callers hand it one transfer at a time (method, URL, header lines, body, the
// time its caller waits for it); the worker hands each finished transfer (status line, header
// lines, body) to a handler object of type H made for it, whose receiveComplete(client, id,
// status, headerLines, body) runs on the worker. The engine knows nothing of requests beyond the
// 32-bit id it carries to the handler.
//
// Only the worker touches the libcurl transfer set: send queues a transfer and wakes the worker.
// The set holds at most kMaxRunningTransfers transfers, so that a burst of requests shares a few
// connections to the controller instead of opening one each; the others wait in the queue, first
// come first served. A transfer still queued when its caller's time (at most kMaxQueueWaitMs) has
// passed is never started. Every asynchronous transfer is bounded: it fails once it has gone
// kIdleTimeLimitMs in the set with nothing from the peer (no byte, no step of the connect or the
// TLS handshake) and no byte sent, and in all by its caller's time, counted from send; the reply's
// body by the limit given to the engine and its header block by kMaxHeaderBytes. A transfer that
// fails (time, bounds, connection, TLS, an allocation that fails) reaches its handler with an
// empty status line and no body; no exception leaves a callback the engine hands to libcurl.
// A connection on which application bytes, a close or an error arrived while it sat idle is never
// reused: before a request is written on a kept connection, the TLS library is let read what
// arrived there without taking application data; TLS records that carry none (a key update, a
// session ticket) are taken and answered by it and keep the connection in use. When anything
// else is there (application bytes, a close, an error, a record not yet whole, or bytes on a
// connection without TLS) the connection is closed, and the request, none of which was sent,
// goes out on a new connection whatever its method. A reply ends at the length it
// declares, and a connection whose peer sent more than that is not reused; a GET that a kept
// connection answers with something that is no reply (bytes that came after the request was
// written) is sent once more, on a new connection (any other request fails: only a GET is safe
// to repeat). A request sent again starts from an empty reply.
// Requests go over https only; a redirect is followed (at most five) only to the same scheme, host
// and port. TLS peer and host name are verified unless the configuration turns verification off.
//
// Objects must be owned by a boost::shared_ptr: the worker holds one while it runs. stop ends the
// engine for good: transfers already running finish and are handed over, transfers not yet
// started are handed over as failed, all before stop returns; later sends are refused.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace vexa::system::util {

struct HttpsClientConfig {
    HttpsClientConfig(bool verifyPeer, std::string caInfo)
        : verifyPeer(verifyPeer), caInfo(std::move(caInfo)) {}

    // Verify the server's certificate chain and host name.
    bool verifyPeer;
    // CA bundle file to verify against; "" for the system's CA store.
    std::string caInfo;
};

// The process-wide initialisation of libcurl (and of the TLS library's locking where the linked
// version needs it), done once by the first engine.
class HttpsInit {
public:
    static void init();
    // Library clean-up; nothing in the kit calls it, so the library stays up until the process
    // ends.
    static void destroy();
};

// One transfer to make.
struct HttpsTransfer {
    std::string method;
    std::string url;
    std::vector<std::string> headerLines;
    std::vector<unsigned char> body;
    // Follow redirects to the same scheme, host and port.
    bool followLocation = false;
    // Body bytes of the reply worth keeping: once they are there the rest is not read, and the
    // transfer counts as complete with the body cut there.
    std::size_t keptBodyBytes = std::numeric_limits<std::size_t>::max();
};

// What came back of one transfer. The status line is empty when the transfer failed.
struct HttpsReply {
    std::string status;
    std::vector<std::string> headerLines;
    std::vector<unsigned char> body;
};

namespace detail {

// The mechanism of every engine, kept out of the template so that libcurl stays in one source.
class HttpsEngine : private boost::noncopyable {
public:
    // How long an asynchronous transfer in the set may go without a byte sent or received,
    // from the moment it enters the set (connecting included).
    static constexpr unsigned long kIdleTimeLimitMs = 500;
    // Asynchronous transfers in the set at once; later ones wait in the queue. The controller is
    // one device: a few connections carry a burst as fast as many, and every request it serves
    // at once slows the others towards the idle limit.
    static constexpr std::size_t kMaxRunningTransfers = 8;
    // The longest a transfer waits in the queue, and the time of a transfer whose caller names
    // none: that of an awaited call.
    static constexpr unsigned long kMaxQueueWaitMs = 30000;
    // What perform returns when libcurl could not make a transfer handle.
    static constexpr int kNoTransferHandle = -1;
    // Header bytes of one transfer (every block of it together).
    static constexpr std::size_t kMaxHeaderBytes = std::size_t(256) * 1024;
    // Redirects followed for one transfer.
    static constexpr int kMaxRedirects = 5;

    // maxBodyBytes bounds every reply body; a larger one fails the transfer.
    HttpsEngine(const HttpsClientConfig& config, std::size_t maxBodyBytes);
    virtual ~HttpsEngine();

    // Ends the worker once (see the file comment). Never from the worker itself.
    void stop();

    // Queues one asynchronous transfer and wakes the worker; false (and nothing queued) when the
    // engine is not started or already stopping, or `timeLimitMs` is 0. `timeLimitMs` is how
    // long the caller waits for the transfer from now: it bounds the transfer's wait in the
    // queue (with kMaxQueueWaitMs) and the whole transfer.
    bool send(unsigned int id, const std::string& method, const std::string& url,
              const std::vector<std::string>& headerLines, const std::vector<unsigned char>& body,
              bool followLocation, unsigned long timeLimitMs = kMaxQueueWaitMs);

    // One transfer on the caller's thread, blocking; http and https both allowed. Returns
    // libcurl's result code (0 for a transfer that completed, whatever its status), or
    // kNoTransferHandle, and fills `reply`.
    int perform(const HttpsTransfer& transfer, unsigned long timeLimitMs, bool lowSpeedLimit,
                HttpsReply& reply) const;
    // libcurl's text for a result code of perform.
    static const char* resultText(int code);

protected:
    // Creates the transfer set and runs `worker` on a new thread, once in the engine's life.
    void startWorker_(std::function<void()> worker);
    // The worker's loop; returns once stopped and every transfer has been handed over.
    void run_();
    // Hands one finished transfer to its handler, on the worker.
    virtual void deliver_(unsigned int id, HttpsReply& reply) = 0;

private:
    struct State;
    const std::unique_ptr<State> state_;
};

}  // namespace detail

template <class H>
class HttpsClient : public detail::HttpsEngine,
                    public boost::enable_shared_from_this<HttpsClient<H>> {
public:
    explicit HttpsClient(const HttpsClientConfig& config,
                         std::size_t maxBodyBytes = std::size_t(256) * 1024 * 1024)
        : detail::HttpsEngine(config, maxBodyBytes) {}
    ~HttpsClient() override { stop(); }

    // Creates the transfer set and starts the worker; a later call does nothing.
    void start() {
        boost::shared_ptr<HttpsClient> self = this->shared_from_this();
        startWorker_([self]() mutable {
            self->run_();
            self.reset();
        });
    }

private:
    void deliver_(unsigned int id, HttpsReply& reply) override {
        H handler;
        handler.receiveComplete(this->shared_from_this(), id, reply.status, reply.headerLines,
                                reply.body);
    }
};

}  // namespace vexa::system::util
