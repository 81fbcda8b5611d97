// What every case file of the conformance suite shares: the controller endpoint (the host comes
// from --address=), the connection each fixture makes in SetUp, the bounded poll for a controller
// that should finish something, and the command-line scan of main.
//
// A case file (velmaris_test_<area>.cpp) defines its fixture and TEST_F cases; its SetUp calls
// connectPlatform(platform), so that a case whose connection fails ends at once with the reason.
#pragma once

#include <string>

#include "poll_test_help.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"

// The controller's host; replaced by the value of --address= before any case runs.
extern std::string platformHost;
extern const int VelmarisPlatformPort;

// The host the suite reaches without --address=.
extern const char* const kDefaultPlatformHost;

// Connects `platform` to platformHost:VelmarisPlatformPort (10000 ms), watched so that a stop
// signal closes it (stop_signal_test_help.h). A failed connection is a fatal failure of the
// running case, with the exception's text: called from SetUp, it keeps the case body from running
// on a platform without a connection.
void connectPlatform(vexa::robot_platforms::VelmarisCorePlatform& platform);

// Takes the first --address=HOST argument out of argv (writing HOST into platformHost) and shows
// the address help for each -h or --help met before it; true when it took an argument.
bool getRunIp(int argc, char** argv);
// Logs the address help, after adding a console appender to the default log manager.
void showAddressCmd();
