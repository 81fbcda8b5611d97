#include "system/util/https_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include "system/detail/thread_name.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.util.HttpsClient");

namespace vexa::system::util {
namespace {

typedef std::chrono::steady_clock HttpsClock;

// Easy handles kept for later transfers, and connections kept open for them.
constexpr std::size_t kMaxIdleHandles = 16;
// Transfer buffers: the largest TLS record's plaintext, and the receive buffer of a blocking
// transfer.
constexpr long kTlsRecordBytes = 16 * 1024;
constexpr long kBlockingReceiveBufferBytes = 512 * 1024;
// Reads through the TLS library that a kept connection's idle input may take before the
// connection counts as holding bytes for no request.
constexpr int kTlsSettleRounds = 4;

// What State::describe is told of a transfer: whether a peer that stalls below a low rate is given
// up on early, and whether the transfer runs on the worker (else on the caller's thread).
constexpr bool kLowSpeedLimit = true;
constexpr bool kOnTheWorker = true;
constexpr bool kOnTheCallersThread = false;

// Guards the one library initialisation.
std::mutex g_httpsInitLock;
bool g_httpsInitialised = false;
// The one lock behind the DNS caches of every engine; recursive, as libcurl may take it for the
// share itself while it holds it for a data kind.
std::recursive_mutex g_httpsShareLock;

// Every function handed to libcurl or to the TLS library returns through their C frames, which
// no exception may cross: such functions are noexcept, and those that can fail (by allocating)
// catch what they throw and end their transfer with the reason.

#if OPENSSL_VERSION_NUMBER < 0x10100000L
// TLS libraries before 1.1 lock only through callbacks the process installs.
std::mutex* g_tlsLocks = nullptr;

unsigned long https_tls_thread_id() noexcept {
    return static_cast<unsigned long>(::pthread_self());
}

// A lock that cannot be taken leaves nothing sound to go on with: the process ends.
void https_tls_lock(int mode, int type, const char* /*file*/, int /*line*/) noexcept {
    if ((mode & CRYPTO_LOCK) != 0) {
        g_tlsLocks[type].lock();
    } else {
        g_tlsLocks[type].unlock();
    }
}
#endif

// OpenSSL, as libcurl sets it up, frees a connection's record buffers whenever the connection
// falls idle and allocates them again for the next request; a kept connection keeps them.
CURLcode https_keep_tls_buffers(CURL*, void* context, void*) noexcept {
    SSL_CTX_clear_mode(static_cast<SSL_CTX*>(context), SSL_MODE_RELEASE_BUFFERS);
    return CURLE_OK;
}

// A lock that cannot be taken leaves nothing sound to go on with: the process ends.
void https_share_lock(CURL*, curl_lock_data, curl_lock_access, void*) noexcept {
    g_httpsShareLock.lock();
}
void https_share_unlock(CURL*, curl_lock_data, void*) noexcept {
    g_httpsShareLock.unlock();
}

// The sockets of an engine's connections. libcurl names the connection a transfer has only by
// its addresses and ports (its socket query answers only after the transfer), so the socket of a
// connection is found here by them. Filled and emptied by libcurl's socket callbacks, on the
// worker and on the threads of blocking transfers.
class HttpsSocketRegistry {
public:
    void add(curl_socket_t socket) {
        std::lock_guard<std::mutex> lock(lock_);
        forget_(socket);  // a number given again: its earlier socket is gone
        Entry entry;
        entry.socket = socket;
        entries_.push_back(std::move(entry));
    }
    void remove(curl_socket_t socket) {
        std::lock_guard<std::mutex> lock(lock_);
        forget_(socket);
    }
    // The connected socket whose local port is `localPort` and whose peer is `peerIp` and
    // `peerPort`; CURL_SOCKET_BAD when there is none.
    curl_socket_t find(long localPort, const char* peerIp, long peerPort) {
        std::lock_guard<std::mutex> lock(lock_);
        for (Entry& entry : entries_) {
            if (entry.localPort == 0) {
                learnAddresses_(entry);
            }
            if (entry.localPort == localPort && entry.peerPort == peerPort &&
                entry.peerIp == peerIp) {
                return entry.socket;
            }
        }
        return CURL_SOCKET_BAD;
    }

private:
    struct Entry {
        curl_socket_t socket = CURL_SOCKET_BAD;
        // Learnt once the socket is connected; 0 before.
        long localPort = 0;
        long peerPort = 0;
        std::string peerIp;
    };

