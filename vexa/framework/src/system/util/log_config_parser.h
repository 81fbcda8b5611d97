// Configuration forms of the logging document. Levels are their names ("debug" ... "fatal");
// absent keys take the defaults of log_config.h, except "filename" and "topic", which are
// required. An object without members is a valid document: console at info, nothing else.
#pragma once

#include <vector>

#include "system/config/config_parser.h"
#include "system/util/log_config.h"
#include "system/util/log_level.h"

namespace vexa::system::config {

// Parsing refuses anything but the five names without a report of its own; generating a level
// outside them throws std::invalid_argument "invalid log level".
VEXA_DECLARE_CONFIG_PARSER(util::LogLevel);
VEXA_DECLARE_CONFIG_PARSER(util::LogAppenderConfig);
VEXA_DECLARE_CONFIG_PARSER(util::FileLogAppenderConfig);
VEXA_DECLARE_CONFIG_PARSER(util::DiagnosisPublisherLogAppenderConfig);
// Null or an array; the first refused entry ends the parse, the entries before it kept.
VEXA_DECLARE_CONFIG_PARSER(std::vector<util::FileLogAppenderConfig>);
VEXA_DECLARE_CONFIG_PARSER(std::vector<util::DiagnosisPublisherLogAppenderConfig>);
VEXA_DECLARE_CONFIG_PARSER(util::LogConfig);

}  // namespace vexa::system::config
