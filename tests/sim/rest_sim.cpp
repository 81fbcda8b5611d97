/*
 * Serves a simulated REST interface on two loopback listeners driven by one I/O thread: an HTTPS
 * listener whose normal requests are answered from the shared RobotState, and a plain listener
 * whose requests are recorded as uploads. Each accepted socket becomes a RestSession that reads
 * one request at a time, records it in Impl, and then streams a configured reply, holds the
 * connection, delays, closes, resets, writes raw bytes or writes an HTTP answer. Keep-alive HTTPS
 * replies may be followed by idle writes before the next read. Tests set behaviours, streamed
 * replies and idle writes from their own thread through RestSim's setters, which share Impl's
 * mutex with the sessions, and wait on its condition variable for counts to be reached. start
 * builds everything before the thread runs; stop closes every listener and session on the I/O
 * thread, joins it, then drops the context.
 */
#include "sim/rest_sim.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http.hpp>

#include "sim/controller_sim.h"
#include "sim/detail/rest_routes.h"
#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// 64 MiB; a request body beyond this makes async_read fail, and the session then closes the
// connection.
constexpr std::uint64_t kRestBodyLimit = 64u << 20;
// How long a connection that wrote while idle waits for the client's side to acknowledge those
// bytes, in steps of a millisecond, before it reads on regardless.
constexpr int kAcknowledgementSteps = 5000;
// Only targets under this prefix reach rest_answer, with the prefix cut off; any other target that
// is not a package route gets a 404.
const char kRestPrefix[] = "/api/core/";
// Bytes that no TLS peer can take for a record: the first is no record type.
const char kNoise[] = "not a TLS record\r\n";
// Checked before the API prefix, so targets under it always go to the map package routes.
const char kRestPackagePrefix[] = "/velmaris/";

// What one listener's sessions need of the simulator, so that the session code does not depend
// on which front it serves.
class RestSessionBase {
public:
    // Virtual so that held_ and sessions_, which keep base pointers, destroy the whole RestSession
    // and so run its closed() call.
    virtual ~RestSessionBase() = default;
    // Closes the socket at once: pending operations end with an error and the session ends.
    virtual void closeNow() = 0;
};

}  // namespace

// State shared by the test thread, which calls the RestSim setters and waits, and the I/O thread,
// which runs the sessions; every member the test thread reads or sets is guarded by mutex_.
class RestSim::Impl {
public:
    // Keeps a reference only, so the robot must outlive this object and its I/O thread.
    explicit Impl(RobotState& robot) : robot_(robot) {}

    // Called on the I/O thread by the sessions.
    Behaviour record(const RestRequest& request, bool upload);
    // The streamed reply configured for the request's route, if any; declaredBytes is kept only on
    // every declaredEvery-th reply of that route.
    std::optional<RestStreamedReply> streamed(const RestRequest& request);
    // What is written while idle after the reply about to be written, the `reply`-th of its
    // connection (counting from 1); none when nothing is.
    std::optional<RestIdleWrites> idleWrite(std::uint64_t reply);
    void idleWritten();
    void opened(bool upload);
    void closed(bool upload);
    // Keeps a session alive although it has no operation pending, so a silent, stalled or
    // half-streamed connection stays open until stop clears held_.
    void hold(std::shared_ptr<RestSessionBase> session);
    // Weak references only, so that stop can reach every live session without keeping any of them
    // alive.
    void track(const std::shared_ptr<RestSessionBase>& session);
    detail::RestAnswer answer(const RestRequest& request);

    void accept(bool tls);

