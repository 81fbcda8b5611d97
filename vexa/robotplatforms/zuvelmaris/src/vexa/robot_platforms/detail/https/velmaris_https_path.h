// Caller text that goes into a REST resource path (home-dock names, sensor topics, diagnosis
// commands) is percent-encoded, so it can never add a query or a fragment, or climb out of its
// resource; and the host part of the host text a platform was connected with, for URLs built by
// hand.
#pragma once

#include <string>

namespace vexa::robot_platforms::detail {

// The text with every byte outside the unreserved set (letters, digits, "-", ".", "_", "~")
// written as "%" and two upper-case hex digits, so that it stays one segment ("/" included).
// Throws std::invalid_argument for "", "." and "..", which no encoding can make a harmless
// segment.
std::string encoded_path_segment(const std::string& text);

// Text whose "/" makes a deeper path (topics such as "sensors/3/flatten_depth_camera_scan"):
// each "/"-separated segment encoded on its own as encoded_path_segment does, joined by "/".
// Throws std::invalid_argument when a segment is "", "." or ".." (so also for "", a leading,
// trailing or doubled "/").
std::string encoded_path_segments(const std::string& text);

// The host of a connect's host text: without an "https://" in front (in any case) and without
// the path that follows the host; a bracketed IPv6 address keeps its brackets. Anything else
// stays, for the caller to judge. Another scheme gives "": REST requests go out over https only,
// so such a text names no controller.
std::string host_part(const std::string& hostText);

}  // namespace vexa::robot_platforms::detail
