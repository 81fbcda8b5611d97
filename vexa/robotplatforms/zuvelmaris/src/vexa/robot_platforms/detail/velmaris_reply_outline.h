// A reply read before it is parsed: how many JSON values a reader would build from its text, so
// that either transport can refuse a reply too costly to parse, and the top-level "request_id" by
// which the line protocol answers the request of a refused reply.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::robot_platforms::detail {

// At least as many as the JSON values a reader would build from the text (each comma and each
// opening bracket outside strings and comments starts one, and the text itself is one), and the
// top-level "request_id" when it is written as plain digits that fit 32 bits. Like the reader, it
// stops at the end of the first document.
struct ReplyOutline {
    std::size_t values = 0;
    bool hasRequestId = false;
    std::uint32_t requestId = 0;
};
ReplyOutline outline_reply(const char* data, std::size_t size);

}  // namespace vexa::robot_platforms::detail