    RobotState& robot_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Keyed like rest_route_key: method, a blank, then the target without its query.
    std::map<std::string, Behaviour> behaviours_;
    Behaviour defaultBehaviour_ = Behaviour::normal();
    std::map<std::string, RestStreamedReply> streamedReplies_;
    // Replies given so far by each streamed route.
    std::map<std::string, std::uint64_t> streamedCounts_;
    std::optional<RestIdleWrites> idleWrites_;
    // Replies of the HTTPS front since setIdleWrites, and idle writes acknowledged.
    std::uint64_t repliesSinceIdleWrites_ = 0;
    std::size_t idleWritten_ = 0;
    // HTTPS requests only; plain-listener requests go to uploads_.
    std::vector<RestRequest> requests_;
    std::vector<RestRequest> uploads_;
    // HTTPS connections ever accepted; the latest value also numbers the connection just accepted.
    std::size_t connections_ = 0;
    // HTTPS connections not yet destroyed; plain connections are never counted here.
    std::size_t open_ = 0;
    // Numbers plain-listener connections separately, from 1.
    std::size_t uploadConnections_ = 0;
    // Both ports read back after binding, so a requested 0 yields the system's chosen port; both
    // are 0 while stopped.
    unsigned short port_ = 0;
    unsigned short cubePort_ = 0;
    bool running_ = false;

    // Owned by the thread that starts and stops; used by the I/O thread while it runs.
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<asio::ssl::context> tls_;
    std::unique_ptr<tcp::acceptor> acceptor_;
    std::unique_ptr<tcp::acceptor> cubeAcceptor_;
    std::thread thread_;
    // I/O thread only.
    std::vector<std::weak_ptr<RestSessionBase>> sessions_;
    // Grows with each held session until stop clears it.
    std::vector<std::shared_ptr<RestSessionBase>> held_;
};

namespace {

// One connection of either listener: reads requests one after the other and answers each as its
// behaviour says. Stream is the TLS stream or the plain socket.
template <class Stream>
class RestSession : public RestSessionBase,
                    public std::enable_shared_from_this<RestSession<Stream>> {
public:
    // True for any stream other than the plain socket, which selects the HTTPS-only paths below.
    static constexpr bool kTls = !std::is_same<Stream, tcp::socket>::value;

    // The timer shares the stream's executor, so its handlers run on the I/O thread alongside the
    // stream's.
    template <class... StreamArgs>
    RestSession(RestSim::Impl& sim, std::size_t connection, StreamArgs&&... streamArgs)
        : sim_(sim),
          stream_(std::forward<StreamArgs>(streamArgs)...),
          timer_(stream_.get_executor()),
          connection_(connection) {}

    // Runs once the last handler or holder lets go of the session, which is how every connection's
    // closing is reported.
    ~RestSession() override { sim_.closed(!kTls); }

    // HTTPS connections complete the TLS handshake before the first read; a failed handshake
    // closes the socket, so no request is ever recorded for it.
    void run() {
        if constexpr (kTls) {
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code error) {
                                        if (error) {
                                            self->closeNow();
                                        } else {
                                            self->read();
                                        }
                                    });
        } else {
            read();
        }
    }

    // Cancelling the timer makes a pending wait end with an error, and its handler then does
    // nothing; closing the socket fails every pending read or write, so the session is released
    // once those handlers return.
    void closeNow() override {
        timer_.cancel();
        beast::error_code ignored;
        socket().close(ignored);
    }

