/*
 * Gives a test a blocking loopback connection that writes exactly the bytes it is given and reads
 * replies either as raw chunks or as whole frames. `requestFrame` builds a frame as compact JSON,
 * a newline and `detail::kFrameSeparator`. `readFrame` gathers reads until a separator appears and
 * keeps any bytes past it in `pending_`. The next `readSome`, `readFrame` or `readReply` then
 * starts from those bytes, so frames sent back to back are never lost between calls. Each reading
 * call works to a single deadline, so a call waits no longer than its `timeout` in total.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "sim/detail/wire_forms.h"

namespace vexa::test::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 because a negative timeout would make `poll` wait forever; 0 makes it return at once
// once the deadline has passed.
int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

RawClient::RawClient(unsigned short port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // `close()` runs here because the destructor does not run when a constructor throws, so the
    // socket would otherwise leak.
    if (socket_ < 0 ||
        ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close();
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
}

RawClient::~RawClient() {
    close();
}

void RawClient::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

void RawClient::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE and ending the test process.
        const ssize_t written =
            ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 also counts as failure; otherwise the loop could spin without making
        // progress.
        if (written <= 0) {
            throw std::runtime_error("send failed");
        }
        sent += static_cast<std::size_t>(written);
    }
}

std::string RawClient::requestFrame(const std::string& command, const Json::Value& args,
                                    std::uint32_t requestId) {
    Json::Value message(Json::objectValue);
    message["args"] = args;
    message["command"] = command;
    message["request_id"] = requestId;
    return detail::compact_json(message) + "\n" + detail::kFrameSeparator;
}

void RawClient::request(const std::string& command, const Json::Value& args,
                        std::uint32_t requestId) {
    send(requestFrame(command, args, requestId));
}

std::string RawClient::readSome(std::chrono::milliseconds timeout) {
    // Bytes left over from `readFrame` are returned first, without polling, so one call yields
    // either those bytes or a single `recv`, never both.
    if (!pending_.empty()) {
        std::string bytes;
        bytes.swap(pending_);
        return bytes;
    }
    pollfd ready{socket_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::string();
    }
    char buffer[65536];
    const ssize_t size = ::recv(socket_, buffer, sizeof buffer, 0);
    // A peer close (0) and an error (-1) both give "", just like a timeout, so callers cannot tell
    // these cases apart.
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
}

std::string RawClient::readFrame(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string received;
    received.swap(pending_);
    for (;;) {
        const std::size_t at = received.find(detail::kFrameSeparator);
        if (at != std::string::npos) {
            // For example, with received "A" + separator + "B", this returns "A" and keeps "B" in
            // `pending_` for the next call.
            pending_ = received.substr(at + detail::kFrameSeparatorSize);
            return received.substr(0, at);
        }
        // Each read waits only for the time left, so several partial reads together still end by
        // the one deadline.
        const std::string more = readSome(std::chrono::milliseconds(remaining_ms(deadline)));
        if (more.empty()) {
            throw std::runtime_error("no whole frame arrived; got \"" + received + "\"");
        }
        received += more;
    }
}

Json::Value RawClient::readReply(std::chrono::milliseconds timeout) {
    const std::string frame = readFrame(timeout);
    Json::Value reply;
    if (!detail::parse_json(frame, reply)) {
        throw std::runtime_error("reply is not JSON: " + frame);
    }
    return reply;
}

bool RawClient::waitClosed(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    pending_.clear();
    for (;;) {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, remaining_ms(deadline)) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t size = ::recv(socket_, buffer, sizeof buffer, 0);
        // `recv` returns 0 on an orderly close; an error also counts as closed.
        if (size <= 0) {
            return true;
        }
    }
}

}  // namespace vexa::test::sim