    void forget_(curl_socket_t socket) {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(),
                           [socket](const Entry& entry) { return entry.socket == socket; }),
            entries_.end());
    }
    // The socket's ports and peer address, as libcurl writes them, once it is connected.
    static void learnAddresses_(Entry& entry) {
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (::getsockname(entry.socket, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            ::getpeername(entry.socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            return;
        }
        char text[INET6_ADDRSTRLEN] = {};
        long localPort = 0;
        long peerPort = 0;
        if (local.ss_family == AF_INET && peer.ss_family == AF_INET) {
            const auto& localV4 = reinterpret_cast<const sockaddr_in&>(local);
            const auto& peerV4 = reinterpret_cast<const sockaddr_in&>(peer);
            localPort = ntohs(localV4.sin_port);
            peerPort = ntohs(peerV4.sin_port);
            ::inet_ntop(AF_INET, &peerV4.sin_addr, text, sizeof(text));
        } else if (local.ss_family == AF_INET6 && peer.ss_family == AF_INET6) {
            const auto& localV6 = reinterpret_cast<const sockaddr_in6&>(local);
            const auto& peerV6 = reinterpret_cast<const sockaddr_in6&>(peer);
            localPort = ntohs(localV6.sin6_port);
            peerPort = ntohs(peerV6.sin6_port);
            ::inet_ntop(AF_INET6, &peerV6.sin6_addr, text, sizeof(text));
        } else {
            return;
        }
        entry.peerIp = text;
        entry.peerPort = peerPort;
        entry.localPort = localPort;
    }

    std::mutex lock_;
    std::vector<Entry> entries_;
};

// libcurl's socket callbacks: the sockets are made and closed as libcurl would, and noted in the
// engine's registry. A socket that cannot be noted (no memory) is not made: its connection fails.
curl_socket_t https_open_socket(void* target, curlsocktype, curl_sockaddr* address) noexcept {
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket == CURL_SOCKET_BAD) {
        return socket;
    }
    try {
        static_cast<HttpsSocketRegistry*>(target)->add(socket);
    } catch (...) {
        ::close(socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int https_close_socket(void* target, curl_socket_t socket) noexcept {
    static_cast<HttpsSocketRegistry*>(target)->remove(socket);
    return ::close(socket);
}

// One transfer from send (or perform) until it has been handed over.
struct HttpsTransferState {
    HttpsTransferState() = default;
    HttpsTransferState(const HttpsTransferState&) = delete;
    HttpsTransferState& operator=(const HttpsTransferState&) = delete;
    ~HttpsTransferState() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    unsigned int id = 0;
    CURL* easy = nullptr;
    // The sockets of the engine's connections.
    HttpsSocketRegistry* sockets = nullptr;
    curl_slist* headerList = nullptr;
    std::string method;
    std::string url;
    std::vector<unsigned char> requestBody;
    bool followLocation = false;
    bool lowSpeedLimit = false;
    bool asynchronous = false;
    int redirects = 0;
    // When the caller stops waiting for the transfer; none for a perform without a time limit.
    bool hasDeadline = false;
    HttpsClock::time_point deadline;
    // When a queued transfer is no longer started.
    HttpsClock::time_point queueDeadline;
    // When a byte last moved either way; the set's transfers fail once it lies too far back.
    HttpsClock::time_point lastProgressAt;
    curl_off_t sentBytes = 0;
    // Steps of making the connection seen so far: connected, then TLS done.
    int connectionStage = 0;
    // Bounds of what the reply may cost.
    std::size_t maxBodyBytes = 0;
    std::size_t keptBodyBytes = 0;
    // The body reached keptBodyBytes, or the length its reply declared with more bytes behind
    // it on the connection, and the rest was not read.
    bool bodyCut = false;
    // The length the reply being received declares for its body; -1 when it declares none.
    curl_off_t declaredBodyBytes = -1;
    // Why a callback ended the transfer (an allocation that failed); CURLE_OK when none did.
    CURLcode callbackFailure = CURLE_OK;
    // The GET was sent once more on a new connection, after a kept one answered it with no reply.
    bool resent = false;
    // The kept connection picked for the transfer held bytes that arrived while it was idle: it
    // was given up before the request went out.
    bool leftStaleConnection = false;
    std::size_t headerBytes = 0;
    // Raw bytes of the header block being received.
    std::string headerBuffer;
    HttpsReply reply;
};

// Runs what a callback does with its transfer's bytes; what that throws (an allocation that
// failed) ends the transfer, with the reason kept for its result.
template <class Take>
std::size_t https_guarded(HttpsTransferState& transfer, const Take& take) noexcept {
    try {
        return take();
    } catch (const std::bad_alloc&) {
        transfer.callbackFailure = CURLE_OUT_OF_MEMORY;
    } catch (...) {
        transfer.callbackFailure = CURLE_WRITE_ERROR;
    }
    return 0;
}

// Collects one header block; each complete block replaces the status line, header lines of every
// block accumulate.
std::size_t https_take_head(HttpsTransferState& transfer, const char* data, std::size_t n) {
    transfer.lastProgressAt = HttpsClock::now();
    transfer.headerBytes += n;
    if (transfer.headerBytes > detail::HttpsEngine::kMaxHeaderBytes) {
        return 0;  // fails the transfer
    }
    const std::size_t searchFrom =
        transfer.headerBuffer.size() < 3 ? 0 : transfer.headerBuffer.size() - 3;
    transfer.headerBuffer.append(data, n);
    const std::size_t blockEnd = transfer.headerBuffer.find("\r\n\r\n", searchFrom);
    if (blockEnd == std::string::npos || blockEnd + 4 != transfer.headerBuffer.size()) {
        return n;
    }
    std::size_t lineEnd = transfer.headerBuffer.find("\r\n");
    transfer.reply.status = transfer.headerBuffer.substr(0, lineEnd);
    std::size_t position = lineEnd + 2;
    while ((lineEnd = transfer.headerBuffer.find("\r\n", position)) != position) {
        transfer.reply.headerLines.push_back(
            transfer.headerBuffer.substr(position, lineEnd - position));
        position = lineEnd + 2;
    }
    transfer.headerBuffer.clear();
    return n;
}

std::size_t https_head_writer(char* data, std::size_t size, std::size_t count,
                              void* target) noexcept {
    HttpsTransferState& transfer = *static_cast<HttpsTransferState*>(target);
    return https_guarded(transfer, [&] { return https_take_head(transfer, data, size * count); });
}

// Sizes the body's buffer once, by the length the reply declares, before its first byte: a large
// reply then costs its size, where growing the buffer would cost up to twice that and a copy of
// it at every step. A declared length above the engine's bound fails the transfer at once. The
// length is the peer's word only: it reserves address space, and memory only as bytes arrive;
// a reservation the process cannot make throws std::bad_alloc, which fails the transfer.
bool https_size_body(HttpsTransferState& transfer) {
    curl_off_t declared = -1;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) !=
        CURLE_OK) {
        declared = -1;
    }
    transfer.declaredBodyBytes = declared;
    if (declared <= 0) {
        return true;
    }
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(declared), transfer.keptBodyBytes));
    if (wanted > transfer.maxBodyBytes) {
        return false;
    }
    transfer.reply.body.reserve(wanted);
    return true;
}

