// What the REST transport may write to its log about an exchange: never a body or a header line
// whole. Each text is at most 256 bytes, bytes outside printable ASCII written as \xNN; the values
// of the "Authorization" and "Cookie" headers (and of their proxy and reply forms) are masked, and
// so are the values of secret-looking JSON keys in a body.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexa::robot_platforms::detail {

constexpr std::size_t kMaxLoggedHttpsBytes = 256;

// One header line "Name: value"; names compare without regard to case.
std::string loggable_header_line(const std::string& line);

// A request or reply body.
std::string loggable_body_text(const std::vector<unsigned char>& body);

// A reply for a warning: its status line, a line feed, then its body, within one text's bound.
std::string loggable_response_text(const std::string& status,
                                   const std::vector<unsigned char>& body);

}  // namespace vexa::robot_platforms::detail
