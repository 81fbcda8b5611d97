/*
 * Checks that each statistics reader of the Velmaris provider sends one statistics request with
 * its own option number and converts the JSON answer. A fake async client stands in for the
 * controller. The fixture's handler records each option asked and completes at once with whatever
 * answer_ holds, so a test sets answer_ before each read. The row table pairs each reader with its
 * expected option and says whether its figure is an integer, and both tests loop over that table.
 */
#include "vexa/robot_platforms/detail/features/velmaris_statistics_provider_impl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "support/robot_platforms/fake_async_client.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::statistics_provider::StatisticsOption;
using vexa::test::FakeAsyncClient;

struct StatisticRow {
    const char* operation;
    // Generic lambdas in the table bind to this signature, and integer results widen to double, so
    // one comparison serves both kinds of figure.
    std::function<double(features::detail::StatisticsProviderImpl&)> read;
    int option;
    bool integral;
};

const StatisticRow kStatisticRows[] = {
    {"getSweepTimeMs", [](auto& f) { return f.getSweepTimeMs(); }, 0, true},
    {"getOdometry", [](auto& f) { return f.getOdometry(); }, 1, false},
    {"getSystemRunningTime", [](auto& f) { return f.getSystemRunningTime(); }, 2, false},
    {"getLocalTimeSinceEpoch", [](auto& f) { return f.getLocalTimeSinceEpoch(); }, 3, true},
};

class VelmarisStatisticsProviderImplTest : public testing::Test {
protected:
    void SetUp() override {
        client_->on(&VelmarisAsyncClient::asyncGetStatistics,
                    [this](StatisticsOption option, FakeAsyncClient::Completion<Json::Value> done) {
                        asked_.push_back(option);
                        // Completes synchronously with no error, so the read returns before the
                        // next line and sees the answer_ set just before it.
                        done(boost::system::error_code(), answer_);
                    });
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Declared after client_ so that it is built from an already made client.
    VelmarisStatisticsProviderImpl feature_{client_};
    Json::Value answer_;
    std::vector<int> asked_;
};

// Each figure asks with its own option number alone; int figures are cut toward zero.
TEST_F(VelmarisStatisticsProviderImplTest, EachFigureAsksForItsOptionAndConvertsTheAnswer) {
    for (const StatisticRow& row : kStatisticRows) {
        SCOPED_TRACE(row.operation);
        asked_.clear();
        answer_ = 1234.9;
        // For 1234.9 an integer figure gives 1234 and a double one gives 1234.9; the ternary is of
        // type double either way.
        EXPECT_EQ(row.read(feature_), row.integral ? 1234 : 1234.9);
        EXPECT_EQ(asked_, std::vector<int>{row.option});
        answer_ = Json::Value();
        EXPECT_EQ(row.read(feature_), 0);
        answer_ = -7;
        EXPECT_EQ(row.read(feature_), -7);
    }
}

// Answers of the wrong kind throw the JSON library's error, unchanged; a number beyond int only
// fails the int figures.
TEST_F(VelmarisStatisticsProviderImplTest, AnswerThatIsNoNumberThrowsTheJsonError) {
    for (const StatisticRow& row : kStatisticRows) {
        SCOPED_TRACE(row.operation);
        answer_ = "soon";
        EXPECT_THROW(row.read(feature_), Json::LogicError);
        answer_ = Json::Value(Json::arrayValue);
        EXPECT_THROW(row.read(feature_), Json::LogicError);
        // 2147483648 is one past the int range, so integer figures throw while double figures
        // return it exactly.
        answer_ = Json::Value(static_cast<Json::Int64>(INT32_MAX) + 1);
        if (row.integral) {
            EXPECT_THROW(row.read(feature_), Json::LogicError);
        } else {
            EXPECT_EQ(row.read(feature_), 2147483648.0);
        }
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