// The transfer's TLS connection as the TLS library holds it; null for plain http, or when the
// library is not the one this engine knows.
SSL* https_tls_of(CURL* easy) {
    curl_tlssessioninfo* tls = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &tls) != CURLE_OK || tls == nullptr ||
        tls->backend != CURLSSLBACKEND_OPENSSL || tls->internals == nullptr) {
        return nullptr;
    }
    return static_cast<SSL*>(tls->internals);
}

// Whether the TLS library holds bytes of the connection that no read has taken yet (decrypted,
// or read ahead and not yet decrypted).
bool https_tls_holds_input(SSL* tls) {
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    return SSL_pending(tls) > 0;
#else
    return SSL_has_pending(tls) != 0;
#endif
}

bool https_tls_holds_input(CURL* easy) {
    SSL* const tls = https_tls_of(easy);
    return tls != nullptr && https_tls_holds_input(tls);
}

// The socket of the transfer's connection; CURL_SOCKET_BAD when it cannot be told.
curl_socket_t https_socket_of(const HttpsTransferState& transfer) {
    long localPort = 0;
    long peerPort = 0;
    char* peerIp = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_LOCAL_PORT, &localPort) != CURLE_OK ||
        curl_easy_getinfo(transfer.easy, CURLINFO_PRIMARY_PORT, &peerPort) != CURLE_OK ||
        curl_easy_getinfo(transfer.easy, CURLINFO_PRIMARY_IP, &peerIp) != CURLE_OK ||
        peerIp == nullptr) {
        return CURL_SOCKET_BAD;
    }
    return transfer.sockets->find(localPort, peerIp, peerPort);
}

