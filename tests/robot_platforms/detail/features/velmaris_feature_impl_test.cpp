/*
 * Exercises what every platform feature inherits, through BareFeature, which exposes the protected
 * helpers and stubs its own operations. A FakeAsyncClient plays the controller. on() installs the
 * handler for one client operation, a later on() for the same operation replaces it, and an
 * operation without a handler is refused. call() takes a client operation and its arguments, then
 * returns the answer or throws the platform exception for an error code. The tests cover the
 * lifecycle, error translation, the two output helpers, the typed view of move actions, and two
 * concurrent calls answered out of order.
 */
#include "vexa/robot_platforms/detail/features/velmaris_feature_impl.h"

#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "actions/sweep_move_action.h"
#include "actions/velocity_control_move_action.h"
#include "features/impact_sensor/impact_sensor_info.h"
#include "features/statistics_provider/statistics_provider.h"
#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using objects::MoveActionInfo;
using vexa::test::FakeAsyncClient;

// A feature with the shared mechanism alone; its operations are never called.
class BareFeature : public VelmarisFeatureImpl<features::detail::StatisticsProviderImpl> {
public:
    using VelmarisFeatureImpl::assignIfPresent;
    using VelmarisFeatureImpl::call;
    using VelmarisFeatureImpl::narrowedAction;
    using VelmarisFeatureImpl::replace;
    using VelmarisFeatureImpl::VelmarisFeatureImpl;

    // These overrides return zero and no test calls them; only the inherited helpers are under
    // test.
    int getSweepTimeMs() override { return 0; }
    double getOdometry() override { return 0; }
    double getSystemRunningTime() override { return 0; }
    int getLocalTimeSinceEpoch() override { return 0; }
};

class VelmarisFeatureImplTest : public testing::Test {
protected:
    // Declared before feature_, which is built from it: members initialise in declaration order,
    // so swapping the two would hand the feature an unconstructed pointer.
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    BareFeature feature_{client_};
};

TEST_F(VelmarisFeatureImplTest, LifecycleSucceedsEveryTimeWithoutAsking) {
    // The fake refuses every request, so a request would throw.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(feature_.initialize());
        EXPECT_TRUE(feature_.finalize());
    }
    EXPECT_TRUE(feature_.dependencies().empty());
}

// Installing a success handler after the throwing one and then getting 2.5 shows the failed call
// leaves nothing behind that spoils the next one.
TEST_F(VelmarisFeatureImplTest, ErrorAnswerBecomesThePlatformExceptionAndTheNextCallWorks) {
    client_->on(&VelmarisAsyncClient::asyncGetSweepArea,
                FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::invalid_arguments)));
    EXPECT_THROW(feature_.call(&VelmarisAsyncClient::asyncGetSweepArea), InvalidArgumentsException);
    client_->on(&VelmarisAsyncClient::asyncGetSweepArea, FakeAsyncClient::succeedWith(2.5f));
    EXPECT_EQ(feature_.call(&VelmarisAsyncClient::asyncGetSweepArea), 2.5f);
}

// assignIfPresent is static and needs no feature; out starts at 7 so an unwanted write would show.
TEST_F(VelmarisFeatureImplTest, OptionalAnswerIsAssignedOnlyWhenItHoldsAValue) {
    int out = 7;
    EXPECT_FALSE(BareFeature::assignIfPresent(out, boost::optional<int>()));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(BareFeature::assignIfPresent(out, boost::optional<int>(3)));
    EXPECT_EQ(out, 3);
}

TEST_F(VelmarisFeatureImplTest, ReplacedOutputHoldsTheAnswerAlone) {
    std::map<int, int> out{{1, 1}, {5, 5}};
    // Keys 1 and 5 disappear instead of being merged with key 2, and replace answers true.
    EXPECT_TRUE(BareFeature::replace(out, std::map<int, int>{{2, 4}}));
    EXPECT_EQ(out, (std::map<int, int>{{2, 4}}));
}

// The typed view holds the action only when the factory built that kind; otherwise it is empty
// and no exception is raised.
TEST_F(VelmarisFeatureImplTest, NarrowedActionIsEmptyForAnActionOfAnotherKind) {
    // The infos differ in their last two fields; the expectations show the first yields a sweep
    // action, the second a velocity-control action, and the third no sweep action.
    const MoveActionInfo sweep{0, 4, "SweepAction", 0};
    const MoveActionInfo velocity{0, 5, "", 12};
    const MoveActionInfo move{0, 6, "MoveAction", 5};

    EXPECT_FALSE(feature_.narrowedAction<actions::SweepMoveAction>(sweep).isEmpty());
    EXPECT_TRUE(feature_.narrowedAction<actions::SweepMoveAction>(velocity).isEmpty());
    EXPECT_TRUE(feature_.narrowedAction<actions::SweepMoveAction>(move).isEmpty());
    EXPECT_FALSE(feature_.narrowedAction<actions::VelocityControlMoveAction>(velocity).isEmpty());
    EXPECT_TRUE(feature_.narrowedAction<actions::VelocityControlMoveAction>(sweep).isEmpty());
}

// The controller answers two requests only once both are pending, the later one first: each
// caller still receives the answer to its own request.
TEST(VelmarisFeatureImplConcurrencyTest, CallersAnsweredCrosswiseEachGetTheirOwnAnswer) {
    const boost::shared_ptr<FakeAsyncClient> client = boost::make_shared<FakeAsyncClient>();
    typedef FakeAsyncClient::Completion<features::impact_sensor::ImpactSensorValue> Done;
    boost::mutex mutex;
    std::vector<std::pair<int, Done>> pending;
    // Runs once per request: the first run only stores its completion under the lock, and the
    // second takes out both completions and answers them after releasing it.
    client->on(&VelmarisAsyncClient::asyncGetSensorValue, [&](int id, Done done) {
        std::vector<std::pair<int, Done>> both;
        {
            const boost::lock_guard<boost::mutex> lock(mutex);
            pending.emplace_back(id, done);
            if (pending.size() == 2) {
                both.swap(pending);
            }
        }
        // Reverse order answers id 2 before id 1; each answer carries its id as time(), so a
        // caller handed the other's answer would fail the checks below.
        for (auto answer = both.rbegin(); answer != both.rend(); ++answer) {
            features::impact_sensor::ImpactSensorValue value;
            value.time() = static_cast<std::uint32_t>(answer->first);
            answer->second(boost::system::error_code(), value);
        }
    });
    // One const feature is shared by both threads, so call must work on a const object.
    const BareFeature feature(client);
    const auto ask = [&feature](int id) {
        return feature.call(&VelmarisAsyncClient::asyncGetSensorValue, id).time();
    };
    // std::launch::async forces separate threads: neither request is answered until both are
    // pending, so running them one after the other would never finish.
    std::future<std::uint32_t> first = std::async(std::launch::async, ask, 1);
    std::future<std::uint32_t> second = std::async(std::launch::async, ask, 2);
    EXPECT_EQ(first.get(), 1u);
    EXPECT_EQ(second.get(), 2u);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
