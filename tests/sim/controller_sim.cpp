/*
 * Runs a simulated controller on a loopback TCP port, with one I/O thread that accepts
 * connections, cuts each incoming byte stream into frames at the separator, and answers each frame
 * as the command's configured Behaviour says. A frame goes from Session::takeFrames_ to
 * Impl::onFrame, which parses and records it and picks a Behaviour under mutex_, builds the reply
 * bytes in reply_, optionally waits on a delay timer, and hands them to send_, which queues,
 * batches or splits them on the Session's write queue. Recorded requests, behaviours and
 * connection counts are guarded by mutex_ and announced on changed_, so test threads can block in
 * the waitFor methods. The io_context, acceptor and thread change only under lifecycleMutex_ while
 * no I/O thread runs, and sessions_ and delays_ are touched only on the I/O thread, so the public
 * controls post their work there. ControllerSim only forwards to Impl.
 */
#include "sim/controller_sim.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// A client that sends this much without a separator is cut off rather than buffered further.
constexpr std::size_t kMaxFrameBytes = 64u * 1024u * 1024u;
// Replies "under an unknown id" flip the top bit: request ids count up by one from a random
// start, so the flipped id cannot belong to a request that is still waiting.
constexpr std::uint32_t kUnknownIdBit = 0x80000000u;

// One queued write: bytes after a pause, or the end of the connection.
struct Outgoing {
    std::string bytes;
    // write_ waits this out once and then zeroes it, so the bytes go out on the next pass rather
    // than pausing again.
    std::chrono::milliseconds pauseBefore{0};
    // Such an entry carries no bytes; the connection ends only when the entry reaches the head of
    // the queue, so everything queued before it is written first.
    bool closeConnection = false;
    bool resetConnection = false;
    // A reply with no write pattern of its own: such replies queued behind each other go out in
    // one write, as a controller under load sends them. Pieces of a split reply, batches and
    // bytes sent with sendRaw keep their own writes.
    bool whole = false;
};

// The type check rejects real numbers such as 5.0, which isUInt alone would accept; isUInt limits
// the value to the 32-bit unsigned range.
bool is_unsigned_integer(const Json::Value& value) {
    return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isUInt();
}

// Always returns a record, even for a frame that is not JSON or not an object; such a record keeps
// its default fields and wellFormed stays false.
RecordedRequest parse_request(const std::string& frame, std::size_t connection) {
    RecordedRequest request;
    request.frame = frame;
    request.connection = connection;
    Json::Value message;
    if (!detail::parse_json(frame, message) || !message.isObject()) {
        return request;
    }
    // Reading a missing member through a const Json::Value gives a null value instead of adding
    // one, so absent fields simply fail the checks below.
    const Json::Value& command = message["command"];
    const Json::Value& id = message["request_id"];
    request.args = message["args"];
    if (command.isString()) {
        request.command = command.asString();
    }
    if (is_unsigned_integer(id)) {
        request.requestId = id.asUInt();
    }
    // The args member is not checked: a request with absent or odd args still counts as well
    // formed.
    request.wellFormed = command.isString() && is_unsigned_integer(id);
    const std::vector<std::string> members = message.getMemberNames();
    // Member names come back in sorted order, so this requires exactly these three members; the
    // frame must also match the compact serialization byte for byte, so extra spaces or another
    // key order make it non-canonical.
    request.canonical = request.wellFormed &&
                        members == std::vector<std::string>{"args", "command", "request_id"} &&
                        frame == detail::compact_json(message) + "\n";
    return request;
}

// Cuts `bytes` at the offsets (negative ones count from the end); empty pieces are dropped.
std::vector<std::string> cut(const std::string& bytes, const std::vector<long>& offsets) {
    std::vector<std::size_t> cuts;
    const long size = static_cast<long>(bytes.size());
    for (long offset : offsets) {
        const long at = offset < 0 ? size + offset : offset;
        // Offsets at or beyond either end would make an empty piece, so they are ignored.
        if (at > 0 && at < size) {
            cuts.push_back(static_cast<std::size_t>(at));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(bytes.size());
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t to : cuts) {
        pieces.push_back(bytes.substr(from, to - from));
        from = to;
    }
    return pieces;
}

// What is sent for one request once its delay has passed.
struct Reply {
    std::string bytes;
    bool closeConnection = false;
    bool resetConnection = false;
    // Empty means the reply goes out in one piece.
    std::vector<long> splitOffsets;
    std::chrono::milliseconds splitGap{0};
    // Zero means replies are not batched; otherwise Session::hold gathers this many replies into
    // one write.
    std::size_t batchCount = 0;
};

class Session;

}  // namespace

