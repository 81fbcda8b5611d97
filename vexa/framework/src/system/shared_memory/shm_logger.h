// The one logger of all shared-memory code: the segment, its heartbeat, the topic table, topics
// and subscriptions.
#pragma once

#include "system/util/log_scope.h"

namespace vexa::system::shared_memory {

extern util::LogScope shmLogger;

}  // namespace vexa::system::shared_memory
