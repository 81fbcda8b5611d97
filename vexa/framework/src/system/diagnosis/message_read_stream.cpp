/*
 * Reads a record stream one message at a time. The constructor checks the stream header, then
 * readToNextMessage_ stores each description record (stream id 0) in a table by its id until it
 * reaches a message record. That record's length, timestamp and description become the pending
 * message. skip moves past the pending body to the next record, and every public method takes the
 * mutex. A framing fault logs a warning and clears the pending message, which ends reading until
 * moveToFirstMessage.
 */
#include "system/diagnosis/message_read_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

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
    // The subtraction cannot wrap: at never passes body.size(), because each step checks the room
    // left before advancing.
    if (body.size() - at < 4) {
        return false;
    }
    const auto length = system::detail::read_little_endian<uint32_t>(body.data() + at);
    at += 4;
    // Comparing against the room left, rather than at + length, keeps a huge length from
    // overflowing.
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
    // The id is the body's first byte; the topic and the type name follow, each with a four-byte
    // little-endian length. Bytes after the type name are ignored.
    description.id = body[0];
    size_t at = 1;
    return take_text(body, at, description.topic) && take_text(body, at, description.typeName);
}

}  // namespace

MessageReadStream::MessageReadStream(boost::shared_ptr<io::IStream> stream)
    : stream_(std::move(stream)) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Only a whole header with the expected signature and version sets valid_ here.
    if (stream_->read(header_, sizeof(header_)) == static_cast<int>(sizeof(header_))) {
        const auto header = system::detail::unpack_record<detail::StreamHeader>(
            detail::kStreamHeaderFields, header_);
        // A default StreamHeader carries the signature and version this reader accepts.
        const detail::StreamHeader expected;
        valid_ =
            std::memcmp(header.signature, expected.signature, sizeof(expected.signature)) == 0 &&
            header.version == expected.version;
    }
    // Reads ahead so the first message is already pending before any query.
    readToNextMessage_();
}

bool MessageReadStream::hasNextMessage() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pending_ != nullptr;
}

std::string MessageReadStream::nextMessageTopic() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pending_ != nullptr ? pending_->topic : std::string();
}

std::string MessageReadStream::nextMessageType() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return pending_ != nullptr ? pending_->typeName : std::string();
}

uint64_t MessageReadStream::nextMessageTimestamp() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Zero when nothing is pending, because clearUpcomingMessage_ resets it.
    return pendingTimestamp_;
}

bool MessageReadStream::isNextMessageOfType(const std::type_index& type) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return isNextMessageOfTypeUnlock(type);
}

bool MessageReadStream::isNextMessageOfTypeUnlock(const std::type_index& type) const {
    if (pending_ == nullptr) {
        return false;
    }
    // Caches the last type asked for, its name and the description it last matched, so repeated
    // checks of one type compare pointers instead of strings.
    if (type != lastType_) {
        lastTypeName_ = detail::getTypeName(type);
        lastType_ = type;
        lastMatch_ = nullptr;
    }
    // readToNextMessage_ resets lastMatch_ whenever a description is replaced, so a reused address
    // cannot give a false match here.
    if (pending_ == lastMatch_) {
        return true;
    }
    if (pending_->typeName != lastTypeName_) {
        return false;
    }
    lastMatch_ = pending_;
    return true;
}

void MessageReadStream::skip() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (pending_ == nullptr) {
        return;
    }
    // The timestamp was read with the record header, so only the rest of the body is skipped.
    // pendingLength_ is at least the timestamp size, which was checked when the record was read.
    if (!skipBytes_(pendingLength_ - detail::kMessageTimestampSize)) {
        corrupt_("a record reaches beyond the end of the stream");
        return;
    }
    readToNextMessage_();
}

void MessageReadStream::moveToFirstMessage() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (!stream_->canSeek()) {
        throw std::runtime_error("stream_not_seekable");
    }
    // A stream without a whole header has no record to go back to, and some streams refuse a
    // seek past their end.
    if (!valid_) {
        clearUpcomingMessage_();
        return;
    }
    // Descriptions seen earlier stay in the table and are replaced as their records are read
    // again.
    stream_->seek(io::SeekTypeBegin, static_cast<int>(detail::kMessageStreamHeaderSize));
    readToNextMessage_();
}