private:
    tcp::socket& socket() { return beast::get_lowest_layer(stream_); }

    // A fresh parser for each request, since one parser reads one message; buffer_ is kept, so
    // bytes already received beyond the last request are parsed next.
    void read() {
        parser_.emplace();
        parser_->body_limit(kRestBodyLimit);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             if (error) {
                                 self->closeNow();
                             } else {
                                 self->onRequest();
                             }
                         });
    }

    // record runs before the streamed-reply check, so every request is logged and takes its
    // behaviour even when a streamed reply then answers it.
    void onRequest() {
        request_ = parser_->release();
        RestRequest recorded;
        recorded.method = std::string(request_.method_string());
        recorded.target = std::string(request_.target());
        recorded.accept = std::string(request_[http::field::accept]);
        recorded.contentType = std::string(request_[http::field::content_type]);
        recorded.body = request_.body();
        // Every header field is copied in arrival order, duplicates included.
        for (const auto& field : request_.base()) {
            recorded.headers.emplace_back(std::string(field.name_string()),
                                          std::string(field.value()));
        }
        recorded.connection = connection_;
        const Behaviour behaviour = sim_.record(recorded, !kTls);
        if (std::optional<RestStreamedReply> streamed = sim_.streamed(recorded)) {
            startStream(std::move(*streamed));
            return;
        }
        // Silence and stall neither answer nor read again; the held connection stays open until
        // the client or stop closes it.
        switch (behaviour.kind()) {
            case Behaviour::Kind::silence:
            case Behaviour::Kind::stall:
                sim_.hold(this->shared_from_this());
                return;
            default:
                break;
        }
        // A delayed act is skipped when closeNow cancels the timer first; behaviour and recorded
        // are captured by value because the locals are gone by then.
        if (behaviour.delay().count() > 0) {
            timer_.expires_after(behaviour.delay());
            timer_.async_wait(
                [self = this->shared_from_this(), behaviour, recorded](beast::error_code error) {
                    if (!error) {
                        self->act(behaviour, recorded);
                    }
                });
        } else {
            act(behaviour, recorded);
        }
    }

    void act(const Behaviour& behaviour, const RestRequest& recorded) {
        detail::RestAnswer answer;
        switch (behaviour.kind()) {
            case Behaviour::Kind::close:
                closeNow();
                return;
            case Behaviour::Kind::reset: {
                beast::error_code ignored;
                // Linger on with a zero timeout makes the close send a reset instead of an orderly
                // FIN.
                socket().set_option(asio::socket_base::linger(true, 0), ignored);
                closeNow();
                return;
            }
            case Behaviour::Kind::raw:
                // raw_ is a member so the bytes outlive the asynchronous write; the connection is
                // closed after it whether or not the write failed.
                raw_ = behaviour.rawBytes();
                asio::async_write(stream_, asio::buffer(raw_),
                                  [self = this->shared_from_this()](
                                      beast::error_code, std::size_t) { self->closeNow(); });
                return;
            case Behaviour::Kind::result:
                answer.body = behaviour.fixedResult();
                break;
            case Behaviour::Kind::compute: {
                RecordedRequest line;
                // The compute function sees the request as a line-protocol record whose command is
                // method and target, e.g. "POST /api/core/x".
                line.command = recorded.method + " " + recorded.target;
                detail::parse_json(recorded.body, line.args);
                line.frame = recorded.body;
                line.wellFormed = true;
                line.connection = connection_;
                answer.body = behaviour.function()(line);
                break;
            }
            // Only the HTTPS front asks the robot; a plain upload with normal behaviour gets a
            // default RestAnswer.
            case Behaviour::Kind::normal:
                if (kTls) {
                    answer = sim_.answer(recorded);
                }
                break;
            case Behaviour::Kind::silence:
            case Behaviour::Kind::stall:
                return;
        }
        // A nonzero status in the behaviour overrides whatever status the answer carried, keeping
        // its body.
        if (behaviour.httpStatusCode() != 0) {
            answer.status = behaviour.httpStatusCode();
        }
        respond(answer);
    }

    // response_ is a member so it outlives the write and so writeReplyAgain can send it again; a
    // binary answer sends its bytes, a non-null JSON body is sent compact, otherwise the body
    // stays empty, and prepare_payload sets the length.
    void respond(const detail::RestAnswer& answer) {
        response_ = {};
        response_.version(request_.version());
        response_.result(answer.status);
        response_.keep_alive(request_.keep_alive());
        if (answer.binary) {
            response_.set(http::field::content_type, "application/octet-stream");
            response_.body() = answer.bytes;
        } else if (!answer.body.isNull()) {
            response_.set(http::field::content_type, "application/json");
            response_.body() = detail::compact_json(answer.body);
        }
        response_.prepare_payload();
        std::optional<RestIdleWrites> idle;
        // Idle writes are only considered for HTTPS keep-alive replies; replies_ counts them per
        // connection from 1.
        if (kTls && response_.keep_alive()) {
            idle = sim_.idleWrite(++replies_);
        }
        http::async_write(
            stream_, response_,
            [self = this->shared_from_this(), idle](beast::error_code error, std::size_t) {
                // An error or a reply that ends the connection closes it; otherwise the next
                // request is read, after the idle write if one was chosen.
                if (error || !self->response_.keep_alive()) {
                    self->closeNow();
                } else if (idle) {
                    self->writeWhileIdle(*idle);
                } else {
                    self->read();
                }
            });
    }

    // What the controller writes while the connection is idle, `after` the reply.
    void writeWhileIdle(const RestIdleWrites& idle) {
        // Waits idle.after before writing; closeNow cancels the wait and nothing is written.
        timer_.expires_after(idle.after);
        timer_.async_wait(
            [self = this->shared_from_this(), what = idle.what](beast::error_code error) {
                if (error) {
                    return;
                }
                if (what == RestIdleWrite::replyAgain) {
                    self->writeReplyAgain();
                } else {
                    self->writeTlsRecord(what);
                }
            });
    }

    // The last reply once more, whole.
    void writeReplyAgain() {
        http::async_write(stream_, response_,
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              self->readOnceWritten(error);
                          });
    }

    // A key update or a session ticket of the server's TLS library, then what `what` adds. A
    // connection on which the library cannot make one (not TLS 1.3) is closed instead, which
    // the client's side sees as a close.
    void writeTlsRecord(RestIdleWrite what) {
        if constexpr (kTls) {
            SSL* const tls = stream_.native_handle();
            // Either call only asks the library to produce the record and returns 1 when it
            // accepted the request.
            const bool made = what == RestIdleWrite::sessionTicket
                                  ? SSL_new_session_ticket(tls) == 1
                                  : SSL_key_update(tls, what == RestIdleWrite::keyUpdateRequested
                                                            ? SSL_KEY_UPDATE_REQUESTED
                                                            : SSL_KEY_UPDATE_NOT_REQUESTED) == 1;
            if (!made) {
                closeNow();
                return;
            }
            // The library writes such records as a step of its handshake.
            stream_.async_handshake(
                asio::ssl::stream_base::server,
                [self = this->shared_from_this(), what](beast::error_code error) {
                    if (error) {
                        self->closeNow();
                    } else if (what == RestIdleWrite::keyUpdateThenReplyAgain) {
                        self->writeReplyAgain();
                    } else if (what == RestIdleWrite::keyUpdateThenNoise) {
                        asio::async_write(self->socket(), asio::buffer(kNoise, sizeof(kNoise) - 1),
                                          [self](beast::error_code error, std::size_t) {
                                              self->readOnceWritten(error);
                                          });
                    } else if (what == RestIdleWrite::keyUpdateThenEnd) {
                        // Sends a FIN after the key update; a shutdown failure replaces the error
                        // and so closes the connection in readOnceWritten.
                        self->socket().shutdown(tcp::socket::shutdown_send, error);
                        self->readOnceWritten(error);
                    } else {
                        // A session ticket or a bare key update adds nothing and goes straight to
                        // waiting for acknowledgement.
                        self->readOnceWritten(error);
                    }
                });
        }
    }

    // After an idle write: reads the next request once the client's side has its bytes.
    void readOnceWritten(beast::error_code error) {
        if (error) {
            closeNow();
        } else {
            readOnceAcknowledged(kAcknowledgementSteps);
        }
    }

    // Reads the next request once the client's side has acknowledged every byte written (they
    // are then in its socket), has closed or reset the connection, or after `stepsLeft`
    // milliseconds.
    void readOnceAcknowledged(int stepsLeft) {
        // SIOCOUTQ gives the bytes still unacknowledged in the send queue and POLLRDHUP reports
        // the peer's close; an ioctl failure, an empty queue, any poll event or running out of
        // steps all count the idle write and read on. With 5000 steps of 1 ms the wait lasts at
        // most about five seconds.
        int unacknowledged = 0;
        pollfd gone{socket().native_handle(), POLLRDHUP, 0};
        if (::ioctl(socket().native_handle(), SIOCOUTQ, &unacknowledged) != 0 ||
            unacknowledged == 0 || ::poll(&gone, 1, 0) != 0 || stepsLeft == 0) {
            sim_.idleWritten();
            read();
            return;
        }
        timer_.expires_after(std::chrono::milliseconds(1));
        timer_.async_wait([self = this->shared_from_this(), stepsLeft](beast::error_code error) {
            if (!error) {
                self->readOnceAcknowledged(stepsLeft - 1);
            }
        });
    }

    // Writes the status line and headers of a streamed reply, then its body piece by piece.
    void startStream(RestStreamedReply reply) {
        // Status line and headers are written as plain bytes rather than by beast; Content-Length
        // is declaredBytes when set, else bodyBytes, so a test can declare a length that differs
        // from what is sent.
        streamed_ = std::move(reply);
        streamedSent_ = 0;
        const auto status = http::int_to_status(streamed_.status);
        piece_ = "HTTP/1.1 " + std::to_string(streamed_.status) + " " +
                 std::string(http::obsolete_reason(status)) +
                 "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(streamed_.declaredBytes.value_or(streamed_.bodyBytes)) + "\r\n\r\n";
        writePiece();
    }

    void writePiece() {
        asio::async_write(stream_, asio::buffer(piece_),
                          [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) {
                                  self->closeNow();
                              } else {
                                  self->nextPiece();
                              }
                          });
    }

    void nextPiece() {
        // Body bytes stop at stallAfter when it comes before the end; a stream cut short is then
        // closed or held, and a complete one reads the next request.
        const std::uint64_t end = std::min(streamed_.bodyBytes, streamed_.stallAfter);
        if (streamedSent_ >= end) {
            if (streamedSent_ < streamed_.bodyBytes && streamed_.closeAtStall) {
                closeNow();
            } else if (streamedSent_ < streamed_.bodyBytes) {
                sim_.hold(this->shared_from_this());  // stalled: neither written nor read
            } else {
                read();
            }
            return;
        }
        // At least one byte per piece, never past end; e.g. bodyBytes 10 with pieceBytes 4 gives
        // pieces of 4, 4 and 2.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
            std::max<std::size_t>(streamed_.pieceBytes, 1), end - streamedSent_));
        // Each piece is fill bytes overlaid with any part of head it covers; e.g. a 34-byte head
        // and a 16-byte piece starting at byte 32 copies head bytes 32 and 33 into its first two
        // places.
        piece_.assign(n, streamed_.fill);
        if (streamedSent_ < streamed_.head.size()) {
            const std::size_t from = static_cast<std::size_t>(streamedSent_);
            streamed_.head.copy(&piece_[0], std::min(n, streamed_.head.size() - from), from);
        }
        // The first body piece follows the headers at once; restAfterNextRequest is checked only
        // from the second piece, which then waits until the socket is readable, meaning the client
        // sent bytes or closed, without consuming them.
        const bool first = streamedSent_ == 0;
        streamedSent_ += n;
        if (!first && streamed_.restAfterNextRequest) {
            // Once: the pieces after it follow at their own pace.
            streamed_.restAfterNextRequest = false;
            socket().async_wait(tcp::socket::wait_read,
                                [self = this->shared_from_this()](beast::error_code error) {
                                    if (error) {
                                        self->closeNow();
                                    } else {
                                        self->writePiece();
                                    }
                                });
            return;
        }
        // The gap separates body pieces after the first and is skipped when zero.
        if (first || streamed_.gap.count() == 0) {
            writePiece();
            return;
        }
        timer_.expires_after(streamed_.gap);
        timer_.async_wait([self = this->shared_from_this()](beast::error_code error) {
            if (!error) {
                self->writePiece();
            }
        });
    }

    RestSim::Impl& sim_;
    Stream stream_;
    asio::steady_timer timer_;
    std::size_t connection_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    http::response<http::string_body> response_;
    std::string raw_;
    // A copy per stream; restAfterNextRequest is cleared on it, not on the configured reply.
    RestStreamedReply streamed_;
    // Body bytes written so far, not counting the status line and headers.
    std::uint64_t streamedSent_ = 0;
    std::string piece_;
    // Replies written on this connection.
    std::uint64_t replies_ = 0;
};