// Owns the listener, the I/O thread and every Session, and keeps the recorded requests and
// behaviours that the test threads read and set.
class ControllerSim::Impl {
public:
    explicit Impl(RobotState& state) : state_(state) {}

    unsigned short start(unsigned short port, bool accepting);
    bool acceptQueueFull() const { return acceptQueueFull_; }
    void stop();
    bool running() const;
    unsigned short port() const { return port_; }

    void setBehaviour(const std::string& command, const Behaviour& behaviour);
    void setDefaultBehaviour(const Behaviour& behaviour);
    void clearBehaviours();

    std::vector<RecordedRequest> requests(const std::string* command) const;
    std::size_t requestCount() const;
    bool waitForRequests(const std::string* command, std::size_t count,
                         std::chrono::milliseconds timeout) const;
    void clearRequests();

    std::size_t connectionCount() const;
    std::size_t openConnectionCount() const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    void sendRaw(const std::string& bytes);
    void closeConnections();
    void resumeReading();
    void stallReading(std::chrono::milliseconds duration);
    // The rate is stored last, so a session that sees the new non-zero rate also sees the new
    // period, mode and origin.
    void setReadRate(std::size_t bytesPerSecond, std::chrono::milliseconds period,
                     bool onTheClock) {
        // The period is at least 1 ms, so the division in nextRead never divides by zero.
        readPeriodMs_ = std::max<long>(1, static_cast<long>(period.count()));
        readsOnTheClock_ = onTheClock;
        readOrigin_ = std::chrono::steady_clock::now().time_since_epoch().count();
        readRate_ = bytesPerSecond;
    }
    // When a slow reader reads next: a period after its last read, or at the next tick of a clock
    // that ticks every period from when the rate was set.
    std::chrono::steady_clock::time_point nextRead() const {
        typedef std::chrono::steady_clock Clock;
        const Clock::time_point now = Clock::now();
        const Clock::duration period = std::chrono::milliseconds(readPeriodMs_.load());
        if (!readsOnTheClock_) {
            return now + period;
        }
        const Clock::time_point origin{Clock::duration(readOrigin_.load())};
        // Example: with a period of 100 ms and now 250 ms after the origin, 250/100 is 2, so the
        // next read is at origin + 300 ms; at exactly 300 ms it would be 400 ms, always a tick
        // strictly after now.
        return origin + ((now - origin) / period + 1) * period;
    }
    bool readsOnTheClock() const { return readsOnTheClock_; }
    std::size_t readRate() const { return readRate_; }
    std::chrono::milliseconds readPeriod() const {
        return std::chrono::milliseconds(readPeriodMs_);
    }
    // Takes effect at the next start, which applies it to the listening socket.
    void setReceiveBufferSize(std::size_t bytes) { receiveBuffer_ = bytes; }

    // I/O thread only.
    void onFrame(const std::shared_ptr<Session>& session, const std::string& frame);
    void onClosed(const std::shared_ptr<Session>& session);

private:
    void accept_();
    void fillAcceptQueue_();
    void run_();
    Behaviour record_(const RecordedRequest& request);
    Reply reply_(const RecordedRequest& request, const Behaviour& behaviour);
    void send_(const std::shared_ptr<Session>& session, const Reply& reply);
    // Posts `work` to the I/O thread when running.
    template <class Work>
    void post_(Work work);

    RobotState& state_;

    // Shared with the callers' threads.
    mutable std::mutex mutex_;
    // Notified whenever a request is recorded or a connection opens or closes; the waitFor
    // predicates are checked again on each notification.
    mutable std::condition_variable changed_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, Behaviour> behaviours_;
    Behaviour defaultBehaviour_ = Behaviour::normal();
    // Counts every connection accepted since construction and is never reset; each value doubles
    // as that Session's 1-based index.
    std::size_t accepted_ = 0;
    // Goes up on accept and down in onClosed.
    std::size_t open_ = 0;

