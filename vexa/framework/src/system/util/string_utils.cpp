/*
 * Provides text helpers: number formatting and parsing on top of the C library's printf and strto
 * functions, hex and UUID conversion, trimming, searching, replacing, splitting and joining,
 * byte-wise case change, and conversions between UTF-8, wide strings and the locale's multibyte
 * encoding. The parsers report success only when the whole text was consumed. The UTF-8 converters
 * drop bytes or values that form no valid code point instead of failing.
 */
#include "system/util/string_utils.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "system/util/char_class.h"

namespace vexa::system::util {

namespace {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// First formats into a 64-byte stack buffer. vsnprintf returns the full length it needed, so a
// longer result is formatted a second time into a string of exactly that length plus the
// terminator. A negative return, an encoding error, yields an empty string.
std::string format(const char* pattern, ...) {
    char buffer[64];
    va_list args;
    va_start(args, pattern);
    int length = std::vsnprintf(buffer, sizeof(buffer), pattern, args);
    va_end(args);
    if (length < 0) {
        return std::string();
    }
    if (static_cast<size_t>(length) < sizeof(buffer)) {
        return std::string(buffer, static_cast<size_t>(length));
    }
    // Large doubles print more than 63 digits with "%f"; cutting them would change the value.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // Restarted because the first vsnprintf consumed the argument list; reusing it would be
    // undefined.
    va_start(args, pattern);
    std::vsnprintf(&text[0], text.size(), pattern, args);
    va_end(args);
    // Drops the slot that held the terminator.
    text.resize(static_cast<size_t>(length));
    return text;
}

bool ends_at_end(const std::string& text, const char* end) {
    // True only when the strto function stopped at the terminator. Parsing stops at the first
    // unusable character, so "12x" and a text with an embedded NUL both fail, and so does "12 "
    // with a trailing blank.
    return end == text.c_str() + text.size();
}

// Returns -1 for any character that is not a hex digit; every caller checks for it before
// combining two nibbles.
int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Indexed by a nibble from 0 to 15.
const char kLowerDigits[] = "0123456789abcdef";
const char kUpperDigits[] = "0123456789ABCDEF";

// Emits 1 to 4 bytes by the code point's range. For example, U+00E9 is below 0x800 and gives
// 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9. Its caller here passes only values that is_code_point
// accepted.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Rejects the surrogate range 0xD800 to 0xDFFF and anything above 0x10FFFF.
bool is_code_point(uint32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

std::string to_string(int value) {
    return format("%d", value);
}
// Widened to long long so that one pattern serves whatever width long has.
std::string to_string(long value) {
    return format("%lld", static_cast<long long>(value));
}
std::string to_string(unsigned int value) {
    return format("%u", value);
}
std::string to_string(unsigned long value) {
    return format("%llu", static_cast<unsigned long long>(value));
}
// "%f" always prints six decimals: 0.5 becomes "0.500000".
std::string to_string(double value) {
    return format("%f", value);
}
std::string to_string(float value) {
    return to_string(static_cast<double>(value));
}

// Text out of range is clamped by strtoll to LLONG_MAX or LLONG_MIN. The clamped value still
// counts as parsed, because errno is not examined.
bool try_parse(const std::string& text, long long& value, int base) {
    const char* begin = text.c_str();
    // strtoll leaves the end pointer unset for an invalid base.
    char* end = const_cast<char*>(begin);
    value = std::strtoll(begin, &end, base);
    return ends_at_end(text, end);
}

bool try_parse(const std::string& text, int& value, int base) {
    long long parsed = 0;
    if (!try_parse(text, parsed, base)) {
        return false;
    }
    // Keeps the low 32 bits: "4294967295" becomes -1 and "4294967296" becomes 0, both reported as
    // parsed.
    value = static_cast<int>(static_cast<uint32_t>(parsed));
    return true;
}

bool try_parse(const std::string& text, long& value, int base) {
    long long parsed = 0;
    if (!try_parse(text, parsed, base)) {
        return false;
    }
    value = static_cast<long>(parsed);
    return true;
}

bool try_parse(const std::string& text, unsigned long& value, int base) {
    const char* begin = text.c_str();
    char* end = const_cast<char*>(begin);
    // strtoul also accepts a leading minus and negates the result, so "-1" yields the largest
    // unsigned long.
    value = std::strtoul(begin, &end, base);
    return ends_at_end(text, end);
}

bool try_parse(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = const_cast<char*>(begin);
    // strtod also accepts forms such as "inf", "nan" and hexadecimal floats.
    value = std::strtod(begin, &end);
    return ends_at_end(text, end);
}

bool try_parse(const std::string& text, float& value) {
    double parsed = 0.0;
    // The value is written even when parsing fails, holding whatever strtod read from the text.
    bool whole = try_parse(text, parsed);
    value = static_cast<float>(parsed);
    return whole;
}

// Writes two digits per byte, high nibble first: 0xA5 becomes "a5", or "A5" when upper is set.
std::string to_hex_string(const unsigned char* data, size_t length, bool upper) {
    if (length == 0) {
        return std::string();
    }
    // Callers catch memory exhaustion as bad_alloc; a length the string cannot hold would
    // otherwise surface as length_error (or wrap to a small buffer when doubled).
    if (length > std::string().max_size() / 2) {
        throw std::bad_alloc();
    }
    const char* digits = upper ? kUpperDigits : kLowerDigits;
    std::string text(length * 2, '\0');
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 0x0F];
    }
    return text;
}

std::string stringToHexString(const std::string& bytes) {
    return to_hex_string(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
}

std::string hexStringToString(const std::string& hex) {
    // An odd length cannot be whole byte pairs. An empty result therefore stands for both empty
    // and invalid input.
    if (hex.size() % 2 != 0) {
        return std::string();
    }
    // Each pair becomes one byte: "4a" gives 0x4A. Any non-hex character discards everything
    // already decoded.
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = hex_digit_value(hex[2 * i]);
        int low = hex_digit_value(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::string();
        }
        bytes[i] = static_cast<char>((high << 4) | low);
    }
    return bytes;
}

std::string to_uuid_string(const unsigned char* bytes16, bool upper) {
    // The 32 digits are grouped 8-4-4-4-12 with hyphens.
    std::string digits = to_hex_string(bytes16, 16, upper);
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20);
}