using RestTlsSession = RestSession<asio::ssl::stream<tcp::socket>>;
using RestPlainSession = RestSession<tcp::socket>;

// The query is dropped, so "GET /api/core/x?y=1" gives "GET /api/core/x".
std::string rest_route_key(const RestRequest& request) {
    return request.method + " " + request.target.substr(0, request.target.find('?'));
}

}  // namespace

// The upload flag picks the plain listener's list; waiters are woken on each request.
Behaviour RestSim::Impl::record(const RestRequest& request, bool upload) {
    std::lock_guard<std::mutex> lock(mutex_);
    (upload ? uploads_ : requests_).push_back(request);
    changed_.notify_all();
    return take_behaviour(behaviours_, defaultBehaviour_, rest_route_key(request));
}

// The count for a route starts at 0 and each reply takes the next value, so with declaredEvery 3
// the 1st, 4th and 7th replies declare their length; a declaredEvery of 0 acts as 1, declaring
// every time.
std::optional<RestStreamedReply> RestSim::Impl::streamed(const RestRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string route = rest_route_key(request);
    const auto found = streamedReplies_.find(route);
    if (found == streamedReplies_.end()) {
        return std::nullopt;
    }
    RestStreamedReply reply = found->second;
    if (streamedCounts_[route]++ % std::max(reply.declaredEvery, 1u) != 0) {
        reply.declaredBytes.reset();
    }
    return reply;
}

