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

#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "system/diagnosis/message_stream_datatypes.h"
#include "system/io/memory_read_stream.h"

namespace vexa::message {
template <typename T>
class Message;
}

namespace vexa::system::diagnosis {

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
        return isNextMessageOfTypeUnlock(typeid(T)) && pendingTopic_ == topic;
    }

    // Reads the pending record into `message` and moves to the next one. False, nothing
    // changed, when the record is of another type; false too when its body is cut short, which
    // ends the reading. Bytes beyond the value are ignored.
    template <typename T>
    bool read(message::Message<T>& message, std::string& topic) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (!isNextMessageOfTypeUnlock(typeid(T))) {
            return false;
        }
        std::vector<uint8_t> body;
        if (!takeBody_(body)) {
            return false;
        }
        topic = pendingTopic_;
        message.timestamp() = pendingTimestamp_;
        io::MemoryReadStream value(body, io::MemoryReadStream::MemoryReadStreamFlagReference);
        serialization::Serializer<T>::read(value, message.payload());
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
    // Reads the pending record's value bytes; false (and nothing pending) when they are cut.
    bool takeBody_(std::vector<uint8_t>& body);
    // Ends the reading of a stream that does not hold what its records declare.
    void corrupt_(const char* what);

    mutable boost::mutex mutex_;
    boost::shared_ptr<io::IStream> stream_;
    std::unordered_map<uint8_t, detail::StreamDescription> descriptions_;
    uint8_t header_[detail::kMessageStreamHeaderSize] = {};
    bool valid_ = false;
    uint32_t pendingLength_ = 0;
    uint8_t pendingStreamId_ = 0;
    uint64_t pendingTimestamp_ = 0;
    std::string pendingTopic_;
};

}  // namespace vexa::system::diagnosis
