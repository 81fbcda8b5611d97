// What every suite of the exerciser shares: the controller endpoint (the host comes from the
// command line), the one log scope every line goes through, the indentation unit of its lines, the
// bounded poll for a controller that should finish something, and connectWatched, through which
// every suite connects so that a stop signal can close its connection.
#pragma once

#include <string>

#include "poll_test_help.h"
#include "stop_signal_test_help.h"
#include "system/util/log_scope.h"

// The controller's host; replaced by the program's argument when there is one.
extern std::string platformHost;
extern const int VelmarisPlatformPort;
// The host the exerciser reaches when its command line names none.
extern const char* const kDefaultPlatformHost;
// "velmaris_platform_tester": every line of the exerciser.
extern vexa::system::util::LogScope logger;
// Four blanks; lines pass it once or twice as their leading "%s" arguments.
extern std::string tab;
