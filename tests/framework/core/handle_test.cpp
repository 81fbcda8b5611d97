/*
 * Checks the handle classes Action, Feature and RobotPlatform, which wrap a shared implementation
 * object. Stub implementations return fixed values, so the tests can see that each handle call
 * reaches its matching implementation method. Copies share one implementation. action_caster and
 * feature_caster give typed handles that share ownership when the implementation's dynamic type
 * fits, and an empty handle when it does not.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "core/action.h"
#include "core/action_caster.h"
#include "core/feature.h"
#include "core/feature_caster.h"
#include "core/robot_platform.h"

namespace vexa::core {
namespace {

// Returns fixed values. finalize returns false, unlike initialize, so the tests can tell the two
// forwarded results apart.
class StubFeatureImpl : public detail::FeatureImpl {
public:
    explicit StubFeatureImpl(std::string id) : id_(std::move(id)) {}
    std::string featureId() override { return id_; }
    std::string description() override { return "stub"; }
    std::vector<std::string> dependencies() override { return {"a", "b"}; }
    bool initialize() override { return true; }
    bool finalize() override { return false; }

private:
    std::string id_;
};

// Two unrelated typed implementations, standing in for the real feature kinds.
class LocatingImpl : public StubFeatureImpl {
public:
    LocatingImpl() : StubFeatureImpl("vexa.features.location_provider") {}
};
class SweepingImpl : public StubFeatureImpl {
public:
    SweepingImpl() : StubFeatureImpl("vexa.features.sweep_motion_planner") {}
};

// ImplType names the implementation class the typed handle wraps. The cast tests pair it with
// SweepingImpl.
class Sweeping : public Feature {
public:
    typedef SweepingImpl ImplType;
    Sweeping() {}
    explicit Sweeping(const boost::shared_ptr<SweepingImpl>& impl) : Feature(impl) {}
};

// Counts cancel calls. The empty flag sets what isEmpty reports, so one class can stand for both
// an empty and a real action.
class StubActionImpl : public detail::ActionImpl {
public:
    StubActionImpl(std::int32_t id, bool empty) : id_(id), empty_(empty) {}
    ActionStatus getStatus() override { return ActionStatusRunning; }
    std::string getStage() override { return "stage"; }
    float getProgress() override { return 0.5f; }
    void cancel() override { ++cancels; }
    ActionStatus waitUntilDone() override { return ActionStatusFinished; }
    bool isEmpty() const override { return empty_; }
    std::int32_t getActionId() override { return id_; }
    std::string getActionName() override { return "MoveAction"; }
    std::string getReason() override { return "reason"; }

    int cancels = 0;

private:
    std::int32_t id_;
    bool empty_;
};

class MovingImpl : public StubActionImpl {
public:
    MovingImpl() : StubActionImpl(7, false) {}
};
// Derives from MovingImpl, so an action holding one casts to both Moving and SweepMoving.
class SweepMovingImpl : public MovingImpl {};

class Moving : public Action {
public:
    typedef MovingImpl ImplType;
    Moving() {}
    explicit Moving(const boost::shared_ptr<MovingImpl>& impl) : Action(impl) {}
};
class SweepMoving : public Moving {
public:
    typedef SweepMovingImpl ImplType;
    SweepMoving() {}
    explicit SweepMoving(const boost::shared_ptr<SweepMovingImpl>& impl) : Moving(impl) {}
};

// Reports one feature over a LocatingImpl.
class StubPlatformImpl : public detail::RobotPlatformImpl {
public:
    std::vector<Feature> getFeatures() override {
        return {Feature(boost::make_shared<LocatingImpl>())};
    }
};

// An Action converts to true only when it holds an implementation whose isEmpty is false. A
// default handle is false as well.
TEST(HandleTest, ActionTestsTrueOnlyOverANonEmptyImplementation) {
    const struct {
        const char* name;
        Action action;
        bool isTrue;
    } cases[] = {
        {"default handle", Action(), false},
        {"empty implementation", Action(boost::make_shared<StubActionImpl>(0, true)), false},
        {"real action", Action(boost::make_shared<StubActionImpl>(3, false)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<bool>(c.action), c.isTrue) << c.name;
        EXPECT_EQ(c.action.isEmpty(), !c.isTrue) << c.name;
    }
}

// The use count is 3 for the local impl, a and copy, and drops back to 2 when copy goes out of
// scope. cancels reaches 2 because both handles reach the same object. cancel can be called on a
// const Action.
TEST(HandleTest, CopiesShareOneImplementation) {
    auto impl = boost::make_shared<StubActionImpl>(3, false);
    Action a(impl);
    {
        const Action copy(a);
        copy.cancel();
        EXPECT_EQ(impl.use_count(), 3);
    }
    a.cancel();
    EXPECT_EQ(impl->cancels, 2);
    EXPECT_EQ(impl.use_count(), 2);
    EXPECT_EQ(a.getActionId(), 3);
    EXPECT_EQ(a.waitUntilDone(), ActionStatusFinished);
}

TEST(HandleTest, ActionForwardsEachOperationToItsOwnCounterpart) {
    const Action action(boost::make_shared<StubActionImpl>(3, false));
    EXPECT_EQ(action.getStatus(), ActionStatusRunning);
    EXPECT_EQ(action.getProgress(), 0.5f);
    EXPECT_EQ(action.getActionName(), "MoveAction");
    EXPECT_EQ(action.getReason(), "reason");
}

TEST(HandleTest, FeatureAndPlatformForwardToTheImplementation) {
    const RobotPlatform platform(boost::make_shared<StubPlatformImpl>());
    const std::vector<Feature> features = platform.getFeatures();
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].featureId(), "vexa.features.location_provider");
    EXPECT_EQ(features[0].description(), "stub");
    EXPECT_EQ(features[0].dependencies(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(features[0].initialize());
    EXPECT_FALSE(features[0].finalize());
}

// The typed handle holds the same implementation pointer, so the count rises to 3 while it lives
// and drops back to 2 after it is gone.
TEST(HandleTest, FeatureCastSharesOwnershipWhileTheTypedHandleLives) {
    auto impl = boost::make_shared<SweepingImpl>();
    Feature feature(impl);
    ASSERT_EQ(impl.use_count(), 2);
    {
        const Sweeping sweeping = detail::feature_caster<Sweeping>::cast(feature);
        EXPECT_EQ(sweeping.getImpl(), feature.getImpl());
        EXPECT_EQ(impl.use_count(), 3);
    }
    EXPECT_EQ(impl.use_count(), 2);
}

// A cast to the wrong kind gives an empty handle, leaves the source handle unchanged and keeps no
// extra reference.
TEST(HandleTest, MismatchedOrEmptyFeatureCastGivesAnEmptyHandle) {
    auto impl = boost::make_shared<LocatingImpl>();
    Feature feature(impl);
    EXPECT_FALSE(detail::feature_caster<Sweeping>::cast(feature).getImpl());
    EXPECT_EQ(feature.getImpl(), impl);
    EXPECT_EQ(impl.use_count(), 2);
    EXPECT_FALSE(detail::feature_caster<Sweeping>::cast(Feature()).getImpl());
}

// A cast succeeds when the implementation's dynamic type derives from the target's ImplType. A
// SweepMovingImpl passes both casts, while a plain MovingImpl passes only the cast to Moving.
TEST(HandleTest, ActionCastFollowsTheImplementationHierarchy) {
    const struct {
        const char* name;
        Action action;
        bool asMoving;
        bool asSweepMoving;
    } cases[] = {
        {"plain move", Action(boost::make_shared<MovingImpl>()), true, false},
        {"sweep move", Action(boost::make_shared<SweepMovingImpl>()), true, true},
        {"foreign kind", Action(boost::make_shared<StubActionImpl>(1, false)), false, false},
        {"empty handle", Action(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<bool>(detail::action_caster<Moving>::cast(c.action)), c.asMoving)
            << c.name;
        EXPECT_EQ(static_cast<bool>(detail::action_caster<SweepMoving>::cast(c.action)),
                  c.asSweepMoving)
            << c.name;
    }
}

}  // namespace
}  // namespace vexa::core
