// A synchronous PUT to one of the controller's plain-HTTP services beside its client interface
// (the cube configuration service). A feature that needs one is handed the sender by the platform
// implementation that builds it, so the feature names no transport.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/function.hpp>

namespace vexa::robot_platforms::detail {

struct ServicePut {
    // The host text the platform was connected with; the sender takes the host out of it.
    std::string hostText;
    int port = 0;
    std::string resource;
    std::vector<unsigned char> body;
    // The whole exchange, connecting included.
    unsigned long timeoutMs = 0;
    // Of the answer's body, at most this much is read.
    std::size_t replyBytesKept = 0;
};

// Sends the PUT on the calling thread, with no header of its own and no redirect followed; returns
// the answer's status code, or -1 when no answer came or the host text names no host that may go
// into a URL (nothing is sent then).
typedef boost::function<int(const ServicePut& put)> ServicePutSender;

}  // namespace vexa::robot_platforms::detail
