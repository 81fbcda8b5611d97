// Feeds arbitrary bytes to the line-protocol frame reader's pure parts: the frame splitter, as one
// buffer and as the same bytes arriving in reads of varying size, and the reply outline that is
// read before any JSON is parsed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <json/value.h>

#include "fuzz_support.h"
#include "system/util/json_text.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_frame.h"
#include "vexa/robot_platforms/detail/velmaris_reply_outline.h"

namespace {

using vexa::robot_platforms::detail::FrameSpan;
using vexa::robot_platforms::detail::FrameSplit;
using vexa::robot_platforms::detail::kFrameSeparator;
using vexa::robot_platforms::detail::kFrameSeparatorSize;

// The frames of `text` and what stays buffered, with the bytes arriving in reads whose sizes
// cycle through `reads` (one read of everything when empty), as the connection handler keeps them.
std::vector<std::string> split_in_reads(const std::string& text,
                                        const std::vector<std::size_t>& reads, std::string& rest) {
    std::vector<std::string> frames;
    std::string buffer;
    std::size_t scanned = 0;
    FrameSplit split;
    std::size_t at = 0;
    for (std::size_t i = 0; at < text.size(); ++i) {
        const std::size_t size = reads.empty() ? text.size() : reads[i % reads.size()];
        const std::size_t taken = std::min(size, text.size() - at);
        buffer.append(text, at, taken);
        at += taken;
        vexa::robot_platforms::detail::split_frames(buffer.data(), buffer.size(), scanned, split);
        for (const FrameSpan& frame : split.frames) {
            VEXA_FUZZ_CHECK(frame.offset + frame.length + kFrameSeparatorSize <= buffer.size());
            const std::string bytes = buffer.substr(frame.offset, frame.length);
            VEXA_FUZZ_CHECK(bytes.find(kFrameSeparator) == std::string::npos);
            VEXA_FUZZ_CHECK(buffer.compare(frame.offset + frame.length, kFrameSeparatorSize,
                                           kFrameSeparator) == 0);
            frames.push_back(bytes);
        }
        VEXA_FUZZ_CHECK(split.consumed <= buffer.size());
        VEXA_FUZZ_CHECK(split.scanned <= buffer.size() - split.consumed);
        buffer.erase(0, split.consumed);
        scanned = split.scanned;
    }
    rest = buffer;
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the read sizes: 1 to 8 bytes, cycling.
    std::vector<std::size_t> reads;
    if (size > 0) {
        for (unsigned i = 0; i < 1u + (data[0] & 3u); ++i) {
            reads.push_back(1u + ((data[0] >> (2 + i)) & 7u));
        }
        ++data;
        --size;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string whole;
    std::string pieces;
    const std::vector<std::string> frames = split_in_reads(text, {}, whole);
    VEXA_FUZZ_CHECK(split_in_reads(text, reads, pieces) == frames);
    VEXA_FUZZ_CHECK(pieces == whole);
    VEXA_FUZZ_CHECK(whole.find(kFrameSeparator) == std::string::npos);

    // The outline never counts fewer values than the reader builds, and a request id it reads is
    // the one the reader sees.
    const auto outline = vexa::robot_platforms::detail::outline_reply(text.data(), text.size());
    Json::Value document;
    vexa::system::util::JsonTextReader reader;
    bool parsed = false;
    try {
        parsed = reader.parse(text.data(), text.data() + text.size(), document);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) {
        return 0;
    }
    std::size_t values = 0;
    std::vector<const Json::Value*> open{&document};
    while (!open.empty()) {
        const Json::Value* value = open.back();
        open.pop_back();
        ++values;
        if (value->isArray() || value->isObject()) {
            for (const Json::Value& member : *value) {
                open.push_back(&member);
            }
        }
    }
    VEXA_FUZZ_CHECK(outline.values >= values);
    if (outline.hasRequestId && document.isObject()) {
        const Json::Value& id = document["request_id"];
        VEXA_FUZZ_CHECK(id.isUInt() && id.asUInt() == outline.requestId);
    }
    return 0;
}