// Whether the socket has bytes to read, or its peer closed it.
bool https_socket_readable(curl_socket_t socket) {
    pollfd readable{socket, POLLIN, 0};
    return ::poll(&readable, 1, 0) > 0 && (readable.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Lets the TLS library read what arrived on an idle connection without taking application data:
// records that carry none (a key update, a session ticket) are taken and, where they ask for it,
// answered by the library itself. True when everything readable was such records; false when
// the library found application data, a close, an error or a record not yet whole, or could not
// be asked.
// libcurl's own path to the socket works only inside libcurl's calls (it goes through the
// transfer libcurl serves at that moment), so for this one read the library is given a plain
// path over the same socket, and libcurl's back afterwards; libcurl's callbacks on the
// connection (a session ticket arriving) meanwhile find no transfer of theirs and do nothing.
bool https_tls_settle(SSL* tls, curl_socket_t socket) {
#if OPENSSL_VERSION_NUMBER < 0x10101000L
    // Such records come with TLS 1.3 only.
    static_cast<void>(tls);
    static_cast<void>(socket);
    return false;
#else
    BIO* const rbio = SSL_get_rbio(tls);
    BIO* const wbio = SSL_get_wbio(tls);
    if (rbio == nullptr || wbio == nullptr) {
        return false;
    }
    BIO* const own = BIO_new_socket(static_cast<int>(socket), BIO_NOCLOSE);
    if (own == nullptr) {
        return false;
    }
    // Each slot gives up the reference it holds when set: libcurl's paths keep one each for
    // their return, and the plain path one for each slot it takes.
    BIO_up_ref(rbio);
    BIO_up_ref(wbio);
    BIO_up_ref(own);
    SSL_set0_rbio(tls, own);
    SSL_set0_wbio(tls, own);
    void* const owner = SSL_get_app_data(tls);
    SSL_set_app_data(tls, nullptr);
    ERR_clear_error();
    unsigned char byte = 0;
    const int peeked = SSL_peek(tls, &byte, 1);
    const int reason = SSL_get_error(tls, peeked);
    // Nothing of this read is left for libcurl to take for its own.
    ERR_clear_error();
    SSL_set_app_data(tls, owner);
    SSL_set0_rbio(tls, rbio);
    SSL_set0_wbio(tls, wbio);
    return peeked <= 0 && reason == SSL_ERROR_WANT_READ && !https_tls_holds_input(tls);
#endif
}

// Whether bytes wait on the transfer's kept connection that its request has not asked for: held
// by the TLS library, or in a readable socket (a peer that closed reads so too). On a TLS
// connection, what is readable goes through the TLS library first (https_tls_settle); records
// without application data then count as nothing.
bool https_connection_has_input(const HttpsTransferState& transfer) {
    SSL* const tls = https_tls_of(transfer.easy);
    const curl_socket_t socket = https_socket_of(transfer);
    if (socket == CURL_SOCKET_BAD) {
        return tls != nullptr && https_tls_holds_input(tls);
    }
    // Records that arrive while the last ones are taken get a few more rounds; a peer that
    // keeps sending counts as sending something.
    for (int round = 0; round < kTlsSettleRounds; ++round) {
        if ((tls == nullptr || !https_tls_holds_input(tls)) && !https_socket_readable(socket)) {
            return false;
        }
        if (tls == nullptr || !https_tls_settle(tls, socket)) {
            return true;
        }
    }
    return true;
}

// Appends body bytes; a body past the engine's bound fails the transfer, one past the bytes
// worth keeping ends it there. A body complete by its declared length with more bytes already
// read behind it (its peer sent more than it declared) ends there as well: libcurl then closes
// the connection instead of keeping it. Bytes still in the socket, or arriving later while the
// connection is idle, are found before the next request would go out on it
// (https_before_request), which spares every reply a look at its socket; those that arrive after
// that request was written meet it as no reply (https_resend).
std::size_t https_take_body(HttpsTransferState& transfer, const char* data, std::size_t n) {
    transfer.lastProgressAt = HttpsClock::now();
    // As unsigned bytes, so that the insertion is one block copy, not a loop of conversions.
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(data);
    std::vector<unsigned char>& body = transfer.reply.body;
    if (body.empty() && !https_size_body(transfer)) {
        return 0;
    }
    const std::size_t room = transfer.keptBodyBytes - std::min(transfer.keptBodyBytes, body.size());
    if (n > room) {
        body.insert(body.end(), bytes, bytes + room);
        transfer.bodyCut = true;
        return 0;  // ends the transfer, which then counts as complete
    }
    if (n > transfer.maxBodyBytes - std::min(transfer.maxBodyBytes, body.size())) {
        return 0;
    }
    body.insert(body.end(), bytes, bytes + n);
    if (transfer.declaredBodyBytes > 0 &&
        body.size() == static_cast<std::uint64_t>(transfer.declaredBodyBytes) &&
        https_tls_holds_input(transfer.easy)) {
        transfer.bodyCut = true;
        return 0;  // ends the transfer, which then counts as complete
    }
    return n;
}

std::size_t https_body_writer(char* data, std::size_t size, std::size_t count,
                              void* target) noexcept {
    HttpsTransferState& transfer = *static_cast<HttpsTransferState*>(target);
    return https_guarded(transfer, [&] { return https_take_body(transfer, data, size * count); });
}

// Called by libcurl once the transfer has its connection, before any byte of the request is
// written. Application bytes that arrived on a kept connection while it sat idle answer no
// request of ours (a reply sent twice, the rest of one that understated its length), and the
// request would take them for its reply; a close or an error leaves nothing to send on. Such a
// connection is given up (reuse forbidden, so libcurl closes it) and the transfer ends unsent, to
// go out again on a new connection (https_resend). TLS records without application data (a key
// update, a session ticket) are taken by the TLS library here and leave the connection in use. A
// new connection is not looked at: what its peer sends after the handshake is its own affair.
int https_before_request(void* target, char*, char*, int, int) noexcept {
    HttpsTransferState& transfer = *static_cast<HttpsTransferState*>(target);
    long newConnections = -1;
    if (transfer.leftStaleConnection ||
        curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &newConnections) != CURLE_OK ||
        newConnections != 0 || !https_connection_has_input(transfer)) {
        return CURL_PREREQFUNC_OK;
    }
    transfer.leftStaleConnection = true;
    curl_easy_setopt(transfer.easy, CURLOPT_FORBID_REUSE, 1L);
    return CURL_PREREQFUNC_ABORT;
}

// Notes request bytes leaving, which keep a transfer from counting as stalled.
int https_progress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) noexcept {
    HttpsTransferState& transfer = *static_cast<HttpsTransferState*>(target);
    if (sent != transfer.sentBytes) {
        transfer.sentBytes = sent;
        transfer.lastProgressAt = HttpsClock::now();
    }
    return 0;
}

// The peer's answers while the connection is made (to the connect, then the TLS handshake) count
// as bytes received: only a peer that answers nothing for the idle limit is given up.
void https_note_connection_progress(HttpsTransferState& transfer, HttpsClock::time_point now) {
    curl_off_t connected = 0;
    curl_off_t secured = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(transfer.easy, CURLINFO_APPCONNECT_TIME_T, &secured);
    const int stage = (connected > 0 ? 1 : 0) + (secured > 0 ? 1 : 0);
    if (stage > transfer.connectionStage) {
        transfer.connectionStage = stage;
        transfer.lastProgressAt = now;
    }
}

// Bounds the transfer by the time its caller still waits, counted from now.
void https_apply_deadline(HttpsTransferState& transfer) {
    if (!transfer.hasDeadline) {
        return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(transfer.deadline - HttpsClock::now())
            .count();
    curl_easy_setopt(transfer.easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, static_cast<long long>(left))));
}

// libcurl's result for a transfer: one ended because its body was cut where the caller wanted
// it (or where its reply declared it to end) counts as complete, one that a callback ended fails
// with the callback's reason.
CURLcode https_result(const HttpsTransferState& transfer, CURLcode result) {
    if (result != CURLE_OK && transfer.callbackFailure != CURLE_OK) {
        return transfer.callbackFailure;
    }
    return result == CURLE_WRITE_ERROR && transfer.bodyCut ? CURLE_OK : result;
}

