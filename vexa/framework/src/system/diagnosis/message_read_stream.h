// Reads a diagnosis record stream (message_stream_datatypes.h). The reader always stands on the
// next data record, the pending one: its length, stream id and timestamp are read, and the
// descriptions on the way are taken in. Callers ask for the pending record's topic, type and
// time, read it as a typed message, skip it or rewind. A stream that ends, or turns out corrupt
// (a record cut short, a length that cannot hold a timestamp or that reaches beyond the bytes
// left, a stream id never described), ends the reading: hasNextMessage() becomes false.
//
// read<T> uses the diagnosis binary form of T: include its Serializer (system/diagnosis/
// serializer.h for the framework's types) and message/message.h where it is called.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "system/diagnosis/message_stream_datatypes.h"
#include "system/io/istream.h"

namespace vexa::message {
template <typename T>
class Message;
}

namespace vexa::system::diagnosis {

namespace detail {

// The body of one record over the record stream: reads stop at the body's end, and a stream
// that ends before it is noted.
class RecordBodyStream : public io::IStream {
public:
    RecordBodyStream(io::IStream& stream, uint64_t length) : stream_(stream), left_(length) {}

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return left_ == 0 || cut_; }
    int read(void* buffer, size_t length) override;
    int write(const void*, size_t) override { return -1; }
    uint64_t tell() override { return 0; }
    void seek(io::SeekType, int) override {}

    uint64_t left() const { return left_; }
    // The stream ended inside the body.
    bool cut() const { return cut_; }

private:
    io::IStream& stream_;
    uint64_t left_;
    bool cut_ = false;
};

}  // namespace detail

class MessageReadStream {
public:
    // Reads the header and, when it is "STMS" version 1, moves to the first data record; any
    // other stream gives a reader without records.
    explicit MessageReadStream(boost::shared_ptr<io::IStream> stream);
    virtual ~MessageReadStream() = default;
    MessageReadStream(const MessageReadStream&) = delete;
    MessageReadStream& operator=(const MessageReadStream&) = delete;

    bool hasNextMessage() const;
    // "" when no record is pending.
    std::string nextMessageTopic() const;
    std::string nextMessageType() const;
    uint64_t nextMessageTimestamp() const;
    bool isNextMessageOfType(const std::type_index& type) const;
    // The same test for callers that hold the reader's mutex.
    bool isNextMessageOfTypeUnlock(const std::type_index& type) const;

    template <typename T>
    bool isNextMessage(const std::string& topic) const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return isNextMessageOfTypeUnlock(typeid(T)) && pending_->topic == topic;
    }

    // Reads the pending record into `message` and moves to the next one. False, nothing
    // changed, when the record is of another type; false too when its body is cut short, which
    // ends the reading (the payload may then hold part of a value). Bytes beyond the value are
    // ignored.
    template <typename T>
    bool read(message::Message<T>& message, std::string& topic) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (!isNextMessageOfTypeUnlock(typeid(T))) {
            return false;
        }
        // The value is read straight from the stream into the payload, within the record's
        // body, so a payload reused from record to record keeps its storage.
        detail::RecordBodyStream body(*stream_, pendingLength_ - detail::kMessageTimestampSize);
        serialization::Serializer<T>::read(body, message.payload());
        if (!finishBody_(body)) {
            return false;
        }
        topic = pending_->topic;
        message.timestamp() = pendingTimestamp_;
        readToNextMessage_();
        return true;
    }

    // Drops the pending record and moves to the next one.
    void skip();
    // Back to the first data record; throws std::runtime_error "stream_not_seekable" on a
    // stream that cannot seek. The descriptions are taken in again.
    void moveToFirstMessage();

private:
    void clearUpcomingMessage_();
    void readToNextMessage_();
    // Passes over what the value left of its body; false (and nothing pending) when the body
    // is cut short.
    bool finishBody_(detail::RecordBodyStream& body);
    // Skips `count` bytes of the stream; false, without moving past its end, when it ends first.
    bool skipBytes_(uint64_t count);
    // The size of a seekable stream, which is left at `position`.
    uint64_t measureEnd_(uint64_t position);
    void seekForward_(uint64_t count);
    // Ends the reading of a stream that does not hold what its records declare.
    void corrupt_(const char* what);

    mutable boost::mutex mutex_;
    boost::shared_ptr<io::IStream> stream_;
    // By stream id; a later description of an id replaces the earlier one.
    std::array<std::unique_ptr<detail::StreamDescription>, 256> descriptions_;
    uint8_t header_[detail::kMessageStreamHeaderSize] = {};
    bool valid_ = false;
    // The end of a seekable stream as last measured; measured again when a skip would pass it,
    // since a file may grow while it is read.
    uint64_t knownEnd_ = 0;
    uint32_t pendingLength_ = 0;
    uint64_t pendingTimestamp_ = 0;
    // The pending record's stream; null when none is pending.
    const detail::StreamDescription* pending_ = nullptr;
    // The last type asked about, its name and the last description it matched: a name is
    // demangled and compared once, not for every record.
    mutable std::type_index lastType_ = typeid(void);
    mutable std::string lastTypeName_;
    mutable const detail::StreamDescription* lastMatch_ = nullptr;
};

}  // namespace vexa::system::diagnosis
