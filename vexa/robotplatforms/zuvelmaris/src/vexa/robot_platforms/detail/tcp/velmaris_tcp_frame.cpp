/*
 * Builds the bytes of request frames, either whole or as a head that is finished later with the
 * request id. Cuts received bytes into frames at CR LF CR LF, with a search that resumes across
 * reads. Maps a reply's status object to an error code.
 */
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"

#include <algorithm>
#include <cassert>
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
    // Every key must sort before "request_id", so that appending it keeps the ascending member
    // order write_request_frame produces.
    assert(requestWithoutId.isObject() && !requestWithoutId.empty() &&
           requestWithoutId.getMemberNames().back() < "request_id");
    std::string head = system::util::to_compact_utf8_json_text(requestWithoutId);
    head.pop_back();  // the closing brace
    return head;
}

// For the head {"args":null,"command":"x" and id 7 this gives
// {"args":null,"command":"x","request_id":7}, then "\n" and the separator.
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
    // Too few bytes to hold a separator: nothing is consumed, and scanned is handed back
    // unchanged.
    if (size < kFrameSeparatorSize) {
        return;
    }
    const std::size_t last = size - kFrameSeparatorSize;
    std::size_t frameStart = 0;
    std::size_t i = std::min(scanned, size);
    while (i <= last) {
        // The search stops at last, the final position where a whole separator still fits; a CR
        // after it is looked at again once more bytes arrive.
        const void* cr = std::memchr(data + i, '\r', last + 1 - i);
        if (cr == nullptr) {
            break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        // A CR that starts no separator is skipped by one byte.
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
    // Relative to frameStart, since the caller erases the consumed bytes. For example, size 9 with
    // a frame ending at 6 gives max(6, max(0, 6)) - 6 = 0.
    split.scanned = std::max(frameStart, std::max(scanned, last + 1)) - frameStart;
}

boost::system::error_code status_error_code(const Json::Value& result) {
    if (!result.isObject() || !result.isMember("code") || !result.isMember("codestr")) {
        return boost::system::error_code();
    }
    // A nonzero "code" is treated as success here.
    if (result["code"].asUInt() != 0) {
        return boost::system::error_code();
    }
    const int code = status_word_code(result["codestr"].asString());
    return code == 0 ? boost::system::error_code()
                     : boost::system::error_code(code, velmaris::error_category());
}

}  // namespace vexa::robot_platforms::detail
