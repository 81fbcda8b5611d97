// Writes diagnosis record streams over one stream, or over a metadata stream (header and
// descriptions) and a message stream (data records). Each topic gets a stream id, announced by a
// description before its first record; the id table can be handed out as JSON so that a later
// writer appends to the same stream. Any number of threads may write through one writer.
//
// A fresh writer whose metadata goes to segmented loop files gives them its header and
// descriptions as their lead-in (segmented_loop_files_write_stream.h), so the recording stays
// readable once loop saving has deleted the part that held them; when the writer is destroyed
// the loop files keep that lead-in as it stands. A resumed writer knows no type names to describe
// again and gives none. A record goes out as one gathered write of its header and its body, which
// is not copied.
#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "system/diagnosis/i_message_write_stream.h"

namespace Json {
class Value;
}

namespace vexa::system::io {
class SegmentedLoopFilesWriteStream;
}

namespace vexa::system::diagnosis {

class MessageWriteStream : public IMessageWriteStream {
public:
    // The writer's id table. Ids run from 1 to 255, one per topic.
    struct resume_data_t {
        // The id the next new topic gets; 256 once all ids are given.
        unsigned int nextStreamId = 1;
        std::unordered_map<std::string, uint8_t> typeStreamMap;

        // {"nextStreamId": n, "typeStreamMap": {topic: id, ...}}
        void toJson(Json::Value& out) const;
        // A null value gives a fresh table. JsonCpp's errors pass to the caller; an id that is
        // not one (0 or above 255) is kept as 0, which checkValid rejects.
        void fromJson(const Json::Value& in);
        // Exactly nextStreamId - 1 topics, none empty, with distinct ids below nextStreamId.
        bool checkValid() const;
    };

    MessageWriteStream(boost::shared_ptr<io::IStream> metadataStream,
                       boost::shared_ptr<io::IStream> messageStream);
    // Both roles on one stream.
    explicit MessageWriteStream(boost::shared_ptr<io::IStream> stream);
    // Continues an existing record stream with its table: writes no header, and known topics get
    // no second description.
    MessageWriteStream(const resume_data_t& resume, boost::shared_ptr<io::IStream> stream);
    ~MessageWriteStream() override;
    MessageWriteStream(const MessageWriteStream&) = delete;
    MessageWriteStream& operator=(const MessageWriteStream&) = delete;

    // The record goes to the message stream, or with MessageWriteFlagMetadata to the metadata
    // stream. False, nothing written, for a new topic when all 255 ids are given or a body
    // beyond 4 GiB; false too when a stream took less than the whole record.
    bool writeMessage(const std::string& topic, const std::type_index& type,
                      const io::MemoryWriteStream& body, MessageWriteFlags flags) override;
    // The id of the topic, announcing a new one; 0 when no id is left. Call with the mutex held.
    uint8_t ensureTypeStream(const std::string& topic, const std::type_index& type);
    void getResumeData(resume_data_t& out) const;

    boost::shared_ptr<io::IStream> metadataStream() const { return metadataStream_; }
    boost::shared_ptr<io::IStream> messageStream() const { return messageStream_; }

private:
    // Writes the header and every description written so far, in their order.
    bool writeLeadIn_(io::IStream& part) const;

    mutable boost::mutex mutex_;
    boost::shared_ptr<io::IStream> metadataStream_;
    boost::shared_ptr<io::IStream> messageStream_;
    resume_data_t table_;
    // False while the stream has refused the header: it is written again before the next record.
    bool headerWritten_ = true;
    // The description records as written; kept only for loop files. Under its own lock: the loop
    // files ask for the lead-in from within a write of this writer, when they make room on a
    // full disk, as well as from their caller's thread.
    mutable boost::mutex descriptionsMutex_;
    std::vector<uint8_t> descriptions_;
    // The loop files that hold this writer's lead-in; empty otherwise.
    boost::shared_ptr<io::SegmentedLoopFilesWriteStream> loopFiles_;
};

}  // namespace vexa::system::diagnosis
