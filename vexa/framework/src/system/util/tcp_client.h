// One outgoing TCP connection driven by an I/O loop on a worker thread of its own ("TcpClient"):
// it resolves a host, tries its addresses in order, keeps one read and at most one write
// outstanding and reports every event to a handler object (the template's first parameter). It
// knows no protocol; a protocol derives from it and fills in the handler.
//
// A peer that stops reading must not hold what is queued for it. A frame whose sender has given up
// on it, or whose deadline has passed, is dropped before its first byte is written; a frame once
// begun is always finished, so the stream stays whole. The kernel may be told to keep few unsent
// bytes (setUnsentLimit): then a frame starts only when the kernel's unsent bytes are within the
// limit less the frame, or, for a frame larger than the limit, within the frame's own size (what
// pacing still holds back of the frame before it), and the socket takes it whole. What waits for a
// slow peer then waits here, unstarted, where it can still be dropped, and a peer that reads,
// however slowly, never leaves a write stopped inside a frame. The kernel is asked only when a
// bound kept here does not show that the frame fits: what it last reported plus what was written
// since, and no more than the peer has not been seen to read (notePeerRead). A frame that does not
// fit waits, with no thread busy, until the socket reports room for it. A frame begun that makes
// no progress for the stall time (one larger than the socket ever takes, or any frame without the
// limit), or a queue that grows past its limit, resets the connection: the kernel drops what it
// still holds, so nothing queued reaches the peer later.
//
// Objects must be owned by a boost::shared_ptr: every asynchronous operation and the worker hold
// one. Lock order: a caller's own lock, then the send mutex, then the state mutex, then the
// receive-start mutex. Handler operations run on the worker with none of these held.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <boost/array.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/placeholders.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "system/util/string_utils.h"

