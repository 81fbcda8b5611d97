#include "system/encoding/rle_codec.h"

#include <cstring>
#include <utility>

#include "system/detail/little_endian.h"

namespace {

constexpr std::uint32_t kHeaderSize = sizeof(RleFileHeader);
constexpr unsigned kMaxRun = 255;
// One encoding step writes at most a switch triple and a run triple.
constexpr std::uint64_t kMaxStepBytes = 6;

}  // namespace

int RLEEncode(const unsigned char* input, std::uint32_t inputLength, unsigned char* output,
              std::uint32_t* capacity, unsigned char& escape, unsigned char& alternate,
              std::uint32_t& inputPosition, std::uint32_t& outputPosition) {
    if (inputPosition == 0 && outputPosition == 0) {
        // A buffer too small for the header is reported as full rather than overrun.
        if (*capacity < kHeaderSize) {
            return -1;
        }
        std::memcpy(output, "RLE", 3);
        output[3] = escape;
        output[4] = alternate;
        vexa::system::detail::write_little_endian(output + 5, inputLength);
        outputPosition = kHeaderSize;
    }

    // The state lives in locals while encoding: stores through the unsigned char output may
    // alias the caller's state references, which would otherwise be reloaded after every byte.
    const unsigned char firstEscape = escape;
    const unsigned char firstAlternate = alternate;
    unsigned char current = firstEscape;
    std::uint32_t in = inputPosition;
    std::uint32_t out = outputPosition;
    // Widened so that a capacity below one step's size counts as full instead of wrapping.
    const std::uint64_t fullAt = *capacity;
    while (in < inputLength) {
        if (std::uint64_t(out) + kMaxStepBytes >= fullAt) {
            inputPosition = in;
            outputPosition = out;
            // Keep the switched state across the return: the resumed call takes its escape from
            // the escape argument.
            if (current == firstAlternate) {
                escape = firstAlternate;
                alternate = firstEscape;
            }
            return -1;
        }

        const unsigned char value = input[in++];
        if (value == current) {
            const unsigned char other = (current == firstEscape) ? firstAlternate : firstEscape;
            output[out++] = current;
            output[out++] = 0;
            output[out++] = other;
            current = other;
        }

        std::uint32_t run = 1;
        if (in < inputLength && input[in] == value) {
            const std::uint32_t runStart = in - 1;
            const std::uint32_t runEnd =
                inputLength - runStart < kMaxRun ? inputLength : runStart + kMaxRun;
            do {
                ++in;
            } while (in < runEnd && input[in] == value);
            run = in - runStart;
        }

        if (run <= 2) {
            output[out++] = value;
            if (run == 2) {
                output[out++] = value;
            }
        } else {
            output[out++] = current;
            output[out++] = static_cast<unsigned char>(run);
            output[out++] = value;
        }
    }

    inputPosition = in;
    outputPosition = out;
    *capacity = out;
    return 0;
}

int RLEDecode(const unsigned char* input, std::uint32_t inputLength, unsigned char* output,
              std::uint32_t* capacity) {
    if (inputLength < kHeaderSize || std::memcmp(input, "RLE", 3) != 0) {
        return 2;
    }
    const auto decodedLength = vexa::system::detail::read_little_endian<std::uint32_t>(input + 5);
    if (*capacity < decodedLength) {
        *capacity = decodedLength;
        return 1;
    }
    *capacity = decodedLength;

    unsigned char escape = input[3];
    unsigned char alternate = input[4];
    std::uint32_t outputPosition = 0;
    // Bytes beyond the declared length are dropped; the remaining tokens are still parsed.
    auto produce = [&](unsigned char value, std::uint32_t count) {
        const std::uint32_t room = decodedLength - outputPosition;
        const std::uint32_t n = count < room ? count : room;
        if (n > 0) {
            std::memset(output + outputPosition, value, n);
            outputPosition += n;
        }
    };

    std::uint32_t position = kHeaderSize;
    while (position < inputLength) {
        const unsigned char token = input[position];
        if (token != escape) {
            produce(token, 1);
            ++position;
            continue;
        }
        // An escape whose triple is cut off by the end of the input ends the stream.
        if (inputLength - position < 3) {
            break;
        }
        const unsigned char count = input[position + 1];
        const unsigned char value = input[position + 2];
        if (count != 0) {
            produce(value, count);
            position += 3;
        } else if (value == alternate) {
            std::swap(escape, alternate);
            position += 3;
        } else {
            // A lone escape byte; the byte after the zero starts the next token.
            produce(escape, 1);
            position += 2;
        }
    }
    return 0;
}
