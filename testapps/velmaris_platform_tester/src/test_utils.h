// What every suite of the exerciser shares: the controller endpoint (the host comes from the
// command line), the one log scope every line goes through, the indentation unit of its lines, and
// the bounded poll for a controller that should finish something.
#pragma once

#include <string>

#include "poll_test_help.h"
#include "system/util/log_scope.h"

// The controller's host; replaced by the program's argument when there is one.
extern std::string platformHost;
extern const int VelmarisPlatformPort;
// "velmaris_platform_tester": every line of the exerciser.
extern vexa::system::util::LogScope logger;
// Four blanks; lines pass it once or twice as their leading "%s" arguments.
extern std::string tab;
