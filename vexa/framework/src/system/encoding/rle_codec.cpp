#include "system/encoding/rle_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "system/detail/little_endian.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
// The encoder has a path that scans runs and literal stretches with AVX2, taken where the
// processor has it.
#define VEXA_RLE_AVX2 1
#endif

// The scans below run once per token; a call for each would cost more than many a scan, and
// with several users the compiler no longer inlines them by itself.
#if defined(__GNUC__)
#define VEXA_RLE_SCAN inline __attribute__((always_inline))
#else
#define VEXA_RLE_SCAN inline
#endif

namespace {

constexpr std::uint32_t kHeaderSize = sizeof(RleFileHeader);
constexpr std::uint32_t kMaxRun = 255;
// One encoding step writes at most a switch triple and a run triple. The whole-stream encoder
// starts a step only with more room than that, as it always has.
constexpr std::uint64_t kMaxStepBytes = 6;
constexpr std::uint64_t kWholeStreamStepRoom = kMaxStepBytes + 1;

VEXA_RLE_SCAN bool starts_run_of_three(const unsigned char* input, std::uint32_t at,
                                       std::uint32_t length) {
    return length - at > 2 && input[at] == input[at + 1] && input[at] == input[at + 2];
}

// First position in [from, limit) whose byte differs from `value`, or `limit`.
VEXA_RLE_SCAN std::uint32_t run_end(const unsigned char* input, std::uint32_t from,
                                    std::uint32_t limit, unsigned char value) {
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
VEXA_RLE_SCAN std::uint32_t literal_end(const unsigned char* input, std::uint32_t from,
                                        std::uint32_t length, unsigned char escape) {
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

#if defined(VEXA_RLE_AVX2)
bool has_avx2() {
    static const bool supported = [] {
        // May run before the constructors that would otherwise have read the CPU's features.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}
#endif

// The scans of the encoder's token loop on the build's own instruction set.
struct BaselineScans {
    // Whether the token loop codes a switch marker inside a literal stretch. The baseline loop
    // stays as it was measured: its stretches end at every escape byte.
    static constexpr bool kStretchesGoOnPastSwitches = false;

    // First position after `runStart` (whose byte is `value`) in [runStart, limit) whose byte
    // differs from `value`, or `limit`.
    VEXA_RLE_SCAN static std::uint32_t run_end(const unsigned char* input, std::uint32_t runStart,
                                               std::uint32_t limit, unsigned char value) {
        return ::run_end(input, runStart + 1, limit, value);
    }

    // Copies input[from..) to `out` up to the first position where the encoder has to do more
    // than copy the byte (as literal_end finds it), at most `room` bytes, and returns the count.
    // input[from] itself must be a literal.
    VEXA_RLE_SCAN static std::uint32_t copy_literals(const unsigned char* input, std::uint32_t from,
                                                     std::uint32_t length, std::uint32_t room,
                                                     unsigned char* out, unsigned char escape) {
        const std::uint32_t end = literal_end(input, from + 1, length, escape);
        const std::uint32_t count = std::min(end - from, room);
        std::memcpy(out, input + from, count);
        return count;
    }
};

#if defined(VEXA_RLE_AVX2)
// The same scans 32 bytes at a time. Called only from the AVX2 token loop, into which they are
// inlined.
struct Avx2Scans {
    // In random bytes a stretch ends at every 256th byte or so, an escape byte; going on past its
    // switch marker spares the trip round the token loop and the run scan of that byte.
    static constexpr bool kStretchesGoOnPastSwitches = true;

    __attribute__((target("avx2"))) static std::uint32_t run_end(const unsigned char* input,
                                                                 std::uint32_t runStart,
                                                                 std::uint32_t limit,
                                                                 unsigned char value) {
        if (limit - runStart < 32) {
            return ::run_end(input, runStart + 1, limit, value);
        }
        const __m256i repeated = _mm256_set1_epi8(static_cast<char>(value));
        std::uint32_t at = runStart + 1;
        // Two blocks a step: a run of map cells is some hundred bytes long.
        while (limit - at >= 64) {
            const __m256i low = _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at)), repeated);
            const __m256i high = _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at + 32)), repeated);
            if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(low, high))) !=
                0xFFFFFFFFu) {
                const std::uint64_t found =
                    ~(std::uint64_t(static_cast<unsigned>(_mm256_movemask_epi8(low))) |
                      std::uint64_t(static_cast<unsigned>(_mm256_movemask_epi8(high))) << 32);
                return at + static_cast<std::uint32_t>(__builtin_ctzll(found));
            }
            at += 64;
        }
        if (limit - at > 32) {
            if (const unsigned found = block_differs(input, at, repeated)) {
                return at + static_cast<std::uint32_t>(__builtin_ctz(found));
            }
            at += 32;
        }
        // The last block ends at the limit; the bytes it takes again before `at` are in the run.
        const std::uint32_t last = limit - 32;
        if (const unsigned found = block_differs(input, last, repeated)) {
            return last + static_cast<std::uint32_t>(__builtin_ctz(found));
        }
        return limit;
    }

    // Bits of the bytes of input[at..at+32) that differ from `repeated`.
    __attribute__((target("avx2"))) static unsigned block_differs(const unsigned char* input,
                                                                  std::uint32_t at,
                                                                  __m256i repeated) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at));
        return ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, repeated)));
    }

    // Scans and copies in one pass. Writes no byte of `out` beyond the count: a stretch that
    // ends inside a block is finished by moves that end at its last byte, rewriting bytes
    // already copied with the same values.
    __attribute__((target("avx2"))) static std::uint32_t copy_literals(
        const unsigned char* input, std::uint32_t from, std::uint32_t length, std::uint32_t room,
        unsigned char* out, unsigned char escape) {
        const std::uint32_t limit = length - from < room ? length : from + room;
        const __m256i escapes = _mm256_set1_epi8(static_cast<char>(escape));
        std::uint32_t at = from;
        // Three overlapping loads compare each byte with its two successors; 34 bytes must
        // remain.
        while (length - at >= 34 && limit - at >= 32) {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at));
            const __m256i second =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at + 1));
            const __m256i third =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + at + 2));
            const __m256i stop =
                _mm256_or_si256(_mm256_cmpeq_epi8(first, escapes),
                                _mm256_and_si256(_mm256_cmpeq_epi8(first, second),
                                                 _mm256_cmpeq_epi8(second, third)));
            const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(stop));
            if (mask != 0) {
                const std::uint32_t end = at + static_cast<std::uint32_t>(__builtin_ctz(mask));
                finish_stretch(out, input + from, end - from);
                return end - from;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (at - from)), first);
            at += 32;
        }
        for (; at < limit; ++at) {
            if (input[at] == escape || starts_run_of_three(input, at, length)) {
                break;
            }
            out[at - from] = input[at];
        }
        return at - from;
    }

    // Finishes a stretch of `count` bytes with a few moves that may overlap, where a library call
    // would cost more than a short stretch (most stretches in map cells are a byte or two). Of a
    // stretch of 32 bytes or more only the last 32 are moved: the blocks before them are out.
    __attribute__((target("avx2"))) static void finish_stretch(unsigned char* out,
                                                               const unsigned char* from,
                                                               std::uint32_t count) {
        if (count >= 32) {
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + count - 32),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + count - 32)));
        } else if (count >= 16) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i tail =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 16), tail);
        } else if (count >= 8) {
            move_pair<std::uint64_t>(out, from, count);
        } else if (count >= 4) {
            move_pair<std::uint32_t>(out, from, count);
        } else if (count > 0) {
            out[0] = from[0];
            out[count / 2] = from[count / 2];
            out[count - 1] = from[count - 1];
        }
    }

    // Moves the first and the last sizeof(Word) of `count` bytes (Word <= count <= 2 Word).
    template <typename Word>
    __attribute__((target("avx2"))) static void move_pair(unsigned char* out,
                                                          const unsigned char* from,
                                                          std::uint32_t count) {
        Word head;
        Word tail;
        std::memcpy(&head, from, sizeof(Word));
        std::memcpy(&tail, from + count - sizeof(Word), sizeof(Word));
        std::memcpy(out, &head, sizeof(Word));
        std::memcpy(out + count - sizeof(Word), &tail, sizeof(Word));
    }
};
#endif

