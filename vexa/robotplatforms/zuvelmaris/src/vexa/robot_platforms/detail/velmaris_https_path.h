// Caller text that becomes one segment of a REST resource path (home-dock names, sensor topics,
// diagnosis commands) is percent-encoded, so it can never add a segment, a query or a fragment.
#pragma once

#include <string>

namespace vexa::robot_platforms::detail {

// The text with every byte outside the unreserved set (letters, digits, "-", ".", "_", "~")
// written as "%" and two upper-case hex digits. Throws std::invalid_argument for "", "." and
// "..", which no encoding can make a harmless segment.
std::string encoded_path_segment(const std::string& text);

}  // namespace vexa::robot_platforms::detail
