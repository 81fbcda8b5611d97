// What a transport may write to its log of the controller's JSON: the values of secret-looking
// keys masked, cut at 1 KiB so that a large map or a flood of garbage does not end up in the log
// whole. The line protocol logs its frames this way, the REST transport its bodies.
#pragma once

#include <cstddef>
#include <string>

namespace Json {
class Value;
}

namespace vexa::robot_platforms::detail {

constexpr std::size_t kMaxLoggedFrameBytes = 1024;

// Compact JSON text; the value under any key whose name contains "password", "passwd",
// "passphrase", "psk", "secret" or "token" (in any case) is written as "***".
std::string loggable_json_text(const Json::Value& value);

// The raw bytes of a frame that is not valid JSON, masked by the same key rule as far as the text
// can be read, with bytes outside printable ASCII written as \xNN; cut after maxBytes (the cut
// marked by "...").
std::string loggable_frame_text(const char* data, std::size_t size,
                                std::size_t maxBytes = kMaxLoggedFrameBytes);

}  // namespace vexa::robot_platforms::detail