// With firstReplyOfEachConnection only each connection's first reply gets idle writes; otherwise
// every `every`-th HTTPS keep-alive reply since setIdleWrites does, starting with the first, and
// only that branch advances the counter.
std::optional<RestIdleWrites> RestSim::Impl::idleWrite(std::uint64_t reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idleWrites_) {
        return std::nullopt;
    }
    if (idleWrites_->firstReplyOfEachConnection
            ? reply != 1
            : repliesSinceIdleWrites_++ % std::max(idleWrites_->every, 1u) != 0) {
        return std::nullopt;
    }
    return idleWrites_;
}

void RestSim::Impl::idleWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++idleWritten_;
    changed_.notify_all();
}

// Plain connections only wake the waiters; they are counted neither as connections nor as open
// ones.
void RestSim::Impl::opened(bool upload) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!upload) {
        ++connections_;
        ++open_;
    }
    changed_.notify_all();
}

void RestSim::Impl::closed(bool upload) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!upload) {
        --open_;
    }
    changed_.notify_all();
}

// Takes no lock because held_ is used on the I/O thread only.
void RestSim::Impl::hold(std::shared_ptr<RestSessionBase> session) {
    held_.push_back(std::move(session));
}

// Prunes sessions already gone before adding, so the list grows only with live connections.
void RestSim::Impl::track(const std::shared_ptr<RestSessionBase>& session) {
    sessions_.erase(
        std::remove_if(sessions_.begin(), sessions_.end(),
                       [](const std::weak_ptr<RestSessionBase>& kept) { return kept.expired(); }),
        sessions_.end());
    sessions_.push_back(session);
}

