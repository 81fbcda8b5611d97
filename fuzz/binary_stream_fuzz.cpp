// Reads an arbitrary mix of binary values (counted strings and byte vectors, primitives, bools)
// and seeks from a memory stream over the fuzzer's bytes, driven by opcodes taken from the
// input's head. A short read must throw std::runtime_error; nothing else may go wrong.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "system/io/binary_stream_operators.h"
#include "system/io/memory_read_stream.h"

namespace {

using vexa::system::io::IStream;
using vexa::system::io::MemoryReadStream;

template <typename T>
void readPrimitive(IStream& stream) {
    T value{};
    stream >> value;
}

// Returns false when a read threw: the stream's content is then undefined for what follows.
bool step(IStream& stream, std::uint8_t opcode, int seekOffset) {
    const std::uint64_t before = stream.tell();
    try {
        switch (opcode % 16) {
            case 0: {
                std::string value = "kept";
                stream >> value;
                VEXA_FUZZ_CHECK(stream.tell() - before == 4 + value.size());
                break;
            }
            case 1: {
                std::vector<std::uint8_t> value(3, 7);
                stream >> value;
                VEXA_FUZZ_CHECK(stream.tell() - before == 4 + value.size());
                break;
            }
            case 2:
                readPrimitive<char>(stream);
                break;
            case 3:
                readPrimitive<unsigned char>(stream);
                break;
            case 4:
                readPrimitive<signed char>(stream);
                break;
            case 5:
                readPrimitive<unsigned short>(stream);
                break;
            case 6:
                readPrimitive<short>(stream);
                break;
            case 7:
                readPrimitive<unsigned int>(stream);
                break;
            case 8:
                readPrimitive<int>(stream);
                break;
            case 9:
                readPrimitive<unsigned long>(stream);
                break;
            case 10:
                readPrimitive<long>(stream);
                break;
            case 11:
                readPrimitive<float>(stream);
                break;
            case 12:
                readPrimitive<double>(stream);
                break;
            case 13: {
                bool value = false;
                stream >> value;
                break;
            }
            default: {
                const auto origin = static_cast<vexa::system::io::SeekType>(opcode % 3);
                stream.seek(origin, seekOffset);
                break;
            }
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::size_t opcodeCount = provider.ConsumeIntegralInRange<std::size_t>(0, 32);
    const std::vector<std::uint8_t> opcodes = provider.ConsumeBytes<std::uint8_t>(opcodeCount);
    const int seekOffset = provider.ConsumeIntegral<int>();
    const std::vector<std::uint8_t> body = provider.ConsumeRemainingBytes<std::uint8_t>();

    // The stream reads the body in place, so an over-read hits the vector's exact allocation.
    MemoryReadStream stream(body.data(), body.size(),
                            MemoryReadStream::MemoryReadStreamFlagReference);
    for (std::uint8_t opcode : opcodes) {
        if (!step(stream, opcode, seekOffset)) {
            break;
        }
        VEXA_FUZZ_CHECK(stream.tell() <= body.size());
    }
    return 0;
}
