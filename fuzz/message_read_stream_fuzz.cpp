// Arbitrary bytes as a diagnosis record stream, behind a valid header or not, read through an
// opcode-driven mix of typed reads, skips, rewinds and queries on a seekable and on a
// forward-only stream. The reader never throws (but for a rewind it cannot do), never allocates
// beyond the bytes there are, and once nothing is pending it stays so until a rewind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <boost/make_shared.hpp>

#include "fuzz_support.h"
#include "message/message.h"
#include "system/diagnosis/message_read_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/memory_read_stream.h"

namespace {

using vexa::system::diagnosis::MessageReadStream;
using Bytes = std::vector<std::uint8_t>;

// A stream over its own copy of the bytes that reports it cannot seek, and throws if asked for a
// position or to seek. This drives the reader down its forward-only path.
class ForwardOnlyStream : public vexa::system::io::IStream {
public:
    explicit ForwardOnlyStream(Bytes bytes) : bytes_(std::move(bytes)) {}

    bool isOpen() override { return true; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return position_ >= bytes_.size(); }
    // Copies at most what is left and returns the count, so the end of the stream reads as 0. For
    // example, with 10 bytes at position 8, a request for 4 copies 2. The int cast holds because
    // the stream is at most 8200 bytes.
    int read(void* buffer, std::size_t length) override {
        const std::size_t n = std::min(length, bytes_.size() - position_);
        if (n > 0) {
            std::memcpy(buffer, bytes_.data() + position_, n);
            position_ += n;
        }
        return static_cast<int>(n);
    }
    int write(const void*, std::size_t) override { return -1; }
    std::uint64_t tell() override { throw std::runtime_error("Stream can not seek"); }
    void seek(vexa::system::io::SeekType, int) override {
        throw std::runtime_error("Stream can not seek");
    }

private:
    Bytes bytes_;
    std::size_t position_ = 0;
};

// Reads the next record as Message<T> whatever its real type, so typed readers meet mismatched
// data. A read may succeed only if a record was pending just before.
template <typename T>
void readAs(MessageReadStream& reader) {
    const bool pending = reader.hasNextMessage();
    vexa::message::Message<T> message;
    std::string topic;
    const bool read = reader.read(message, topic);
    VEXA_FUZZ_CHECK(!read || pending);
}

// Stops after 64 steps or when the provider runs dry. Opcodes come from the provider bytes left
// after the body was taken.
void run(MessageReadStream& reader, FuzzedDataProvider& provider, bool seekable) {
    for (int step = 0; step < 64 && provider.remaining_bytes() > 0; ++step) {
        const bool pendingBefore = reader.hasNextMessage();
        const int opcode = provider.ConsumeIntegralInRange<int>(0, 5);
        switch (opcode) {
            case 0:
                readAs<std::uint32_t>(reader);
                break;
            case 1:
                readAs<std::string>(reader);
                break;
            case 2:
                readAs<Bytes>(reader);
                break;
            case 3:
                reader.skip();
                break;
            case 4:
                // A rewind is only tried on the seekable stream, since the forward-only one throws
                // on seek.
                if (seekable) {
                    reader.moveToFirstMessage();
                }
                break;
            default:
                // With nothing pending, the topic and type queries must both come back empty.
                VEXA_FUZZ_CHECK(reader.hasNextMessage() || (reader.nextMessageTopic().empty() &&
                                                            reader.nextMessageType().empty()));
                break;
        }
        // Only a rewind brings a record back once the reading has ended.
        VEXA_FUZZ_CHECK(pendingBefore || opcode == 4 || !reader.hasNextMessage());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const bool withHeader = provider.ConsumeBool();
    const bool seekable = provider.ConsumeBool();
    Bytes stream;
    // With the flag, the body follows this fixed eight-byte prefix. Without it, the reader meets
    // raw bytes where it expects the prefix.
    if (withHeader) {
        stream = {'S', 'T', 'M', 'S', 1, 0, 0, 0};
    }
    // The body is capped at 8192 bytes, which leaves the remaining input for the opcodes.
    const Bytes body =
        provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(0, 8192));
    stream.insert(stream.end(), body.begin(), body.end());
    boost::shared_ptr<vexa::system::io::IStream> source;
    if (seekable) {
        source =
            boost::make_shared<vexa::system::io::MemoryReadStream>(stream.data(), stream.size());
    } else {
        source = boost::make_shared<ForwardOnlyStream>(stream);
    }
    // stream is declared before reader, so its bytes outlive the reader and its source.
    MessageReadStream reader(source);
    run(reader, provider, seekable);
    return 0;
}
