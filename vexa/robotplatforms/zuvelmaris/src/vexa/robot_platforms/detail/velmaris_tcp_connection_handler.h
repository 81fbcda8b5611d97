// The frame reader of the line-protocol connection: collects the bytes that arrive, cuts them into
// frames at each CR LF CR LF, parses each frame as JSON and hands it to the connection, and turns
// the TCP client's connection events into the connection's entry points. Runs only on the client's
// worker thread, so its buffer needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/util/tcp_client.h"

namespace Json {
class CharReader;
}

namespace vexa::robot_platforms::detail {

class VelmarisTcpConnectionHandler;
class VelmarisTcpConnection;

// The read buffer of one read; a reply may be any length up to the frame limit.
constexpr int kVelmarisTcpReadBufferSize = 1024000;
typedef system::util::TcpClient<VelmarisTcpConnectionHandler, kVelmarisTcpReadBufferSize>
    VelmarisTcpClientBase;

// A reply that grows beyond this without its separator ends the connection rather than memory.
constexpr std::size_t kDefaultMaxFrameBytes = std::size_t(256) * 1024 * 1024;

class VelmarisTcpConnectionHandler : public VelmarisTcpClientBase::EmptyTcpClientHandler {
public:
    typedef boost::shared_ptr<VelmarisTcpClientBase> ClientPtr;

    VelmarisTcpConnectionHandler();
    ~VelmarisTcpConnectionHandler() override;

    void onHostResolveFailure(ClientPtr client, const boost::system::error_code& error) override;
    void onConnected(ClientPtr client, VelmarisTcpClientBase::ResolverIterator endpoint) override;
    void onConnectionFailure(ClientPtr client, const boost::system::error_code& error) override;
    void onSendError(ClientPtr client, const boost::system::error_code& error) override;
    void onReceiveError(ClientPtr client, const boost::system::error_code& error) override;
    void onReceiveComplete(ClientPtr client, const unsigned char* data, std::size_t size) override;
    void onConnectionClosed(ClientPtr client) override;

    // Before the connection starts.
    void setMaxFrameBytes(std::size_t bytes) { maxFrameBytes_ = bytes; }

    // Cuts and dispatches every complete frame in the receive buffer.
    void parseBuffer(ClientPtr client);
    // Parses the frame of `length` bytes at `offset` in the receive buffer and dispatches it.
    void onResponseReceived(ClientPtr client, std::size_t offset, std::size_t length);

private:
    std::vector<std::uint8_t> buffer_;
    // Positions before this one are known not to start a separator, so a reply spread over many
    // reads is scanned once rather than from its start on every read.
    std::size_t scanned_;
    std::size_t maxFrameBytes_;
    const std::unique_ptr<Json::CharReader> reader_;
};

}  // namespace vexa::robot_platforms::detail