    // Start and stop; the I/O objects below change only under this lock, with no I/O thread.
    mutable std::mutex lifecycleMutex_;
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<tcp::acceptor> acceptor_;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread thread_;
    // Atomic so port() can read it without taking lifecycleMutex_.
    std::atomic<unsigned short> port_{0};
    // Connects of the simulator's own that fill the queue of a listener that never accepts.
    std::vector<int> queueFillers_;
    std::atomic<bool> acceptQueueFull_{false};
    std::atomic<std::size_t> readRate_{0};
    std::atomic<long> readPeriodMs_{100};
    std::atomic<bool> readsOnTheClock_{false};
    // A steady_clock tick count taken when the read rate was set.
    std::atomic<std::chrono::steady_clock::rep> readOrigin_{0};
    // Zero leaves the operating system's default buffer size.
    std::atomic<std::size_t> receiveBuffer_{0};

    // I/O thread only.
    std::set<std::shared_ptr<Session>> sessions_;
    // Kept so that stop can cancel pending timers; each timer removes itself in its own handler.
    std::set<std::shared_ptr<asio::steady_timer>> delays_;
};

namespace {

// One client connection: cuts frames from what arrives and writes queued bytes in order.
class Session : public std::enable_shared_from_this<Session> {
public:
    // Both timers use the socket's executor, so their handlers run on the I/O thread like the
    // socket's.
    Session(ControllerSim::Impl& sim, tcp::socket socket, std::size_t index)
        : sim_(sim),
          socket_(std::move(socket)),
          pause_(socket_.get_executor()),
          readPause_(socket_.get_executor()),
          index_(index) {}

    std::size_t index() const { return index_; }
    bool closed() const { return closed_; }

    // Only one read or read pause is in flight at a time; reading_ records that one is pending.
    void start() { read_(); }

    // Bytes queued after the session closed are dropped; write_ does nothing while a write or
    // pause is in flight, and its completion handler calls write_ again.
    void queue(Outgoing outgoing) {
        if (closed_) {
            return;
        }
        queue_.push_back(std::move(outgoing));
        write_();
    }

    // Holds a reply until `count` replies are held, then writes them with one write.
    void hold(const std::string& bytes, std::size_t count) {
        held_ += bytes;
        if (++heldCount_ >= count) {
            queue(Outgoing{std::move(held_)});
            // A moved-from string is in an unspecified state, so it is cleared before holding
            // again.
            held_.clear();
            heldCount_ = 0;
        }
    }

    // closed_ is set first so that handlers still in flight, and calls reached from onClosed, see
    // the session as closed; shared_from_this keeps the object alive while onClosed erases it from
    // sessions_.
    void close() {
        if (closed_) {
            return;
        }
        closed_ = true;
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        // Cancelling makes pending timer handlers run with an error, and they then do nothing
        // further.
        pause_.cancel();
        readPause_.cancel();
        sim_.onClosed(shared_from_this());
    }

    // Closes with a zero linger time: the peer reads a reset, and nothing still queued in the
    // kernel reaches it.
    void reset() {
        // With linger on and a zero timeout, closing the socket makes the kernel send a reset;
        // close() then does the bookkeeping, and its own shutdown and close on the already closed
        // socket only report errors into ignored.
        if (closed_) {
            return;
        }
        boost::system::error_code ignored;
        socket_.set_option(asio::socket_base::linger(true, 0), ignored);
        socket_.close(ignored);
        close();
    }

    // Frames already received wait with the rest, unread, until resumeReading.
    void stopReading() { stalled_ = true; }

    void resumeReading() {
        // A read that was already pending still completes and its bytes are kept in received_, but
        // no frame is handed on until this runs.
        if (!stalled_ || closed_) {
            return;
        }
        stalled_ = false;
        takeFrames_();
    }

private:
    void read_() {
        reading_ = true;
        // Rate zero reads at full speed. Example: 1000 bytes per second with a 100 ms period gives
        // 100 bytes per read; 5 bytes per second truncates to 0 and is raised to 1; the limit
        // never exceeds the 65536-byte buffer.
        const std::size_t rate = sim_.readRate();
        const std::size_t perRead = static_cast<std::size_t>(
            static_cast<double>(rate) * std::chrono::duration<double>(sim_.readPeriod()).count());
        const std::size_t limit = rate == 0
                                      ? buffer_.size()
                                      : std::max<std::size_t>(1, std::min(buffer_.size(), perRead));
        socket_.async_read_some(
            asio::buffer(buffer_.data(), limit),
            [self = shared_from_this()](boost::system::error_code error, std::size_t size) {
                self->reading_ = false;
                self->onRead_(error, size);
            });
    }

    void onRead_(const boost::system::error_code& error, std::size_t size) {
        // The peer closing its side also arrives here as an error, so an end of stream closes the
        // session.
        if (error || closed_) {
            close();
            return;
        }
        received_.append(buffer_.data(), size);
        takeFrames_();
    }