// Readies a failed transfer to be sent once more, on a new connection, where its request was not
// answered: when it ended unsent because its kept connection held bytes that arrived while idle
// (any method: nothing of it went out), or when a kept connection answered it with something
// that is no reply (most likely the rest of an earlier reply that declared less than it sent,
// arriving after the request was written). In the latter case only a GET, which asks for
// something without changing it, is sent again, and only once. The new attempt starts from an
// empty reply. False when the transfer is not to be sent again.
bool https_resend(HttpsTransferState& transfer, CURLcode result) {
    const bool unsent = result == CURLE_ABORTED_BY_CALLBACK && transfer.leftStaleConnection;
    long newConnections = -1;
    if (!unsent &&
        (transfer.resent || transfer.method != "GET" ||
         (result != CURLE_UNSUPPORTED_PROTOCOL && result != CURLE_WEIRD_SERVER_REPLY) ||
         curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &newConnections) != CURLE_OK ||
         newConnections != 0)) {
        return false;
    }
    if (transfer.hasDeadline && transfer.deadline <= HttpsClock::now()) {
        return false;
    }
    if (unsent) {
        s_logger.warn_out(
            "%s: bytes arrived on a kept connection while it was idle; it is closed "
            "and the request sent on a new one",
            transfer.method.c_str());
        curl_easy_setopt(transfer.easy, CURLOPT_FORBID_REUSE, 0L);
    } else {
        s_logger.warn_out(
            "%s: a kept connection answered with no reply (%s); sent again on a new one",
            transfer.method.c_str(), curl_easy_strerror(result));
        transfer.resent = true;
    }
    transfer.reply = HttpsReply();
    transfer.headerBytes = 0;
    transfer.headerBuffer.clear();
    transfer.declaredBodyBytes = -1;
    transfer.bodyCut = false;
    transfer.connectionStage = 0;
    transfer.lastProgressAt = HttpsClock::now();
    curl_easy_setopt(transfer.easy, CURLOPT_FRESH_CONNECT, 1L);
    https_apply_deadline(transfer);
    return true;
}

struct HttpsUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Scheme, host (lower case) and port of an absolute URL; false when it does not parse.
bool https_url_origin(const std::string& url, std::string& origin) {
    const std::unique_ptr<CURLU, HttpsUrlFree> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    origin.clear();
    const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (const CURLUPart part : parts) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
            return false;
        }
        origin += text;
        origin += '\n';
        curl_free(text);
    }
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

// The URL a finished transfer is to follow, or "" when its reply is the one to hand over: only
// a 3xx with a location on the transfer's own scheme, host and port, within the redirect bound.
std::string https_redirect_target(HttpsTransferState& transfer) {
    if (!transfer.followLocation) {
        return std::string();
    }
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
    if (status < 300 || status > 399 || location == nullptr) {
        return std::string();
    }
    if (transfer.redirects >= detail::HttpsEngine::kMaxRedirects) {
        s_logger.warn_out("%s: more than %d redirects, not followed", transfer.method.c_str(),
                          detail::HttpsEngine::kMaxRedirects);
        return std::string();
    }
    std::string from;
    std::string to;
    if (!https_url_origin(transfer.url, from) || !https_url_origin(location, to) || from != to) {
        s_logger.warn_out("%s: redirect to another scheme, host or port refused",
                          transfer.method.c_str());
        return std::string();
    }
    return location;
}

// Points the transfer at its redirect target with the time it has left.
void https_follow(HttpsTransferState& transfer, const std::string& target) {
    ++transfer.redirects;
    transfer.url = target;
    transfer.reply.body.clear();
    transfer.bodyCut = false;
    transfer.connectionStage = 0;
    transfer.lastProgressAt = HttpsClock::now();
    curl_easy_setopt(transfer.easy, CURLOPT_URL, transfer.url.c_str());
    https_apply_deadline(transfer);
}

// A failed transfer hands over no status line and no partial body.
void https_mark_failed(HttpsTransferState& transfer, CURLcode result) {
    s_logger.warn_out("%s failed: %s (%d)", transfer.method.c_str(), curl_easy_strerror(result),
                      static_cast<int>(result));
    transfer.reply.status.clear();
    std::vector<unsigned char>().swap(transfer.reply.body);
}

}  // namespace

void HttpsInit::init() {
    std::lock_guard<std::mutex> lock(g_httpsInitLock);
    if (g_httpsInitialised) {
        return;
    }
    curl_global_init(CURL_GLOBAL_ALL);
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    g_tlsLocks = new std::mutex[CRYPTO_num_locks()];
    CRYPTO_set_id_callback(https_tls_thread_id);
    CRYPTO_set_locking_callback(https_tls_lock);
#endif
    g_httpsInitialised = true;
}

void HttpsInit::destroy() {
    std::lock_guard<std::mutex> lock(g_httpsInitLock);
    if (!g_httpsInitialised) {
        return;
    }
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    CRYPTO_set_locking_callback(nullptr);
    delete[] g_tlsLocks;
    g_tlsLocks = nullptr;
#endif
    curl_global_cleanup();
    g_httpsInitialised = false;
}

namespace detail {

struct HttpsEngine::State {
    State(const HttpsClientConfig& config, std::size_t maxBodyBytes)
        : config(config), maxBodyBytes(maxBodyBytes) {}

    const HttpsClientConfig config;
    const std::size_t maxBodyBytes;
    CURLSH* share = nullptr;
    // Outlives every connection: those of the transfer set end with the worker, those of a
    // blocking transfer with it.
    HttpsSocketRegistry sockets;

