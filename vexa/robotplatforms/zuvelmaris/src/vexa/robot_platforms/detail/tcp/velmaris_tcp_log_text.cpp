/*
 * Names the log source of the connection and tells whether its debug records would be kept.
 */
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_log_text.h"

#include <string>

#include "system/util/log_manager.h"

namespace vexa::robot_platforms::detail {

const char kVelmarisTcpConnectionLogSource[] = "vexa.robot_platforms.detail.VelmarisTcpConnection";

bool is_frame_debug_wanted() {
    static const std::string source(kVelmarisTcpConnectionLogSource);
    const boost::shared_ptr<system::util::LogManager> manager =
        system::util::LogManager::defaultManager();
    // Without a default log manager nothing is logged; otherwise either an explicit include of the
    // source or debug not being excluded is enough.
    return manager &&
           (manager->isIncluded(source) || !manager->isExcluded(source, system::util::debug));
}

}  // namespace vexa::robot_platforms::detail