// Query dropped, package prefix tried first, then the API prefix; e.g. "/api/core/status?x=1"
// reaches rest_answer with "status".
detail::RestAnswer RestSim::Impl::answer(const RestRequest& request) {
    const std::string target = request.target.substr(0, request.target.find('?'));
    const std::size_t packagePrefix = sizeof(kRestPackagePrefix) - 1;
    if (target.compare(0, packagePrefix, kRestPackagePrefix) == 0) {
        return detail::rest_map_package_answer(robot_, request.method, target.substr(packagePrefix),
                                               request.body);
    }
    const std::size_t prefix = sizeof(kRestPrefix) - 1;
    if (target.compare(0, prefix, kRestPrefix) != 0) {
        detail::RestAnswer missing;
        missing.status = 404;
        return missing;
    }
    return detail::rest_answer(robot_, request.method, target.substr(prefix), request.body);
}

// Re-arms itself after every accepted socket, so the loop ends only when closing the listener
// fails the pending accept.
void RestSim::Impl::accept(bool tls) {
    tcp::acceptor& acceptor = tls ? *acceptor_ : *cubeAcceptor_;
    acceptor.async_accept([this, tls](beast::error_code error, tcp::socket socket) {
        if (error) {
            return;  // the listener was closed
        }
        // As a controller does: a reply's last segment goes out without waiting for an ack.
        socket.set_option(tcp::no_delay(true), error);
        std::shared_ptr<RestSessionBase> session;
        opened(!tls);
        std::size_t number = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // opened has just incremented connections_, so an HTTPS connection takes that value;
            // both run on the I/O thread, so no other accept falls in between.
            number = tls ? connections_ : ++uploadConnections_;
        }
        if (tls) {
            auto tlsSession =
                std::make_shared<RestTlsSession>(*this, number, std::move(socket), *tls_);
            session = tlsSession;
            tlsSession->run();
        } else {
            auto plainSession =
                std::make_shared<RestPlainSession>(*this, number, std::move(socket));
            session = plainSession;
            plainSession->run();
        }
        // Tracked after run, whose pending handshake or read already holds the session alive.
        track(session);
        accept(tls);
    });
}

