/*
 * Keeps the TCP client's logger in one source file: the worker thread names itself through it and
 * logs any exception that escapes a completion.
 */
#include "system/util/tcp_client.h"

#include "system/detail/thread_name.h"
#include "system/util/log_scope.h"

static vexa::system::util::LogScope s_logger("vexa.system.util.TcpClient");

namespace vexa::system::util::detail {

void name_tcp_client_thread() {
    system::detail::name_current_thread("TcpClient", s_logger);
}

void report_tcp_client_exception(const char* what) {
    s_logger.error_out("Exception escaped a completion of the TCP client: %s", what);
}

}  // namespace vexa::system::util::detail
