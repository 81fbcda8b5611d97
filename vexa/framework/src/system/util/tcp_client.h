// One outgoing TCP connection driven by an I/O loop on a worker thread of its own ("TcpClient"):
// it resolves a host, tries its addresses in order, keeps one read and at most one write
// outstanding and reports every event to a handler object (the template's first parameter). It
// knows no protocol; a protocol derives from it and fills in the handler.
//
// Objects must be owned by a boost::shared_ptr: every asynchronous operation and the worker hold
// one. Lock order: a caller's own lock, then the send mutex, then the state mutex, then the
// receive-start mutex. Handler operations run on the worker with none of these held.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>

#include <boost/array.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/placeholders.hpp>
#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/lock_guard.hpp>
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

    TcpClient()
        : resolver_(io_),
          socket_(io_),
          state_(kIdle),
          stopped_(false),
          workerStarted_(false),
          handler_(new Handler()),
          transmitting_(false),
          receiving_(false),
          sentCount_(0) {}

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

    // Queues the bytes and starts a write unless one is outstanding; frames queued meanwhile go
    // out together in the next write, each contiguous.
    void send(const std::vector<std::uint8_t>& bytes) {
        if (bytes.empty()) {
            return;
        }
        {
            boost::lock_guard<boost::mutex> lock(sendMutex_);
            transmitQueue_.insert(transmitQueue_.end(), bytes.begin(), bytes.end());
        }
        startTransmit_();
    }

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
            boost::lock_guard<boost::mutex> lock(stateMutex_);
            if (stopped_) {
                error = boost::asio::error::operation_aborted;
            }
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
            lock.unlock();
            handler_->onConnectionFailure(self, boost::asio::error::operation_aborted);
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
            boost::lock_guard<boost::mutex> lock(stateMutex_);
            if (stopped_) {
                error = boost::asio::error::operation_aborted;
            }
        }
        if (!error) {
            handler_->onConnected(self, endpoint_);
            boost::unique_lock<boost::mutex> lock(stateMutex_);
            state_ = kConnected;
            if (stopped_) {
                // Stopped while the handler ran, before the first read: report it as the aborted
                // read would have been.
                lock.unlock();
                handler_->onReceiveError(self, boost::asio::error::operation_aborted);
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
            error = boost::asio::error::operation_aborted;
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

    // The shutdown in stop may end the outstanding read as end of stream before the close cancels
    // it; whatever the race, an operation ended by stop reports operation_aborted.
    void abortedIfStopped_(boost::system::error_code& error) {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            error = boost::asio::error::operation_aborted;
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
            lock.unlock();
            handler_->onReceiveError(self, boost::asio::error::operation_aborted);
            return;
        }
        receive_();
    }

    void startTransmit_() {
        boost::lock_guard<boost::mutex> lock(sendMutex_);
        if (transmitting_ || transmitQueue_.empty()) {
            return;
        }
        transmitting_ = true;
        inFlight_.swap(transmitQueue_);
        transmitQueue_.clear();
        sentCount_ = 0;
        if (transmitAtOnce_()) {
            transmitting_ = false;
            return;
        }
        doTransmit_();
    }

    // Send mutex held. A request frame nearly always fits the socket's send buffer: written here,
    // on the thread that queued it, it needs no completion on the worker, which then wakes for
    // replies only. What does not fit, and any error, takes the asynchronous road, which reports
    // as before.
    bool transmitAtOnce_() {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_ || state_ != kConnected) {
            return false;
        }
        const ssize_t written = ::send(socket_.native_handle(), inFlight_.data(), inFlight_.size(),
                                       MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0) {
            sentCount_ = static_cast<std::size_t>(written);
        }
        return sentCount_ == inFlight_.size();
    }

    // Send mutex held. After stop nothing is written and transmitting stays set.
    void doTransmit_() {
        boost::lock_guard<boost::mutex> lock(stateMutex_);
        if (stopped_) {
            return;
        }
        socket_.async_write_some(
            boost::asio::buffer(inFlight_.data() + sentCount_, inFlight_.size() - sentCount_),
            boost::bind(&TcpClient::onTransmitComplete_, this->shared_from_this(),
                        boost::asio::placeholders::error,
                        boost::asio::placeholders::bytes_transferred));
    }

    void onTransmitComplete_(boost::system::error_code error, std::size_t size) {
        const boost::shared_ptr<TcpClient> self = this->shared_from_this();
        if (error) {
            abortedIfStopped_(error);
            handler_->onSendError(self, error);
            stop();
            return;
        }
        bool queueEmpty = false;
        {
            boost::lock_guard<boost::mutex> lock(sendMutex_);
            sentCount_ += size;
            if (sentCount_ < inFlight_.size()) {
                doTransmit_();
                return;
            }
            transmitting_ = false;
            queueEmpty = transmitQueue_.empty();
        }
        if (queueEmpty) {
            handler_->onSendComplete(self);
        }
        startTransmit_();
    }

    boost::asio::io_context io_;
    boost::thread workerThread_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::ip::tcp::resolver::results_type results_;
    ResolverIterator endpoint_;
    mutable boost::mutex stateMutex_;
    int state_;
    // Set by stop, never cleared: the client is done.
    bool stopped_;
    bool workerStarted_;
    const std::unique_ptr<Handler> handler_;
    bool transmitting_;
    std::atomic<bool> receiving_;
    boost::mutex sendMutex_;
    std::vector<std::uint8_t> transmitQueue_;
    std::vector<std::uint8_t> inFlight_;
    std::size_t sentCount_;
    boost::array<unsigned char, BufferSize> readBuffer_;
    boost::mutex receiveStartMutex_;
};

}  // namespace vexa::system::util