// The head is ten little-endian 32-bit values after two flag bytes, 34 bytes in all, and the body
// is width times height bytes of `cell`; e.g. width 4 and height 3 give bodyBytes 34 + 12 = 46.
RestStreamedReply streamed_bitmap_package(int kind, std::uint32_t width, std::uint32_t height,
                                          char cell) {
    RestStreamedReply reply;
    const auto put = [&reply](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            reply.head += static_cast<char>((value >> shift) & 0xffu);
        }
    };
    reply.head += '\x01';  // has a map
    reply.head += '\x00';  // the whole layer
    put(0);                // bitmap
    put(static_cast<std::uint32_t>(kind));
    put(0);  // real x: 0.0f
    put(0);  // real y: 0.0f
    put(width);
    put(height);
    put(0x3d4ccccd);  // resolution: 0.05f
    put(width * height);
    reply.bodyBytes = reply.head.size() + std::uint64_t(width) * height;
    reply.fill = cell;
    return reply;
}

RestSim::RestSim(RobotState& robot) : impl_(std::make_unique<Impl>(robot)) {}

// Stopping here joins the I/O thread before Impl and its sessions are destroyed.
RestSim::~RestSim() {
    stop();
}

// Throws std::logic_error when already running; the context, TLS settings, certificate, key and
// both listeners are built locally first, so a failure leaves the simulator stopped and unchanged.
// TLS below 1.2 is refused.
void RestSim::start(const TestCertificates& certificates, unsigned short port,
                    unsigned short cubePort) {
    if (running()) {
        throw std::logic_error("the REST simulator runs already");
    }
    auto io = std::make_unique<asio::io_context>(1);
    auto tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                     asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                     asio::ssl::context::no_tlsv1_1);
    tls->use_certificate_chain_file(certificates.certFile);
    tls->use_private_key_file(certificates.keyFile, asio::ssl::context::pem);
    const auto loopback = asio::ip::make_address_v4("127.0.0.1");
    auto acceptor = std::make_unique<tcp::acceptor>(*io, tcp::endpoint(loopback, port));
    auto cubeAcceptor = std::make_unique<tcp::acceptor>(*io, tcp::endpoint(loopback, cubePort));

    Impl& impl = *impl_;
    impl.io_ = std::move(io);
    impl.tls_ = std::move(tls);
    impl.acceptor_ = std::move(acceptor);
    impl.cubeAcceptor_ = std::move(cubeAcceptor);
    {
        std::lock_guard<std::mutex> lock(impl.mutex_);
        impl.port_ = impl.acceptor_->local_endpoint().port();
        impl.cubePort_ = impl.cubeAcceptor_->local_endpoint().port();
        impl.running_ = true;
    }
    // Both accepts are queued before the thread starts, so the context has work and run does not
    // return at once.
    impl.accept(true);
    impl.accept(false);
    impl.thread_ = std::thread([&impl] { impl.io_->run(); });
}

