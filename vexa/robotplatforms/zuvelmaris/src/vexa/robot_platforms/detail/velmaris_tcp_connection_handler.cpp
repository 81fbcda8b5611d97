/*
 * Turns the TCP client's byte stream into JSON replies for a VelmarisTcpConnection and passes
 * transport events on to it. Received bytes pile up in one buffer, parseBuffer cuts them at the
 * frame separator, and onResponseReceived parses each frame and hands the value to the connection.
 * scanned_ records how far the buffer has already been searched, so each byte is looked at about
 * once however the data is split across reads. Every event first casts the client to a
 * VelmarisTcpConnection and does nothing when the cast fails.
 */
#include "vexa/robot_platforms/detail/velmaris_tcp_connection_handler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include <json/reader.h>
#include <json/value.h>
#include <boost/asio/error.hpp>
#include <boost/pointer_cast.hpp>

#include "system/util/log_scope.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_frame.h"
#include "vexa/robot_platforms/detail/velmaris_tcp_log_text.h"

static vexa::system::util::LogScope s_logger(
    vexa::robot_platforms::detail::kVelmarisTcpConnectionLogSource);

namespace vexa::robot_platforms::detail {
namespace {

// Null when the client is not a VelmarisTcpConnection; each caller then drops the event.
boost::shared_ptr<VelmarisTcpConnection> as_connection(
    const VelmarisTcpConnectionHandler::ClientPtr& client) {
    return boost::dynamic_pointer_cast<VelmarisTcpConnection>(client);
}

// The caller owns the returned reader, as with any jsoncpp newCharReader.
Json::CharReader* new_frame_reader() {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    return builder.newCharReader();
}

// First position at or after `from` where the separator starts, or `size` when none does.
std::size_t find_separator(const std::uint8_t* data, std::size_t size, std::size_t from) {
    // A buffer shorter than the separator cannot hold one; `last` below would underflow.
    if (size < kFrameSeparatorSize) {
        return size;
    }
    const std::size_t last = size - kFrameSeparatorSize;
    for (std::size_t i = from; i <= last;) {
        // Jumps between carriage returns and compares the whole separator only there. The search
        // stops at `last` so the comparison never reads past the end.
        const void* cr = std::memchr(data + i, '\r', last + 1 - i);
        if (cr == nullptr) {
            return size;
        }
        i = static_cast<const std::uint8_t*>(cr) - data;
        if (std::memcmp(data + i, kFrameSeparator, kFrameSeparatorSize) == 0) {
            return i;
        }
        ++i;
    }
    return size;
}

}  // namespace

VelmarisTcpConnectionHandler::VelmarisTcpConnectionHandler()
    : scanned_(0), maxFrameBytes_(kDefaultMaxFrameBytes), reader_(new_frame_reader()) {}

VelmarisTcpConnectionHandler::~VelmarisTcpConnectionHandler() = default;

void VelmarisTcpConnectionHandler::onHostResolveFailure(ClientPtr client,
                                                        const boost::system::error_code& error) {
    onConnectionFailure(client, error);
}

void VelmarisTcpConnectionHandler::onConnected(ClientPtr client,
                                               VelmarisTcpClientBase::ResolverIterator) {
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    if (!connection) {
        return;
    }
    // Nagle's algorithm stays on. A socket that refuses the option still carries the protocol, so
    // the failure only goes to the log.
    const boost::system::error_code error = client->setNoDelay(false);
    if (error) {
        s_logger.warn_out("Failed to set TCP_NODELAY: %s", error.message().c_str());
    }
    connection->onConnected();
}

void VelmarisTcpConnectionHandler::onConnectionFailure(ClientPtr client,
                                                       const boost::system::error_code& error) {
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    if (connection) {
        connection->onConnectionFailure(error);
    }
}

void VelmarisTcpConnectionHandler::onSendError(ClientPtr client,
                                               const boost::system::error_code& error) {
    // A failed send is handled exactly like a failed read: the connection gets
    // onCommunicationFailure.
    onReceiveError(client, error);
}

void VelmarisTcpConnectionHandler::onReceiveError(ClientPtr client,
                                                  const boost::system::error_code& error) {
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    if (connection) {
        connection->onCommunicationFailure(error);
    }
}

void VelmarisTcpConnectionHandler::onReceiveComplete(ClientPtr client, const unsigned char* data,
                                                     std::size_t size) {
    if (size == 0) {
        return;
    }
    // Frames are parsed first, so only the unseparated remainder counts against maxFrameBytes_
    // below.
    buffer_.insert(buffer_.end(), data, data + size);
    parseBuffer(client);
    if (buffer_.size() > maxFrameBytes_) {
        s_logger.error_out("Received %zu bytes without a frame separator, closing the connection",
                           buffer_.size());
        // Swapping with an empty vector frees the capacity as well as the bytes.
        std::vector<std::uint8_t>().swap(buffer_);
        scanned_ = 0;
        const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
        if (connection) {
            // The pending requests are failed before the client is stopped.
            connection->onCommunicationFailure(boost::asio::error::message_size);
        }
        client->stop();
    }
}

void VelmarisTcpConnectionHandler::onConnectionClosed(ClientPtr client) {
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    if (connection) {
        connection->onConnectionLost();
    }
}

void VelmarisTcpConnectionHandler::parseBuffer(ClientPtr client) {
    const std::size_t size = buffer_.size();
    if (size < kFrameSeparatorSize) {
        return;
    }
    // Frames are read in place through offsets into buffer_, so erasing is left until every frame
    // in this pass has been handled.
    std::size_t frameStart = 0;
    std::size_t from = scanned_;
    for (;;) {
        const std::size_t separator = find_separator(buffer_.data(), size, from);
        if (separator == size) {
            break;
        }
        onResponseReceived(client, frameStart, separator - frameStart);
        frameStart = separator + kFrameSeparatorSize;
        from = frameStart;
        // With fewer bytes left than the separator is long, no further frame can end in this
        // buffer.
        if (size - frameStart < kFrameSeparatorSize) {
            break;
        }
    }
    // Every position up to the last three bytes has been looked at.
    scanned_ = std::max(frameStart, size - (kFrameSeparatorSize - 1));
    if (frameStart == size) {
        buffer_.clear();
        scanned_ = 0;
    } else if (frameStart != 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + frameStart);
        // scanned_ is never below frameStart here, so it stays an offset into the shortened
        // buffer.
        scanned_ -= frameStart;
    }
}

void VelmarisTcpConnectionHandler::onResponseReceived(ClientPtr client, std::size_t offset,
                                                      std::size_t length) {
    const char* begin = reinterpret_cast<const char*>(buffer_.data()) + offset;
    const char* end = begin + length;
    Json::Value reply;
    bool parsed = false;
    // Any exception from the parser counts as an unparsed frame, so a malformed reply cannot
    // escape into the transport's read path.
    try {
        parsed = reader_->parse(begin, end, &reply, nullptr);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (is_frame_debug_wanted()) {
        s_logger.debug_out("Recevied response: %s",
                           parsed ? loggable_json_text(reply).c_str()
                                  : loggable_frame_text(begin, length).c_str());
    }
    // A corrupted frame is logged and dropped without telling the connection.
    if (!parsed) {
        s_logger.warn_out("Received corrupted response: %s",
                          loggable_frame_text(begin, length).c_str());
        return;
    }
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    if (connection) {
        connection->onResponseReceived(reply);
    }
}

}  // namespace vexa::robot_platforms::detail