    // Guards the fields below it up to `thread`.
    std::mutex lock;
    bool started = false;
    bool stopping = false;
    // Created by start, used by the worker alone (and woken by others), released by the worker
    // as it ends.
    CURLM* multi = nullptr;
    // Handed over by send, waiting for a place in the transfer set, oldest first; no easy handle
    // yet, so a long queue costs only the requests themselves.
    std::deque<std::unique_ptr<HttpsTransferState>> queued;
    // No queued transfer's queue deadline lies before this.
    HttpsClock::time_point nextQueueDeadline = HttpsClock::time_point::max();
    // Set while the worker, with no transfer in the set, sleeps on `wake` instead of in libcurl:
    // a send then wakes it with one futex call, where libcurl's wake-up costs a socket write and
    // the worker two reads to drain it.
    bool workerIdle = false;
    // Set from the worker's last look at the queue until it has come back from waiting in
    // libcurl: only then does a send need libcurl's wake-up. Otherwise the worker looks at the
    // queue before it waits again.
    bool workerInCurl = false;
    std::condition_variable wake;
    std::thread thread;

    // Easy handles of ended asynchronous transfers, kept for the next ones: a handle keeps its
    // receive buffer and settles into the transfer set's connections, which a new one must not
    // allocate and look up again for every request.
    std::mutex idleLock;
    std::vector<CURL*> idle;

    // The worker's own: the transfers in the transfer set, by easy handle.
    std::map<CURL*, std::unique_ptr<HttpsTransferState>> running;

    // A transfer described, without its easy handle.
    std::unique_ptr<HttpsTransferState> describe(const HttpsTransfer& transfer, bool lowSpeedLimit,
                                                 bool asynchronous) const;
    // Gives a described transfer its easy handle with every option; false when libcurl could not
    // make one.
    bool open(HttpsTransferState& state);
    // Keeps the easy handle of an ended asynchronous transfer for a later one.
    void recycle(HttpsTransferState& transfer);
};

void HttpsEngine::State::recycle(HttpsTransferState& transfer) {
    std::lock_guard<std::mutex> lock(idleLock);
    if (transfer.easy != nullptr && idle.size() < kMaxIdleHandles) {
        idle.push_back(transfer.easy);
        transfer.easy = nullptr;
    }
}

std::unique_ptr<HttpsTransferState> HttpsEngine::State::describe(const HttpsTransfer& transfer,
                                                                 bool lowSpeedLimit,
                                                                 bool asynchronous) const {
    std::unique_ptr<HttpsTransferState> state(new HttpsTransferState);
    state->method = transfer.method;
    state->url = transfer.url;
    state->requestBody = transfer.body;
    state->followLocation = transfer.followLocation;
    state->lowSpeedLimit = lowSpeedLimit;
    state->asynchronous = asynchronous;
    state->maxBodyBytes = maxBodyBytes;
    state->keptBodyBytes = transfer.keptBodyBytes;
    for (const std::string& line : transfer.headerLines) {
        state->headerList = curl_slist_append(state->headerList, line.c_str());
    }
    if (asynchronous) {
        // No interim "100 Continue" wait before a body is sent.
        state->headerList = curl_slist_append(state->headerList, "Expect:");
    }
    return state;
}

bool HttpsEngine::State::open(HttpsTransferState& state) {
    if (state.asynchronous) {
        std::lock_guard<std::mutex> lock(idleLock);
        if (!idle.empty()) {
            state.easy = idle.back();
            idle.pop_back();
        }
    }
    if (state.easy != nullptr) {
        curl_easy_reset(state.easy);  // every option is set again below
    } else {
        state.easy = curl_easy_init();
    }
    if (state.easy == nullptr) {
        return false;
    }

    CURL* const easy = state.easy;
    if (config.verifyPeer) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!config.caInfo.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, config.caInfo.c_str());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    // Redirects are followed by the engine itself, which checks where they lead.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    const char* const protocols = state.asynchronous ? "https" : "http,https";
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (share != nullptr) {
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 600L);
    }
    // libcurl allocates the receive buffer, and over TLS a send buffer for the request, at the
    // start of every transfer and frees them at its end, even on a kept handle. At 512 and 64 KiB
    // they lie past the allocator's small-block pools: with eight callers they end up handed back
    // to the kernel and faulted in again for every request. An asynchronous transfer moves TLS
    // records of at most 16 KiB anyway, so both buffers are of that size; a blocking transfer
    // keeps the large receive buffer.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE,
                     state.asynchronous ? kTlsRecordBytes : kBlockingReceiveBufferBytes);
    if (state.asynchronous) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kTlsRecordBytes);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, https_keep_tls_buffers);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 4500L);
    if (state.lowSpeedLimit) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 100L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 5L);
    }
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, state.method.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headerList);
    if (!state.requestBody.empty()) {
        // The body's length goes first, so that bodies with zero bytes are sent whole; the bytes
        // stay in the transfer, which outlives the easy handle's use of them.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(state.requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state.requestBody.data());
    }
    if (state.asynchronous) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, https_progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    }
    https_apply_deadline(state);
    state.sockets = &sockets;
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, https_open_socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &sockets);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, https_close_socket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &sockets);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, https_before_request);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, https_head_writer);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, https_body_writer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    return true;
}

