// vexa_example: a short tour of the kit for integrators. Connects to the controller named on the
// command line, reads the pose, lists the maps, runs a short move to its end and adds and removes
// a virtual wall, over the line protocol (default) or the REST interface (--rest).
//     vexa_example HOST [PORT]          line protocol, port 1445 unless given
//     vexa_example --rest HOST [PORT]   REST over HTTPS, port 443 unless given
//     vexa_example --help               this usage
// Exits 0 when every step succeeded (or after the usage asked for), 1 when one failed, 2 on a
// usage error.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "actions/move_action.h"
#include "core/line.h"
#include "core/location.h"
#include "core/point.h"
#include "core/pose.h"
#include "features/location_provider/map.h"
#include "system/exception_base.h"
#include "system/util/console_log_appender.h"
#include "system/util/log_manager.h"
#include "vexa/robot_platforms/velmaris_agent_platform.h"
#include "vexa/robot_platforms/velmaris_core_platform.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace {

using vexa::robot_platforms::VelmarisAgentPlatform;
using vexa::robot_platforms::VelmarisCorePlatform;

// Every platform call waits at most 30 s for its answer; a move runs as long as the robot needs,
// so the tour polls its status with a limit of its own rather than waiting without one.
constexpr std::chrono::seconds kMoveLimit(60);
constexpr std::chrono::milliseconds kPollInterval(100);
// An id the tour's wall keeps while it stands, so that it can be found and removed again.
constexpr std::int32_t kWallId = 4242;

void print_usage(std::ostream& out) {
    out << "usage: vexa_example [--rest] HOST [PORT]\n"
           "  Connects to the controller at HOST (line protocol on PORT, default 1445; with\n"
           "  --rest the REST interface over HTTPS, default port 443), reads the pose, lists\n"
           "  the maps, runs a short move and adds and removes a virtual wall.\n"
           "  HTTPS: VEXA_HTTPS_CA_FILE names the CA bundle that signs the controller's\n"
           "  certificate.\n";
}

const char* map_type_name(vexa::features::location_provider::MapType type) {
    switch (type) {
        case vexa::features::location_provider::MapTypeBitmap8Bit:
            return "bitmap";
        case vexa::features::location_provider::MapTypePoints:
            return "points";
        case vexa::features::location_provider::MapTypeImageFeatures:
            return "image features";
        case vexa::features::location_provider::MapTypeRectangleAreas:
            return "rectangle areas";
    }
    return "unknown";
}

bool has_wall(const std::vector<vexa::core::Line>& walls, std::int32_t id) {
    for (const vexa::core::Line& wall : walls) {
        if (wall.id() == id) {
            return true;
        }
    }
    return false;
}

// The steps are the same calls on both platforms.
template <typename Platform>
bool tour(const Platform& platform) {
    const vexa::core::Pose pose = platform.getPose();
    std::cout << "pose: x " << pose.x() << " m, y " << pose.y() << " m, yaw " << pose.yaw()
              << " rad" << std::endl;

    const std::vector<vexa::features::location_provider::MapType> maps =
        platform.getAvailableMaps();
    std::cout << "maps: " << maps.size() << std::endl;
    for (const vexa::features::location_provider::MapType type : maps) {
        std::cout << "  " << map_type_name(type) << std::endl;
    }

    const vexa::core::Location target(pose.x() + 0.5, pose.y());
    std::cout << "moving to x " << target.x() << " m, y " << target.y() << " m" << std::endl;
    const vexa::actions::MoveAction move = platform.moveTo(target, false);
    if (!move) {
        std::cout << "the controller started no move" << std::endl;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kMoveLimit;
    vexa::core::ActionStatus status = move.getStatus();
    while (status == vexa::core::ActionStatusWaitingForStart ||
           status == vexa::core::ActionStatusRunning || status == vexa::core::ActionStatusPaused) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cout << "the move did not end within " << kMoveLimit.count() << " s; cancelling it"
                      << std::endl;
            move.cancel();
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
        status = move.getStatus();
    }
    if (status != vexa::core::ActionStatusFinished) {
        std::cout << "the move ended with status " << status << ": " << move.getReason()
                  << std::endl;
        return false;
    }
    std::cout << "move finished" << std::endl;

    const vexa::core::Line wall(
        vexa::core::Point(static_cast<float>(pose.x()) + 2.0f, static_cast<float>(pose.y()) - 1.0f),
        vexa::core::Point(static_cast<float>(pose.x()) + 2.0f, static_cast<float>(pose.y()) + 1.0f),
        kWallId);
    if (!platform.addWall(wall) || !has_wall(platform.getWalls(), kWallId)) {
        std::cout << "the virtual wall was not added" << std::endl;
        return false;
    }
    std::cout << "virtual wall " << kWallId << " added" << std::endl;
    if (!platform.clearWallById(static_cast<std::uint32_t>(kWallId)) ||
        has_wall(platform.getWalls(), kWallId)) {
        std::cout << "the virtual wall was not removed" << std::endl;
        return false;
    }
    std::cout << "virtual wall " << kWallId << " removed" << std::endl;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "-h" || argument == "--help") {
            print_usage(std::cout);
            return 0;
        }
    }
    bool rest = false;
    if (!arguments.empty() && arguments.front() == "--rest") {
        rest = true;
        arguments.erase(arguments.begin());
    }
    if (arguments.empty() || arguments.size() > 2 || arguments.front().empty() ||
        arguments.front().rfind('-', 0) == 0) {
        print_usage(std::cerr);
        return 2;
    }
    const std::string host = arguments[0];
    int port = rest ? 443 : 1445;
    if (arguments.size() == 2) {
        char* end = nullptr;
        const long value = std::strtol(arguments[1].c_str(), &end, 10);
        if (arguments[1].empty() || *end != '\0' || value < 1 || value > 65535) {
            std::cerr << "vexa_example: not a port: " << arguments[1] << std::endl;
            return 2;
        }
        port = static_cast<int>(value);
    }

    // The kit logs through its default log manager; without an appender nothing is shown.
    // Warnings and errors to the console are enough here.
    vexa::system::util::LogManager::defaultManager()->addAppender(
        boost::make_shared<vexa::system::util::ConsoleLogAppender>(vexa::system::util::warn));

    const std::string where = host + ":" + std::to_string(port);
    std::cout << "connecting to " << where << " over "
              << (rest ? "REST (HTTPS)" : "the line protocol") << std::endl;
    try {
        bool passed = false;
        if (rest) {
            // Connecting over REST sends nothing: the first call is the first request.
            const VelmarisAgentPlatform platform = VelmarisAgentPlatform::connect(host, port);
            passed = tour(platform);
            platform.disconnect();
        } else {
            const VelmarisCorePlatform platform = VelmarisCorePlatform::connect(host, port, 5000);
            passed = tour(platform);
            platform.disconnect();
        }
        std::cout << (passed ? "done" : "FAILED") << std::endl;
        return passed ? 0 : 1;
    } catch (const vexa::robot_platforms::ConnectionFailException& error) {
        std::cerr << "vexa_example: cannot reach the controller at " << where << ": "
                  << error.what() << std::endl;
    } catch (const vexa::robot_platforms::ConnectionTimeOutException& error) {
        std::cerr << "vexa_example: no answer from the controller at " << where << ": "
                  << error.what() << std::endl;
    } catch (const vexa::system::detail::ExceptionBase& error) {
        std::cerr << "vexa_example: the controller at " << where
                  << " failed a call: " << error.what() << std::endl;
    }
    return 1;
}
