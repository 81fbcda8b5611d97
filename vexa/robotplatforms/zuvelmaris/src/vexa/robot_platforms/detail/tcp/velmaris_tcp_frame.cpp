#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>

#include <json/value.h>

#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/velmaris_error_table.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::detail {
// The controller reads the text byte for byte, UTF-8 unescaped.
std::string write_request_frame(const Json::Value& request) {
    std::string frame = system::util::to_compact_utf8_json_text(request);
    frame += '\n';
    frame.append(kFrameSeparator, kFrameSeparatorSize);
    return frame;
}

std::string write_request_frame_head(const Json::Value& requestWithoutId) {
    assert(requestWithoutId.isObject() && !requestWithoutId.empty() &&
           requestWithoutId.getMemberNames().back() < "request_id");
    std::string head = system::util::to_compact_utf8_json_text(requestWithoutId);
    head.pop_back();  // the closing brace
    return head;
}

std::string finish_request_frame(std::string head, std::uint32_t requestId) {
    head += ",\"request_id\":";
    head += std::to_string(requestId);
    head += "}\n";
    head.append(kFrameSeparator, kFrameSeparatorSize);
    return head;
}

void split_frames(const char* data, std::size_t size, std::size_t scanned, FrameSplit& split) {
    split.frames.clear();
    split.consumed = 0;
    split.scanned = scanned;
    if (size < kFrameSeparatorSize) {
        return;
    }
    const std::size_t last = size - kFrameSeparatorSize;
    std::size_t frameStart = 0;
    std::size_t i = std::min(scanned, size);
    while (i <= last) {
        const void* cr = std::memchr(data + i, '\r', last + 1 - i);
        if (cr == nullptr) {
            break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        if (std::memcmp(data + i, kFrameSeparator, kFrameSeparatorSize) != 0) {
            ++i;
            continue;
        }
        split.frames.push_back(FrameSpan{frameStart, i - frameStart});
        i += kFrameSeparatorSize;
        frameStart = i;
    }
    // Every position up to the last three bytes has been looked at.
    split.consumed = frameStart;
    split.scanned = std::max(frameStart, std::max(scanned, last + 1)) - frameStart;
}

ReplyOutline outline_reply(const char* data, std::size_t size) {
    static const char kRequestIdKey[] = "\"request_id\"";
    const std::size_t keySize = sizeof(kRequestIdKey) - 1;
    ReplyOutline outline;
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
            for (; at < size && data[at] >= '0' && data[at] <= '9' && id <= UINT32_MAX; ++at) {
                id = id * 10 + static_cast<std::uint64_t>(data[at] - '0');
                ++digits;
            }
            const bool plain = at == size || data[at] == ',' || data[at] == '}' ||
                               std::isspace(static_cast<unsigned char>(data[at]));
            outline.hasRequestId = digits != 0 && id <= UINT32_MAX && plain;
            outline.requestId = outline.hasRequestId ? static_cast<std::uint32_t>(id) : 0;
        } else if (c == '/' && i + 1 < size && (data[i + 1] == '*' || data[i + 1] == '/')) {
            // Comments, which the reader skips: their quotes and commas start nothing.
            if (data[i + 1] == '*') {
                const char* close =
                    static_cast<const char*>(memmem(data + i + 2, size - i - 2, "*/", 2));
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
            if (--depth == 0) {
                break;  // the reader takes the first document and ignores what follows
            }
        } else if (c == ',') {
            ++outline.values;
        }
    }
    return outline;
}

boost::system::error_code status_error_code(const Json::Value& result) {
    if (!result.isObject() || !result.isMember("code") || !result.isMember("codestr")) {
        return boost::system::error_code();
    }
    if (result["code"].asUInt() != 0) {
        return boost::system::error_code();
    }
    const int code = status_word_code(result["codestr"].asString());
    return code == 0 ? boost::system::error_code()
                     : boost::system::error_code(code, velmaris::error_category());
}

}  // namespace vexa::robot_platforms::detail
