#include "system/diagnosis/message_read_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "system/detail/little_endian.h"
#include "system/diagnosis/serializer.h"
#include "system/io/bounded_read.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.diagnosis.MessageReadStream");

namespace vexa::system::diagnosis {

namespace {

constexpr size_t kSkipChunk = 512;

// A length-prefixed text inside a description body; false when it reaches beyond the body.
bool take_text(const std::vector<uint8_t>& body, size_t& at, std::string& text) {
    if (body.size() - at < 4) {
        return false;
    }
    const auto length = system::detail::read_little_endian<uint32_t>(body.data() + at);
    at += 4;
    if (body.size() - at < length) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(body.data() + at), length);
    at += length;
    return true;
}

// The description exactly as the record's length frames it.
bool parse_description(const std::vector<uint8_t>& body, detail::StreamDescription& description) {
    if (body.empty()) {
        return false;
    }
    description.id = body[0];
    size_t at = 1;
    return take_text(body, at, description.topic) && take_text(body, at, description.typeName);
}

}  // namespace

MessageReadStream::MessageReadStream(boost::shared_ptr<io::IStream> stream)
    : stream_(std::move(stream)) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    valid_ =
        stream_->read(header_, sizeof(header_)) == static_cast<int>(sizeof(header_)) &&
        std::memcmp(header_, detail::MessageStreamSignature, 4) == 0 &&
        system::detail::read_little_endian<uint32_t>(header_ + 4) == detail::kMessageStreamVersion;
    readToNextMessage_();
}

bool MessageReadStream::hasNextMessage() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pendingStreamId_ != 0;
}

std::string MessageReadStream::nextMessageTopic() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pendingTopic_;
}

std::string MessageReadStream::nextMessageType() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    const auto found = descriptions_.find(pendingStreamId_);
    return pendingStreamId_ != 0 && found != descriptions_.end() ? found->second.typeName : "";
}

uint64_t MessageReadStream::nextMessageTimestamp() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pendingTimestamp_;
}

bool MessageReadStream::isNextMessageOfType(const std::type_index& type) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return isNextMessageOfTypeUnlock(type);
}

bool MessageReadStream::isNextMessageOfTypeUnlock(const std::type_index& type) const {
    if (pendingStreamId_ == 0) {
        return false;
    }
    const auto found = descriptions_.find(pendingStreamId_);
    return found != descriptions_.end() && found->second.typeName == detail::getTypeName(type);
}

void MessageReadStream::skip() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (pendingStreamId_ == 0) {
        return;
    }
    uint64_t left = pendingLength_ - detail::kMessageTimestampSize;
    if (stream_->canSeek()) {
        const uint64_t target = stream_->tell() + left;
        while (left > 0) {
            const auto step = static_cast<int>(std::min<uint64_t>(left, INT_MAX));
            stream_->seek(io::SeekTypeCurrent, step);
            left -= static_cast<uint64_t>(step);
        }
        // A stream that stops a seek at its end holds fewer bytes than the record declared.
        if (stream_->tell() != target) {
            corrupt_("a record reaches beyond the end of the stream");
            return;
        }
    } else {
        uint8_t chunk[kSkipChunk];
        while (left > 0) {
            const auto want = static_cast<size_t>(std::min<uint64_t>(left, kSkipChunk));
            if (stream_->read(chunk, want) != static_cast<int>(want)) {
                clearUpcomingMessage_();
                return;
            }
            left -= want;
        }
    }
    readToNextMessage_();
}

void MessageReadStream::moveToFirstMessage() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (!stream_->canSeek()) {
        throw std::runtime_error("stream_not_seekable");
    }
    stream_->seek(io::SeekTypeBegin, static_cast<int>(detail::kMessageStreamHeaderSize));
    readToNextMessage_();
}

void MessageReadStream::clearUpcomingMessage_() {
    pendingLength_ = 0;
    pendingStreamId_ = 0;
    pendingTimestamp_ = 0;
    pendingTopic_.clear();
}

void MessageReadStream::corrupt_(const char* what) {
    s_logger.warn_out("corrupt record stream: %s", what);
    clearUpcomingMessage_();
}

void MessageReadStream::readToNextMessage_() {
    clearUpcomingMessage_();
    if (!valid_) {
        return;
    }
    for (;;) {
        uint8_t recordHeader[5];
        if (stream_->read(recordHeader, sizeof(recordHeader)) !=
            static_cast<int>(sizeof(recordHeader))) {
            return;
        }
        const auto length = system::detail::read_little_endian<uint32_t>(recordHeader);
        const uint8_t streamId = recordHeader[4];
        if (streamId != 0) {
            const auto found = descriptions_.find(streamId);
            if (found == descriptions_.end()) {
                return;
            }
            if (length < detail::kMessageTimestampSize) {
                corrupt_("a record too short for its timestamp");
                return;
            }
            uint8_t timestamp[detail::kMessageTimestampSize];
            if (stream_->read(timestamp, sizeof(timestamp)) !=
                static_cast<int>(sizeof(timestamp))) {
                return;
            }
            pendingLength_ = length;
            pendingStreamId_ = streamId;
            pendingTimestamp_ = system::detail::read_little_endian<uint64_t>(timestamp);
            pendingTopic_ = found->second.topic;
            return;
        }
        if (length < detail::kStreamDescriptionMinSize) {
            corrupt_("a description too short for its fields");
            return;
        }
        std::vector<uint8_t> body;
        if (io::detail::read_counted_bytes(*stream_, body, length, false) != length) {
            return;
        }
        detail::StreamDescription description;
        if (!parse_description(body, description)) {
            corrupt_("a description whose texts reach beyond its record");
            return;
        }
        description.typeName.erase(
            std::remove(description.typeName.begin(), description.typeName.end(), ' '),
            description.typeName.end());
        descriptions_[description.id] = std::move(description);
    }
}

bool MessageReadStream::takeBody_(std::vector<uint8_t>& body) {
    const uint32_t count = pendingLength_ - detail::kMessageTimestampSize;
    // The body grows only with the bytes that arrive, so a false length costs no memory.
    if (io::detail::read_counted_bytes(*stream_, body, count, false) != count) {
        corrupt_("a record reaches beyond the end of the stream");
        return false;
    }
    return true;
}

}  // namespace vexa::system::diagnosis
