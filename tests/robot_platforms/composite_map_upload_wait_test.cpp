#include "vexa/robot_platforms/composite_map_upload_wait.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::robot_platforms {
namespace {

using features::location_provider::Map;
using features::location_provider::MapKind;
using features::location_provider::MapType;
using features::location_provider::RectangleF;

// A platform whose explore map is served after a number of "operation failed" answers. Each test
// takes its own Tag: the known area is kept once per platform class.
template <int Tag>
struct UploadWaitPlatform {
    RectangleF getKnownArea(MapType type, MapKind kind) {
        asked.push_back("getKnownArea(" + std::to_string(type) + ", " + std::to_string(kind) + ")");
        if (areaFailures > 0) {
            --areaFailures;
            throw OperationFailException("operation fail");
        }
        return RectangleF(1, 2, 3, 4);
    }
    Map getMap(MapType type, const RectangleF& area, MapKind kind) {
        asked.push_back("getMap(" + std::to_string(type) + ", " + std::to_string(area.x()) + ", " +
                        std::to_string(kind) + ")");
        if (otherFailure) {
            throw std::runtime_error("lost");
        }
        if (mapFailures != 0) {
            --mapFailures;
            throw OperationFailException("operation fail");
        }
        return Map();
    }

    int areaFailures = 0;
    // -1: never served.
    int mapFailures = 0;
    bool otherFailure = false;
    std::vector<std::string> asked;
};

// A wait on a clock that only the pauses move.
class UploadWaitClock {
public:
    MapServedWait wait() {
        MapServedWait wait;
        wait.now = [this] { return now_; };
        wait.pause = [this](boost::chrono::milliseconds interval) {
            now_ += interval;
            pauses.push_back(interval.count());
        };
        return wait;
    }

    std::vector<long long> pauses;

private:
    MapServedWait::Clock::time_point now_;
};

// The map is asked for again a second after each "operation failed", until it is served.
TEST(CompositeMapUploadWaitTest, AsksEverySecondUntilTheMapIsServed) {
    UploadWaitPlatform<1> platform;
    platform.mapFailures = 2;
    UploadWaitClock clock;
    waitingUntilDone(&platform, clock.wait());
    EXPECT_EQ(platform.asked,
              (std::vector<std::string>{"getKnownArea(0, 0)", "getMap(0, 1.000000, 0)",
                                        "getMap(0, 1.000000, 0)", "getMap(0, 1.000000, 0)"}));
    EXPECT_EQ(clock.pauses, (std::vector<long long>{1000, 1000}));
}

// A controller that never serves the map: 120 requests a second apart, then "connection
// timeout" rather than a wait without end.
TEST(CompositeMapUploadWaitTest, GivesUpAfterTwoMinutesWithConnectionTimeout) {
    UploadWaitPlatform<2> platform;
    platform.mapFailures = -1;
    UploadWaitClock clock;
    try {
        waitingUntilDone(&platform, clock.wait());
        ADD_FAILURE() << "no exception";
    } catch (const ConnectionTimeOutException& error) {
        EXPECT_EQ(error.getMessage(), "connection timeout");
    }
    EXPECT_EQ(platform.asked.size(), 1u + 120u);
    EXPECT_EQ(clock.pauses.size(), 119u);
}

// The known area is asked again only while it fails; once known, every later wait of the same
// platform class reuses it.
TEST(CompositeMapUploadWaitTest, KnownAreaIsAskedOncePerPlatformClass) {
    UploadWaitPlatform<3> first;
    first.areaFailures = 1;
    UploadWaitClock clock;
    waitingUntilDone(&first, clock.wait());
    EXPECT_EQ(first.asked, (std::vector<std::string>{"getKnownArea(0, 0)", "getKnownArea(0, 0)",
                                                     "getMap(0, 1.000000, 0)"}));
    UploadWaitPlatform<3> second;
    waitingUntilDone(&second, clock.wait());
    EXPECT_EQ(second.asked, (std::vector<std::string>{"getMap(0, 1.000000, 0)"}));
}

// Other failures end the wait at once.
TEST(CompositeMapUploadWaitTest, OtherFailuresReachTheCallerAtOnce) {
    UploadWaitPlatform<4> platform;
    platform.otherFailure = true;
    UploadWaitClock clock;
    EXPECT_THROW(waitingUntilDone(&platform, clock.wait()), std::runtime_error);
    EXPECT_TRUE(clock.pauses.empty());
}

// The default wait measures on the steady clock and really pauses: with a short limit it gives
// up on its own.
TEST(CompositeMapUploadWaitTest, DefaultClockAndPauseEndTheWait) {
    UploadWaitPlatform<5> platform;
    platform.mapFailures = -1;
    MapServedWait wait;
    wait.pollInterval = boost::chrono::milliseconds(1);
    wait.limit = boost::chrono::milliseconds(20);
    EXPECT_THROW(waitingUntilDone(&platform, wait), ConnectionTimeOutException);
    EXPECT_GE(platform.asked.size(), 2u);
}

}  // namespace
}  // namespace vexa::robot_platforms