    // Hands every complete frame to the simulator, then reads on unless the controller stalled.
    void takeFrames_() {
        // Frames are cut from received_ in place and the consumed bytes are erased once at the
        // end, so several frames in one read do not shift the buffer repeatedly.
        std::size_t frameStart = 0;
        while (!stalled_) {
            const std::size_t at = received_.find(detail::kFrameSeparator, searchFrom_);
            if (at == std::string::npos) {
                break;
            }
            // Handling a frame can close this session at once, when a close or reset behaviour
            // reaches an idle write queue, so closed_ is checked after each frame.
            sim_.onFrame(shared_from_this(), received_.substr(frameStart, at - frameStart));
            if (closed_) {
                return;
            }
            frameStart = at + detail::kFrameSeparatorSize;
            searchFrom_ = frameStart;
        }
        received_.erase(0, frameStart);
        // A separator may straddle two reads: look again from three bytes before the new ones.
        // After a stall the rest has not been looked at.
        searchFrom_ = stalled_ || received_.size() < 3 ? 0 : received_.size() - 3;
        // Checked after handed-out frames are erased, so only an unfinished frame or a stalled
        // backlog counts toward the 64 MiB limit.
        if (received_.size() > kMaxFrameBytes) {
            close();
            return;
        }
        // resumeReading also reaches here, possibly while a read or read pause is still pending,
        // and reading_ stops a second one from starting.
        if (!stalled_ && !reading_) {
            readNext_();
        }
    }

    // A slow reader pauses between reads; the pause counts as a read in progress. One that reads
    // on the clock finds what arrived by each tick, and waits for the next when nothing did.
    void readNext_() {
        if (sim_.readRate() == 0) {
            read_();
            return;
        }
        reading_ = true;
        readPause_.expires_at(sim_.nextRead());
        readPause_.async_wait([self = shared_from_this()](boost::system::error_code error) {
            self->reading_ = false;
            // A stalled session does not read on; resumeReading calls takeFrames_, which starts
            // reading again because reading_ is now false.
            if (error || self->closed_ || self->stalled_) {
                return;
            }
            boost::system::error_code ignored;
            // When the check for available bytes itself fails, the read is made anyway, so that
            // the read reports the error and closes the session.
            if (self->sim_.readRate() != 0 && self->sim_.readsOnTheClock() &&
                self->socket_.available(ignored) == 0 && !ignored) {
                self->readNext_();
            } else {
                self->read_();
            }
        });
    }

    void write_() {
        // Only one write or pause is in flight at a time, which keeps queued entries in order.
        if (writing_ || closed_ || queue_.empty()) {
            return;
        }
        mergeWholeReplies_();
        Outgoing& next = queue_.front();
        // A close or reset acts only at the head of the queue, after all earlier bytes have been
        // written.
        if (next.resetConnection) {
            reset();
            return;
        }
        if (next.closeConnection) {
            close();
            return;
        }
        writing_ = true;
        if (next.pauseBefore.count() > 0) {
            pause_.expires_after(next.pauseBefore);
            next.pauseBefore = std::chrono::milliseconds(0);
            pause_.async_wait([self = shared_from_this()](boost::system::error_code error) {
                self->writing_ = false;
                // An error here means the timer was cancelled by close, so nothing more is
                // written.
                if (!error) {
                    self->write_();
                }
            });
            return;
        }
        asio::async_write(
            socket_, asio::buffer(next.bytes),
            [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                self->writing_ = false;
                if (error) {
                    self->close();
                    return;
                }
                // The entry is removed only after async_write has sent all its bytes, so a failed
                // write never drops bytes silently from the queue of an open session.
                self->queue_.pop_front();
                self->write_();
            });
    }

    // Joins the replies without a write pattern of their own at the head of the queue.
    void mergeWholeReplies_() {
        // Example: a queue of whole A, whole B, split piece C and whole D becomes A+B, C, D; D
        // merges only with whole replies queued behind it once it reaches the head.
        if (!queue_.front().whole) {
            return;
        }
        std::size_t count = 1;
        while (count < queue_.size() && queue_[count].whole) {
            ++count;
        }
        if (count == 1) {
            return;
        }
        Outgoing merged{std::move(queue_.front().bytes)};
        merged.whole = true;
        for (std::size_t i = 1; i < count; ++i) {
            merged.bytes += queue_[i].bytes;
        }
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        queue_.push_front(std::move(merged));
    }