namespace vexa::system::util {

namespace detail {

// The worker's name and its last resort for exceptions that escape a completion; kept out of the
// template so that the logger lives in one source file.
void name_tcp_client_thread();
void report_tcp_client_exception(const char* what);

}  // namespace detail

template <class Handler, int BufferSize>
class TcpClient : private boost::noncopyable,
                  public boost::enable_shared_from_this<TcpClient<Handler, BufferSize>> {
public:
    typedef boost::asio::ip::tcp::resolver::results_type::iterator ResolverIterator;
    typedef std::chrono::steady_clock Clock;

    // Every event of one client; the first argument is the client that raises it.
    class ITcpClientHandler {
    public:
        virtual ~ITcpClientHandler() = default;
        virtual void onHostResolved(boost::shared_ptr<TcpClient> client, ResolverIterator first,
                                    ResolverIterator last) = 0;
        virtual void onHostResolveFailure(boost::shared_ptr<TcpClient> client,
                                          const boost::system::error_code& error) = 0;
        virtual void onConnected(boost::shared_ptr<TcpClient> client,
                                 ResolverIterator endpoint) = 0;
        // Every endpoint failed; the code is the last one's.
        virtual void onConnectionFailure(boost::shared_ptr<TcpClient> client,
                                         const boost::system::error_code& error) = 0;
        virtual void onSendError(boost::shared_ptr<TcpClient> client,
                                 const boost::system::error_code& error) = 0;
        // A write finished on the worker and nothing was queued meanwhile. A write that the socket
        // took at once, on the thread that queued it, raises no event.
        virtual void onSendComplete(boost::shared_ptr<TcpClient> client) = 0;
        // End of stream included.
        virtual void onReceiveError(boost::shared_ptr<TcpClient> client,
                                    const boost::system::error_code& error) = 0;
        // The bytes are valid only during the call.
        virtual void onReceiveComplete(boost::shared_ptr<TcpClient> client,
                                       const unsigned char* data, std::size_t size) = 0;
        // Declared for handlers; this client reports a closed peer as a receive error instead.
        virtual void onConnectionClosed(boost::shared_ptr<TcpClient> client) = 0;
    };

    // Bodies that do nothing, so a handler overrides only what it needs.
    class EmptyTcpClientHandler : public ITcpClientHandler {
    public:
        void onHostResolved(boost::shared_ptr<TcpClient>, ResolverIterator,
                            ResolverIterator) override {}
        void onHostResolveFailure(boost::shared_ptr<TcpClient>,
                                  const boost::system::error_code&) override {}
        void onConnected(boost::shared_ptr<TcpClient>, ResolverIterator) override {}
        void onConnectionFailure(boost::shared_ptr<TcpClient>,
                                 const boost::system::error_code&) override {}
        void onSendError(boost::shared_ptr<TcpClient>, const boost::system::error_code&) override {}
        void onSendComplete(boost::shared_ptr<TcpClient>) override {}
        void onReceiveError(boost::shared_ptr<TcpClient>,
                            const boost::system::error_code&) override {}
        void onReceiveComplete(boost::shared_ptr<TcpClient>, const unsigned char*,
                               std::size_t) override {}
        void onConnectionClosed(boost::shared_ptr<TcpClient>) override {}
    };

    enum State { kIdle = 0, kResolving = 1, kConnecting = 2, kConnected = 3, kFailed = -1 };

    // A write that makes no progress for this long resets the connection with timed_out.
    static constexpr std::chrono::milliseconds kDefaultWriteStallTimeout{10000};
    // Bytes that may wait behind the write in progress before the connection is reset with
    // no_buffer_space; one frame of any size may always wait.
    static constexpr std::size_t kDefaultMaxQueuedBytes = std::size_t(64) * 1024 * 1024;

    TcpClient()
        : resolver_(io_),
          socket_(io_),
          state_(kIdle),
          stopped_(false),
          connected_(false),
          workerStarted_(false),
          handler_(new Handler()),
          transmitting_(false),
          receiving_(false),
          queuedBytes_(0),
          maxQueuedBytes_(kDefaultMaxQueuedBytes),
          unsentLimit_(0),
          socketUnsentLimit_(0),
          unsentBound_(0),
          awaitedUnsent_(kNoRoomAwaited),
          begunFrames_(0),
          batchStart_(0),
          peerRead_(0),
          sentCount_(0),
          stallTimer_(io_),
          writeStallTimeout_(kDefaultWriteStallTimeout),
          stallTimerArmed_(false),
          writeSerial_(0) {}

    virtual ~TcpClient() {
        stop();
        join();
    }

    // Starts the one resolution of this client's life: false when one was started before.
    bool connect(const std::string& host, int port) {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (state_ != kIdle) {
            return false;
        }
        state_ = kResolving;
        resolver_.async_resolve(
            host, to_string(port), boost::asio::ip::tcp::resolver::all_matching,
            boost::bind(&TcpClient::onAddressResolved_, this->shared_from_this(),
                        boost::asio::placeholders::error, boost::asio::placeholders::results));
        return true;
    }

    // Queues one frame and starts a write unless one is outstanding; frames queued meanwhile go
    // out together in the next write, each contiguous.
    void send(std::vector<std::uint8_t> bytes) {
        queue_(QueuedFrame{std::move(bytes), std::weak_ptr<const void>(), false,
                           Clock::time_point::max(), nullptr});
    }
    // The same for a frame its sender may give up on: it is written only if `wanted` is still
    // alive, and `deadline` has not passed, when its first byte would go out. A frame once begun
    // is always finished, so the stream stays whole. `begun`, when given, stays 0 until the first
    // byte has gone out, then holds the frame's place in the stream, whichever thread queued it:
    // the count of bytes up to its end, so a later frame holds a larger one. A frame whose deadline
    // passed with it 0 never reaches the peer.
    void send(std::vector<std::uint8_t> bytes, std::weak_ptr<const void> wanted,
              Clock::time_point deadline = Clock::time_point::max(),
              std::shared_ptr<std::atomic<std::uint64_t>> begun = nullptr) {
        queue_(QueuedFrame{std::move(bytes), std::move(wanted), true, deadline, std::move(begun)});
    }

    // Returns once every write that was being started when it was called has begun: a frame
    // whose token expired before the call is never written after it returns.
    void fenceSends() { boost::lock_guard<boost::mutex> lock(sendMutex_); }

    // The peer has read the stream up to this place (a frame's `begun`, once the peer answered
    // that frame): what the kernel holds unsent lies beyond it, so frames that fit start without
    // asking the kernel. Lock-free, for a protocol that learns it with its own locks held.
    void notePeerRead(std::uint64_t place) {
        std::uint64_t read = peerRead_.load(std::memory_order_relaxed);
        while (read < place && !peerRead_.compare_exchange_weak(read, place)) {
        }
    }

    // Before the connection starts.
    void setWriteStallTimeout(std::chrono::milliseconds timeout) { writeStallTimeout_ = timeout; }
    void setMaxQueuedBytes(std::size_t bytes) { maxQueuedBytes_ = bytes; }
    // The most bytes the kernel may hold unsent as a frame starts (see above), kept with the
    // socket's TCP_NOTSENT_LOWAT; 0, the default, leaves the system's setting and starts a frame
    // whenever the socket takes a byte of it.
    void setUnsentLimit(std::size_t bytes) { unsentLimit_ = bytes; }

    // Creates the worker once in the client's life; it ends when the I/O loop runs out of work.
    void start() {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (workerStarted_) {
            return;
        }
        workerThread_ = boost::thread(boost::bind(&TcpClient::worker_, this->shared_from_this()));
        workerStarted_ = true;
    }

    // Ends the connection for good: a resolution or connect in progress is cancelled, the socket
    // is shut down and closed, and nothing connects, reads or writes afterwards. Outstanding
    // operations complete on the worker with operation_aborted.
    void stop() {
        // Under the send mutex as well: a caller writing to the connected socket holds only that.
        boost::lock_guard<boost::mutex> sendLock(sendMutex_);
        stopStallTimer_();
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        stopped_ = true;
        resolver_.cancel();
        if (socket_.is_open()) {
            boost::system::error_code ignored;
            socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            socket_.close(ignored);
        }
    }

    // Waits for the worker to end. Called on the worker itself (its owner released inside a
    // completion) it detaches instead: a thread cannot wait for its own end.
    void join() {
        boost::thread worker;
        {
            boost::lock_guard<boost::mutex> lock(stateMutex_);
            worker.swap(workerThread_);
        }
        if (!worker.joinable()) {
            return;
        }
        if (worker.get_id() == boost::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }

    int getState() const {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        return state_;
    }

    // Sets the no-delay option on the connected socket; the socket's own error otherwise.
    boost::system::error_code setNoDelay(bool noDelay) {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        boost::system::error_code error;
        if (stopped_) {
            return boost::asio::error::operation_aborted;
        }
        socket_.set_option(boost::asio::ip::tcp::no_delay(noDelay), error);
        return error;
    }

protected:
    boost::asio::io_context& ioContext() { return io_; }
    // Worker thread only once the client runs; a protocol configures it before.
    Handler& handler() { return *handler_; }

private:
    // One frame waiting for its write; an unguarded frame has no token and is always written.
    struct QueuedFrame {
        std::vector<std::uint8_t> bytes;
        std::weak_ptr<const void> wanted;
        bool guarded;
        Clock::time_point deadline;
        std::shared_ptr<std::atomic<std::uint64_t>> begun;
    };
    // Where a frame of the write in progress ends, its token, its deadline and its place.
    struct InFlightFrame {
        std::size_t end;
        std::weak_ptr<const void> wanted;
        bool guarded;
        Clock::time_point deadline;
        std::shared_ptr<std::atomic<std::uint64_t>> begun;
    };

    void queue_(QueuedFrame frame) {
        if (frame.bytes.empty()) {
            return;
        }
        const std::size_t size = frame.bytes.size();
        bool overflow = false;
        boost::system::error_code error;
        {
            // Taken once per frame: callers on many threads meet here.
            boost::lock_guard<boost::mutex> lock(sendMutex_);
            // Frames wait here while the peer is slow: those given up meanwhile leave at once.
            dropUnwanted_();
            overflow = queuedBytes_ != 0 && queuedBytes_ + size > maxQueuedBytes_;
            if (!overflow) {
                queuedBytes_ += size;
                transmitQueue_.push_back(std::move(frame));
                // Otherwise the write in progress takes the queue along.
                if (!transmitting_) {
                    transmitting_ = true;
                    pump_(error);
                }
            }
        }
        if (overflow) {
            reset_(boost::asio::error::no_buffer_space);
        } else if (error) {
            // Handler operations run on the worker: the failure is reported there.
            boost::asio::post(
                io_, boost::bind(&TcpClient::onWritable_, this->shared_from_this(), error));
        }
    }

    void worker_() {
        detail::name_tcp_client_thread();
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const boost::system::system_error&) {
                std::cout << "TCP client IO error in tcp client" << std::endl;
            } catch (const std::exception& e) {
                detail::report_tcp_client_exception(e.what());
            } catch (...) {
                detail::report_tcp_client_exception("unknown exception");
            }
        }
    }