HttpsEngine::HttpsEngine(const HttpsClientConfig& config, std::size_t maxBodyBytes)
    : state_(new State(config, maxBodyBytes)) {
    HttpsInit::init();
    state_->share = curl_share_init();
    if (state_->share != nullptr) {
        curl_share_setopt(state_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(state_->share, CURLSHOPT_LOCKFUNC, https_share_lock);
        curl_share_setopt(state_->share, CURLSHOPT_UNLOCKFUNC, https_share_unlock);
    }
}

HttpsEngine::~HttpsEngine() {
    stop();
    // Only a worker that dropped the last reference itself is still joinable here.
    if (state_->thread.joinable()) {
        state_->thread.detach();
    }
    // The kept handles use the share; it can be released only after them.
    for (CURL* easy : state_->idle) {
        curl_easy_cleanup(easy);
    }
    state_->idle.clear();
    if (state_->share != nullptr) {
        curl_share_cleanup(state_->share);
    }
}

void HttpsEngine::startWorker_(std::function<void()> worker) {
    std::lock_guard<std::mutex> lock(state_->lock);
    if (state_->started || state_->stopping) {
        return;
    }
    state_->multi = curl_multi_init();
    // libcurl keeps by default four connections per transfer in the set at that moment, so that
    // callers taking turns would see theirs closed and a new TLS handshake made for the next
    // request; as many connections stay open as easy handles are kept.
    curl_multi_setopt(state_->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(kMaxIdleHandles));
    state_->thread = std::thread(std::move(worker));
    state_->started = true;
}

void HttpsEngine::stop() {
    State& state = *state_;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        if (state.stopping) {
            return;
        }
        state.stopping = true;
        if (state.multi != nullptr) {
            curl_multi_wakeup(state.multi);
        }
    }
    state.wake.notify_one();
    // From inside a completion the worker finishes on its own once the completion returns.
    if (state.thread.joinable() && state.thread.get_id() != std::this_thread::get_id()) {
        state.thread.join();
    }
}

bool HttpsEngine::send(unsigned int id, const std::string& method, const std::string& url,
                       const std::vector<std::string>& headerLines,
                       const std::vector<unsigned char>& body, bool followLocation,
                       unsigned long timeLimitMs) {
    if (timeLimitMs == 0) {
        return false;
    }
    HttpsTransfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.headerLines = headerLines;
    transfer.body = body;
    transfer.followLocation = followLocation;
    std::unique_ptr<HttpsTransferState> state =
        state_->describe(transfer, kLowSpeedLimit, kOnTheWorker);
    state->id = id;
    const HttpsClock::time_point now = HttpsClock::now();
    state->hasDeadline = true;
    state->deadline = now + std::chrono::milliseconds(timeLimitMs);
    state->queueDeadline = now + std::chrono::milliseconds(std::min(timeLimitMs, kMaxQueueWaitMs));
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        if (!state_->started || state_->stopping) {
            return false;
        }
        state_->nextQueueDeadline = std::min(state_->nextQueueDeadline, state->queueDeadline);
        state_->queued.push_back(std::move(state));
        idle = state_->workerIdle;
        if (state_->workerInCurl) {
            curl_multi_wakeup(state_->multi);
        }
    }
    // After unlocking, so that the worker does not wake only to wait for the lock.
    if (idle) {
        state_->wake.notify_one();
    }
    return true;
}

int HttpsEngine::perform(const HttpsTransfer& transfer, unsigned long timeLimitMs,
                         bool lowSpeedLimit, HttpsReply& reply) const {
    std::unique_ptr<HttpsTransferState> state =
        state_->describe(transfer, lowSpeedLimit, kOnTheCallersThread);
    if (timeLimitMs != 0) {
        state->hasDeadline = true;
        state->deadline = HttpsClock::now() + std::chrono::milliseconds(timeLimitMs);
    }
    if (!state_->open(*state)) {
        return kNoTransferHandle;
    }
    CURLcode result = CURLE_OK;
    for (;;) {
        result = https_result(*state, curl_easy_perform(state->easy));
        if (result != CURLE_OK && https_resend(*state, result)) {
            continue;
        }
        if (result != CURLE_OK) {
            https_mark_failed(*state, result);
            break;
        }
        const std::string target = https_redirect_target(*state);
        if (target.empty()) {
            break;
        }
        https_follow(*state, target);
    }
    reply = std::move(state->reply);
    return result;
}

const char* HttpsEngine::resultText(int code) {
    return curl_easy_strerror(static_cast<CURLcode>(code));
}

