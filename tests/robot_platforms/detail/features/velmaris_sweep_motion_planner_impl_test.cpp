/*
 * Checks the Velmaris sweep motion planner against a fake async client. The swept area is passed
 * through, and both sweep starts return a handle only when the controller reports a sweep action.
 * Region options reach the client as given, and a started sweep keeps working after the planner is
 * released. The fixture's handlers turn each start request into a text, "sweep" or "regions"
 * followed by the ids and any spacing, and append it to asked_. They then complete at once with
 * answer_, so tests compare request order and content as strings.
 */
#include "vexa/robot_platforms/detail/features/velmaris_sweep_motion_planner_impl.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/robot_platforms/fake_async_client.h"

namespace vexa::robot_platforms::detail {
namespace {

using objects::MoveActionInfo;
using vexa::test::FakeAsyncClient;

class VelmarisSweepMotionPlannerImplTest : public testing::Test {
protected:
    void SetUp() override {
        client_->on(&VelmarisAsyncClient::asyncStartSweep,
                    [this](FakeAsyncClient::Completion<MoveActionInfo> done) {
                        asked_.push_back("sweep");
                        done(boost::system::error_code(), answer_);
                    });
        client_->on(&VelmarisAsyncClient::asyncStartRegionSweep,
                    [this](const features::SweepMotionOptions& options,
                           FakeAsyncClient::Completion<MoveActionInfo> done) {
                        std::string text = "regions";
                        for (std::uint32_t id : options.region_ids) {
                            text += " " + std::to_string(id);
                        }
                        if (options.spacing) {
                            text += " spacing " + std::to_string(*options.spacing);
                        }
                        asked_.push_back(text);
                        done(boost::system::error_code(), answer_);
                    });
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Held by a shared pointer so the lifetime test can watch it expire through a weak pointer.
    boost::shared_ptr<VelmarisSweepMotionPlannerImpl> feature_ =
        boost::make_shared<VelmarisSweepMotionPlannerImpl>(client_);
    MoveActionInfo answer_;
    std::vector<std::string> asked_;
};

TEST_F(VelmarisSweepMotionPlannerImplTest, SweptAreaIsTheAnswerUnchanged) {
    // 12.75 is exact in float, so exact equality holds.
    client_->on(&VelmarisAsyncClient::asyncGetSweepArea, FakeAsyncClient::succeedWith(12.75f));
    EXPECT_EQ(feature_->getSweepArea(), 12.75f);
}

// Both starts give the sweep action the controller started, found by its name or, without one,
// by its type; an action of another kind gives an empty handle.
TEST_F(VelmarisSweepMotionPlannerImplTest, StartsReturnTheSweepOnlyForASweepAnswer) {
    // With no name, types 5 and 10 count as a sweep while 12, 1 and 0 do not; a name decides
    // alone, so MoveAction with type 5 is refused.
    const struct {
        MoveActionInfo answer;
        bool sweep;
    } rows[] = {
        {{0, 11, "SweepAction", 0}, true}, {{0, 12, "", 5}, true},   {{0, 13, "", 10}, true},
        {{0, 14, "MoveAction", 5}, false}, {{0, 15, "", 12}, false}, {{0, 16, "", 1}, false},
        {{0, 17, "", 0}, false},
    };
    features::SweepMotionOptions options;
    options.region_ids = {3, 1};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer.id);
        answer_ = row.answer;
        for (const actions::SweepMoveAction& started :
             {feature_->startSweep(), feature_->startRegionSweep(options)}) {
            EXPECT_EQ(started.isEmpty(), !row.sweep);
            if (row.sweep) {
                EXPECT_EQ(started.getActionId(), static_cast<std::int32_t>(row.answer.id));
            }
        }
    }
    // Two requests per row, so the 7 rows give 14.
    EXPECT_EQ(asked_.size(), 2 * std::size(rows));
    EXPECT_EQ(asked_[0], "sweep");
    // Ids arrive in the order given, not sorted.
    EXPECT_EQ(asked_[1], "regions 3 1");
}

TEST_F(VelmarisSweepMotionPlannerImplTest, RegionSweepSendsTheOptionsAsGiven) {
    features::SweepMotionOptions options;
    feature_->startRegionSweep(options);
    options.region_ids = {7};
    options.spacing = 0.5f;
    feature_->startRegionSweep(options);
    // An empty options object sends no ids and no spacing; std::to_string prints the float with
    // six decimals.
    EXPECT_EQ(asked_, (std::vector<std::string>{"regions", "regions 7 spacing 0.500000"}));
}

// The action holds its own client pointer: it stays usable once the feature is gone.
TEST_F(VelmarisSweepMotionPlannerImplTest, StartedSweepOutlivesTheFeature) {
    answer_ = {0, 21, "SweepAction", 0};
    const actions::SweepMoveAction sweep = feature_->startSweep();
    const boost::weak_ptr<VelmarisSweepMotionPlannerImpl> gone = feature_;
    feature_.reset();
    ASSERT_TRUE(gone.expired());
    client_->on(&VelmarisAsyncClient::asyncGetSweepTimeById,
                [](const unsigned int& id, FakeAsyncClient::Completion<int> done) {
                    done(boost::system::error_code(), static_cast<int>(id) * 2);
                });
    // The handler doubles 21 to give 42, showing that the sweep asks with its own id through the
    // client it kept.
    EXPECT_EQ(sweep.getSweepTime(), 42);
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
