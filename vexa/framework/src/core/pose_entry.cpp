#include "core/pose_entry.h"

namespace vexa::core {

// Senders set the flags before an entry leaves the process; zero keeps an unset entry
// deterministic.
PoseEntry::PoseEntry() : flags_(0) {}

}  // namespace vexa::core
