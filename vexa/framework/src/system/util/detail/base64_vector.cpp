// The SSSE3 and AVX2 blocks of the Base64 codec. The build targets the baseline instruction set,
// so each function names its own target and runs only after the CPU check has found it.
#include "system/util/detail/base64_paths.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VEXA_BASE64_X86 1
#include <immintrin.h>
#else
#define VEXA_BASE64_X86 0
#endif

namespace vexa::system::util::detail {

#if VEXA_BASE64_X86
namespace {

// Encoding. Each 32-bit lane takes three bytes b0 b1 b2 as b1 b0 b2 b1, so that every sextet
// sits in one 16-bit half; two multiplies move the four into one byte each, first sextet lowest.
#define VEXA_BASE64_SPREAD_BYTES \
    10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1  // _mm_set_epi8 order: last byte first

// Characters: the sextet minus 51 (saturated) names its range, letters below 26 take a row of
// their own, and one lookup gives what the range adds to reach its character.
#define VEXA_BASE64_RANGE_OFFSETS                                                             \
    'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, \
        '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0

__attribute__((target("ssse3"))) inline __m128i ssse3_encode12(__m128i bytes) {
    const __m128i spread = _mm_shuffle_epi8(bytes, _mm_set_epi8(VEXA_BASE64_SPREAD_BYTES));
    const __m128i first = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)),
                                          _mm_set1_epi32(0x04000040));
    const __m128i second = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)),
                                           _mm_set1_epi32(0x01000010));
    const __m128i sextets = _mm_or_si128(first, second);
    __m128i range = _mm_subs_epu8(sextets, _mm_set1_epi8(51));
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), sextets);
    range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
    const __m128i offset = _mm_shuffle_epi8(_mm_setr_epi8(VEXA_BASE64_RANGE_OFFSETS), range);
    return _mm_add_epi8(sextets, offset);
}

__attribute__((target("avx2"))) inline __m256i avx2_encode24(__m256i bytes) {
    const __m256i spread = _mm256_shuffle_epi8(
        bytes, _mm256_set_epi8(VEXA_BASE64_SPREAD_BYTES, VEXA_BASE64_SPREAD_BYTES));
    const __m256i first = _mm256_mulhi_epu16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i second = _mm256_mullo_epi16(
        _mm256_and_si256(spread, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i sextets = _mm256_or_si256(first, second);
    __m256i range = _mm256_subs_epu8(sextets, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), sextets);
    range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    const __m256i offset = _mm256_shuffle_epi8(
        _mm256_setr_epi8(VEXA_BASE64_RANGE_OFFSETS, VEXA_BASE64_RANGE_OFFSETS), range);
    return _mm256_add_epi8(sextets, offset);
}

// Decoding reads every byte, as the scalar table does: A-Z, a-z and 0-9 in order, "+", "-" and
// "." as 62, "/", "_" and "," as 63, anything else as 0. A character's class is the AND of one
// lookup by its low and one by its high nibble:
//   kRun: a letter or digit, whose sextet is its low nibble plus a base per high nibble;
//   kSymbol: one of the six symbols, whose sextet depends on its low nibble alone.
// Low-nibble bits: 0x01 nibble 0-9, 0x02 nibble A, 0x04 nibble 1-F, 0x08 nibble B-F, 0x10 F.
// High nibble 3 (digits) takes 0-9, 4 and 6 (A-O, a-o) take 1-F, 5 and 7 (P-Z, p-z) 0-A, 2 the
// symbols B-F and 5 also F ("_"). Bytes from 0x80 have no class.
constexpr char kRun = 0x07;
constexpr char kSymbol = 0x18;

#define VEXA_BASE64_LOW_CLASS \
    0x01, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x06, 0x0C, 0x0C, 0x0C, 0x0C, 0x1C
#define VEXA_BASE64_HIGH_CLASS 0, 0, 0x08, 0x01, 0x04, 0x13, 0x04, 0x03, 0, 0, 0, 0, 0, 0, 0, 0
#define VEXA_BASE64_RUN_BASE 0, 0, 0, 52, -1, 15, 25, 41, 0, 0, 0, 0, 0, 0, 0, 0
#define VEXA_BASE64_SYMBOL_SEXTET 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 63, 62, 62, 63

// The 24 bits of each group of four sextets, high bits first, in the lane's first three bytes.
#define VEXA_BASE64_GROUP_BYTES 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

__attribute__((target("ssse3"))) inline __m128i ssse3_decode16(__m128i text) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(text, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(text, 4), nibble);
    const __m128i kind =
        _mm_and_si128(_mm_shuffle_epi8(_mm_setr_epi8(VEXA_BASE64_LOW_CLASS), low),
                      _mm_shuffle_epi8(_mm_setr_epi8(VEXA_BASE64_HIGH_CLASS), high));
    const __m128i zero = _mm_setzero_si128();
    const __m128i notRun = _mm_cmpeq_epi8(_mm_and_si128(kind, _mm_set1_epi8(kRun)), zero);
    const __m128i notSymbol = _mm_cmpeq_epi8(_mm_and_si128(kind, _mm_set1_epi8(kSymbol)), zero);
    const __m128i run =
        _mm_add_epi8(low, _mm_shuffle_epi8(_mm_setr_epi8(VEXA_BASE64_RUN_BASE), high));
    const __m128i symbol = _mm_shuffle_epi8(_mm_setr_epi8(VEXA_BASE64_SYMBOL_SEXTET), low);
    const __m128i sextets =
        _mm_or_si128(_mm_andnot_si128(notRun, run), _mm_andnot_si128(notSymbol, symbol));
    const __m128i pairs = _mm_maddubs_epi16(sextets, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(groups, _mm_setr_epi8(VEXA_BASE64_GROUP_BYTES));
}

__attribute__((target("avx2"))) inline __m256i avx2_decode32(__m256i text) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(text, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(text, 4), nibble);
    const __m256i kind = _mm256_and_si256(
        _mm256_shuffle_epi8(_mm256_setr_epi8(VEXA_BASE64_LOW_CLASS, VEXA_BASE64_LOW_CLASS), low),
        _mm256_shuffle_epi8(_mm256_setr_epi8(VEXA_BASE64_HIGH_CLASS, VEXA_BASE64_HIGH_CLASS),
                            high));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i notRun = _mm256_cmpeq_epi8(_mm256_and_si256(kind, _mm256_set1_epi8(kRun)), zero);
    const __m256i notSymbol =
        _mm256_cmpeq_epi8(_mm256_and_si256(kind, _mm256_set1_epi8(kSymbol)), zero);
    const __m256i run = _mm256_add_epi8(
        low,
        _mm256_shuffle_epi8(_mm256_setr_epi8(VEXA_BASE64_RUN_BASE, VEXA_BASE64_RUN_BASE), high));
    const __m256i symbol = _mm256_shuffle_epi8(
        _mm256_setr_epi8(VEXA_BASE64_SYMBOL_SEXTET, VEXA_BASE64_SYMBOL_SEXTET), low);
    const __m256i sextets =
        _mm256_or_si256(_mm256_andnot_si256(notRun, run), _mm256_andnot_si256(notSymbol, symbol));
    const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i lanes = _mm256_shuffle_epi8(
        groups, _mm256_setr_epi8(VEXA_BASE64_GROUP_BYTES, VEXA_BASE64_GROUP_BYTES));
    // The two lanes' 12 bytes side by side; the last 8 bytes are scratch.
    return _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

#undef VEXA_BASE64_SPREAD_BYTES
#undef VEXA_BASE64_RANGE_OFFSETS
#undef VEXA_BASE64_LOW_CLASS
#undef VEXA_BASE64_HIGH_CLASS
#undef VEXA_BASE64_RUN_BASE
#undef VEXA_BASE64_SYMBOL_SEXTET
#undef VEXA_BASE64_GROUP_BYTES

// A 16-byte load codes its first 12 bytes.
__attribute__((target("ssse3"))) size_t ssse3_encode_blocks(const unsigned char* data,
                                                            size_t length, char* out) {
    size_t i = 0;
    for (; i + 16 <= length; i += 12, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ssse3_encode12(bytes));
    }
    return i;
}

