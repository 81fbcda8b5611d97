// The bytes of the line protocol: a request frame is the compact JSON object, a line feed and the
// separator CR LF CR LF; a reply's "result" may be a status object that selects the exchange's
// error code. Replies are cut into frames here, before any JSON is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/system/error_code.hpp>

namespace Json {
class Value;
}

namespace vexa::robot_platforms::detail {

constexpr char kFrameSeparator[] = "\r\n\r\n";
constexpr std::size_t kFrameSeparatorSize = 4;

// Members in ascending key order, no blanks, bytes of 0x80 and above copied unchanged (UTF-8 text
// travels as it is), then "\n" and the separator.
std::string write_request_frame(const Json::Value& request);

// The same bytes in two steps, so that a sender can write the JSON before it knows the request's
// id: the head is the frame of the object without "request_id", cut before its closing brace;
// "request_id" sorts after every other member ("args", "command"), so finishing appends it where
// the whole object's frame has it.
std::string write_request_frame_head(const Json::Value& requestWithoutId);
std::string finish_request_frame(std::string head, std::uint32_t requestId);

// One frame of a byte buffer, its separator excluded.
struct FrameSpan {
    std::size_t offset;
    std::size_t length;
};

// The complete frames at the start of a buffer, in order. `consumed` counts the bytes up to the end
// of the last separator; positions from `consumed + scanned` on have not been looked at, so a
// reply spread over many reads is scanned once rather than from its start on every read.
struct FrameSplit {
    std::vector<FrameSpan> frames;
    std::size_t consumed = 0;
    std::size_t scanned = 0;
};

// Cuts [data, data + size) at every separator. `scanned` is what the previous split of the same
// unconsumed bytes returned (0 for new bytes): positions before it are known to start no
// separator. Fills `split`, reusing its storage.
void split_frames(const char* data, std::size_t size, std::size_t scanned, FrameSplit& split);

// The error code of a reply's "result": an object with both "code" and "codestr" whose "code" is 0
// maps its "codestr" ("done" 0, "unauthorized" 4, ..., any other text -1, in the platform
// category); every other value is success. Throws Json::LogicError when "code" is no unsigned
// integer or "codestr" no scalar.
boost::system::error_code status_error_code(const Json::Value& result);

}  // namespace vexa::robot_platforms::detail
