/*
 * Turns the TCP client's events into calls on the VelmarisTcpConnection it belongs to, and
 * rebuilds replies from the byte stream. Each read is appended to buffer_. parseBuffer then cuts
 * off the complete frames with split_frames and passes each one, by its offset in buffer_, to
 * onResponseReceived. That method refuses frames with too many values, parses the JSON and hands
 * the value to the connection. scanned_ and split_ carry the separator search from one read to the
 * next, so they must always describe the current buffer_. Events from a client that is not a
 * VelmarisTcpConnection are dropped.
 */
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection_handler.h"

#include <exception>
#include <string>
#include <utility>

#include <json/value.h>
#include <boost/asio/error.hpp>
#include <boost/pointer_cast.hpp>

#include "system/util/log_scope.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_connection.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_log_text.h"
#include "vexa/robot_platforms/detail/velmaris_reply_outline.h"

static vexa::system::util::LogScope s_logger(
    vexa::robot_platforms::detail::kVelmarisTcpConnectionLogSource);

namespace vexa::robot_platforms::detail {
namespace {

// Yields null for a client of any other type, and every handler checks for that before calling the
// connection.
boost::shared_ptr<VelmarisTcpConnection> as_connection(
    const VelmarisTcpConnectionHandler::ClientPtr& client) {
    return boost::dynamic_pointer_cast<VelmarisTcpConnection>(client);
}

}  // namespace

VelmarisTcpConnectionHandler::VelmarisTcpConnectionHandler()
    : scanned_(0), maxFrameBytes_(kDefaultMaxFrameBytes), maxReplyValues_(kDefaultMaxReplyValues) {}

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
    // Runs whether or not the option was applied.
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
    // A failed send ends the exchange the same way as a failed read: both reach the connection as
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
    buffer_.insert(buffer_.end(), data, data + size);
    parseBuffer(client);
    // Checked after parsing, so only the tail still waiting for its separator counts. With a limit
    // of 10, six unterminated bytes plus a read of six more without a separator leave 12 and close
    // the connection, while complete frames in the same read are dispatched first.
    if (buffer_.size() > maxFrameBytes_) {
        s_logger.error_out("Received %zu bytes without a frame separator, closing the connection",
                           buffer_.size());
        // Swapping with an empty vector frees the capacity, which clear would keep; scanned_ is
        // reset because it describes positions of the dropped bytes.
        std::vector<char>().swap(buffer_);
        scanned_ = 0;
        const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
        if (connection) {
            connection->onCommunicationFailure(boost::asio::error::message_size);
        }
        // The client is stopped even when it is not a VelmarisTcpConnection.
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
    // Passing scanned_ lets the split start where the previous read's search stopped, instead of
    // at the start of the pending reply.
    split_frames(buffer_.data(), buffer_.size(), scanned_, split_);
    // Frames are dispatched before the erase below, since onResponseReceived reads them through
    // offsets into buffer_.
    for (const FrameSpan& frame : split_.frames) {
        onResponseReceived(client, frame.offset, frame.length);
    }
    // split_frames returns scanned relative to the end of the consumed bytes, so it stays valid
    // once they are erased. For example, "abcdef" alone yields 3, and after "\r\n\r\n" arrives the
    // search resumes at position 3 and finds the frame {0, 6}.
    scanned_ = split_.scanned;
    // Clearing keeps the capacity for the next reply; otherwise the partial frame is moved to the
    // front, so offsets start at 0 again.
    if (split_.consumed == buffer_.size()) {
        buffer_.clear();
    } else if (split_.consumed != 0) {
        buffer_.erase(buffer_.begin(),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(split_.consumed));
    }
}

void VelmarisTcpConnectionHandler::onResponseReceived(ClientPtr client, std::size_t offset,
                                                      std::size_t length) {
    const char* begin = buffer_.data() + offset;
    const char* end = begin + length;
    const boost::shared_ptr<VelmarisTcpConnection> connection = as_connection(client);
    // Each value takes at least one byte, so only a frame this long can hold too many.
    if (length >= maxReplyValues_) {
        // With the default limit of 2^21 values, a frame under 2,097,152 bytes never gets here.
        // outline_reply counts the values without building them. A refused frame is only logged,
        // unless its request id was found, in which case the connection is told which request it
        // answered.
        const ReplyOutline outline = outline_reply(begin, length);
        if (outline.values > maxReplyValues_) {
            s_logger.warn_out("Refused a response of %zu bytes holding more than %zu values: %s",
                              length, maxReplyValues_, loggable_frame_text(begin, length).c_str());
            if (connection && outline.hasRequestId) {
                connection->onResponseRefused(outline.requestId);
            }
            return;
        }
    }
    Json::Value reply;
    bool parsed = false;
    // Any exception from the reader counts as a parse failure, so a bad frame is logged and
    // skipped and the following frames are still handled.
    try {
        parsed = reader_.parse(begin, end, reply);
    } catch (const std::exception&) {
        parsed = false;
    }
    // The frame's text is built only when the debug record would be kept.
    if (is_frame_debug_wanted()) {
        s_logger.debug_out("Recevied response: %s",
                           parsed ? loggable_json_text(reply).c_str()
                                  : loggable_frame_text(begin, length).c_str());
    }
    if (!parsed) {
        s_logger.warn_out("Received corrupted response: %s",
                          loggable_frame_text(begin, length).c_str());
        return;
    }
    // The reply is moved, since nothing here uses it afterwards.
    if (connection) {
        connection->onResponseReceived(std::move(reply));
    }
}

}  // namespace vexa::robot_platforms::detail
