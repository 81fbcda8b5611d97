// A tiny blocking client for testing the simulated controller byte by byte: it writes exactly the
// bytes it is given and hands back what one read returned, so tests see how replies were cut.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace vexa::test::sim {

// Generous bound for things that do happen; tests never wait this long when all is well.
constexpr std::chrono::milliseconds kWait(5000);

class RawClient {
public:
    // Connects to 127.0.0.1:port; throws std::runtime_error when that fails.
    explicit RawClient(unsigned short port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void send(const std::string& bytes);
    // The request frame a conforming client writes.
    static std::string requestFrame(const std::string& command, const Json::Value& args,
                                    std::uint32_t requestId);
    void request(const std::string& command, const Json::Value& args, std::uint32_t requestId);

    // The bytes of one read, at most waiting `timeout`; "" when nothing came or the peer closed.
    std::string readSome(std::chrono::milliseconds timeout = kWait);
    // The next whole frame without its separator; throws std::runtime_error when none arrives
    // within `timeout` or the connection ends first.
    std::string readFrame(std::chrono::milliseconds timeout = kWait);
    // The next frame parsed as JSON.
    Json::Value readReply(std::chrono::milliseconds timeout = kWait);
    // True once the peer has closed the connection (bytes still arriving are skipped).
    bool waitClosed(std::chrono::milliseconds timeout = kWait);
    // Closes the connection from this side.
    void close();

private:
    int socket_ = -1;
    std::string pending_;  // bytes read past the last frame handed out
};

}  // namespace vexa::test::sim