// Distance from `in` to the next escape byte, or to `inEnd`: the literal span the decoder copies
// at once.
VEXA_RLE_SCAN std::size_t literal_span(const unsigned char* in, const unsigned char* inEnd,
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

// Where decoded bytes go: a buffer written through a pointer up to its end.
struct BufferOutput {
    unsigned char* out;
    unsigned char* end;

    std::size_t room() const { return std::size_t(end - out); }
    void fill(unsigned char value, std::size_t count) {
        fill_run(out, value, count);
        out += count;
    }
    void copy(const unsigned char* from, std::size_t count) {
        std::memcpy(out, from, count);
        out += count;
    }
    void put(unsigned char byte) { *out++ = byte; }
};

// Where decoded bytes go: the end of a vector, until it holds `end` bytes. Appended bytes are
// set once, by the decoder, where a vector resized for them would zero them first.
struct AppendOutput {
    std::vector<std::uint8_t>* bytes;
    std::size_t end;

    std::size_t room() const { return end - bytes->size(); }
    void fill(unsigned char value, std::size_t count) {
#if defined(__GNUC__)
        asm("" : "+r"(count));  // as in fill_run
#endif
        bytes->insert(bytes->end(), count, value);
    }
    void copy(const unsigned char* from, std::size_t count) {
        bytes->insert(bytes->end(), from, from + count);
    }
    void put(unsigned char byte) {
        bytes->push_back(byte);
    }
};

enum class DecodeKind {
    wholeStream,  // runs are cut at the output's end, a lone escape byte is a literal
    resumable,    // a token is taken whole or left, a bad switch marker is refused
};

template <DecodeKind Kind, typename Output>
vexa::system::encoding::detail::RleTokensStop decode_tokens(
    const unsigned char*& inRef, const unsigned char* inEnd, Output& outputRef,
    vexa::system::encoding::detail::RleEscapePair& pair) {
    using vexa::system::encoding::detail::RleTokensStop;
    // Locals while decoding, so that stores through the output do not reload the state.
    const unsigned char* in = inRef;
    Output output = outputRef;
    unsigned char escape = pair.escape;
    unsigned char alternate = pair.alternate;
    RleTokensStop stop = RleTokensStop::inputUsed;
    while (in < inEnd) {
        if (*in != escape) {
            // Everything up to the next escape byte is literal.
            const std::size_t room = output.room();
            if (room == 0) {
                stop = RleTokensStop::outputFull;
                break;
            }
            const std::size_t span = literal_span(in, inEnd, escape);
            const std::size_t count = std::min(span, room);
            output.copy(in, count);
            in += count;
            continue;
        }
        // An escape whose triple is cut off by the end of the input ends the input.
        if (inEnd - in < 3) {
            break;
        }
        const unsigned char count = in[1];
        const unsigned char value = in[2];
        if (count != 0) {
            const std::size_t room = output.room();
            if constexpr (Kind == DecodeKind::resumable) {
                if (count > room) {
                    stop = RleTokensStop::outputFull;
                    break;
                }
                output.fill(value, count);
            } else {
                output.fill(value, std::min(std::size_t(count), room));
            }
            in += 3;
        } else if (value == alternate) {
            std::swap(escape, alternate);
            in += 3;
        } else if constexpr (Kind == DecodeKind::resumable) {
            stop = RleTokensStop::badSwitch;
            break;
        } else {
            // A lone escape byte; the byte after the zero starts the next token.
            if (output.room() == 0) {
                stop = RleTokensStop::outputFull;
                break;
            }
            output.put(escape);
            in += 2;
        }
        if constexpr (Kind == DecodeKind::wholeStream) {
            // Tokens beyond the declared length would only produce dropped bytes.
            if (output.room() == 0) {
                stop = RleTokensStop::outputFull;
                break;
            }
        }
    }
    inRef = in;
    outputRef = output;
    pair = {escape, alternate};
    return stop;
}

// The token loop over one set of scans; each path below has its own copy with the scans
// inlined.
template <typename Scans>
bool encode_tokens(const unsigned char* input, std::uint32_t length, unsigned char* output,
                   std::uint64_t capacity, std::uint64_t stepRoom,
                   vexa::system::encoding::detail::RleEscapePair& pair, std::uint32_t& inRef,
                   std::uint32_t& outRef) {
    // Positions count in 32 bits, so room past 2^32 - 1 cannot be used; within that bound the
    // room of a literal stretch below fits its 32 bits, where a larger capacity would wrap it
    // (to nothing, at worst, and the stretch would never advance).
    capacity = std::min<std::uint64_t>(capacity, std::numeric_limits<std::uint32_t>::max());
    // The state lives in locals while encoding: stores through the unsigned char output may
    // alias the caller's state references, which would otherwise be reloaded after every byte.
    unsigned char current = pair.escape;
    unsigned char other = pair.alternate;
    std::uint32_t in = inRef;
    std::uint32_t out = outRef;
    bool done = true;
    while (in < length) {
        if (capacity < out + stepRoom) {
            done = false;
            break;
        }

        const unsigned char value = input[in];
        if (value != current && !starts_run_of_three(input, in, length)) {
            // Literal bytes are copied as one span, as far as single literal steps would go. The
            // span may split a literal pair; the next step writes its second byte as a single
            // literal, the same byte.
            for (;;) {
                const auto room = static_cast<std::uint32_t>(capacity - out - (stepRoom - 1));
                const std::uint32_t count =
                    Scans::copy_literals(input, in, length, room, output + out, current);
                in += count;
                out += count;
                if constexpr (!Scans::kStretchesGoOnPastSwitches) {
                    break;
                }
                // A stretch that stops at a lone escape byte goes on past its switch marker
                // without a trip round the loop: under the new escape the byte is a literal like
                // those before it (an equal byte after it is one too).
                if (in == length || input[in] != current || capacity < out + stepRoom ||
                    starts_run_of_three(input, in, length)) {
                    break;
                }
                output[out++] = current;
                output[out++] = 0;
                output[out++] = other;
                std::swap(current, other);
                output[out++] = input[in++];
                if (in == length || input[in] == current || capacity < out + stepRoom ||
                    starts_run_of_three(input, in, length)) {
                    break;
                }
            }
            continue;
        }

        ++in;
        if (value == current) {
            output[out++] = current;
            output[out++] = 0;
            output[out++] = other;
            std::swap(current, other);
        }

        const std::uint32_t runStart = in - 1;
        const std::uint32_t runLimit = length - runStart < kMaxRun ? length : runStart + kMaxRun;
        in = Scans::run_end(input, runStart, runLimit, value);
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
    inRef = in;
    outRef = out;
    pair = {current, other};
    return done;
}

// Flattened, so that the scans (and whatever they call) are inlined into the loop.
__attribute__((flatten)) bool encode_tokens_baseline(
    const unsigned char* input, std::uint32_t length, unsigned char* output, std::uint64_t capacity,
    std::uint64_t stepRoom, vexa::system::encoding::detail::RleEscapePair& pair, std::uint32_t& in,
    std::uint32_t& out) {
    return encode_tokens<BaselineScans>(input, length, output, capacity, stepRoom, pair, in, out);
}

#if defined(VEXA_RLE_AVX2)
__attribute__((target("avx2"), flatten)) bool encode_tokens_avx2(
    const unsigned char* input, std::uint32_t length, unsigned char* output, std::uint64_t capacity,
    std::uint64_t stepRoom, vexa::system::encoding::detail::RleEscapePair& pair, std::uint32_t& in,
    std::uint32_t& out) {
    return encode_tokens<Avx2Scans>(input, length, output, capacity, stepRoom, pair, in, out);
}
#endif

}  // namespace

namespace vexa::system::encoding::detail {

bool encode_rle_tokens(const unsigned char* input, std::uint32_t length, unsigned char* output,
                       std::uint64_t capacity, std::uint64_t stepRoom, RleEscapePair& pair,
                       std::uint32_t& in, std::uint32_t& out) {
    return encode_rle_tokens_on(fastest_rle_encode_path(), input, length, output, capacity,
                                stepRoom, pair, in, out);
}

bool rle_encode_path_supported(RleEncodePath path) {
#if defined(VEXA_RLE_AVX2)
    return path == RleEncodePath::baseline || has_avx2();
#else
    return path == RleEncodePath::baseline;
#endif
}

RleEncodePath fastest_rle_encode_path() {
    return rle_encode_path_supported(RleEncodePath::avx2) ? RleEncodePath::avx2
                                                          : RleEncodePath::baseline;
}

bool encode_rle_tokens_on(RleEncodePath path, const unsigned char* input, std::uint32_t length,
                          unsigned char* output, std::uint64_t capacity, std::uint64_t stepRoom,
                          RleEscapePair& pair, std::uint32_t& in, std::uint32_t& out) {
#if defined(VEXA_RLE_AVX2)
    if (path == RleEncodePath::avx2) {
        return encode_tokens_avx2(input, length, output, capacity, stepRoom, pair, in, out);
    }
#else
    (void)path;
#endif
    return encode_tokens_baseline(input, length, output, capacity, stepRoom, pair, in, out);
}

std::uint64_t rle_tokens_size(const unsigned char* input, std::size_t length, RleEscapePair pair) {
    std::uint64_t size = 0;
    std::size_t at = 0;
    while (at < length) {
        const unsigned char value = input[at];
        if (value == pair.escape) {
            size += 3;
            std::swap(pair.escape, pair.alternate);
        }
        const std::size_t limit = std::min(length, at + kMaxRun);
        // run_end counts in 32 bits; a piece never reaches beyond 255 bytes from `at`.
        const std::size_t piece =
            run_end(input + at, 1, static_cast<std::uint32_t>(limit - at), value);
        size += std::min<std::size_t>(piece, 3);
        at += piece;
    }
    return size;
}

RleTokensStop decode_rle_tokens(const unsigned char*& in, const unsigned char* inEnd,
                                unsigned char*& out, unsigned char* outEnd, RleEscapePair& pair) {
    BufferOutput output{out, outEnd};
    const RleTokensStop stop = decode_tokens<DecodeKind::resumable>(in, inEnd, output, pair);
    out = output.out;
    return stop;
}

void append_rle_stream_tokens(const unsigned char* input, std::size_t length, RleEscapePair pair,
                              std::vector<std::uint8_t>& bytes, std::size_t end) {
    AppendOutput output{&bytes, end};
    if (output.room() > 0) {
        decode_tokens<DecodeKind::wholeStream>(input, input + length, output, pair);
    }
}

std::uint64_t rle_decoded_size(const unsigned char* input, std::size_t length, RleEscapePair pair) {
    std::uint64_t size = 0;
    const unsigned char* in = input;
    const unsigned char* const end = input + length;
    while (in < end) {
        if (*in != pair.escape) {
            const std::size_t span = literal_span(in, end, pair.escape);
            size += span;
            in += span;
            continue;
        }
        if (end - in < 2) {
            break;
        }
        if (in[1] == 0) {
            std::swap(pair.escape, pair.alternate);
        }
        size += in[1];
        in += std::min<std::ptrdiff_t>(3, end - in);
    }
    return size;
}

}  // namespace vexa::system::encoding::detail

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
    vexa::system::encoding::detail::RleEscapePair pair{escape, alternate};
    if (!vexa::system::encoding::detail::encode_rle_tokens(input, inputLength, output, *capacity,
                                                           kWholeStreamStepRoom, pair,
                                                           inputPosition, outputPosition)) {
        // Keep the switched state across the return: the resumed call takes its escape from
        // the escape argument.
        escape = pair.escape;
        alternate = pair.alternate;
        return -1;
    }
    *capacity = outputPosition;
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
    if (decodedLength == 0) {
        return 0;
    }
    vexa::system::encoding::detail::RleEscapePair pair{input[3], input[4]};
    const unsigned char* in = input + kHeaderSize;
    BufferOutput out{output, output + decodedLength};
    decode_tokens<DecodeKind::wholeStream>(in, input + inputLength, out, pair);
    return 0;
}