    ControllerSim::Impl& sim_;
    tcp::socket socket_;
    asio::steady_timer pause_;
    asio::steady_timer readPause_;
    const std::size_t index_;
    std::array<char, 65536> buffer_{};
    std::string received_;
    std::size_t searchFrom_ = 0;
    std::deque<Outgoing> queue_;
    bool writing_ = false;
    bool reading_ = false;
    bool closed_ = false;
    bool stalled_ = false;
    std::string held_;
    std::size_t heldCount_ = 0;
};

}  // namespace

// Throws std::logic_error if already running; port 0 lets the operating system pick a free port,
// and the real port is read back from the bound listener.
unsigned short ControllerSim::Impl::start(unsigned short port, bool accepting) {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (thread_.joinable()) {
        throw std::logic_error("the simulated controller runs already");
    }
    io_ = std::make_unique<asio::io_context>(1);
    acceptor_ = std::make_unique<tcp::acceptor>(*io_);
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor_->open(endpoint.protocol());
    // reuse_address lets a port just released by an earlier run be bound again.
    acceptor_->set_option(tcp::acceptor::reuse_address(true));
    acceptor_->bind(endpoint);
    // Accepted connections take the listener's buffer size, and their first window with it.
    if (receiveBuffer_ != 0) {
        acceptor_->set_option(
            asio::socket_base::receive_buffer_size(static_cast<int>(receiveBuffer_)));
    }
    // When not accepting, a backlog of zero keeps the accept queue as small as the kernel allows,
    // so fillAcceptQueue_ fills it quickly.
    acceptor_->listen(accepting ? asio::socket_base::max_listen_connections : 0);
    port_ = acceptor_->local_endpoint().port();
    // The work guard keeps io_context::run from returning while no handler is pending; stop
    // releases it.
    work_ = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
        io_->get_executor());
    if (accepting) {
        accept_();
    } else {
        // Runs before the I/O thread starts, and blocks while it probes.
        fillAcceptQueue_();
    }
    // The thread starts last, so every object its handlers use already exists.
    thread_ = std::thread([this] { run_(); });
    return port_;
}

// Connects until one attempt does not complete: the queue is full from then on.
void ControllerSim::Impl::fillAcceptQueue_() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    acceptQueueFull_ = false;
    for (int i = 0; i < 16; ++i) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(probe, F_SETFL, O_NONBLOCK);
        ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        pollfd writable{probe, POLLOUT, 0};
        if (::poll(&writable, 1, 200) == 0) {
            ::close(probe);
            acceptQueueFull_ = true;
            return;
        }
        queueFillers_.push_back(probe);
    }
}

// An exception thrown by a handler escapes run(); logging it and calling run() again keeps the I/O
// thread serving. run() returns normally only once stop has released the work guard and no handler
// is left.
void ControllerSim::Impl::run_() {
    pthread_setname_np(pthread_self(), "ControllerSim");
    for (;;) {
        try {
            io_->run();
            return;
        } catch (const std::exception& error) {  // a test's compute function, for instance
            std::cerr << "simulated controller: " << error.what() << std::endl;
        }
    }
}

// Sessions and the acceptor belong to the I/O thread, so they are closed from a posted handler;
// releasing the work guard then lets run() finish once that handler and the ones it triggers have
// run, and only after the join is the rest torn down here.
void ControllerSim::Impl::stop() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (!thread_.joinable()) {
        return;
    }
    asio::post(*io_, [this] {
        boost::system::error_code ignored;
        acceptor_->close(ignored);
        // Iterates over a copy, because each close erases the session from sessions_ through
        // onClosed.
        const std::set<std::shared_ptr<Session>> sessions = sessions_;
        for (const std::shared_ptr<Session>& session : sessions) {
            session->close();
        }
        // Cancelling only queues each timer's handler, which erases it later, so iterating the set
        // directly is fine.
        for (const std::shared_ptr<asio::steady_timer>& delay : delays_) {
            delay->cancel();
        }
    });
    work_.reset();
    thread_.join();
    for (const int filler : queueFillers_) {
        ::close(filler);
    }
    queueFillers_.clear();
    acceptQueueFull_ = false;
    sessions_.clear();
    delays_.clear();
    // The acceptor is destroyed before the io_context it was made on; destroying the io_context
    // also drops any handlers that never ran, with the sessions they held.
    acceptor_.reset();
    io_.reset();
    port_ = 0;
}

