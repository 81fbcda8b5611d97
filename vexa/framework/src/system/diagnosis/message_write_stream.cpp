/*
 * Writes diagnosis record streams: first a header, then, for each new topic, a description record
 * (stream id 0) on the metadata stream, then the topic's data records under its id. writeMessage
 * holds mutex_ through this whole sequence, so ids, descriptions and records go out in one order.
 * ensureTypeStream hands out ids and keeps a copy of each description for loop files, which
 * writeLeadIn_ replays under descriptionsMutex_ alone. The id table is what a resumed writer takes
 * over, through resume_data_t and its JSON form.
 */
#include "system/diagnosis/message_write_stream.h"

#include <array>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include <json/value.h>
#include <boost/thread/lock_guard.hpp>

#include "system/diagnosis/serializer.h"
#include "system/io/memory_write_stream.h"
#include "system/io/segmented_loop_files_write_stream.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.diagnosis.MessageWriteStream");

namespace vexa::system::diagnosis {

namespace {

// The highest id that a uint8 stream id can hold; nextStreamId moves past it, to 256, once every
// id is given.
constexpr unsigned int kMaxStreamId = 255;

bool write_header(io::IStream& stream) {
    const auto header =
        system::detail::pack_record(detail::kStreamHeaderFields, detail::StreamHeader());
    return stream.write(header.data(), header.size()) == static_cast<int>(header.size());
}

std::array<uint8_t, detail::kRecordHeaderSize> record_header(uint8_t streamId, uint32_t length) {
    return system::detail::pack_record(detail::kRecordHeaderFields,
                                       detail::RecordHeader{length, streamId});
}

// Records up to this size are joined on the stack: one plain write costs less than gathering.
constexpr size_t kJoinedRecordSize = 512;

// The record header and the body in one write: a stream that refuses a write takes none of its
// bytes, and one that goes on after a refusal (loop files waiting for room) must not keep a
// header without its body. A larger body goes out from where it is, gathered, never copied.
bool write_record(io::IStream& stream, uint8_t streamId, const io::MemoryWriteStream& body) {
    const auto length = static_cast<uint32_t>(body.size());
    const auto recordHeader = record_header(streamId, length);
    const size_t total = recordHeader.size() + length;
    // A 100-byte body makes a 105-byte record, which is joined here; a 600-byte body makes 605
    // bytes and goes out gathered.
    if (total <= kJoinedRecordSize) {
        std::array<uint8_t, kJoinedRecordSize> record;
        std::memcpy(record.data(), recordHeader.data(), recordHeader.size());
        // A zero-length body leaves the record as the bare 5-byte header.
        if (length != 0) {
            std::memcpy(record.data() + recordHeader.size(), body.buffer(), length);
        }
        return stream.write(record.data(), total) == static_cast<int>(total);
    }
    const io::ByteSpan record[] = {{recordHeader.data(), recordHeader.size()},
                                   {body.buffer(), length}};
    return stream.writeGathered(record, 2) == static_cast<int>(total);
}

}  // namespace

void MessageWriteStream::resume_data_t::toJson(Json::Value& out) const {
    out["nextStreamId"] = Json::UInt(nextStreamId);
    Json::Value map(Json::objectValue);
    for (const auto& entry : typeStreamMap) {
        map[entry.first] = Json::UInt(entry.second);
    }
    out["typeStreamMap"] = map;
}

void MessageWriteStream::resume_data_t::fromJson(const Json::Value& in) {
    *this = resume_data_t();
    // The table is reset first, so a null value, a missing map or a map that is not an object
    // leaves defaults in whatever was not read.
    if (in.isNull()) {
        return;
    }
    // In JsonCpp a missing member reads as 0, which checkValid rejects as a nextStreamId.
    nextStreamId = in["nextStreamId"].asUInt();
    typeStreamMap.clear();
    const Json::Value& map = in["typeStreamMap"];
    if (!map.isObject()) {
        return;
    }
    for (const std::string& topic : map.getMemberNames()) {
        const Json::UInt id = map[topic].asUInt();
        typeStreamMap[topic] = static_cast<uint8_t>(id <= kMaxStreamId ? id : 0);
    }
}

bool MessageWriteStream::resume_data_t::checkValid() const {
    // The ids are distinct, all below nextStreamId, and there are nextStreamId - 1 of them, so
    // they are exactly 1 to nextStreamId - 1. With nextStreamId 3, that means two topics holding
    // ids 1 and 2.
    if (nextStreamId < 1 || nextStreamId > kMaxStreamId + 1 ||
        typeStreamMap.size() != nextStreamId - 1) {
        return false;
    }
    std::set<uint8_t> ids;
    for (const auto& entry : typeStreamMap) {
        if (entry.first.empty() || entry.second == 0 || entry.second >= nextStreamId ||
            !ids.insert(entry.second).second) {
            return false;
        }
    }
    return true;
}

MessageWriteStream::MessageWriteStream(boost::shared_ptr<io::IStream> metadataStream,
                                       boost::shared_ptr<io::IStream> messageStream)
    : metadataStream_(std::move(metadataStream)), messageStream_(std::move(messageStream)) {
    // The header goes out at once. A refusal is only logged here, and writeMessage writes the
    // header before its next record.
    headerWritten_ = write_header(*metadataStream_);
    if (!headerWritten_) {
        s_logger.warn_out("failed to write the record stream header");
    }
    // Only metadata that goes to segmented loop files gets the lead-in callback, which captures
    // this writer.
    loopFiles_ = boost::dynamic_pointer_cast<io::SegmentedLoopFilesWriteStream>(metadataStream_);
    if (loopFiles_) {
        loopFiles_->setLeadIn([this](io::IStream& part) { return writeLeadIn_(part); });
    }
}

MessageWriteStream::~MessageWriteStream() {
    // The loop files keep the lead-in as it stands: their parts still need it.
    if (loopFiles_) {
        // The callback refers to this writer, so it is cleared before the writer is gone.
        loopFiles_->setLeadIn(nullptr);
    }
}

MessageWriteStream::MessageWriteStream(boost::shared_ptr<io::IStream> stream)
    : MessageWriteStream(stream, stream) {}

// The resumed table is copied as given. headerWritten_ stays true, so no header is written, and
// loopFiles_ stays empty, so no lead-in is given.
MessageWriteStream::MessageWriteStream(const resume_data_t& resume,
                                       boost::shared_ptr<io::IStream> stream)
    : metadataStream_(stream), messageStream_(stream), table_(resume) {}

bool MessageWriteStream::writeMessage(const std::string& topic, const std::type_index& type,
                                      const io::MemoryWriteStream& body, MessageWriteFlags flags) {
    // Checked before the lock: a body whose length would not fit the uint32 length field is
    // refused outright.
    if (body.size() > std::numeric_limits<uint32_t>::max()) {
        s_logger.warn_out("record on %s longer than 4 GiB, not written", topic.c_str());
        return false;
    }
    boost::lock_guard<boost::mutex> lock(mutex_);
    // A header the stream refused goes before anything else, or nothing can be read.
    if (!headerWritten_) {
        headerWritten_ = write_header(*metadataStream_);
        if (!headerWritten_) {
            return false;
        }
    }
    // For a new topic this may first write a description to the metadata stream. 0 means no id was
    // given, and no data record follows.
    const uint8_t id = ensureTypeStream(topic, type);
    if (id == 0) {
        return false;
    }
    io::IStream& target =
        (flags & MessageWriteFlagMetadata) != 0 ? *metadataStream_ : *messageStream_;
    return write_record(target, id, body);
}

uint8_t MessageWriteStream::ensureTypeStream(const std::string& topic,
                                             const std::type_index& type) {
    const auto known = table_.typeStreamMap.find(topic);
    if (known != table_.typeStreamMap.end()) {
        return known->second;
    }
    // Id 0 marks descriptions; wrapping to it would make every later record unreadable.
    if (table_.nextStreamId < 1 || table_.nextStreamId > kMaxStreamId) {
        s_logger.warn_out("no stream id left for topic %s", topic.c_str());
        return 0;
    }
    const auto id = static_cast<uint8_t>(table_.nextStreamId);
    io::MemoryWriteStream description;
    serialization::Serializer<detail::StreamDescription>::write(
        description, {id, topic, detail::getTypeName(type)});
    // On failure the table is untouched, so the next call for this topic tries the same id again.
    if (!write_record(*metadataStream_, 0, description)) {
        s_logger.warn_out("failed to write the description of topic %s", topic.c_str());
        return 0;
    }
    // The copy is kept only after the description was written, header and body alike and in write
    // order, so the lead-in matches what the stream holds.
    if (loopFiles_) {
        const auto recordHeader = record_header(0, static_cast<uint32_t>(description.size()));
        boost::lock_guard<boost::mutex> descriptionsLock(descriptionsMutex_);
        descriptions_.insert(descriptions_.end(), recordHeader.begin(), recordHeader.end());
        descriptions_.insert(descriptions_.end(), description.buffer(),
                             description.buffer() + description.size());
    }
    ++table_.nextStreamId;
    table_.typeStreamMap[topic] = id;
    return id;
}

bool MessageWriteStream::writeLeadIn_(io::IStream& part) const {
    boost::lock_guard<boost::mutex> lock(descriptionsMutex_);
    // Writes the header alone when no description has been written yet; otherwise the descriptions
    // go out as one write.
    return write_header(part) &&
           (descriptions_.empty() || part.write(descriptions_.data(), descriptions_.size()) ==
                                         static_cast<int>(descriptions_.size()));
}

void MessageWriteStream::getResumeData(resume_data_t& out) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Copied under mutex_, so the table is never seen halfway through a new topic's entry.
    out = table_;
}

}  // namespace vexa::system::diagnosis