    void onAddressResolved_(boost::system::error_code error,
                            const boost::asio::ip::tcp::resolver::results_type& results) {
        const boost::shared_ptr<TcpClient> self = this->shared_from_this();
        if (!error && results.empty()) {
            error = boost::asio::error::host_not_found;
        }
        if (!error) {
            abortedIfStopped_(error);
        }
        if (error) {
            handler_->onHostResolveFailure(self, error);
            boost::lock_guard<boost::mutex> lock(stateMutex_);
            state_ = kFailed;
            return;
        }
        handler_->onHostResolved(self, results.begin(), results.end());
        boost::unique_lock<boost::mutex> lock(stateMutex_);
        results_ = results;
        if (stopped_) {
            // Stopped while the handler ran: no endpoint is tried.
            endpoint_ = results_.end();
            state_ = kFailed;
            const boost::system::error_code reason = stopError_();
            lock.unlock();
            handler_->onConnectionFailure(self, reason);
            return;
        }
        state_ = kConnecting;
        endpoint_ = results_.begin();
        connect_();
    }

    // State mutex held.
    void connect_() {
        socket_.async_connect(*endpoint_,
                              boost::bind(&TcpClient::onConnect_, this->shared_from_this(),
                                          boost::asio::placeholders::error));
    }

    void onConnect_(boost::system::error_code error) {
        const boost::shared_ptr<TcpClient> self = this->shared_from_this();
        if (!error) {
            abortedIfStopped_(error);
        }
        if (!error) {
            limitUnsent_();
            handler_->onConnected(self, endpoint_);
            boost::unique_lock<boost::mutex> lock(stateMutex_);
            state_ = kConnected;
            connected_ = true;
            if (stopped_) {
                // Stopped while the handler ran, before the first read: report it as the aborted
                // read would have been.
                const boost::system::error_code reason = stopError_();
                lock.unlock();
                handler_->onReceiveError(self, reason);
                return;
            }
            boost::lock_guard<boost::mutex> receiveLock(receiveStartMutex_);
            if (!receiving_) {
                receiving_ = true;
                receive_();
            }
            return;
        }
        boost::unique_lock<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            error = stopError_();
        } else if (++endpoint_ != results_.end()) {
            boost::system::error_code ignored;
            socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            socket_.close(ignored);
            connect_();
            return;
        }
        endpoint_ = results_.end();
        state_ = kFailed;
        lock.unlock();
        handler_->onConnectionFailure(self, error);
    }

    // A socket that refuses the option still carries the connection, only with the kernel's share.
    void limitUnsent_() {
        if (unsentLimit_ == 0) {
            return;
        }
        boost::lock_guard<boost::mutex> sendLock(sendMutex_);
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (socket_.is_open()) {
            setSocketUnsentLimit_(unsentLimit_);
        }
    }

    // Send mutex held, and the state mutex or a connected socket. Whether the socket has the mark.
    bool setSocketUnsentLimit_(std::size_t bytes) {
        if (bytes == socketUnsentLimit_) {
            return true;
        }
        const int limit = static_cast<int>(std::min<std::size_t>(bytes, INT_MAX));
        if (::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &limit,
                         sizeof(limit)) != 0) {
            return false;
        }
        socketUnsentLimit_ = bytes;
        return true;
    }

    // Send mutex held, connected. The bytes the kernel holds that the peer's window has not yet
    // taken; 0 when it cannot tell.
    std::size_t unsentInKernel_() {
        int unsent = 0;
        if (::ioctl(socket_.native_handle(), SIOCOUTQNSD, &unsent) != 0 || unsent < 0) {
            return 0;
        }
        return static_cast<std::size_t>(unsent);
    }

    // Send mutex held, connected. Lowers the socket's mark so that it counts as writable only once
    // no more than `unsent` bytes are unsent: the wait that follows then ends when the frame fits,
    // not at once, over and over, while it does not, and its end shows the room without asking.
    // (Linux reports a socket writable below half the mark, which only wakes the worker later than
    // the room appears, never too early.) A connection that no longer carries data ends through
    // its outstanding read.
    void wakeWhenUnsentWithin_(std::size_t unsent) {
        awaitedUnsent_ = setSocketUnsentLimit_(unsent + 1) ? unsent : kNoRoomAwaited;
    }

    // Ends the connection as stop does, but with a reset: the socket closes with a zero linger
    // time, so the kernel drops what it still holds for the peer instead of delivering it later,
    // and every operation it ends reports `reason`.
    void reset_(const boost::system::error_code& reason) {
        boost::lock_guard<boost::mutex> sendLock(sendMutex_);
        stopStallTimer_();
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            return;
        }
        stopped_ = true;
        stopReason_ = reason;
        resolver_.cancel();
        if (socket_.is_open()) {
            boost::system::error_code ignored;
            socket_.set_option(boost::asio::socket_base::linger(true, 0), ignored);
            socket_.close(ignored);
        }
    }

    // State mutex held. What an operation ended by stop or a reset reports.
    boost::system::error_code stopError_() const {
        return stopReason_ ? stopReason_
                           : boost::system::error_code(boost::asio::error::operation_aborted);
    }

    // The shutdown in stop may end the outstanding read as end of stream before the close cancels
    // it; whatever the race, an operation ended by stop reports operation_aborted (or the reason
    // of a reset).
    void abortedIfStopped_(boost::system::error_code& error) {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            error = stopError_();
        }
    }

    // State mutex held.
    void receive_() {
        socket_.async_read_some(
            boost::asio::buffer(readBuffer_),
            boost::bind(&TcpClient::onReceiveComplete_, this->shared_from_this(),
                        boost::asio::placeholders::error,
                        boost::asio::placeholders::bytes_transferred));
    }

    void onReceiveComplete_(boost::system::error_code error, std::size_t size) {
        const boost::shared_ptr<TcpClient> self = this->shared_from_this();
        if (error) {
            abortedIfStopped_(error);
            handler_->onReceiveError(self, error);
            stop();
            return;
        }
        if (size != 0) {
            handler_->onReceiveComplete(self, readBuffer_.data(), size);
        }
        boost::unique_lock<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            // The read had completed when the socket was closed, so nothing else reports it.
            const boost::system::error_code reason = stopError_();
            lock.unlock();
            handler_->onReceiveError(self, reason);
            return;
        }
        receive_();
    }

    // Send mutex held, transmitting set. Writes what the socket takes now, without blocking: a
    // request frame nearly always fits the socket's send buffer, so it goes out on the thread that
    // queued it and the worker wakes for replies only. When the socket is full, or the next frame
    // waits for room, the worker waits until it can write again; frames are chosen only when their
    // first byte can go out, so a frame given up while the peer does not read is never written.
    // The thread that found no room starts that wait itself: arming it makes the kernel look at
    // the socket again, under its own lock, and either report it writable at once or mark it
    // waited on, so no room can appear unseen between the last look and the wait. Sets `error` to
    // the socket's error and then leaves the reporting to the caller.
    void pump_(boost::system::error_code& error) {
        bool progress = false;
        for (;;) {
            if (sentCount_ == inFlight_.size()) {
                composeBatch_();
                if (inFlight_.empty() && transmitQueue_.empty()) {
                    transmitting_ = false;
                    stopStallTimer_();
                    return;
                }
                if (inFlight_.empty()) {
                    break;  // the next frame waits until the socket can take it whole
                }
            }
            const ssize_t written = writeNow_();
            if (written > 0) {
                sentCount_ += static_cast<std::size_t>(written);
                unsentBound_ += static_cast<std::size_t>(written);
                markBegun_();
                progress = true;
                continue;
            }
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                error = boost::system::error_code(errno, boost::system::system_category());
            }
            break;
        }
        keepOnlyBegunFrame_();
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_ || error) {
            return;  // transmitting stays set: nothing is written any more
        }
        socket_.async_wait(boost::asio::ip::tcp::socket::wait_write,
                           boost::bind(&TcpClient::onWritable_, this->shared_from_this(),
                                       boost::asio::placeholders::error));
        if (inFlight_.empty()) {
            stopStallTimer_();  // nothing begun: what waits can still be dropped
        } else if (progress || !stallTimerArmed_) {
            stallTimerArmed_ = true;
            stallTimer_.expires_after(writeStallTimeout_);
            stallTimer_.async_wait(boost::bind(&TcpClient::onWriteStalled_,
                                               this->shared_from_this(),
                                               boost::asio::placeholders::error, ++writeSerial_));
        }
    }

    // Send mutex held. -1 with errno set when nothing could be written. Once connected, only stop
    // and reset_ change the socket, and they hold the send mutex too: the state mutex, which the
    // worker holds while it starts each read, is left alone.
    ssize_t writeNow_() {
        boost::unique_lock<boost::mutex> lock(stateMutex_, boost::defer_lock);
        if (!connected_) {
            lock.lock();
        }
        if (stopped_) {
            errno = EAGAIN;
            return -1;
        }
        return ::send(socket_.native_handle(), inFlight_.data() + sentCount_,
                      inFlight_.size() - sentCount_, MSG_DONTWAIT | MSG_NOSIGNAL);
    }

    // Send mutex held. Moves the frames still wanted from the queue into one write, as many as the
    // socket takes whole; a lone frame moves without a copy. With an unsent limit, none moves when
    // the first does not fit, and the socket is told when to wake the worker for it.
    void composeBatch_() {
        batchStart_ += sentCount_;
        inFlight_.clear();
        inFlightEnds_.clear();
        begunFrames_ = 0;
        sentCount_ = 0;
        const Clock::time_point now = Clock::now();
        const bool limited = unsentLimit_ != 0 && connected_;
        std::size_t room = 0;
        while (!transmitQueue_.empty()) {
            QueuedFrame& frame = transmitQueue_.front();
            const bool wanted = isWanted_(frame, now);
            if (wanted && limited && inFlight_.empty()) {
                const std::size_t size = frame.bytes.size();
                const std::size_t limit = size > unsentLimit_ ? size + size : unsentLimit_;
                const std::uint64_t read = peerRead_.load(std::memory_order_relaxed);
                unsentBound_ = std::min<std::size_t>(unsentBound_,
                                                     read < batchStart_ ? batchStart_ - read : 0);
                if (unsentBound_ > limit - size) {
                    unsentBound_ = unsentInKernel_();
                }
                if (unsentBound_ > limit - size) {
                    wakeWhenUnsentWithin_(limit - size);
                    return;
                }
                // Any mark at or above the limit lets the kernel take the batch whole; it is
                // raised only when it lies below, so frames of one size set it once.
                if (socketUnsentLimit_ < limit) {
                    setSocketUnsentLimit_(limit);
                }
                room = limit - unsentBound_;
            } else if (wanted && limited && inFlight_.size() + frame.bytes.size() > room) {
                return;  // written once the socket has taken what goes before it
            }
            queuedBytes_ -= frame.bytes.size();
            if (wanted) {
                if (inFlight_.empty()) {
                    inFlight_.swap(frame.bytes);
                } else {
                    inFlight_.insert(inFlight_.end(), frame.bytes.begin(), frame.bytes.end());
                }
                inFlightEnds_.push_back(InFlightFrame{inFlight_.size(), std::move(frame.wanted),
                                                      frame.guarded, frame.deadline,
                                                      std::move(frame.begun)});
            }
            transmitQueue_.pop_front();
        }
    }

    static bool isWanted_(const QueuedFrame& frame, Clock::time_point now) {
        return !frame.guarded || (!frame.wanted.expired() && now < frame.deadline);
    }

    // Send mutex held, after a write that took only part of the batch: the frames not yet begun
    // go back to the queue, to be chosen again when the socket can take them.
    void keepOnlyBegunFrame_() {
        std::size_t kept = 0;  // frames of which at least one byte went out
        while (kept < inFlightEnds_.size() && sentCount_ > 0 &&
               (kept == 0 || inFlightEnds_[kept - 1].end < sentCount_)) {
            ++kept;
        }
        for (std::size_t i = inFlightEnds_.size(); i > kept; --i) {
            const auto start = static_cast<std::ptrdiff_t>(i == 1 ? 0 : inFlightEnds_[i - 2].end);
            const auto end = static_cast<std::ptrdiff_t>(inFlightEnds_[i - 1].end);
            std::vector<std::uint8_t> bytes(inFlight_.begin() + start, inFlight_.begin() + end);
            queuedBytes_ += bytes.size();
            transmitQueue_.push_front(
                QueuedFrame{std::move(bytes), std::move(inFlightEnds_[i - 1].wanted),
                            inFlightEnds_[i - 1].guarded, inFlightEnds_[i - 1].deadline,
                            std::move(inFlightEnds_[i - 1].begun)});
        }
        inFlight_.resize(kept == 0 ? 0 : inFlightEnds_[kept - 1].end);
        inFlightEnds_.resize(kept);
        if (kept == 0) {
            sentCount_ = 0;
        }
    }

    // Send mutex held, after bytes went out: places every frame whose first byte is among them.
    void markBegun_() {
        while (begunFrames_ < inFlightEnds_.size() &&
               (begunFrames_ == 0 ? 0 : inFlightEnds_[begunFrames_ - 1].end) < sentCount_) {
            if (inFlightEnds_[begunFrames_].begun) {
                *inFlightEnds_[begunFrames_].begun = batchStart_ + inFlightEnds_[begunFrames_].end;
            }
            ++begunFrames_;
        }
    }

    // Send mutex held. Drops queued frames that are no longer wanted.
    void dropUnwanted_() {
        const Clock::time_point now = Clock::now();
        for (auto it = transmitQueue_.begin(); it != transmitQueue_.end();) {
            if (isWanted_(*it, now)) {
                ++it;
            } else {
                queuedBytes_ -= it->bytes.size();
                it = transmitQueue_.erase(it);
            }
        }
    }

    // Send mutex held.
    void stopStallTimer_() {
        if (stallTimerArmed_) {
            stallTimerArmed_ = false;
            ++writeSerial_;
            stallTimer_.cancel();
        }
    }

    void onWritable_(boost::system::error_code error) {
        const boost::shared_ptr<TcpClient> self = this->shared_from_this();
        bool idle = false;
        if (!error) {
            boost::lock_guard<boost::mutex> lock(sendMutex_);
            unsentBound_ = std::min(unsentBound_, awaitedUnsent_);
            awaitedUnsent_ = kNoRoomAwaited;
            pump_(error);
            idle = !transmitting_;
        }
        if (error) {
            abortedIfStopped_(error);
            handler_->onSendError(self, error);
            stop();
            return;
        }
        if (idle) {
            handler_->onSendComplete(self);
        }
    }

    void onWriteStalled_(const boost::system::error_code& error, std::uint64_t serial) {
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        {
            boost::lock_guard<boost::mutex> lock(sendMutex_);
            if (serial != writeSerial_) {
                return;
            }
        }
        reset_(boost::asio::error::timed_out);
    }

    boost::asio::io_context io_;
    boost::thread workerThread_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::ip::tcp::resolver::results_type results_;
    ResolverIterator endpoint_;
    mutable boost::mutex stateMutex_;
    int state_;
    // Set by stop, never cleared: the client is done. Written under the send and the state mutex,
    // so either suffices to read it.
    bool stopped_;
    // Set under the state mutex once connected, never cleared.
    std::atomic<bool> connected_;
    // Set by a reset: what the operations it ends report instead of operation_aborted.
    boost::system::error_code stopReason_;
    bool workerStarted_;
    const std::unique_ptr<Handler> handler_;
    bool transmitting_;
    std::atomic<bool> receiving_;
    boost::mutex sendMutex_;
    std::deque<QueuedFrame> transmitQueue_;
    std::size_t queuedBytes_;
    std::size_t maxQueuedBytes_;
    std::size_t unsentLimit_;
    // The mark (TCP_NOTSENT_LOWAT) the socket was last given: while frames are written, the limit
    // or twice the largest frame above it so far; less while a frame waits for room.
    std::size_t socketUnsentLimit_;
    // At least the bytes the kernel holds unsent: what it last reported, or what a socket woken
    // for room holds at most, plus what was written since (the peer only ever lowers it), and no
    // more than what the peer has not been seen to read, so the kernel is asked only when a frame
    // might not fit.
    std::size_t unsentBound_;
    // What the socket's mark lets it hold unsent when it wakes the worker for a waiting frame.
    static constexpr std::size_t kNoRoomAwaited = SIZE_MAX;
    std::size_t awaitedUnsent_;
    std::vector<std::uint8_t> inFlight_;
    std::vector<InFlightFrame> inFlightEnds_;
    // Frames of the write in progress that have begun, and the stream's bytes before it.
    std::size_t begunFrames_;
    std::uint64_t batchStart_;
    // The furthest place the peer has been seen to read (notePeerRead).
    std::atomic<std::uint64_t> peerRead_;
    std::size_t sentCount_;
    // The timer and the serial of the write it watches change under the send mutex.
    boost::asio::steady_timer stallTimer_;
    std::chrono::milliseconds writeStallTimeout_;
    bool stallTimerArmed_;
    std::uint64_t writeSerial_;
    boost::array<unsigned char, BufferSize> readBuffer_;
    boost::mutex receiveStartMutex_;
};

}  // namespace vexa::system::util
