// Text helpers shared by the whole kit: numbers to text and back, trimming, searching, replacing,
// splitting and joining, hexadecimal and uuid text, and UTF-8 / wide / locale conversions.
// Strings are byte strings; character classes and case are the C library's, byte by byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexa::system::util {

std::string to_string(int value);
std::string to_string(long value);
std::string to_string(unsigned int value);
std::string to_string(unsigned long value);
std::string to_string(double value);
std::string to_string(float value);

// True exactly when the parse consumed the whole text, so "" is 0 and true, a leading blank is
// accepted and a trailing one is not. Out-of-range numbers saturate instead of failing.
bool try_parse(const std::string& text, long long& value, int base);
// Stores the low 32 bits of the 64-bit parse with no range check: existing callers rely on the
// wrap. Written only on success.
bool try_parse(const std::string& text, int& value, int base);
bool try_parse(const std::string& text, long& value, int base);  // written only on success
bool try_parse(const std::string& text, unsigned long& value, int base);
bool try_parse(const std::string& text, float& value);
bool try_parse(const std::string& text, double& value);

std::string to_hex_string(const unsigned char* data, size_t length, bool upper);
std::string stringToHexString(const std::string& bytes);
// Empty on an odd length or a character that is not a hexadecimal digit.
std::string hexStringToString(const std::string& hex);
std::string to_uuid_string(const unsigned char* bytes16, bool upper);
// Dashes may stand anywhere; on a bad pair the bytes before it are already written.
bool try_parse_uuid(const std::string& text, std::vector<unsigned char>& bytes);

std::string trim_left(const std::string& s);
std::string trim_right(const std::string& s);
std::string trim(const std::string& s);
bool is_whitespace(const std::string& s);

bool starts_with(const std::string& s, const std::string& prefix);
bool ends_with(const std::string& s, const std::string& suffix);
bool starts_with(const std::string& s, char c);
bool ends_with(const std::string& s, char c);
bool contains(const std::string& s, char c);
// An empty pattern is contained, although find() reports npos for it.
bool contains(const std::string& s, const std::string& t);
size_t find(const std::string& s, char c, size_t pos);
size_t find(const std::string& s, const std::string& t, size_t pos);

std::string replace(const std::string& s, char from, char to);
std::string replace(const std::string& s, char from, const std::string& to);
// Left to right, non-overlapping; an empty `from` leaves s unchanged.
std::string replace(const std::string& s, const std::string& from, const std::string& to);
std::string remove(const std::string& s, char c);
std::string remove(const std::string& s, const std::string& t);

// maxCount 0 means no limit; otherwise the last element holds the unsplit rest. A separator at
// the very end adds no empty last element.
std::vector<std::string> split(const std::string& s, char separator, size_t maxCount,
                               bool mergeSeparators);
std::vector<std::string> split_trim(const std::string& s, char separator, size_t maxCount,
                                    bool mergeSeparators);
size_t joined_string_size_(const std::vector<std::string>& parts, size_t separatorLength);
std::string join(const std::vector<std::string>& parts);
std::string join(const std::vector<std::string>& parts, char separator);
std::string join(const std::vector<std::string>& parts, const std::string& separator);

std::string operator*(const std::string& s, int n);
std::string operator*(int n, const std::string& s);

std::string lowerCase(const std::string& s);
std::string upperCase(const std::string& s);

// Malformed UTF-8 bytes are skipped one at a time; a sequence cut off by the end of the input
// ends the output. Always true.
bool utf8_to_wcs(std::wstring& out, const char* text, size_t length);
bool utf8_to_wcs(std::wstring& out, const std::string& text);
bool wcs_to_utf8(std::string& out, const wchar_t* text, size_t length);
bool wcs_to_utf8(std::string& out, const std::wstring& text);
// In the current C locale's multibyte encoding. Reads at most `length` units and stops at a
// terminating zero before that; a null text or a conversion error gives "" and false.
bool acp_to_wcs(std::wstring& out, const char* text, size_t length);
bool wcs_to_acp(std::string& out, const wchar_t* text, size_t length);

}  // namespace vexa::system::util