// Two 16-byte loads, 12 bytes apart, give each lane its 12 bytes.
__attribute__((target("avx2"))) size_t avx2_encode_blocks(const unsigned char* data, size_t length,
                                                          char* out) {
    size_t i = 0;
    for (; i + 28 <= length; i += 24, out += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 12));
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), avx2_encode24(bytes));
    }
    return i;
}

// Four groups give 12 bytes, stored as 16: the store needs 4 bytes of the groups after them.
__attribute__((target("ssse3"))) size_t ssse3_decode_blocks(const unsigned char* text,
                                                            size_t groups, unsigned char* out) {
    size_t g = 0;
    for (; g + 6 <= groups; g += 4, text += 16, out += 12) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ssse3_decode16(chars));
    }
    return g;
}

// Eight groups give 24 bytes, stored as 32: the store needs 8 bytes of the groups after them.
__attribute__((target("avx2"))) size_t avx2_decode_blocks(const unsigned char* text, size_t groups,
                                                          unsigned char* out) {
    size_t g = 0;
    for (; g + 11 <= groups; g += 8, text += 32, out += 24) {
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), avx2_decode32(chars));
    }
    return g;
}

}  // namespace
#endif

const char* base64_path_name(Base64Path path) {
    switch (path) {
        case Base64Path::ssse3:
            return "ssse3";
        case Base64Path::avx2:
            return "avx2";
        case Base64Path::scalar:
            break;
    }
    return "scalar";
}

bool base64_path_supported(Base64Path path) {
#if VEXA_BASE64_X86
    // May run before the constructors that would otherwise have read the CPU's features.
    __builtin_cpu_init();
    switch (path) {
        case Base64Path::ssse3:
            return __builtin_cpu_supports("ssse3");
        case Base64Path::avx2:
            return __builtin_cpu_supports("avx2");
        case Base64Path::scalar:
            break;
    }
#endif
    return path == Base64Path::scalar;
}

Base64Path fastest_base64_path() {
    static const Base64Path fastest = [] {
        for (Base64Path path : {Base64Path::avx2, Base64Path::ssse3}) {
            if (base64_path_supported(path)) {
                return path;
            }
        }
        return Base64Path::scalar;
    }();
    return fastest;
}

size_t encode_base64_blocks(Base64Path path, const unsigned char* data, size_t length, char* out) {
#if VEXA_BASE64_X86
    switch (path) {
        case Base64Path::ssse3:
            return ssse3_encode_blocks(data, length, out);
        case Base64Path::avx2:
            return avx2_encode_blocks(data, length, out);
        case Base64Path::scalar:
            break;
    }
#else
    (void)path, (void)data, (void)length, (void)out;
#endif
    return 0;
}

size_t decode_base64_blocks(Base64Path path, const unsigned char* text, size_t groups,
                            unsigned char* out) {
#if VEXA_BASE64_X86
    switch (path) {
        case Base64Path::ssse3:
            return ssse3_decode_blocks(text, groups, out);
        case Base64Path::avx2:
            return avx2_decode_blocks(text, groups, out);
        case Base64Path::scalar:
            break;
    }
#else
    (void)path, (void)text, (void)groups, (void)out;
#endif
    return 0;
}

}  // namespace vexa::system::util::detail
