#include "system/util/tcp_client.h"

#include <pthread.h>

#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.util.TcpClient");

namespace vexa::system::util::detail {

// Named here directly: system/this_thread sits in the layer above the utilities, and the name fits
// the system's 15-byte limit.
void name_tcp_client_thread() {
    const int error = ::pthread_setname_np(::pthread_self(), "TcpClient");
    if (error != 0) {
        s_logger.warn_out("Failed to set thread name to TcpClient, error %08x",
                          static_cast<unsigned int>(error));
    }
}

void report_tcp_client_exception(const char* what) {
    s_logger.error_out("Exception escaped a completion of the TCP client: %s", what);
}

}  // namespace vexa::system::util::detail
