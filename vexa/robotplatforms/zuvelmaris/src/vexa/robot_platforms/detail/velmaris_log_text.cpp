/*
 * Turns the controller's JSON into log text with secret values masked and the length bounded. A
 * parsed value goes through append_json, which writes compact JSON and puts "***" in place of the
 * value of any key that is_secret_key matches. Raw frame bytes go through loggable_frame_text,
 * which copies them byte by byte and uses skip_string, skip_blanks and skip_value to find a quoted
 * key followed by a colon and drop its value. Both builders stop adding once the text passes the
 * limit and then call cut, so a result is at most the limit plus the three-byte cut mark.
 */
#include "vexa/robot_platforms/detail/velmaris_log_text.h"

#include <cctype>
#include <cstdio>

#include <json/value.h>

#include "system/util/json_text.h"

namespace vexa::robot_platforms::detail {
namespace {

// Each word is matched as a substring of the lowered key, so "Wifi_PSK" and "accessToken" both
// count, and so does a key such as "tokenizer".
const char* const kSecretWords[] = {"password", "passwd", "passphrase", "psk", "secret", "token"};
// Written with its quotes, so a masked value is always a JSON string, whatever type it replaced,
// objects and arrays included.
const char kMaskedValue[] = "\"***\"";
const char kCutMark[] = "...";

// Lower-cases a copy of the key with std::tolower, then looks for each word anywhere in it.
bool is_secret_key(const char* begin, const char* end) {
    std::string key(begin, end);
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* word : kSecretWords) {
        if (key.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void append_byte(std::string& out, unsigned char c) {
    // Keeps printable ASCII, 0x20 through 0x7e. Any other byte, such as a line feed 0x0a, becomes
    // the four characters \x0a, which fill the five-byte buffer together with the terminator.
    if (c >= 0x20 && c < 0x7f) {
        out += static_cast<char>(c);
        return;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
    out += escaped;
}

// Escapes only the quote, the backslash and control bytes. Bytes of 0x80 and above pass through
// unchanged, so UTF-8 text in a parsed value stays readable.
void append_quoted(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            append_byte(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    out += '"';
}

// Stops early once the text is longer than the cut, so a huge value costs only what is shown.
void append_json(std::string& out, const Json::Value& value) {
    // The limit is checked here and before each element or member, but closing brackets are still
    // written, so the text can run past the limit until cut trims it.
    if (out.size() > kMaxLoggedFrameBytes) {
        return;
    }
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            break;
        case Json::intValue:
            out += std::to_string(value.asLargestInt());
            break;
        case Json::uintValue:
            out += std::to_string(value.asLargestUInt());
            break;
        case Json::realValue:
            out += system::util::json_real_text(value.asDouble());
            break;
        case Json::stringValue:
            append_quoted(out, value.asString());
            break;
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            break;
        case Json::arrayValue: {
            out += '[';
            for (Json::ArrayIndex i = 0; i < value.size() && out.size() <= kMaxLoggedFrameBytes;
                 ++i) {
                if (i != 0) {
                    out += ',';
                }
                append_json(out, value[i]);
            }
            out += ']';
            break;
        }
        case Json::objectValue: {
            out += '{';
            bool first = true;
            for (Json::Value::const_iterator it = value.begin();
                 it != value.end() && out.size() <= kMaxLoggedFrameBytes; ++it) {
                if (!first) {
                    out += ',';
                }
                first = false;
                const std::string name = it.name();
                append_quoted(out, name);
                out += ':';
                // The key name itself is still logged; only its value, of any type, is replaced.
                if (is_secret_key(name.data(), name.data() + name.size())) {
                    out += kMaskedValue;
                } else {
                    append_json(out, *it);
                }
            }
            out += '}';
            break;
        }
    }
}

// Index just past the string whose opening quote is at `i` (or the end of the data).
std::size_t skip_string(const char* data, std::size_t size, std::size_t i) {
    // A backslash skips the byte after it, so an escaped quote does not end the string. With no
    // closing quote, the whole rest of the data counts as the string.
    for (++i; i < size; ++i) {
        if (data[i] == '\\') {
            ++i;
        } else if (data[i] == '"') {
            return i + 1;
        }
    }
    return size;
}

// Index just past the value that starts at `i`: a string, a bracketed value, or a bare word.
std::size_t skip_value(const char* data, std::size_t size, std::size_t i) {
    if (i >= size) {
        return size;
    }
    if (data[i] == '"') {
        return skip_string(data, size, i);
    }
    // Braces and brackets share one depth counter and are not matched by kind. Strings are
    // skipped, so brackets inside text do not count. An unbalanced value runs to the end of the
    // data.
    if (data[i] == '{' || data[i] == '[') {
        int depth = 0;
        while (i < size) {
            const char c = data[i];
            if (c == '"') {
                i = skip_string(data, size, i);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    return i + 1;
                }
            }
            ++i;
        }
        return size;
    }
    // A bare word, such as a number, true or null, ends at the first comma, closing bracket or
    // blank.
    while (i < size && data[i] != ',' && data[i] != '}' && data[i] != ']' &&
           !std::isspace(static_cast<unsigned char>(data[i]))) {
        ++i;
    }
    return i;
}

std::size_t skip_blanks(const char* data, std::size_t size, std::size_t i) {
    while (i < size && std::isspace(static_cast<unsigned char>(data[i]))) {
        ++i;
    }
    return i;
}

// The mark is added after the limit, so a cut text is maxBytes plus three bytes long.
void cut(std::string& text, std::size_t maxBytes) {
    if (text.size() > maxBytes) {
        text.resize(maxBytes);
        text += kCutMark;
    }
}

}  // namespace

std::string loggable_json_text(const Json::Value& value) {
    std::string text;
    append_json(text, value);
    cut(text, kMaxLoggedFrameBytes);
    return text;
}

// Example: {"psk": "x1"} gives {"psk":"***"}. The key is copied with its quotes, the blanks around
// the colon and the value "x1" are skipped, and the closing brace is copied as an ordinary byte.
std::string loggable_frame_text(const char* data, std::size_t size, std::size_t maxBytes) {
    std::string text;
    std::size_t i = 0;
    while (i < size && text.size() <= maxBytes) {
        if (data[i] != '"') {
            append_byte(text, static_cast<unsigned char>(data[i]));
            ++i;
            continue;
        }
        // Strings are copied whole, escape bytes included, so a quote inside a value never starts
        // a key.
        const std::size_t end = skip_string(data, size, i);
        for (std::size_t k = i; k < end; ++k) {
            append_byte(text, static_cast<unsigned char>(data[k]));
        }
        const std::size_t colon = skip_blanks(data, size, end);
        // The key is the raw text between the quotes, with escapes left undecoded. It counts only
        // when a colon follows after optional blanks. Otherwise the string stays as copied, and
        // the scan goes on from the next byte.
        const bool closed = end - i >= 2 && data[end - 1] == '"';
        if (closed && colon < size && data[colon] == ':' &&
            is_secret_key(data + i + 1, data + end - 1)) {
            text += ':';
            text += kMaskedValue;
            // When nothing follows the colon, skip_value returns the size and the loop ends.
            i = skip_value(data, size, skip_blanks(data, size, colon + 1));
        } else {
            i = end;
        }
    }
    cut(text, maxBytes);
    return text;
}

}  // namespace vexa::robot_platforms::detail
