#include "stop_signal_test_help.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "actions/move_action.h"
#include "system/exception_base.h"

using vexa::robot_platforms::VelmarisCorePlatform;

namespace {

// Written by the signal handler, read by the watcher.
int g_stopPipe[2] = {-1, -1};

struct StopWatch {
    std::mutex mutex;
    bool stopping = false;
    // Once the program has printed its verdict, a signal changes nothing.
    bool verdictGiven = false;
    // The program's connections that may still be open.
    std::vector<VelmarisCorePlatform> connections;
};

// Never destroyed: the watcher uses it while the program's thread may be ending the process.
StopWatch& stopWatch() {
    static StopWatch* const watch = new StopWatch;
    return *watch;
}

extern "C" void onStopSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (::write(g_stopPipe[1], &byte, 1) < 0) {
        // Nothing a signal handler could do about it; a full pipe already holds a stop.
    }
    errno = saved;
}

[[noreturn]] void holdForever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

const char* signalName(int number) {
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal";
}

// Cancels what the robot is doing, over a connection of its own. An action whose start was on its
// way when the program's connections closed may become current after the first cancel, so the
// robot is asked again until it reports none (or one already cancelled).
std::string cancelCurrentAction(const std::string& host, int port) {
    try {
        const VelmarisCorePlatform platform =
            VelmarisCorePlatform::connect(host, port, static_cast<int>(kStopCancelLimit.count()));
        std::set<std::int32_t> cancelled;
        std::string ids;
        for (;;) {
            const vexa::actions::MoveAction action = platform.getCurrentAction();
            if (!action || !cancelled.insert(action.getActionId()).second) {
                break;
            }
            action.cancel();
            ids += (ids.empty() ? "" : ", ") + std::to_string(action.getActionId());
        }
        platform.disconnect();
        return ids.empty() ? "the robot had no action under way"
                           : "the robot's action " + ids + " was cancelled";
    } catch (const vexa::system::detail::ExceptionBase& error) {
        return "the robot's action could not be cancelled: " + error.toString();
    } catch (const std::exception& error) {
        return std::string("the robot's action could not be cancelled: ") + error.what();
    }
}

// The number of the first signal that arrives before the verdict, and the program's connections,
// which the stop takes over; signals after the verdict are read and dropped.
std::pair<unsigned char, std::vector<VelmarisCorePlatform>> awaitStop() {
    for (;;) {
        unsigned char number = 0;
        if (::read(g_stopPipe[0], &number, 1) != 1) {
            if (errno != EINTR) {
                holdForever();
            }
            continue;
        }
        std::lock_guard<std::mutex> lock(stopWatch().mutex);
        if (!stopWatch().verdictGiven) {
            stopWatch().stopping = true;
            return {number, std::move(stopWatch().connections)};
        }
    }
}

void watchForStop(const std::string& host, int port, const StopEnding& ending) {
    const auto [number, connections] = awaitStop();
    // Whatever the program's thread asks from now on fails: it can start no motion.
    for (const VelmarisCorePlatform& connection : connections) {
        connection.disconnect();
    }
    // Bounded: a controller that does not answer must not keep the run from ending. The task's
    // thread is left behind when it overruns; the process ends anyway.
    auto cancel = std::make_shared<std::packaged_task<std::string()>>(
        [host, port] { return cancelCurrentAction(host, port); });
    std::future<std::string> outcome = cancel->get_future();
    std::thread([cancel] { (*cancel)(); }).detach();
    const std::string what =
        outcome.wait_for(kStopCancelLimit) == std::future_status::ready
            ? outcome.get()
            : "the robot's action could not be cancelled: the controller did not answer within " +
                  std::to_string(kStopCancelLimit.count()) + " ms";
    ending(std::string("interrupted by ") + signalName(number) + ": " + what);
    std::fflush(nullptr);
    std::_Exit(128 + number);
}

}  // namespace

void watchStopSignals(const std::string& host, int port, StopEnding ending) {
    // A handler must never block: once the pipe is full, it holds signals enough.
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0 ||
        ::fcntl(g_stopPipe[1], F_SETFL, ::fcntl(g_stopPipe[1], F_GETFL) | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the pipe that watches for stop signals");
    }
    std::thread([host, port, ending = std::move(ending)] {
        watchForStop(host, port, ending);
    }).detach();
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

VelmarisCorePlatform connectWatched(const std::string& host, int port, int timeoutMs) {
    holdIfStopping();
    const VelmarisCorePlatform platform = VelmarisCorePlatform::connect(host, port, timeoutMs);
    std::vector<VelmarisCorePlatform> released;
    {
        std::lock_guard<std::mutex> lock(stopWatch().mutex);
        if (!stopWatch().stopping) {
            // Connections that only this list still holds have ended; they go (after the lock).
            std::vector<VelmarisCorePlatform>& kept = stopWatch().connections;
            for (auto it = kept.begin(); it != kept.end();) {
                if (it->getImpl().use_count() == 1) {
                    released.push_back(*it);
                    it = kept.erase(it);
                } else {
                    ++it;
                }
            }
            kept.push_back(platform);
            return platform;
        }
    }
    platform.disconnect();
    holdForever();
}

void holdIfStopping() {
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(stopWatch().mutex);
        stopping = stopWatch().stopping;
    }
    if (stopping) {
        holdForever();
    }
}

void settleVerdict() {
    {
        std::lock_guard<std::mutex> lock(stopWatch().mutex);
        if (!stopWatch().stopping) {
            stopWatch().verdictGiven = true;
            return;
        }
    }
    holdForever();
}
