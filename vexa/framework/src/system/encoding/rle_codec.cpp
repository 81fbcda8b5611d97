#include "system/encoding/rle_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "system/detail/little_endian.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kHeaderSize = sizeof(RleFileHeader);
constexpr std::uint32_t kMaxRun = 255;
// One encoding step writes at most a switch triple and a run triple.
constexpr std::uint64_t kMaxStepBytes = 6;

bool starts_run_of_three(const unsigned char* input, std::uint32_t at, std::uint32_t length) {
    return length - at > 2 && input[at] == input[at + 1] && input[at] == input[at + 2];
}

// First position in [from, limit) whose byte differs from `value`, or `limit`.
std::uint32_t run_end(const unsigned char* input, std::uint32_t from, std::uint32_t limit,
                      unsigned char value) {
#if defined(__SSE2__)
    const __m128i repeated = _mm_set1_epi8(static_cast<char>(value));
    while (limit - from >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + from));
        const unsigned differs =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, repeated))) & 0xFFFFu;
        if (differs != 0) {
            return from + static_cast<std::uint32_t>(__builtin_ctz(differs));
        }
        from += 16;
    }
#endif
    while (from < limit && input[from] == value) {
        ++from;
    }
    return from;
}

// First position from `from` on where the encoder has to do more than copy the byte: the escape
// byte, or the start of three equal bytes (a run token). Before it every byte is written as it
// is: single bytes and pairs are both literal. Returns `length` when there is none.
std::uint32_t literal_end(const unsigned char* input, std::uint32_t from, std::uint32_t length,
                          unsigned char escape) {
#if defined(__SSE2__)
    const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
    // Three overlapping loads compare each byte with its two successors; 18 bytes must remain.
    while (length - from >= 18) {
        const auto* at = reinterpret_cast<const __m128i*>(input + from);
        const __m128i first = _mm_loadu_si128(at);
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + from + 1));
        const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + from + 2));
        const __m128i stop = _mm_or_si128(
            _mm_cmpeq_epi8(first, escapes),
            _mm_and_si128(_mm_cmpeq_epi8(first, second), _mm_cmpeq_epi8(second, third)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask != 0) {
            return from + static_cast<std::uint32_t>(__builtin_ctz(mask));
        }
        from += 16;
    }
#endif
    for (; from < length; ++from) {
        if (input[from] == escape || starts_run_of_three(input, from, length)) {
            return from;
        }
    }
    return length;
}

// Distance from `in` to the next escape byte, or to `inEnd`: the literal span the decoder copies
// at once.
std::size_t literal_span(const unsigned char* in, const unsigned char* inEnd,
                         unsigned char escape) {
    const unsigned char* at = in;
#if defined(__SSE2__)
    // Inline and 64 bytes a step: most spans are short enough (a few hundred bytes in data
    // without runs) that a library call's set-up shows.
    const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
    while (inEnd - at >= 64) {
        const auto* chunk = reinterpret_cast<const __m128i*>(at);
        const __m128i hitA = _mm_cmpeq_epi8(_mm_loadu_si128(chunk), escapes);
        const __m128i hitB = _mm_cmpeq_epi8(_mm_loadu_si128(chunk + 1), escapes);
        const __m128i hitC = _mm_cmpeq_epi8(_mm_loadu_si128(chunk + 2), escapes);
        const __m128i hitD = _mm_cmpeq_epi8(_mm_loadu_si128(chunk + 3), escapes);
        const __m128i hits = _mm_or_si128(_mm_or_si128(hitA, hitB), _mm_or_si128(hitC, hitD));
        if (_mm_movemask_epi8(hits) != 0) {
            const std::uint64_t found =
                std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hitA))) |
                std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hitB))) << 16 |
                std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hitC))) << 32 |
                std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hitD))) << 48;
            return std::size_t(at - in) + std::size_t(__builtin_ctzll(found));
        }
        at += 64;
    }
#endif
    const void* found = std::memchr(at, escape, std::size_t(inEnd - at));
    return std::size_t((found != nullptr ? static_cast<const unsigned char*>(found) : inEnd) - in);
}

// Writes `count` (at most 255) copies of `value`.
void fill_run(unsigned char* out, unsigned char value, std::size_t count) {
#if defined(__GNUC__)
    // Hides the bound of 255 from the compiler: knowing it, GCC inlines the fill as `rep stos`,
    // whose start-up costs more than the library's vector fill of a whole run.
    asm("" : "+r"(count));
#endif
    std::memset(out, value, count);
}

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

        const unsigned char value = input[in];
        if (value != current && !starts_run_of_three(input, in, inputLength)) {
            // Literal bytes are copied as one span. The span stops where the room for steps
            // ends, which may split a literal pair; the resumed call writes the second byte of
            // the pair as a single literal, the same byte.
            const std::uint32_t end = literal_end(input, in + 1, inputLength, current);
            const auto room = static_cast<std::uint32_t>(fullAt - kMaxStepBytes - out);
            const std::uint32_t count = std::min(end - in, room);
            std::memcpy(output + out, input + in, count);
            in += count;
            out += count;
            continue;
        }

        ++in;
        if (value == current) {
            const unsigned char other = (current == firstEscape) ? firstAlternate : firstEscape;
            output[out++] = current;
            output[out++] = 0;
            output[out++] = other;
            current = other;
        }

        const std::uint32_t runStart = in - 1;
        const std::uint32_t runLimit =
            inputLength - runStart < kMaxRun ? inputLength : runStart + kMaxRun;
        in = run_end(input, in, runLimit, value);
        const std::uint32_t run = in - runStart;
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
    const unsigned char* in = input + kHeaderSize;
    const unsigned char* const inEnd = input + inputLength;
    unsigned char* out = output;
    unsigned char* const outEnd = output + decodedLength;
    // Tokens beyond the declared length would only produce dropped bytes (no token can fail), so
    // decoding ends once the output is full.
    while (in < inEnd && out < outEnd) {
        if (*in != escape) {
            // Everything up to the next escape byte is literal.
            const std::size_t span = literal_span(in, inEnd, escape);
            const std::size_t count = std::min(span, std::size_t(outEnd - out));
            std::memcpy(out, in, count);
            out += count;
            in += span;
            continue;
        }
        // An escape whose triple is cut off by the end of the input ends the stream.
        if (inEnd - in < 3) {
            break;
        }
        const unsigned char count = in[1];
        const unsigned char value = in[2];
        if (count != 0) {
            const auto n = std::min(std::size_t(count), std::size_t(outEnd - out));
            fill_run(out, value, n);
            out += n;
            in += 3;
        } else if (value == alternate) {
            std::swap(escape, alternate);
            in += 3;
        } else {
            // A lone escape byte; the byte after the zero starts the next token.
            *out++ = escape;
            in += 2;
        }
    }
    return 0;
}