bool try_parse_uuid(const std::string& text, std::vector<unsigned char>& bytes) {
    // Hyphens are removed wherever they stand, so any grouping, or none, passes as long as exactly
    // 32 hex digits remain.
    const std::string digits = remove(text, '-');
    if (digits.size() != 32) {
        return false;
    }
    // Resized before the digits are checked. On failure `bytes` is left with 16 entries, some of
    // them already written.
    bytes.resize(16);
    for (size_t i = 0; i < 16; ++i) {
        // Digits only: a number parser would also take a blank or a sign ("+1") as a pair.
        const int high = hex_digit_value(digits[2 * i]);
        const int low = hex_digit_value(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

// Skips the characters is_space accepts; a string made only of them yields an empty string.
std::string trim_left(const std::string& s) {
    size_t first = 0;
    while (first < s.size() && is_space(s[first])) {
        ++first;
    }
    return s.substr(first);
}

std::string trim_right(const std::string& s) {
    size_t last = s.size();
    while (last > 0 && is_space(s[last - 1])) {
        --last;
    }
    return s.substr(0, last);
}

std::string trim(const std::string& s) {
    return trim_left(trim_right(s));
}

// An empty string counts as whitespace.
bool is_whitespace(const std::string& s) {
    for (char c : s) {
        if (!is_space(c)) {
            return false;
        }
    }
    return true;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return prefix.size() <= s.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return suffix.size() <= s.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool starts_with(const std::string& s, char c) {
    return !s.empty() && s.front() == c;
}

bool ends_with(const std::string& s, char c) {
    return !s.empty() && s.back() == c;
}

bool contains(const std::string& s, char c) {
    return s.find(c) != std::string::npos;
}

bool contains(const std::string& s, const std::string& t) {
    // The empty-string check comes first because find returns npos for an empty needle, while
    // contains treats an empty needle as always present.
    return t.empty() || util::find(s, t, 0) != std::string::npos;
}

size_t find(const std::string& s, char c, size_t pos) {
    return s.find(c, pos);
}

size_t find(const std::string& s, const std::string& t, size_t pos) {
    // Unlike std::string::find, an empty needle or a start at or past the end gives npos. This
    // check also ends the loop in the string overload of replace once the scan reaches the end.
    if (t.empty() || t.size() > s.size() || pos >= s.size()) {
        return std::string::npos;
    }
    if (t.size() == 1) {
        return util::find(s, t[0], pos);
    }
    return s.find(t, pos);
}

std::string replace(const std::string& s, char from, char to) {
    std::string out = s;
    for (char& c : out) {
        if (c == from) {
            c = to;
        }
    }
    return out;
}

std::string replace(const std::string& s, char from, const std::string& to) {
    // A single-character replacement goes to the in-place character overload.
    if (to.size() == 1) {
        return replace(s, from, to[0]);
    }
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == from) {
            out += to;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string replace(const std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match everywhere and a longer one cannot match, so both return the
    // text unchanged.
    if (from.empty() || from.size() > s.size()) {
        return s;
    }
    if (from.size() == 1) {
        return replace(s, from[0], to);
    }
    std::string out;
    size_t pos = 0;
    // The scan resumes after each hit, so matches never overlap. Replacing "aa" with "b" in "aaa"
    // gives "ba".
    for (size_t hit = util::find(s, from, pos); hit != std::string::npos;
         hit = util::find(s, from, pos)) {
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::string remove(const std::string& s, char c) {
    // Removal is replacement with an empty string; try_parse_uuid uses it to drop hyphens.
    return replace(s, c, std::string());
}

std::string remove(const std::string& s, const std::string& t) {
    return replace(s, t, std::string());
}

// An empty string yields no parts, and a trailing separator adds no empty last part, since the
// loop ends when the offset reaches the end. For example, "a,,b," gives "a", "", "b", and with
// merging gives "a", "b". A nonzero maxCount caps the parts, the last one keeping the rest:
// "a,b,c" with 2 gives "a", "b,c".
std::vector<std::string> split(const std::string& s, char separator, size_t maxCount,
                               bool mergeSeparators) {
    std::vector<std::string> parts;
    size_t offset = 0;
    while (offset < s.size()) {
        size_t next = s.find(separator, offset);
        if ((maxCount != 0 && parts.size() == maxCount - 1) || next == std::string::npos) {
            parts.push_back(s.substr(offset));
            break;
        }
        parts.push_back(s.substr(offset, next - offset));
        offset = next + 1;
        while (mergeSeparators && offset < s.size() && s[offset] == separator) {
            ++offset;
        }
    }
    return parts;
}

std::vector<std::string> split_trim(const std::string& s, char separator, size_t maxCount,
                                    bool mergeSeparators) {
    // Trimming happens after the split, so parts made only of blanks stay as empty strings rather
    // than being dropped.
    std::vector<std::string> parts = split(s, separator, maxCount, mergeSeparators);
    for (std::string& part : parts) {
        part = trim(part);
    }
    return parts;
}

// Gives the exact joined length, since n parts take n-1 separators. For {"ab","c","def"} with ", "
// that is 2*2 + 6 = 10.
size_t joined_string_size_(const std::vector<std::string>& parts, size_t separatorLength) {
    if (parts.empty()) {
        return 0;
    }
    size_t size = separatorLength * (parts.size() - 1);
    for (const std::string& part : parts) {
        size += part.size();
    }
    return size;
}

std::string join(const std::vector<std::string>& parts) {
    return join(parts, std::string());
}

std::string join(const std::vector<std::string>& parts, char separator) {
    return join(parts, std::string(1, separator));
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    out.reserve(joined_string_size_(parts, separator.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

std::string operator*(const std::string& s, int n) {
    std::string out;
    // A count below 1 gives an empty string.
    if (n < 1) {
        return out;
    }
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

std::string operator*(int n, const std::string& s) {
    return s * n;
}

std::string lowerCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        // Cast to unsigned char because tolower is undefined for negative values other than EOF.
        // The mapping follows the current C locale.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string upperCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Decodes UTF-8 into wide characters. A lead byte that cannot start a sequence, a bad
// continuation, and an overlong, surrogate or out-of-range value each skip one byte, and decoding
// resumes at the next. A sequence cut off by the end of input ends decoding. The result is always
// true.
bool utf8_to_wcs(std::wstring& out, const char* text, size_t length) {
    out.clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        // 0xC0, 0xC1 and 0xF5 and above only ever start overlong or out-of-range forms.
        const size_t trail = lead >= 0xC2 && lead <= 0xDF   ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : 0;
        if (trail == 0) {
            ++i;
            continue;
        }
        // The smallest value each length may encode; anything below it is an overlong form, such
        // as E0 80 80 decoding to 0.
        const uint32_t smallest = trail == 1 ? 0x80 : trail == 2 ? 0x800 : 0x10000;
        // Masks the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. C3 A9
        // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        uint32_t cp = lead & (0x7F >> (trail + 1));
        size_t k = 1;
        bool malformed = false;
        // Stops early at the end of input, leaving k no greater than trail.
        for (; k <= trail && i + k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                malformed = true;
                break;
            }
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        // Skipping just the lead byte lets the following bytes be examined again. Continuation
        // bytes among them then take the trail == 0 path.
        if (malformed || (k > trail && (cp < smallest || !is_code_point(cp)))) {
            ++i;
            continue;
        }
        // A truncated final sequence is dropped, and nothing after it is read.
        if (k <= trail) {
            break;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += trail + 1;
    }
    return true;
}

bool utf8_to_wcs(std::wstring& out, const std::string& text) {
    return utf8_to_wcs(out, text.data(), text.size());
}

// Encodes each wide value on its own. Surrogate values and values above 0x10FFFF are dropped
// without failing, so the result is always true.
bool wcs_to_utf8(std::string& out, const wchar_t* text, size_t length) {
    out.clear();
    for (size_t i = 0; i < length; ++i) {
        // A negative wchar_t becomes a huge value here and is skipped with the other non-points.
        const uint32_t cp = static_cast<uint32_t>(text[i]);
        if (is_code_point(cp)) {
            append_utf8(out, cp);
        }
    }
    return true;
}

bool wcs_to_utf8(std::string& out, const std::wstring& text) {
    return wcs_to_utf8(out, text.data(), text.size());
}

// Converts with the current C locale's multibyte rules. The output is cleared first, so it is
// empty whenever false is returned: for a null text with nonzero length, or for a sequence the
// locale rejects.
bool acp_to_wcs(std::wstring& out, const char* text, size_t length) {
    out.clear();
    if (length == 0) {
        return true;
    }
    if (text == nullptr) {
        return false;
    }
    // Bounded by `length` so an unterminated buffer is never read past its end.
    const std::string source(text, strnlen(text, length));
    // With a null destination, mbstowcs only counts the wide characters needed, excluding the
    // terminator, and returns -1 for an invalid sequence.
    const size_t count = std::mbstowcs(nullptr, source.c_str(), 0);
    if (count == static_cast<size_t>(-1)) {
        return false;
    }
    // The extra slot lets mbstowcs write its terminator.
    std::vector<wchar_t> buffer(count + 1);
    std::mbstowcs(buffer.data(), source.c_str(), buffer.size());
    out.assign(buffer.data(), count);
    return true;
}

bool wcs_to_acp(std::string& out, const wchar_t* text, size_t length) {
    out.clear();
    if (length == 0) {
        return true;
    }
    if (text == nullptr) {
        return false;
    }
    const std::wstring source(text, wcsnlen(text, length));
    // Counts the bytes the locale needs, excluding the terminator; -1 means some character has no
    // multibyte form.
    const size_t count = std::wcstombs(nullptr, source.c_str(), 0);
    if (count == static_cast<size_t>(-1)) {
        return false;
    }
    std::vector<char> buffer(count + 1);
    std::wcstombs(buffer.data(), source.c_str(), buffer.size());
    out.assign(buffer.data(), count);
    return true;
}

}  // namespace vexa::system::util
