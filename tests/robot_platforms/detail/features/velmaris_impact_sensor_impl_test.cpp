/*
 * Checks the impact-sensor feature's four reads against FakeAsyncClient. The first test gives each
 * client operation an answer and records the arguments the reads pass on. It then shows that every
 * output ends up holding exactly the answer, whatever it held before. The second test walks a
 * table of controller error codes, refusing every read with the same code. thrownClass names the
 * exception raised, or gives "" when none is, and the table says which reads throw and which reads
 * by id return false.
 */
#include "vexa/robot_platforms/detail/features/velmaris_impact_sensor_impl.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "support/robot_platforms/fake_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::impact_sensor::ImpactSensorInfo;
using features::impact_sensor::ImpactSensorValue;
using vexa::test::FakeAsyncClient;

// Builds a reading with only the two fields the assertions compare.
ImpactSensorValue reading(std::uint32_t time, float value) {
    ImpactSensorValue result;
    result.time() = time;
    result.value() = value;
    return result;
}

ImpactSensorInfo sensor(std::int32_t id) {
    ImpactSensorInfo result;
    result.id() = id;
    return result;
}

class VelmarisImpactSensorImplTest : public testing::Test {
protected:
    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    // Built from client_ above, so the two members must stay in this order.
    VelmarisImpactSensorImpl feature_{client_};
};

// Each read sends what it was given and leaves its output holding the answer alone.
TEST_F(VelmarisImpactSensorImplTest, EachReadReplacesItsOutputWithTheAnswer) {
    client_->on(&VelmarisAsyncClient::asyncGetSensors,
                FakeAsyncClient::succeedWith(std::vector<ImpactSensorInfo>{sensor(4)}));
    client_->on(&VelmarisAsyncClient::asyncGetSensorValues,
                FakeAsyncClient::succeedWith(
                    std::map<int, ImpactSensorValue>{{2, reading(1, 0.5f)}, {9, reading(2, 1)}}));
    // Captured by reference, these record what the by-id reads passed to the client.
    std::vector<int> idsSent;
    client_->on(&VelmarisAsyncClient::asyncGetSensorValuesById,
                [&](const std::vector<int>& ids,
                    FakeAsyncClient::Completion<std::vector<ImpactSensorValue>> done) {
                    idsSent = ids;
                    done(boost::system::error_code(), {reading(3, 0.25f)});
                });
    int idSent = 0;
    client_->on(&VelmarisAsyncClient::asyncGetSensorValue,
                [&](int id, FakeAsyncClient::Completion<ImpactSensorValue> done) {
                    idSent = id;
                    done(boost::system::error_code(), reading(7, 2));
                });

    // The caller's two sensors are replaced by the answer's one, not extended to three.
    std::vector<ImpactSensorInfo> sensors{sensor(1), sensor(2)};
    EXPECT_TRUE(feature_.getSensors(sensors));
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0].id(), 4);

    // Key 5 is gone afterwards, showing the map is replaced rather than merged with keys 2 and 9.
    std::map<int, ImpactSensorValue> all{{5, reading(0, 0)}};
    EXPECT_TRUE(feature_.getSensorValues(all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at(2).value(), 0.5f);
    EXPECT_EQ(all.at(9).time(), 2u);

    // The answer is taken as delivered, though it does not match the ids in number.
    std::vector<ImpactSensorValue> some{reading(0, 0), reading(0, 0)};
    // The duplicate 8 reaches the client as given, neither removed nor reordered.
    EXPECT_TRUE(feature_.getSensorValues({8, 3, 8}, some));
    EXPECT_EQ(idsSent, (std::vector<int>{8, 3, 8}));
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].time(), 3u);

    ImpactSensorValue one;
    // A negative id is passed on unchecked.
    EXPECT_TRUE(feature_.getSensorValue(-2, one));
    EXPECT_EQ(idSent, -2);
    EXPECT_EQ(one.time(), 7u);
    EXPECT_EQ(one.value(), 2);

    EXPECT_TRUE(feature_.dependencies().empty());
    EXPECT_EQ(feature_.featureId(), "zu.velmaris.features.impact_sensor");
}

// The class of the platform exception that `read` throws; "" when it returns.
template <class Read>
std::string thrownClass(Read read) {
    // Only platform exceptions are caught; any other exception escapes and fails the calling test.
    try {
        read();
    } catch (const system::detail::ExceptionBase& e) {
        return e.getClassName();
    }
    return "";
}

// Only the reads by id turn the controller's invalid-arguments answer into false; every other
// failure, and that one elsewhere, is an exception. The output is untouched in every case.
TEST_F(VelmarisImpactSensorImplTest, OnlyReadsByIdAnswerFalseForRejectedIds) {
    // An empty exceptionById means the by-id reads return false instead of throwing.
    const struct {
        velmaris::errc code;
        std::string exception;
        std::string exceptionById;
    } rows[] = {
        {velmaris::invalid_arguments, "InvalidArgumentsException", ""},
        {velmaris::operation_fail, "OperationFailException", "OperationFailException"},
        {velmaris::connection_timeout, "ConnectionTimeOutException", "ConnectionTimeOutException"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.exception);
        // One refusing handler goes on all four operations, replacing the previous row's handlers.
        const auto refuse = FakeAsyncClient::failWith(velmaris::make_error_code(row.code));
        client_->on(&VelmarisAsyncClient::asyncGetSensors, refuse);
        client_->on(&VelmarisAsyncClient::asyncGetSensorValues, refuse);
        client_->on(&VelmarisAsyncClient::asyncGetSensorValuesById, refuse);
        client_->on(&VelmarisAsyncClient::asyncGetSensorValue, refuse);

        std::vector<ImpactSensorInfo> sensors{sensor(1)};
        EXPECT_EQ(thrownClass([&] { feature_.getSensors(sensors); }), row.exception);
        EXPECT_EQ(sensors.size(), 1u);
        std::map<int, ImpactSensorValue> all{{5, reading(1, 1)}};
        EXPECT_EQ(thrownClass([&] { feature_.getSensorValues(all); }), row.exception);
        EXPECT_EQ(all.size(), 1u);

        std::vector<ImpactSensorValue> some{reading(1, 1)};
        ImpactSensorValue one = reading(6, 6);
        // The inner EXPECT_FALSE runs only when the read returns, so it checks the false answer
        // just in the invalid-arguments row.
        EXPECT_EQ(thrownClass([&] { EXPECT_FALSE(feature_.getSensorValues({1}, some)); }),
                  row.exceptionById);
        EXPECT_EQ(thrownClass([&] { EXPECT_FALSE(feature_.getSensorValue(1, one)); }),
                  row.exceptionById);
        // some keeps time 1 and one keeps time 6 in every row, whether the read threw or returned
        // false.
        ASSERT_EQ(some.size(), 1u);
        EXPECT_EQ(some[0].time(), 1u);
        EXPECT_EQ(one.time(), 6u);
    }
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
