// The plain-HTTP PUT that a platform implementation hands its system-resource feature for the
// cube configuration upload: one synchronous exchange over a connection of its own, not the
// platform's client.
#pragma once

#include "vexa/robot_platforms/detail/velmaris_service_put.h"

namespace vexa::robot_platforms::detail {

// A ServicePutSender (see there).
int send_service_put(const ServicePut& put);

}  // namespace vexa::robot_platforms::detail