bool ControllerSim::Impl::running() const {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    return thread_.joinable();
}

// When the simulator is not running, the work is dropped without running.
template <class Work>
void ControllerSim::Impl::post_(Work work) {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (thread_.joinable()) {
        asio::post(*io_, std::move(work));
    }
}

void ControllerSim::Impl::accept_() {
    // The accept is re-armed after every result except cancellation or a closed acceptor, which
    // happen when stop runs.
    acceptor_->async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_->is_open()) {
            return;
        }
        if (!error) {
            boost::system::error_code ignored;
            // No delay, so each write goes out without waiting on Nagle's algorithm to gather more
            // bytes.
            socket.set_option(tcp::no_delay(true), ignored);
            std::size_t index = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                index = ++accepted_;
                ++open_;
            }
            changed_.notify_all();
            auto session = std::make_shared<Session>(*this, std::move(socket), index);
            sessions_.insert(session);
            session->start();
        }
        accept_();
    });
}

// Runs once per session, since Session::close returns early when already closed, so open_ drops
// exactly once per accepted connection.
void ControllerSim::Impl::onClosed(const std::shared_ptr<Session>& session) {
    sessions_.erase(session);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --open_;
    }
    changed_.notify_all();
}

// Every frame is recorded, malformed ones included, before a behaviour is chosen; a malformed
// request gets silence, so it never receives a reply.
Behaviour ControllerSim::Impl::record_(const RecordedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    changed_.notify_all();
    if (!request.wellFormed) {
        return Behaviour::silence();
    }
    return take_behaviour(behaviours_, defaultBehaviour_, request.command);
}

// The robot state is consulted when the reply is built, at arrival, not when it is sent. Example:
// request id 5 with the unknown id mode is answered under id 0x80000005.
Reply ControllerSim::Impl::reply_(const RecordedRequest& request, const Behaviour& behaviour) {
    Reply reply;
    reply.splitOffsets = behaviour.splitOffsets();
    reply.splitGap = behaviour.splitGap();
    reply.batchCount = behaviour.batchCount();
    std::uint32_t id = request.requestId;
    if (behaviour.idMode() == Behaviour::IdMode::unknown) {
        id ^= kUnknownIdBit;
    } else if (behaviour.idMode() == Behaviour::IdMode::fixed) {
        id = behaviour.fixedId();
    }
    switch (behaviour.kind()) {
        case Behaviour::Kind::normal:
            reply.bytes = detail::reply_frame(id, state_.answer(request.command, request.args));
            break;
        case Behaviour::Kind::result:
            reply.bytes = detail::reply_frame(id, behaviour.fixedResult());
            break;
        case Behaviour::Kind::compute:
            // An exception from the test's function is logged and answered with an operation_fail
            // status instead of leaving the request unanswered.
            try {
                reply.bytes = detail::reply_frame(id, behaviour.function()(request));
            } catch (const std::exception& error) {
                std::cerr << "simulated controller: " << request.command << ": " << error.what()
                          << std::endl;
                reply.bytes = detail::reply_frame(id, detail::status_json("operation_fail"));
            }
            break;
        case Behaviour::Kind::raw:
            reply.bytes = behaviour.rawBytes();
            break;
        case Behaviour::Kind::close:
            reply.closeConnection = true;
            break;
        case Behaviour::Kind::reset:
            reply.resetConnection = true;
            break;
        case Behaviour::Kind::silence:
        case Behaviour::Kind::stall:
            break;
    }
    // Close, reset, silence and stall leave the bytes empty, so they are not replaced; any other
    // reply, raw bytes included, becomes a frame holding only the id.
    if (behaviour.omitsResult() && !reply.bytes.empty()) {
        Json::Value idOnly(Json::objectValue);
        idOnly["request_id"] = id;
        reply.bytes = detail::compact_json(idOnly) + detail::kFrameSeparator;
    }
    // Doubling comes after the id-only replacement, so the duplicate matches the reply actually
    // sent.
    if (behaviour.isDuplicated()) {
        reply.bytes += reply.bytes;
    }
    return reply;
}