// A no-op when never started; the closing is posted so it runs on the I/O thread that owns
// sessions_ and held_, and join returns once no work remains.
void RestSim::stop() {
    Impl& impl = *impl_;
    if (!impl.io_) {
        return;
    }
    asio::post(*impl.io_, [&impl] {
        beast::error_code ignored;
        impl.acceptor_->close(ignored);
        impl.cubeAcceptor_->close(ignored);
        for (const auto& kept : impl.sessions_) {
            if (const auto session = kept.lock()) {
                session->closeNow();
            }
        }
        impl.sessions_.clear();
        impl.held_.clear();
    });
    impl.thread_.join();
    impl.acceptor_.reset();
    impl.cubeAcceptor_.reset();
    impl.io_.reset();  // drops whatever handler was left, and the sessions it kept
    impl.tls_.reset();
    std::lock_guard<std::mutex> lock(impl.mutex_);
    impl.port_ = 0;
    impl.cubePort_ = 0;
    impl.running_ = false;
}

bool RestSim::running() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->running_;
}

unsigned short RestSim::port() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->port_;
}

unsigned short RestSim::cubePort() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->cubePort_;
}

// Replaces any behaviour for the route; the route must be in rest_route_key's form to match.
void RestSim::setBehaviour(const std::string& route, const Behaviour& behaviour) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->behaviours_.insert_or_assign(route, behaviour);
}

void RestSim::setDefaultBehaviour(const Behaviour& behaviour) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->defaultBehaviour_ = behaviour;
}

// Resets the route's count, so its next reply declares its length again.
void RestSim::setStreamedReply(const std::string& route, const RestStreamedReply& reply) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->streamedReplies_.insert_or_assign(route, reply);
    impl_->streamedCounts_.erase(route);
}

// Restarts the every-th counting from the next HTTPS keep-alive reply.
void RestSim::setIdleWrites(const RestIdleWrites& writes) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->idleWrites_ = writes;
    impl_->repliesSinceIdleWrites_ = 0;
}

// Resets behaviours, streamed replies and idle writes, but leaves recorded requests, counters and
// connection counts as they are.
void RestSim::clearBehaviours() {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->behaviours_.clear();
    impl_->streamedReplies_.clear();
    impl_->streamedCounts_.clear();
    impl_->idleWrites_.reset();
    impl_->defaultBehaviour_ = Behaviour::normal();
}

std::vector<RestRequest> RestSim::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->requests_;
}

std::vector<RestRequest> RestSim::cubeUploads() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->uploads_;
}

// Counts HTTPS requests only; true when the count was reached within the timeout.
bool RestSim::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, timeout,
                                    [&] { return impl_->requests_.size() >= count; });
}

std::size_t RestSim::idleWriteCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->idleWritten_;
}

bool RestSim::waitForIdleWrites(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, timeout, [&] { return impl_->idleWritten_ >= count; });
}

bool RestSim::waitForCubeUploads(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, timeout, [&] { return impl_->uploads_.size() >= count; });
}

// Clears both request lists; connection counts and idle-write counts are kept.
void RestSim::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->requests_.clear();
    impl_->uploads_.clear();
}

std::size_t RestSim::connectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->connections_;
}

std::size_t RestSim::openConnectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->open_;
}

// Waits for exactly this number, so it can also wait for connections to drop to a lower count.
bool RestSim::waitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mutex_);
    return impl_->changed_.wait_for(lock, timeout, [&] { return impl_->open_ == count; });
}

std::vector<std::string> RestSim::routes() {
    return detail::rest_route_names();
}

}  // namespace vexa::test::sim
