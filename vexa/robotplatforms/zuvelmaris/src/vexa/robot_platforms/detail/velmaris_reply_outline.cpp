/*
 * Scans a reply's text once, without parsing it, to count the values a JSON reader would build and
 * to pick out the top-level request id. It tracks bracket depth, skips strings and comments, and
 * stops at the close of the first document, as the reader does.
 */
#include "vexa/robot_platforms/detail/velmaris_reply_outline.h"

#include <cctype>
#include <cstring>

namespace vexa::robot_platforms::detail {

ReplyOutline outline_reply(const char* data, std::size_t size) {
    static const char kRequestIdKey[] = "\"request_id\"";
    const std::size_t keySize = sizeof(kRequestIdKey) - 1;
    ReplyOutline outline;
    // Starts at one for the document itself; each opening bracket and each comma then adds one.
    outline.values = 1;
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            const std::size_t start = i;
            for (++i; i < size && data[i] != '"'; ++i) {
                if (data[i] == '\\') {
                    ++i;
                }
            }
            // Only the exact quoted key "request_id" at depth 1 counts. In {"a":{"request_id":7}}
            // the key sits at depth 2 and is ignored, and a string left open at the end of the
            // data is ignored too.
            if (i >= size || depth != 1 || i - start + 1 != keySize ||
                std::memcmp(data + start, kRequestIdKey, keySize) != 0) {
                continue;
            }
            std::size_t at = i + 1;
            while (at < size && std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            }
            if (at >= size || data[at] != ':') {
                continue;
            }
            ++at;
            while (at < size && std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            }
            std::uint64_t id = 0;
            std::size_t digits = 0;
            // Stops reading digits once the id passes 32 bits. For example, "4294967296" reaches a
            // value one above UINT32_MAX after ten digits, so the id is refused. A quoted or
            // negative id reads no digits and is refused as well.
            for (; at < size && data[at] >= '0' && data[at] <= '9' && id <= UINT32_MAX; ++at) {
                id = id * 10 + static_cast<std::uint64_t>(data[at] - '0');
                ++digits;
            }
            const bool plain = at == size || data[at] == ',' || data[at] == '}' ||
                               std::isspace(static_cast<unsigned char>(data[at]));
            // Each match overwrites the last, so with duplicate keys the last one decides.
            outline.hasRequestId = digits != 0 && id <= UINT32_MAX && plain;
            outline.requestId = outline.hasRequestId ? static_cast<std::uint32_t>(id) : 0;
        } else if (c == '/' && i + 1 < size && (data[i + 1] == '*' || data[i + 1] == '/')) {
            // Comments, which the reader skips: their quotes and commas start nothing.
            if (data[i + 1] == '*') {
                const char* close =
                    static_cast<const char*>(memmem(data + i + 2, size - i - 2, "*/", 2));
                // Leaves the index on the closing slash, which the loop's increment then steps
                // past. An unclosed comment swallows the rest of the text.
                i = close == nullptr ? size : static_cast<std::size_t>(close - data) + 1;
            } else {
                while (i < size && data[i] != '\n' && data[i] != '\r') {
                    ++i;
                }
            }
        } else if (c == '{' || c == '[') {
            ++outline.values;
            ++depth;
        } else if (c == '}' || c == ']') {
            // Ends the scan at the bracket that closes the first top-level value.
            if (--depth == 0) {
                break;  // the reader takes the first document and ignores what follows
            }
        } else if (c == ',') {
            ++outline.values;
        }
    }
    return outline;
}

}  // namespace vexa::robot_platforms::detail
