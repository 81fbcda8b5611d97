/*
 * Exercises FakeAsyncClient, a VelmarisAsyncClient whose operations answer through handlers
 * installed with on(). A call with no handler is refused with velmaris::unsupported_command
 * through its completion before the call returns. An installed handler receives the completion and
 * may answer at once (succeedWith, failWith) or later from another thread. The first test goes
 * through awaitFor and VelmarisErrorHandler, so refusals surface as exceptions; the rest call
 * operations directly and read the error code given to the completion. Handlers are keyed by the
 * exact member-function signature, which keeps overloads apart.
 */
#include "support/robot_platforms/fake_async_client.h"

#include <cstddef>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>
#include <boost/optional/optional_io.hpp>

#include "support/robot_platforms/async_client_records.h"
#include "system/util/await_for.h"
#include "vexa/robot_platforms/detail/velmaris_error_handler.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::test {
namespace {

namespace velmaris = robot_platforms::velmaris;
using robot_platforms::detail::VelmarisAsyncClient;
using robot_platforms::detail::VelmarisErrorHandler;
using system::util::awaitFor;
typedef VelmarisAsyncClient::MoveActionInfo MoveActionInfo;

TEST(FakeAsyncClientConcurrencyTest, RefusesUntilAHandlerAnswersAtOnceOrFromAnotherThread) {
    // boost::bind stores a copy of this shared_ptr inside the bound call, keeping the client alive
    // for as long as the binding exists.
    const auto client = boost::make_shared<FakeAsyncClient>();
    const auto getPose = [&] {
        // awaitFor waits for the completion, with 30000 as its limit, and VelmarisErrorHandler
        // turns an error code into an exception; with no handler installed, unsupported_command
        // becomes UnsupportedCommandException.
        return awaitFor<core::Pose, VelmarisErrorHandler>(
            30000,
            boost::bind(&VelmarisAsyncClient::asyncGetPose, client, boost::placeholders::_1));
    };
    EXPECT_THROW(getPose(), robot_platforms::UnsupportedCommandException);

    client->on(&VelmarisAsyncClient::asyncGetPose,
               FakeAsyncClient::succeedWith(core::Pose(core::Location(1, 2, 0))));
    EXPECT_EQ(getPose().x(), 1);

    std::thread worker;
    // Installing a handler again for the same operation takes over from the earlier one, as the
    // result 3 shows.
    client->on(&VelmarisAsyncClient::asyncGetPose,
               [&](FakeAsyncClient::Completion<core::Pose> done) {
                   // done is copied into the thread so it outlives this handler call, and awaitFor
                   // must wait for the worker's answer rather than get one before the call
                   // returns.
                   worker = std::thread([done] { done({}, core::Pose(core::Location(3, 0, 0))); });
               });
    EXPECT_EQ(getPose().x(), 3);
    // The join must come before worker leaves scope, because destroying a joinable std::thread
    // calls std::terminate.
    worker.join();
}

TEST(FakeAsyncClientTest, OverloadsAreToldApartBySignature) {
    FakeAsyncClient client;
    // The cast picks the overload that takes only a completion, and on() keys the handler to that
    // exact pointer type.
    typedef void (VelmarisAsyncClient::*GoHomeWithoutOptions)(
        FakeAsyncClient::Completion<MoveActionInfo>);
    MoveActionInfo home;
    home.id = 4;
    client.on(static_cast<GoHomeWithoutOptions>(&VelmarisAsyncClient::asyncGoHome),
              FakeAsyncClient::succeedWith(home));

    unsigned int withoutOptions = 0;
    // withoutOptions is read right after the call, so the completion must have run before
    // asyncGoHome returned.
    client.asyncGoHome([&](const boost::system::error_code& ec, const MoveActionInfo& info) {
        EXPECT_FALSE(ec);
        withoutOptions = info.id;
    });
    EXPECT_EQ(withoutOptions, 4u);

    boost::system::error_code withOptions;
    // The options overload has no handler of its own, so it is refused even though its sibling has
    // one.
    client.asyncGoHome(
        VelmarisAsyncClient::GoHomeOptions(),
        [&](const boost::system::error_code& ec, const MoveActionInfo&) { withOptions = ec; });
    EXPECT_EQ(withOptions, robot_platforms::velmaris::unsupported_command);
}

// An argument for any operation: the type's default value, where it has one.
template <class T>
T sample_argument() {
    // T() needs a default constructor; any parameter type without one needs a specialization like
    // the Direction one, or call_with_defaults will not compile for that operation.
    return T();
}
template <>
core::Direction sample_argument<core::Direction>() {
    return core::Direction(core::FORWARD);
}

// Calls `operation` with sample arguments and a completion that records its code; returns the
// code, or an empty optional when the completion was not called before the call returned.
template <class... Params, std::size_t... Index>
boost::optional<boost::system::error_code> call_with_defaults(
    FakeAsyncClient& client, void (VelmarisAsyncClient::*operation)(Params...),
    std::index_sequence<Index...>) {
    // There is one owned value per parameter, with references and const stripped by decay, so
    // const T& parameters bind to tuple elements and the completion slot can be reassigned.
    std::tuple<std::decay_t<Params>...> args(sample_argument<std::decay_t<Params>>()...);
    boost::optional<boost::system::error_code> received;
    // The last parameter is taken to be the completion, so every operation checked must end with
    // one; it is replaced by a generic lambda that records the code and ignores any result values
    // after it.
    std::get<sizeof...(Params) - 1>(args) = [&received](const boost::system::error_code& code,
                                                        const auto&...) { received = code; };
    (client.*operation)(std::get<Index>(args)...);
    // received stays empty if the completion was kept and not called before the operation
    // returned.
    return received;
}

// Unhandled, the operation is refused at once with "unsupported command"; once a handler is
// installed for it, that handler (and no other operation's) answers.
template <class... Params>
void expect_dispatched(void (VelmarisAsyncClient::*operation)(Params...), const char* name) {
    // Failures inside are labelled with the operation's name.
    SCOPED_TRACE(name);
    // Each operation gets a fresh client, so a handler installed for one operation cannot answer
    // another operation's call here.
    FakeAsyncClient client;
    const auto call = [&] {
        return call_with_defaults(client, operation, std::index_sequence_for<Params...>());
    };
    // The results are compared as optionals, so an empty result (no answer before returning) fails
    // just like a wrong code; optional_io lets gtest print either one.
    EXPECT_EQ(call(), boost::make_optional(make_error_code(velmaris::unsupported_command)));
    // operation_fail differs from the refusal code, so the second check proves that the installed
    // handler answered, not the default.
    client.on(operation, FakeAsyncClient::failWith(make_error_code(velmaris::operation_fail)));
    EXPECT_EQ(call(), boost::make_optional(make_error_code(velmaris::operation_fail)));
}

// #operation turns the member name into the trace label. Overloaded names cannot go through this
// macro, because &VelmarisAsyncClient::name then has no single type to deduce Params from; those
// are cast to one signature and given numbered labels.
#define EXPECT_DISPATCHED(operation) expect_dispatched(&VelmarisAsyncClient::operation, #operation)

TEST(FakeAsyncClientTest, EveryOperationIsRefusedUntilItsOwnHandlerAnswers) {
    // There is one typedef per overload, so each overload is dispatched and checked on its own.
    typedef void (VelmarisAsyncClient::*AddPoiEntry)(const core::PoseEntry&,
                                                     FakeAsyncClient::Completion<bool>);
    typedef void (VelmarisAsyncClient::*AddPoiNamed)(const std::string&, const core::Metadata&,
                                                     FakeAsyncClient::Completion<core::PoseEntry>);
    typedef void (VelmarisAsyncClient::*GoHomeWithOptions)(
        const VelmarisAsyncClient::GoHomeOptions&, FakeAsyncClient::Completion<MoveActionInfo>);
    typedef void (VelmarisAsyncClient::*GoHomeWithoutOptions)(
        FakeAsyncClient::Completion<MoveActionInfo>);

    // Each line checks one operation with its own client. An operation whose parameters lack a
    // usable sample_argument, or whose last parameter is no completion, stops this file from
    // compiling rather than failing at run time.
    EXPECT_DISPATCHED(asyncGetStage);
    EXPECT_DISPATCHED(asyncGetMap);
    EXPECT_DISPATCHED(asyncSetMap);
    EXPECT_DISPATCHED(asyncSetMapAndPose);
    EXPECT_DISPATCHED(asyncGetKnownArea);
    EXPECT_DISPATCHED(asyncClearMap);
    EXPECT_DISPATCHED(asyncGetMapKinds);
    EXPECT_DISPATCHED(asyncGetLocation);
    EXPECT_DISPATCHED(asyncGetPose);
    EXPECT_DISPATCHED(asyncSetPose);
    EXPECT_DISPATCHED(asyncGetMapLocalization);
    EXPECT_DISPATCHED(asyncSetMapLocalization);
    EXPECT_DISPATCHED(asyncGetMapUpdate);
    EXPECT_DISPATCHED(asyncSetMapUpdate);
    EXPECT_DISPATCHED(asyncGetMapLoopClosure);
    EXPECT_DISPATCHED(asyncSetMapLoopClosure);
    EXPECT_DISPATCHED(asyncGetLocalizationQuality);
    EXPECT_DISPATCHED(asyncGetAuxLocation);
    EXPECT_DISPATCHED(asyncGetHomePose);
    EXPECT_DISPATCHED(asyncSetHomePose);
    EXPECT_DISPATCHED(asyncGetHomeDocks);
    EXPECT_DISPATCHED(asyncSetHomeDocks);
    EXPECT_DISPATCHED(asyncAddHomeDock);
    EXPECT_DISPATCHED(asyncRegisterHomeDock);
    EXPECT_DISPATCHED(asyncEditHomeDock);
    EXPECT_DISPATCHED(asyncEraseHomeDock);
    EXPECT_DISPATCHED(asyncClearHomeDocks);
    EXPECT_DISPATCHED(asyncGetAuxLocalizationStatus);
    EXPECT_DISPATCHED(asyncPublishAuxiliaryPose);
    EXPECT_DISPATCHED(asyncGetRemainingPath);
    EXPECT_DISPATCHED(asyncGetRemainingMilestones);
    EXPECT_DISPATCHED(asyncGetActionReason);
    EXPECT_DISPATCHED(asyncGetRunTime);
    EXPECT_DISPATCHED(asyncGetSweepTimeById);
    EXPECT_DISPATCHED(asyncGetSweepAreaById);
    EXPECT_DISPATCHED(asyncSweepSpot);
    EXPECT_DISPATCHED(asyncMoveTo);
    EXPECT_DISPATCHED(asyncMoveBy);
    EXPECT_DISPATCHED(asyncMoveByTheta);
    EXPECT_DISPATCHED(asyncRotateTo);
    EXPECT_DISPATCHED(asyncRotate);
    EXPECT_DISPATCHED(asyncGetElevatorIDList);
    EXPECT_DISPATCHED(asyncGetElevatorSchedulingPoses);
    EXPECT_DISPATCHED(asyncGetPoseRelationToElevator);
    EXPECT_DISPATCHED(asyncEnterElevator);
    EXPECT_DISPATCHED(asyncLeaveElevator);
    EXPECT_DISPATCHED(asyncSearchElevatorPath);
    EXPECT_DISPATCHED(asyncCheckOccupied);
    EXPECT_DISPATCHED(asyncRecoverLocalization);
    EXPECT_DISPATCHED(asyncRecoverLocalizationByDock);
    EXPECT_DISPATCHED(asyncVelocityControl);
    EXPECT_DISPATCHED(asyncCancel);
    EXPECT_DISPATCHED(asyncGetStatus);
    EXPECT_DISPATCHED(asyncGetCurrentAction);
    EXPECT_DISPATCHED(asyncSearchPath);
    EXPECT_DISPATCHED(asyncSearchPathByRemote);
    EXPECT_DISPATCHED(asyncCancelRemotePathfinder);
    EXPECT_DISPATCHED(asyncSetMovementEnable);
    EXPECT_DISPATCHED(asyncGetMovementEnable);
    EXPECT_DISPATCHED(asyncPause);
    EXPECT_DISPATCHED(asyncResume);
    EXPECT_DISPATCHED(asyncSetVelocity);
    EXPECT_DISPATCHED(asyncEnumSupportedMotionStrategies);
    EXPECT_DISPATCHED(asyncMoveToTag);
    EXPECT_DISPATCHED(asyncBackUpAfterMoveToTag);
    EXPECT_DISPATCHED(asyncDoMultTaskDispatch);
    EXPECT_DISPATCHED(asyncSetNeighborRobots);
    EXPECT_DISPATCHED(asyncGetSystemResource);
    EXPECT_DISPATCHED(asyncGetBatteryPercentage);
    EXPECT_DISPATCHED(asyncGetBatteryIsCharging);
    EXPECT_DISPATCHED(asyncGetDCIsConnected);
    EXPECT_DISPATCHED(asyncGetPowerStatus);
    EXPECT_DISPATCHED(asyncWakeUp);
    EXPECT_DISPATCHED(asyncHibernate);
    EXPECT_DISPATCHED(asyncGetBoardTemperature);
    EXPECT_DISPATCHED(asyncGetTVQVersion);
    EXPECT_DISPATCHED(asyncGetLaserScan);
    EXPECT_DISPATCHED(asyncGetDeviceInfo);
    EXPECT_DISPATCHED(asyncGetImuThreshData);
    EXPECT_DISPATCHED(asyncGetImuRawADCData);
    EXPECT_DISPATCHED(asyncRestartModule);
    EXPECT_DISPATCHED(asyncStartCalibration);
    EXPECT_DISPATCHED(asyncStopCalibration);
    EXPECT_DISPATCHED(asyncSetSystemParameter);
    EXPECT_DISPATCHED(asyncGetSystemParameterVal);
    EXPECT_DISPATCHED(asyncGetRobotHealth);
    EXPECT_DISPATCHED(asyncClearRobotHealth);
    EXPECT_DISPATCHED(asyncConfigurateNetwork);
    EXPECT_DISPATCHED(asyncGetNetworkStatus);
    EXPECT_DISPATCHED(asyncStartHeartBeat);
    EXPECT_DISPATCHED(asyncRefreshHeartBeat);
    EXPECT_DISPATCHED(asyncStopHeartBeat);
    EXPECT_DISPATCHED(asyncSyncTime);
    EXPECT_DISPATCHED(asyncGetBinaryConfig);
    EXPECT_DISPATCHED(asyncGetRobotConfig);
    EXPECT_DISPATCHED(asyncUpdateBinaryConfig);
    EXPECT_DISPATCHED(asyncUpdateRobotConfig);
    EXPECT_DISPATCHED(asyncSetPrivateConfig);
    EXPECT_DISPATCHED(asyncGetPrivateConfig);
    EXPECT_DISPATCHED(asyncGetRobotFeaturesInfo);
    EXPECT_DISPATCHED(asyncSendInternalEvent);
    EXPECT_DISPATCHED(asyncGetOperationAuditLogs);
    EXPECT_DISPATCHED(asyncSendAndRecvUserDefinedCBUSMessage);
    EXPECT_DISPATCHED(asyncGetImuInRobotCoordinate);
    EXPECT_DISPATCHED(asyncGetRectangleAreas);
    EXPECT_DISPATCHED(asyncAddRectangleArea);
    EXPECT_DISPATCHED(asyncEditRectangleArea);
    EXPECT_DISPATCHED(asyncAddRectangleAreas);
    EXPECT_DISPATCHED(asyncRemoveRectangleAreaByIds);
    EXPECT_DISPATCHED(asyncClearRectangleAreas);
    EXPECT_DISPATCHED(asyncGetLines);
    EXPECT_DISPATCHED(asyncAddLine);
    EXPECT_DISPATCHED(asyncAddLines);
    EXPECT_DISPATCHED(asyncRemoveLineById);
    EXPECT_DISPATCHED(asyncClearLines);
    EXPECT_DISPATCHED(asyncMoveLine);
    EXPECT_DISPATCHED(asyncMoveLines);
    EXPECT_DISPATCHED(asyncGetMapDiscrepancyMonitorAreas);
    EXPECT_DISPATCHED(asyncAddMapDiscrepancyMonitorArea);
    EXPECT_DISPATCHED(asyncAddMapDiscrepancyMonitorAreas);
    EXPECT_DISPATCHED(asyncRemoveMapDiscrepancyMonitorAreas);
    EXPECT_DISPATCHED(asyncClearMapDiscrepancyMonitorAreas);
    EXPECT_DISPATCHED(asyncGetPOIs);
    EXPECT_DISPATCHED(asyncSetPOIs);
    // asyncAddPOI has two overloads, one taking a PoseEntry and one a name with metadata, and each
    // gets its own check.
    expect_dispatched(static_cast<AddPoiEntry>(&VelmarisAsyncClient::asyncAddPOI),
                      "asyncAddPOI (1)");
    expect_dispatched(static_cast<AddPoiNamed>(&VelmarisAsyncClient::asyncAddPOI),
                      "asyncAddPOI (2)");
    EXPECT_DISPATCHED(asyncEditPOI);
    EXPECT_DISPATCHED(asyncQueryPOI);
    EXPECT_DISPATCHED(asyncQueryClosestPOI);
    EXPECT_DISPATCHED(asyncErasePOI);
    EXPECT_DISPATCHED(asyncClearPOIs);
    EXPECT_DISPATCHED(asyncAdjustPOIs);
    EXPECT_DISPATCHED(asyncGetTagPose);
    EXPECT_DISPATCHED(asyncSearchAttainableTarget);
    EXPECT_DISPATCHED(asyncStartSweep);
    // Both asyncGoHome overloads are checked, each independently of the other's handler.
    expect_dispatched(static_cast<GoHomeWithOptions>(&VelmarisAsyncClient::asyncGoHome),
                      "asyncGoHome (1)");
    expect_dispatched(static_cast<GoHomeWithoutOptions>(&VelmarisAsyncClient::asyncGoHome),
                      "asyncGoHome (2)");
    EXPECT_DISPATCHED(asyncGetSensors);
    EXPECT_DISPATCHED(asyncGetSensorValues);
    EXPECT_DISPATCHED(asyncGetSensorValuesById);
    EXPECT_DISPATCHED(asyncGetSensorValue);
    EXPECT_DISPATCHED(asyncGetUpdateInfo);
    EXPECT_DISPATCHED(asyncStartFirmwareUpdate);
    EXPECT_DISPATCHED(asyncGetFirmwareUpdateProgress);
    // This is the operation the diagnosis subscription tests script through ServiceChannelScript.
    EXPECT_DISPATCHED(asyncDiagnosisRequest);
    EXPECT_DISPATCHED(asyncGetRobotTrack);
    EXPECT_DISPATCHED(asyncGetSweepArea);
    EXPECT_DISPATCHED(asyncStartRegionSweep);
    EXPECT_DISPATCHED(asyncInsertRegions);
    EXPECT_DISPATCHED(asyncRemoveRegions);
    EXPECT_DISPATCHED(asyncUpdateRegions);
    EXPECT_DISPATCHED(asyncGetRegions);
    EXPECT_DISPATCHED(asyncGetSweepingRegions);
    EXPECT_DISPATCHED(asyncStartFollowPathSweep);
    EXPECT_DISPATCHED(asyncStartFollowPathsSweep);
    EXPECT_DISPATCHED(asyncGetPaintedSweepPath);
    EXPECT_DISPATCHED(asyncGetPaintedSweepPaths);
    EXPECT_DISPATCHED(asyncVoiceRespond);
    EXPECT_DISPATCHED(asyncGetStatistics);
    EXPECT_DISPATCHED(asyncStartFirmwareUpgrade);
    EXPECT_DISPATCHED(asyncPublishSensorData);
    EXPECT_DISPATCHED(asyncGetDisabledSensorsMaskData);
    EXPECT_DISPATCHED(asyncSetSensorsMaskCtrlData);
    EXPECT_DISPATCHED(asyncGetSensorsBriefInfo);
    EXPECT_DISPATCHED(asyncShutdownOstrivan);
    EXPECT_DISPATCHED(asyncCustomerLogRequest);
    EXPECT_DISPATCHED(asyncBeginLidarAutoTweak);
    EXPECT_DISPATCHED(asyncGetLidarAutoTweakStatus);
    EXPECT_DISPATCHED(asyncAcceptLidarTweakResult);
    EXPECT_DISPATCHED(asyncResetLidarTweakResult);
    EXPECT_DISPATCHED(asyncCancelLidarTweak);
    EXPECT_DISPATCHED(asyncGetCameraImage);
    EXPECT_DISPATCHED(asyncGetDynamicObstacleDistance);
    EXPECT_DISPATCHED(asyncGetCorridorBoundaries);
    EXPECT_DISPATCHED(asyncLidarExtrinsicCalibrationStart);
    EXPECT_DISPATCHED(asyncLidarExtrinsicCalibrationDone);
    EXPECT_DISPATCHED(asyncGetMappingStatus);
    EXPECT_DISPATCHED(asyncSetMappingStatus);
    EXPECT_DISPATCHED(asyncMakeObservation);
    EXPECT_DISPATCHED(asyncMakeKeyFrameObservation);
    EXPECT_DISPATCHED(asyncUpdatePose);
    EXPECT_DISPATCHED(asyncUpdateKeyFramePose);
    EXPECT_DISPATCHED(asyncQueryLocalization);
    EXPECT_DISPATCHED(asyncGetAuxiliaryLocationInfo);
    EXPECT_DISPATCHED(asyncGetAuxiliaryEvents);
    EXPECT_DISPATCHED(asyncUpdateRobotFloorStatus);
    EXPECT_DISPATCHED(asyncGetRobotFloorStatus);
    EXPECT_DISPATCHED(asyncGetDepthCameraSnapshots);
    EXPECT_DISPATCHED(asyncGetDepthCameraInfos);
    EXPECT_DISPATCHED(asyncSetDepthCameraExtrinsics);
    EXPECT_DISPATCHED(asyncRecoverlocalizationbymanual);
    EXPECT_DISPATCHED(asyncGetManualReLocalizationStatus);
    // The list ends here, and the #undef that follows keeps EXPECT_DISPATCHED usable only within
    // this test.
    EXPECT_DISPATCHED(asyncCancelManualReLocalization);
}

#undef EXPECT_DISPATCHED

}  // namespace
}  // namespace vexa::test