void MessageReadStream::clearUpcomingMessage_() {
    pendingLength_ = 0;
    pendingTimestamp_ = 0;
    pending_ = nullptr;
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
        uint8_t recordHeader[detail::kRecordHeaderSize];
        if (stream_->read(recordHeader, sizeof(recordHeader)) !=
            static_cast<int>(sizeof(recordHeader))) {
            // A short read here is the clean end of the stream: nothing is pending and no warning
            // is logged.
            return;
        }
        const auto header = system::detail::unpack_record<detail::RecordHeader>(
            detail::kRecordHeaderFields, recordHeader);
        const uint32_t length = header.length;
        const uint8_t streamId = header.streamId;
        // A non-zero id marks a message record.
        if (streamId != 0) {
            const detail::StreamDescription* described = descriptions_[streamId].get();
            if (described == nullptr) {
                // A message for a stream never described ends reading quietly, with the stream
                // left just past its record header.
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
            // The body after the timestamp stays unread until skip or a body reader consumes it.
            pendingLength_ = length;
            pendingTimestamp_ = system::detail::read_little_endian<uint64_t>(timestamp);
            pending_ = described;
            return;
        }
        if (length < detail::kStreamDescriptionMinSize) {
            corrupt_("a description too short for its fields");
            return;
        }
        std::vector<uint8_t> body;
        // If anything other than length bytes arrives, reading ends without a warning.
        if (io::detail::read_counted_bytes(*stream_, body, length, false) != length) {
            return;
        }
        detail::StreamDescription description;
        if (!parse_description(body, description)) {
            corrupt_("a description whose texts reach beyond its record");
            return;
        }
        // Spaces are dropped from the stored type name before isNextMessageOfTypeUnlock compares
        // it with type names.
        description.typeName.erase(
            std::remove(description.typeName.begin(), description.typeName.end(), ' '),
            description.typeName.end());
        // A description may change a stream's type: matches made before no longer hold.
        descriptions_[description.id] =
            std::make_unique<detail::StreamDescription>(std::move(description));
        lastMatch_ = nullptr;
    }
}

bool MessageReadStream::finishBody_(detail::RecordBodyStream& body) {
    // A body the stream cut short, or a remainder that cannot be skipped, counts as corruption.
    if (body.cut() || !skipBytes_(body.left())) {
        corrupt_("a record reaches beyond the end of the stream");
        return false;
    }
    return true;
}

bool MessageReadStream::skipBytes_(uint64_t count) {
    if (count == 0) {
        return true;
    }
    if (stream_->canSeek()) {
        // Streams differ past their end: one stops the seek there, one goes on, one throws. The
        // bytes left decide instead, so a record cut short ends the reading alike on all.
        const uint64_t position = stream_->tell();
        // knownEnd_ caches the stream's size and is measured again only when it leaves too little
        // room, since the stream may have grown. The two separate tests avoid unsigned wrap.
        if (knownEnd_ < position || knownEnd_ - position < count) {
            knownEnd_ = measureEnd_(position);
            if (knownEnd_ < position || knownEnd_ - position < count) {
                return false;
            }
        }
        seekForward_(count);
        // Confirms that the seek landed exactly count bytes further on.
        return stream_->tell() == position + count;
    }
    // A stream that cannot seek is read and discarded in 512-byte chunks: 1300 bytes go as 512,
    // 512 and 276.
    uint8_t chunk[kSkipChunk];
    while (count > 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(count, kSkipChunk));
        if (stream_->read(chunk, want) != static_cast<int>(want)) {
            return false;
        }
        count -= want;
    }
    return true;
}

uint64_t MessageReadStream::measureEnd_(uint64_t position) {
    // Seeks to the end to learn the size, then returns to position from the beginning in steps,
    // because seek takes an int offset.
    stream_->seek(io::SeekTypeEnd, 0);
    const uint64_t end = stream_->tell();
    stream_->seek(io::SeekTypeBegin, 0);
    seekForward_(position);
    return end;
}

void MessageReadStream::seekForward_(uint64_t count) {
    while (count > 0) {
        // For 5,000,000,000 bytes the steps are 2,147,483,647, 2,147,483,647 and 705,032,706.
        const auto step = static_cast<int>(std::min<uint64_t>(count, INT_MAX));
        stream_->seek(io::SeekTypeCurrent, step);
        count -= static_cast<uint64_t>(step);
    }
}

namespace detail {

int RecordBodyStream::read(void* buffer, size_t length) {
    // Never reads past the record's remaining bytes. Once a short read has set cut_, every later
    // call returns 0.
    const auto want = static_cast<size_t>(std::min<uint64_t>(length, left_));
    if (want == 0 || cut_) {
        return 0;
    }
    const int got = stream_.read(buffer, want);
    // A negative result counts as nothing delivered, and any shortfall sets cut_, which
    // finishBody_ treats as corruption.
    const size_t delivered = got > 0 ? static_cast<size_t>(got) : 0;
    left_ -= delivered;
    cut_ = delivered < want;
    return static_cast<int>(delivered);
}

}  // namespace detail

}  // namespace vexa::system::diagnosis
