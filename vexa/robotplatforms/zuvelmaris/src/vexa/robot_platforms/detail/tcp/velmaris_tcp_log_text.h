// What the line-protocol connection may write to its log about a frame: the masked, cut texts of
// the shared log text rules, built only when a debug record of the connection would be kept.
#pragma once

#include "vexa/robot_platforms/detail/velmaris_log_text.h"

namespace vexa::robot_platforms::detail {

// The connection and its frame reader log under this one name.
extern const char kVelmarisTcpConnectionLogSource[];

// True when a debug record of the connection would be kept, so the text of every frame is built
// only when someone reads it.
bool is_frame_debug_wanted();

}  // namespace vexa::robot_platforms::detail