void ControllerSim::Impl::onFrame(const std::shared_ptr<Session>& session,
                                  const std::string& frame) {
    // The arrival time is stamped before the request is recorded, so it does not include the time
    // spent waiting for mutex_.
    RecordedRequest request = parse_request(frame, session->index());
    request.arrival = std::chrono::steady_clock::now();
    const Behaviour behaviour = record_(request);
    if (behaviour.kind() == Behaviour::Kind::stall) {
        // Later frames on this connection wait unread until reading resumes; the stalled request
        // itself gets no reply.
        session->stopReading();
        return;
    }
    if (behaviour.kind() == Behaviour::Kind::silence) {
        return;
    }
    // The robot acts when the request arrives; only the reply waits out the delay.
    const Reply reply = reply_(request, behaviour);
    const std::chrono::milliseconds wait = behaviour.delay();
    if (wait.count() <= 0) {
        send_(session, reply);
        return;
    }
    auto delay = std::make_shared<asio::steady_timer>(*io_, wait);
    delays_.insert(delay);
    // The lambda holds the timer and the session; if the session has closed by then, queue drops
    // the reply, and a timer cancelled by stop sends nothing.
    delay->async_wait([this, delay, session, reply](boost::system::error_code error) {
        delays_.erase(delay);
        if (!error) {
            send_(session, reply);
        }
    });
}

void ControllerSim::Impl::send_(const std::shared_ptr<Session>& session, const Reply& reply) {
    // Ending the connection takes precedence over batching, and batching over splitting: a batched
    // reply ignores its split offsets.
    if (reply.closeConnection || reply.resetConnection) {
        Outgoing end{std::string(), std::chrono::milliseconds(0), reply.closeConnection};
        end.resetConnection = reply.resetConnection;
        session->queue(std::move(end));
    } else if (reply.batchCount > 0) {
        session->hold(reply.bytes, reply.batchCount);
    } else if (reply.splitOffsets.empty()) {
        Outgoing outgoing{reply.bytes};
        outgoing.whole = true;
        session->queue(std::move(outgoing));
    } else {
        bool first = true;
        // The first piece goes out without a pause and each later piece waits splitGap first;
        // pieces are not whole, so they are never merged with other replies.
        for (std::string& piece : cut(reply.bytes, reply.splitOffsets)) {
            session->queue(
                Outgoing{std::move(piece), first ? std::chrono::milliseconds(0) : reply.splitGap});
            first = false;
        }
    }
}

void ControllerSim::Impl::setBehaviour(const std::string& command, const Behaviour& behaviour) {
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace would leave an existing entry in place, so the old behaviour is erased first.
    behaviours_.erase(command);
    behaviours_.emplace(command, behaviour);
}

void ControllerSim::Impl::setDefaultBehaviour(const Behaviour& behaviour) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultBehaviour_ = behaviour;
}

// Also restores the default behaviour, not only the per-command ones.
void ControllerSim::Impl::clearBehaviours() {
    std::lock_guard<std::mutex> lock(mutex_);
    behaviours_.clear();
    defaultBehaviour_ = Behaviour::normal();
}

// Returns a copy, so the caller can read it while the I/O thread keeps recording.
std::vector<RecordedRequest> ControllerSim::Impl::requests(const std::string* command) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (command == nullptr) {
        return requests_;
    }
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& request : requests_) {
        if (request.command == *command) {
            matching.push_back(request);
        }
    }
    return matching;
}

// Returns false if fewer than count matching requests were recorded before the timeout.
bool ControllerSim::Impl::waitForRequests(const std::string* command, std::size_t count,
                                          std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        if (command == nullptr) {
            return requests_.size() >= count;
        }
        return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                      [&](const RecordedRequest& request) {
                                                          return request.command == *command;
                                                      })) >= count;
    });
}

std::size_t ControllerSim::Impl::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void ControllerSim::Impl::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

std::size_t ControllerSim::Impl::connectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

