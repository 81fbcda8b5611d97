// How both platform programs end on SIGINT or SIGTERM without leaving the robot moving. The signal
// handler only writes the signal's number to a pipe. A watcher thread reads it, closes every
// connection the program made through connectWatched (so that the run starts nothing more),
// cancels the robot's current action over a connection of its own, hands the outcome to the
// program's ending, which prints the verdict, and ends the process with status 128 + the signal's
// number, all within about a second. Meanwhile the program's own thread goes on failing until it
// connects again or ends its run, where it is held (holdIfStopping) so that only the watcher ends.
// Once the program settles its verdict (settleVerdict), the verdict stands: a later signal prints
// nothing, connects nowhere and leaves the exit status alone.
//
//     watchStopSignals(platformHost, VelmarisPlatformPort, [](const std::string& reason) {
//         ... print the verdict with `reason` ...
//     });
//     platform = connectWatched(platformHost, VelmarisPlatformPort, 10000);
//     ...
//     settleVerdict();  // before the program prints a verdict of its own
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "vexa/robot_platforms/velmaris_core_platform.h"

// How long the watcher tries to cancel the robot's action before it ends the run anyway.
constexpr std::chrono::milliseconds kStopCancelLimit(1000);

// Prints the verdict of an interrupted run: `reason` names the signal and what became of the
// robot's action. Runs on the watcher thread while the program's thread may still run; the
// process ends when it returns, without running destructors, so it flushes what it printed.
using StopEnding = std::function<void(const std::string& reason)>;

// Installs the handlers of SIGINT and SIGTERM and starts the watcher; `host` and `port` name the
// controller to stop. Call once, before the first connection.
void watchStopSignals(const std::string& host, int port, StopEnding ending);

// VelmarisCorePlatform::connect, with the connection kept to be closed on a stop. Once a stop has
// begun it does not return: it closes what it connected and holds the thread (holdIfStopping).
vexa::robot_platforms::VelmarisCorePlatform connectWatched(const std::string& host, int port,
                                                           int timeoutMs);

// Holds the calling thread for good once a stop has begun (the watcher ends the process);
// returns at once otherwise.
void holdIfStopping();

// Before the program prints its verdict: holds the calling thread for good when a stop has begun
// (the watcher's verdict stands then); otherwise every later signal is ignored, so that the
// verdict about to be printed and the program's exit status stand.
void settleVerdict();
