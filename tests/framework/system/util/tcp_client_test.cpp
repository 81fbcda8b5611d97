// The TCP client with an unsent limit, against a plain loopback peer that stops reading: a frame
// that has to wait for room in the kernel waits with the worker asleep, and goes out once the peer
// reads again, with nothing else (no later frame, no reply) to wake the client.
#include "system/util/tcp_client.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/make_shared.hpp>

namespace vexa::system::util {
namespace {

typedef std::chrono::steady_clock Clock;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kUnsentLimit = 16 * kKiB;
constexpr std::chrono::seconds kSocketWait{10};

class Events;
typedef TcpClient<Events, 4096> Client;

// Only the connect matters here.
class Events : public Client::EmptyTcpClientHandler {
public:
    void onConnected(boost::shared_ptr<Client>, Client::ResolverIterator) override {
        connected.set_value();
    }
    std::promise<void> connected;
};

class LimitedClient : public Client {
public:
    LimitedClient() { setUnsentLimit(kUnsentLimit); }
    Events& events() { return handler(); }
};

double process_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A limited client connected to a peer with a small receive buffer, so that what the peer leaves
// unread soon stays unsent in the client's kernel. The peer reads only when told.
class StoppedReaderLink {
public:
    StoppedReaderLink() {
        acceptor_.open(boost::asio::ip::tcp::v4());
        acceptor_.set_option(boost::asio::socket_base::receive_buffer_size(4096));
        acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        std::future<void> connected = client_->events().connected.get_future();
        client_->connect("127.0.0.1", acceptor_.local_endpoint().port());
        client_->start();
        if (connected.wait_for(kSocketWait) != std::future_status::ready) {
            failure = "no connect";
            return;
        }
        acceptor_.accept(peer_);
        peer_.non_blocking(true);
        // The handler hears of the connect just before the client counts itself connected.
        const Clock::time_point end = Clock::now() + kSocketWait;
        while (client_->getState() != Client::kConnected && Clock::now() < end) {
            std::this_thread::yield();
        }
        if (client_->getState() != Client::kConnected) {
            failure = "the client never counted itself connected";
        }
    }
    ~StoppedReaderLink() {
        client_->stop();
        client_->join();
    }

    // Queues a frame; true when its first byte went out before the call returned.
    bool send(std::size_t bytes) {
        const auto begun = std::make_shared<std::atomic<std::uint64_t>>(0);
        client_->send(std::vector<std::uint8_t>(bytes, 'x'), wanted_, Clock::time_point::max(),
                      begun);
        begunBytes_ += *begun != 0 ? bytes : 0;
        queuedBytes_ += bytes;
        return *begun != 0;
    }

    // Of the frames begun when queued, what the client's kernel holds unsent; loopback hands what
    // it sends to the peer's kernel at once.
    std::size_t unsent() {
        boost::asio::socket_base::bytes_readable unread;
        peer_.io_control(unread);
        return begunBytes_ - readBytes_ - unread.get();
    }

    // Reads until every queued byte has arrived; false when they did not within the wait.
    bool readAll() {
        std::vector<char> buffer(64 * kKiB);
        const Clock::time_point end = Clock::now() + kSocketWait;
        while (readBytes_ < queuedBytes_ && Clock::now() < end) {
            boost::system::error_code error;
            readBytes_ += peer_.read_some(boost::asio::buffer(buffer), error);
            if (error == boost::asio::error::would_block) {
                pollfd readable{peer_.native_handle(), POLLIN, 0};
                ::poll(&readable, 1, 100);
            } else if (error) {
                return false;
            }
        }
        return readBytes_ == queuedBytes_;
    }

    std::string failure;

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    boost::asio::ip::tcp::socket peer_{io_};
    const boost::shared_ptr<LimitedClient> client_ = boost::make_shared<LimitedClient>();
    const std::shared_ptr<const void> wanted_ = std::make_shared<int>(0);
    std::size_t begunBytes_ = 0;
    std::size_t queuedBytes_ = 0;
    std::size_t readBytes_ = 0;
};

// The frame does not fit beside what is unsent, yet the socket, left at the mark it writes with,
// would count as writable (below half the mark): only the threshold set for the waiting frame keeps
// the worker from finding no room over and over until the peer reads. A frame within the limit
// waits after small frames; a larger one after a frame larger still, read whole, left the mark at
// twice its size, and one more frame above the limit topped up what is unsent.
TEST(TcpClientTest, AFrameWaitingForRoomLeavesTheWorkerIdleAndGoesOutOnceThePeerReads) {
    struct Row {
        const char* name;
        std::size_t earlierFrame;  // read whole before the rest; 0 for none
        std::size_t unsentBefore;  // at least this much is unsent when the frame is queued
        std::size_t frame;
    };
    const Row rows[] = {
        {"a frame within the limit", 0, 4 * kKiB, 15 * kKiB},
        {"a frame larger than the limit", 64 * kKiB, 28 * kKiB, 20 * kKiB},
    };
    // How long the worker is watched while the frame waits: one that looks for room over and over
    // spends most of it, even on a loaded machine, one that sleeps next to none.
    const std::chrono::milliseconds watched(200);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoppedReaderLink link;
        ASSERT_EQ(link.failure, "");
        if (row.earlierFrame != 0) {
            ASSERT_TRUE(link.send(row.earlierFrame));
            ASSERT_TRUE(link.readAll());
        }
        // Small frames fill the peer's window and then the kernel, up to half the limit; past
        // that only a frame above the limit starts at once.
        const std::size_t bySmallFrames = std::min(row.unsentBefore, kUnsentLimit / 2);
        for (int sent = 0; link.unsent() < bySmallFrames; ++sent) {
            ASSERT_LT(sent, 1000) << "the peer's window never closed";
            ASSERT_TRUE(link.send(kKiB)) << "a small frame waited, " << link.unsent() << " unsent";
        }
        if (link.unsent() < row.unsentBefore) {
            ASSERT_TRUE(link.send(row.unsentBefore - link.unsent()));
        }
        const std::size_t unsent = link.unsent();
        ASSERT_FALSE(link.send(row.frame)) << "the frame did not wait, " << unsent << " unsent";

        const double before = process_cpu_seconds();
        std::this_thread::sleep_for(watched);
        const double busy = process_cpu_seconds() - before;
        EXPECT_LT(busy, std::chrono::duration<double>(watched).count() / 4)
            << "CPU seconds spent while the frame waited behind " << unsent << " unsent bytes";
        EXPECT_TRUE(link.readAll()) << "the frame never reached the peer";
    }
}

}  // namespace
}  // namespace vexa::system::util
