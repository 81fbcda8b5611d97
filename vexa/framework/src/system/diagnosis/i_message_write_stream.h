// What a diagnosis record writer offers: one timestamped record on a topic.
#pragma once

#include <string>
#include <typeindex>

#include "system/diagnosis/message_stream_datatypes.h"

namespace vexa::system::io {
class MemoryWriteStream;
}

namespace vexa::system::diagnosis {

class IMessageWriteStream {
public:
    virtual ~IMessageWriteStream() = default;

    // `body` holds the timestamp and the value as the caller serialised them. False when the
    // record could not be written whole.
    virtual bool writeMessage(const std::string& topic, const std::type_index& type,
                              const io::MemoryWriteStream& body, MessageWriteFlags flags) = 0;
};

}  // namespace vexa::system::diagnosis