void HttpsEngine::run_() {
    system::detail::name_current_thread("HttpsClient", s_logger);
    State& state = *state_;
    const auto idleLimit = std::chrono::milliseconds(kIdleTimeLimitMs);
    // Hands a transfer over; the worker goes on whatever a completion throws.
    const auto handOver = [this, &state](HttpsTransferState& transfer) {
        s_logger.debug_out("receiveComplete");
        try {
            deliver_(transfer.id, transfer.reply);
        } catch (const std::exception& e) {
            s_logger.error_out("Exception thrown by a transfer's completion: %s", e.what());
        } catch (...) {
            s_logger.error_out("Unknown exception thrown by a transfer's completion");
        }
        state.recycle(transfer);
    };
    // Ends a transfer of the set that is still running, as failed.
    const auto abandon = [&](CURL* easy, CURLcode reason) {
        const auto found = state.running.find(easy);
        curl_multi_remove_handle(state.multi, easy);
        const std::unique_ptr<HttpsTransferState> done = std::move(found->second);
        state.running.erase(found);
        https_mark_failed(*done, reason);
        handOver(*done);
    };
    for (;;) {
        std::vector<std::unique_ptr<HttpsTransferState>> admitted;
        std::vector<std::unique_ptr<HttpsTransferState>> expired;
        bool stopping = false;
        bool waiting = false;
        HttpsClock::time_point nextQueueDeadline = HttpsClock::time_point::max();
        HttpsClock::time_point now = HttpsClock::now();
        {
            std::lock_guard<std::mutex> lock(state.lock);
            state.workerInCurl = false;
            stopping = state.stopping;
            if (stopping) {
                expired.assign(std::make_move_iterator(state.queued.begin()),
                               std::make_move_iterator(state.queued.end()));
                state.queued.clear();
            } else if (now >= state.nextQueueDeadline) {
                // Their callers are about to give up: such transfers are never started.
                std::deque<std::unique_ptr<HttpsTransferState>> kept;
                state.nextQueueDeadline = HttpsClock::time_point::max();
                for (std::unique_ptr<HttpsTransferState>& transfer : state.queued) {
                    if (transfer->queueDeadline <= now) {
                        expired.push_back(std::move(transfer));
                    } else {
                        state.nextQueueDeadline =
                            std::min(state.nextQueueDeadline, transfer->queueDeadline);
                        kept.push_back(std::move(transfer));
                    }
                }
                state.queued.swap(kept);
            }
            while (!state.queued.empty() &&
                   state.running.size() + admitted.size() < kMaxRunningTransfers) {
                admitted.push_back(std::move(state.queued.front()));
                state.queued.pop_front();
            }
            waiting = !state.queued.empty();
            nextQueueDeadline = state.nextQueueDeadline;
        }
        for (std::unique_ptr<HttpsTransferState>& transfer : expired) {
            if (stopping) {
                // Never started: handed over as failed, so that its caller learns at once.
                transfer->reply = HttpsReply();
            } else {
                s_logger.warn_out("%s not started: no free transfer within its caller's time",
                                  transfer->method.c_str());
            }
            handOver(*transfer);
        }
        for (std::unique_ptr<HttpsTransferState>& transfer : admitted) {
            if (!state.open(*transfer)) {
                https_mark_failed(*transfer, CURLE_OUT_OF_MEMORY);
                handOver(*transfer);
                continue;
            }
            transfer->lastProgressAt = HttpsClock::now();
            curl_multi_add_handle(state.multi, transfer->easy);
            state.running.emplace(transfer->easy, std::move(transfer));
        }
        int stillRunning = 0;  // the messages below tell which transfers ended
        // Whatever had arrived by now is read by this perform, however long the worker then
        // takes: only what the peer failed to send before it counts against a transfer.
        const HttpsClock::time_point performedAt = HttpsClock::now();
        curl_multi_perform(state.multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(state.multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* const easy = message->easy_handle;
            const CURLcode reported = message->data.result;
            curl_multi_remove_handle(state.multi, easy);
            const auto found = state.running.find(easy);
            if (found == state.running.end()) {
                continue;
            }
            HttpsTransferState& transfer = *found->second;
            const CURLcode result = https_result(transfer, reported);
            if (result != CURLE_OK && https_resend(transfer, result)) {
                curl_multi_add_handle(state.multi, easy);
                continue;
            }
            if (result != CURLE_OK) {
                https_mark_failed(transfer, result);
            } else {
                const std::string target = https_redirect_target(transfer);
                if (!target.empty()) {
                    https_follow(transfer, target);
                    curl_multi_add_handle(state.multi, easy);
                    continue;
                }
            }
            const std::unique_ptr<HttpsTransferState> done = std::move(found->second);
            state.running.erase(found);
            handOver(*done);
        }
        // A transfer through which no byte has moved for the idle limit is given up; one that
        // keeps moving is bounded only by its caller's time, which libcurl enforces.
        now = HttpsClock::now();
        HttpsClock::time_point nextDue =
            waiting ? nextQueueDeadline : HttpsClock::time_point::max();
        std::vector<CURL*> stalled;
        for (const auto& entry : state.running) {
            https_note_connection_progress(*entry.second, now);
            const HttpsClock::time_point due = entry.second->lastProgressAt + idleLimit;
            if (due <= performedAt) {
                stalled.push_back(entry.first);
            } else {
                nextDue = std::min(nextDue, due);
            }
        }
        for (CURL* easy : stalled) {
            abandon(easy, CURLE_OPERATION_TIMEDOUT);
        }
        if (stopping && state.running.empty()) {
            break;
        }
        if (waiting && state.running.size() < kMaxRunningTransfers) {
            continue;  // a place in the set came free for a queued transfer
        }
        // Woken by send and stop; libcurl shortens the wait for transfers that need it sooner.
        long waitMs = 1000;
        if (nextDue != HttpsClock::time_point::max()) {
            const auto untilDue =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextDue - now).count() + 1;
            waitMs = std::max(0L, std::min(waitMs, static_cast<long>(untilDue)));
        }
        {
            std::unique_lock<std::mutex> lock(state.lock);
            if (!state.queued.empty() && state.running.size() < kMaxRunningTransfers) {
                continue;  // sent since the queue was last looked at
            }
            if (state.running.empty()) {
                long curlWaitMs = -1;
                curl_multi_timeout(state.multi, &curlWaitMs);
                if (curlWaitMs >= 0) {
                    waitMs = std::min(waitMs, curlWaitMs);
                }
                state.workerIdle = true;
                state.wake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                    [&state] { return state.stopping || !state.queued.empty(); });
                state.workerIdle = false;
                continue;
            }
            state.workerInCurl = true;
        }
        curl_multi_poll(state.multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
    }
    std::lock_guard<std::mutex> lock(state.lock);
    curl_multi_cleanup(state.multi);
    state.multi = nullptr;
    s_logger.info_out("httpsclient stop");
}

}  // namespace detail
}  // namespace vexa::system::util
