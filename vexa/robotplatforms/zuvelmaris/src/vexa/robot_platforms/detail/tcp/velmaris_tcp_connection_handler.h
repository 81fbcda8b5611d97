// The frame reader of the line-protocol connection: collects the bytes that arrive, cuts them into
// frames at each CR LF CR LF, parses each frame as JSON and hands it to the connection, and turns
// the TCP client's connection events into the connection's entry points. A frame holding more JSON
// values than the reply limit is refused before it is parsed. Runs only on the client's worker
// thread, so its buffer needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "system/util/json_text.h"
#include "system/util/tcp_client.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"

namespace vexa::robot_platforms::detail {

class VelmarisTcpConnectionHandler;
class VelmarisTcpConnection;

// The read buffer of one read; a reply may be any length up to the frame limit.
constexpr int kVelmarisTcpReadBufferSize = 1024000;
typedef system::util::TcpClient<VelmarisTcpConnectionHandler, kVelmarisTcpReadBufferSize>
    VelmarisTcpClientBase;

// A reply that grows beyond this without its separator ends the connection rather than memory.
constexpr std::size_t kDefaultMaxFrameBytes = std::size_t(256) * 1024 * 1024;

// The most JSON values a reply may hold. Parsed, a value costs about a hundred bytes (a reply of
// small numbers grows about 95 times), so the count of values, not the frame's size, bounds what a
// reply costs. The largest legitimate reply is a map of the largest raster the kit accepts
// (256 MiB, the byte-vector limit of the JSON forms), yet every map kind carries its cells or its
// stream as one Base64 string of run-length bytes: a map of any size is about ten values and costs
// the bytes of its text. Replies whose values grow with their content (points maps, paths, dock and
// log lists) may cost as much as that raster: 256 MiB at 128 bytes a value is 2^21 values, enough
// for a points map of 262,144 points (eight values each: the point, its id, its location and three
// coordinates, its radius and its tag list).
constexpr std::size_t kDefaultMaxReplyValues = std::size_t(256) * 1024 * 1024 / 128;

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
    void setMaxReplyValues(std::size_t values) { maxReplyValues_ = values; }

    // Cuts and dispatches every complete frame in the receive buffer.
    void parseBuffer(ClientPtr client);
    // Parses the frame of `length` bytes at `offset` in the receive buffer and dispatches it.
    void onResponseReceived(ClientPtr client, std::size_t offset, std::size_t length);

private:
    std::vector<char> buffer_;
    // Positions of the buffer known not to start a separator, as split_frames returned them.
    std::size_t scanned_;
    FrameSplit split_;
    std::size_t maxFrameBytes_;
    std::size_t maxReplyValues_;
    system::util::JsonTextReader reader_;
};

}  // namespace vexa::robot_platforms::detail