std::size_t ControllerSim::Impl::openConnectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool ControllerSim::Impl::waitForConnections(std::size_t count,
                                             std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

bool ControllerSim::Impl::waitForOpenConnections(std::size_t count,
                                                 std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Equality rather than at least, so a test can also wait for connections to close, for example
    // for zero after closeConnections.
    return changed_.wait_for(lock, timeout, [&] { return open_ == count; });
}

void ControllerSim::Impl::sendRaw(const std::string& bytes) {
    post_([this, bytes] {
        for (const std::shared_ptr<Session>& session : sessions_) {
            // Goes to every session open at the time, behind anything already queued, and keeps
            // its own write.
            session->queue(Outgoing{bytes});
        }
    });
}

void ControllerSim::Impl::closeConnections() {
    post_([this] {
        const std::set<std::shared_ptr<Session>> sessions = sessions_;
        for (const std::shared_ptr<Session>& session : sessions) {
            session->close();
        }
    });
}

void ControllerSim::Impl::resumeReading() {
    post_([this] {
        const std::set<std::shared_ptr<Session>> sessions = sessions_;
        for (const std::shared_ptr<Session>& session : sessions) {
            session->resumeReading();
        }
    });
}

// Only sessions open now are stalled and later resumed; a connection accepted during the stall
// reads normally, and the timer sits in delays_ so stop can cancel it.
void ControllerSim::Impl::stallReading(std::chrono::milliseconds duration) {
    post_([this, duration] {
        const std::set<std::shared_ptr<Session>> sessions = sessions_;
        for (const std::shared_ptr<Session>& session : sessions) {
            session->stopReading();
        }
        auto resume = std::make_shared<asio::steady_timer>(*io_, duration);
        delays_.insert(resume);
        resume->async_wait([this, resume, sessions](boost::system::error_code error) {
            delays_.erase(resume);
            if (!error) {
                for (const std::shared_ptr<Session>& session : sessions) {
                    session->resumeReading();
                }
            }
        });
    });
}

// Impl keeps a reference to the RobotState created here.
ControllerSim::ControllerSim() : state_(new RobotState), impl_(new Impl(*state_)) {}

ControllerSim::~ControllerSim() {
    // Stopping joins the I/O thread before Impl is destroyed, so no handler runs against a
    // destroyed Impl.
    impl_->stop();
}

unsigned short ControllerSim::start(unsigned short port) {
    return impl_->start(port, true);
}
unsigned short ControllerSim::startWithoutAccepting(unsigned short port) {
    return impl_->start(port, false);
}
bool ControllerSim::acceptQueueFull() const {
    return impl_->acceptQueueFull();
}
void ControllerSim::stop() {
    impl_->stop();
}
bool ControllerSim::running() const {
    return impl_->running();
}
unsigned short ControllerSim::port() const {
    return impl_->port();
}

void ControllerSim::setBehaviour(const std::string& command, const Behaviour& behaviour) {
    impl_->setBehaviour(command, behaviour);
}
void ControllerSim::setDefaultBehaviour(const Behaviour& behaviour) {
    impl_->setDefaultBehaviour(behaviour);
}
void ControllerSim::clearBehaviours() {
    impl_->clearBehaviours();
}

RobotState& ControllerSim::state() {
    return *state_;
}

std::vector<RecordedRequest> ControllerSim::requests() const {
    return impl_->requests(nullptr);
}
std::vector<RecordedRequest> ControllerSim::requests(const std::string& command) const {
    return impl_->requests(&command);
}
std::size_t ControllerSim::requestCount() const {
    return impl_->requestCount();
}
bool ControllerSim::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->waitForRequests(nullptr, count, timeout);
}
bool ControllerSim::waitForRequests(const std::string& command, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
    return impl_->waitForRequests(&command, count, timeout);
}
void ControllerSim::clearRequests() {
    impl_->clearRequests();
}

std::size_t ControllerSim::connectionCount() const {
    return impl_->connectionCount();
}
std::size_t ControllerSim::openConnectionCount() const {
    return impl_->openConnectionCount();
}
bool ControllerSim::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->waitForConnections(count, timeout);
}
bool ControllerSim::waitForOpenConnections(std::size_t count,
                                           std::chrono::milliseconds timeout) const {
    return impl_->waitForOpenConnections(count, timeout);
}
void ControllerSim::sendRaw(const std::string& bytes) {
    impl_->sendRaw(bytes);
}
void ControllerSim::closeConnections() {
    impl_->closeConnections();
}
void ControllerSim::setReceiveBufferSize(std::size_t bytes) {
    impl_->setReceiveBufferSize(bytes);
}
void ControllerSim::resumeReading() {
    impl_->resumeReading();
}
void ControllerSim::stallReading(std::chrono::milliseconds duration) {
    impl_->stallReading(duration);
}
void ControllerSim::setReadRate(std::size_t bytesPerSecond, std::chrono::milliseconds period,
                                ReadTiming timing) {
    // Only kOnTheClock selects reads on the clock; any other timing reads a period after the last
    // read.
    impl_->setReadRate(bytesPerSecond, period, timing == ReadTiming::kOnTheClock);
}

std::string ControllerSim::replyFrame(std::uint32_t requestId, const Json::Value& result) {
    return detail::reply_frame(requestId, result);
}

}  // namespace vexa::test::sim
