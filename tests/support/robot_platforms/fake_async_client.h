// A stand-in transport for tests of everything built over VelmarisAsyncClient (features,
// actions, platforms). Every operation completes at once, on the calling thread, with platform
// code 7 ("unsupported command") and the result type's default value, unless the test installs a
// handler for it:
//
//     client->on(&VelmarisAsyncClient::asyncGetStatus,
//                [](const unsigned int& id, FakeAsyncClient::Completion<ActionStatus> done) {
//                    done(boost::system::error_code(), vexa::core::ActionStatusRunning);
//                });
//
// A handler receives the operation's arguments and its completion, and may call the completion at
// once, keep it and call it later, from another thread, or never. Name the operation through
// VelmarisAsyncClient; the two overloaded names (asyncAddPOI, asyncGoHome) need a static_cast to
// the wanted signature. Handlers may be installed while other threads call operations.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <json/value.h>
#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "vexa/robot_platforms/detail/velmaris_async_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::test {

// Lets tests script a VelmarisAsyncClient by routing every virtual operation through one shared
// dispatcher. Each override passes its own base-class member pointer, its arguments and its
// completion to dispatch_. dispatch_ looks that pointer up among the handlers registered through
// on() and either calls the matching handler or completes the last argument with
// unsupported_command and a default value. Handlers and the host string share one mutex, so on(),
// setHost() and getHost() may race with operations, and that mutex is never held while a handler
// or completion runs. No call order is required: an operation without a handler works as soon as
// the object exists.
class FakeAsyncClient : public robot_platforms::detail::VelmarisAsyncClient {
public:
    // Re-exported so tests and on() can name operations as
    // FakeAsyncClient::VelmarisAsyncClient::asyncX without spelling out the detail namespace.
    typedef robot_platforms::detail::VelmarisAsyncClient VelmarisAsyncClient;
    // Void is the result type of operations whose completion takes only an error code; refuse_ and
    // succeed() handle it apart from valued results.
    typedef robot_platforms::detail::Void Void;

    // Replaces the handler of `operation`, or installs the first one.
    template <class... Params, class Handler>
    void on(void (VelmarisAsyncClient::*operation)(Params...), Handler handler) {
        // Params is deduced from the member pointer, so the handler is converted to exactly the
        // signature that dispatch_ later any_casts to. A handler that cannot be called with those
        // parameters fails to compile here rather than at dispatch. The conversion happens before
        // the lock is taken, so copying the handler does not run under mutex_.
        const boost::function<void(Params...)> function(handler);
        // The lock covers only the scan and the store. dispatch_ reads overrides_ under the same
        // lock, so every operation that starts after on() returns sees the new handler.
        boost::lock_guard<boost::mutex> lock(mutex_);
        // Linear search over all entries. The list never holds two entries for one operation,
        // because a match is overwritten in place rather than appended.
        for (Override& installed : overrides_) {
            // is_ checks the stored type first, so the two asyncAddPOI overloads (and the two
            // asyncGoHome ones) occupy separate entries even though they share a name.
            if (is_(installed, operation)) {
                // A call already inside dispatch_ holds its own copy of the old handler and
                // finishes with it; only calls that start later see this one.
                installed.handler = function;
                return;
            }
        }
        // First handler for this operation. The member pointer and the function are both
        // type-erased, so one vector can hold operations of every signature.
        overrides_.push_back(Override{operation, function});
    }

    // Handlers for the common cases, for any operation: complete at once with success and
    // `value` (or with success alone, for Void results), or with the failure `code`.
    template <class T>
    static auto succeedWith(const T& value) {
        // The lambda is generic, so one succeedWith(value) object converts to a handler for any
        // operation whose completion accepts a T; last_ picks the completion out of whatever
        // arguments come before it. value is copied at the point of the call, so succeedWith(42)
        // installed on asyncGetBatteryPercentage reports 42 on every call, even if the test's
        // variable changes later.
        return [value](auto&&... args) { last_(args...)(boost::system::error_code(), value); };
    }
    static auto succeed() {
        // Meant for operations whose completion takes the error code alone (Completion<Void>),
        // such as asyncCancel, asyncWakeUp or asyncHibernate; a default error_code tests as
        // success.
        return [](auto&&... args) { last_(args...)(boost::system::error_code()); };
    }
    static auto failWith(const boost::system::error_code& code) {
        // Goes through refuse_, the same path dispatch_ uses for unhandled operations. The failing
        // completion therefore gets a value-initialized result: 0 for Completion<int>, an empty
        // boost::optional for asyncGetHomePose, or just the code for Void. Passing
        // robot_platforms::velmaris::unsupported_command reproduces the unhandled behaviour
        // explicitly.
        return [code](auto&&... args) { refuse_(last_(args...), code); };
    }

    // Stored under mutex_, so a test may change the host while another thread is inside getHost().
    void setHost(const std::string& host) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        host_ = host;
    }
    // Returns a copy made under the lock rather than a reference into host_, so the caller's
    // string stays valid if setHost runs afterwards. Until setHost is called, this is a
    // default-constructed std::string.
    std::string getHost() override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return host_;
    }

    // Every override below has this shape: it passes the base-class member pointer, the arguments
    // and the completion unchanged to dispatch_. Each is marked override, so its parameter list
    // matches the base declaration, which is also what on() deduces Params from. A handler
    // therefore receives the same parameter types this method was called with.
    void asyncGetStage(const unsigned int& a0, Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetStage, a0, done);
    }
    void asyncGetMap(const MapType& a0, const RectangleF& a1, const MapKind& a2,
                     Completion<Map> done) override {
        // When unhandled, last_ computes sizeof...(Args) - 1 = 4 - 1 = 3 here and so refuses done;
        // a0 to a2 are seen only by an installed handler.
        dispatch_(&VelmarisAsyncClient::asyncGetMap, a0, a1, a2, done);
    }
    void asyncSetMap(const Map& a0, const MapType& a1, const MapKind& a2, bool a3,
                     Completion<bool> done) override {
        // The bool is by value in Params, so the handler's boost::function gets its own copy of
        // the flag. The Map, MapType and MapKind arrive as const references to the caller's
        // objects.
        dispatch_(&VelmarisAsyncClient::asyncSetMap, a0, a1, a2, a3, done);
    }
    void asyncSetMapAndPose(const Pose& a0, const Map& a1, const MapType& a2, const MapKind& a3,
                            bool a4, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMapAndPose, a0, a1, a2, a3, a4, done);
    }
    void asyncGetKnownArea(const MapType& a0, const MapKind& a1,
                           Completion<RectangleF> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetKnownArea, a0, a1, done);
    }
    void asyncClearMap(const MapKind& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearMap, a0, done);
    }
    void asyncGetMapKinds(Completion<std::vector<MapKind>> done) override {
        // No arguments besides the completion: sizeof...(Args) is 1, index 0, so last_ returns
        // done itself.
        dispatch_(&VelmarisAsyncClient::asyncGetMapKinds, done);
    }
    void asyncGetLocation(Completion<Location> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetLocation, done);
    }
    void asyncGetPose(Completion<Pose> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPose, done);
    }
    void asyncSetPose(const Pose& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetPose, a0, done);
    }
    void asyncGetMapLocalization(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMapLocalization, done);
    }
    void asyncSetMapLocalization(bool a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMapLocalization, a0, done);
    }
    void asyncGetMapUpdate(MapKind a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMapUpdate, a0, done);
    }
    void asyncSetMapUpdate(bool a0, MapKind a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMapUpdate, a0, a1, done);
    }
    void asyncGetMapLoopClosure(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMapLoopClosure, done);
    }
    void asyncSetMapLoopClosure(bool a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMapLoopClosure, a0, done);
    }
    void asyncGetLocalizationQuality(Completion<int> done) override {
        // Unhandled, the completion sees unsupported_command with int() = 0, so code under test
        // that reads only the value sees a quality of zero.
        dispatch_(&VelmarisAsyncClient::asyncGetLocalizationQuality, done);
    }
    void asyncGetAuxLocation(Completion<PointPDF> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetAuxLocation, done);
    }
    // For optional-valued operations like this one, the default result refuse_ passes is an empty
    // boost::optional<Pose>, not a default-constructed Pose.
    void asyncGetHomePose(Completion<boost::optional<Pose>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetHomePose, done);
    }
    // Pose is taken by value in the base signature too, so Params holds Pose and the handler's
    // parameter is a copy of a0.
    void asyncSetHomePose(Pose a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetHomePose, a0, done);
    }
    void asyncGetHomeDocks(Completion<std::vector<PoseEntry>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetHomeDocks, done);
    }
    void asyncSetHomeDocks(const std::vector<PoseEntry>& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetHomeDocks, a0, done);
    }
    void asyncAddHomeDock(const PoseEntry& a0, Completion<PoseEntry> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddHomeDock, a0, done);
    }
    void asyncRegisterHomeDock(const Metadata& a0, Completion<PoseEntry> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRegisterHomeDock, a0, done);
    }
    void asyncEditHomeDock(const PoseEntry& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEditHomeDock, a0, done);
    }
    void asyncEraseHomeDock(const std::string& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEraseHomeDock, a0, done);
    }
    void asyncClearHomeDocks(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearHomeDocks, done);
    }
    void asyncGetAuxLocalizationStatus(AuxLocalizationSource a0,
                                       Completion<AuxLocalizationStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetAuxLocalizationStatus, a0, done);
    }
    // The completion is Completion<Void>, so when unhandled the non-template refuse_ overload is
    // chosen and done is called with the error code alone.
    void asyncPublishAuxiliaryPose(const std::string& a0, const Pose& a1,
                                   Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncPublishAuxiliaryPose, a0, a1, done);
    }
    void asyncGetRemainingPath(const unsigned int& a0, Completion<Path> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRemainingPath, a0, done);
    }
    void asyncGetRemainingMilestones(const unsigned int& a0, Completion<Path> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRemainingMilestones, a0, done);
    }
    void asyncGetActionReason(const unsigned int& a0, Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetActionReason, a0, done);
    }
    void asyncGetRunTime(const unsigned int& a0, Completion<int> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRunTime, a0, done);
    }
    void asyncGetSweepTimeById(const unsigned int& a0, Completion<int> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSweepTimeById, a0, done);
    }
    void asyncGetSweepAreaById(const unsigned int& a0, Completion<float> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSweepAreaById, a0, done);
    }
    // Operations completing with MoveActionInfo (this one and the move, rotate, elevator, sweep
    // and go-home ones) report a value-initialized MoveActionInfo when no handler is installed.
    void asyncSweepSpot(const Location& a0, Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSweepSpot, a0, done);
    }
    void asyncMoveTo(const std::vector<Location>& a0, const MoveOptions& a1,
                     Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveTo, a0, a1, done);
    }
    void asyncMoveBy(const Direction& a0, const MoveOptions& a1,
                     Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveBy, a0, a1, done);
    }
    void asyncMoveByTheta(float a0, const MoveOptions& a1,
                          Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveByTheta, a0, a1, done);
    }
    void asyncRotateTo(const Rotation& a0, const RotateActionOptions& a1,
                       Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRotateTo, a0, a1, done);
    }
    void asyncRotate(const Rotation& a0, const RotateActionOptions& a1,
                     Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRotate, a0, a1, done);
    }
    void asyncGetElevatorIDList(Completion<std::vector<std::string>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetElevatorIDList, done);
    }
    void asyncGetElevatorSchedulingPoses(const std::string& a0, ElevatorDoor a1,
                                         Completion<std::vector<Pose>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetElevatorSchedulingPoses, a0, a1, done);
    }
    void asyncGetPoseRelationToElevator(const std::string& a0, PoseToElevatorCalcFlag a1,
                                        Completion<PositionalRelationToElevator> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPoseRelationToElevator, a0, a1, done);
    }
    void asyncEnterElevator(const std::string& a0, const EnterElevatorActionOptions& a1,
                            Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEnterElevator, a0, a1, done);
    }
    void asyncLeaveElevator(const std::string& a0, const Location& a1,
                            const LeaveElevatorActionOptions& a2,
                            Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncLeaveElevator, a0, a1, a2, done);
    }
    // The int is passed by value, so a handler can read it to choose which result to report; the
    // unhandled path ignores every argument except done.
    void asyncSearchElevatorPath(const std::string& a0, int a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSearchElevatorPath, a0, a1, done);
    }
    void asyncCheckOccupied(const Pose& a0, CheckOccupiedKinds a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncCheckOccupied, a0, a1, done);
    }
    void asyncRecoverLocalization(const RectangleF& a0, const RecoverLocalizationOptions& a1,
                                  Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRecoverLocalization, a0, a1, done);
    }
    void asyncRecoverLocalizationByDock(Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRecoverLocalizationByDock, done);
    }
    void asyncVelocityControl(VelocityControlFlag a0, Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncVelocityControl, a0, done);
    }
    // asyncCancel, asyncPause and asyncResume take the action id by const reference and complete
    // with Void, so succeed() and failWith() fit them.
    void asyncCancel(const unsigned int& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncCancel, a0, done);
    }
    // A handler installed here sees a0 bound to the caller's id, so one handler can switch on the
    // id and give different actions different statuses.
    void asyncGetStatus(const unsigned int& a0, Completion<ActionStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetStatus, a0, done);
    }
    void asyncGetCurrentAction(Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetCurrentAction, done);
    }
    void asyncSearchPath(const Location& a0, int a1, Completion<Path> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSearchPath, a0, a1, done);
    }
    void asyncSearchPathByRemote(const Location& a0, const Location& a1,
                                 const RemotePathFinderResource& a2,
                                 Completion<RemotePathFinderResult> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSearchPathByRemote, a0, a1, a2, done);
    }
    void asyncCancelRemotePathfinder(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncCancelRemotePathfinder, done);
    }
    void asyncSetMovementEnable(bool a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMovementEnable, a0, done);
    }
    void asyncGetMovementEnable(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMovementEnable, done);
    }
    void asyncPause(const unsigned int& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncPause, a0, done);
    }
    void asyncResume(const unsigned int& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncResume, a0, done);
    }
    void asyncSetVelocity(const unsigned int& a0, float a1, float a2, float a3,
                          Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetVelocity, a0, a1, a2, a3, done);
    }
    void asyncEnumSupportedMotionStrategies(Completion<std::vector<std::string>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEnumSupportedMotionStrategies, done);
    }
    void asyncMoveToTag(const VisualTagPose& a0, const boost::optional<Pose>& a1,
                        Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveToTag, a0, a1, done);
    }
    void asyncBackUpAfterMoveToTag(const BackFromTagOptions& a0,
                                   Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncBackUpAfterMoveToTag, a0, done);
    }
    // Both optionals are non-const lvalue references in the base signature, so Params keeps them
    // as references and dispatch_ forwards the caller's own objects. A handler that assigns to
    // them changes the caller's optionals. The vector a1 is by value, so the handler gets a copy
    // of it instead.
    void asyncDoMultTaskDispatch(boost::optional<Location>& a0, std::vector<Location> a1,
                                 boost::optional<Location>& a2,
                                 Completion<std::vector<Location>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncDoMultTaskDispatch, a0, a1, a2, done);
    }
    void asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>& a0,
                                Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetNeighborRobots, a0, done);
    }
    void asyncGetSystemResource(Completion<SystemResourceInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSystemResource, done);
    }
    void asyncGetBatteryPercentage(Completion<int> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetBatteryPercentage, done);
    }
    void asyncGetBatteryIsCharging(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetBatteryIsCharging, done);
    }
    void asyncGetDCIsConnected(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDCIsConnected, done);
    }
    void asyncGetPowerStatus(Completion<PowerStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPowerStatus, done);
    }
    void asyncWakeUp(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncWakeUp, done);
    }
    void asyncHibernate(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncHibernate, done);
    }
    void asyncGetBoardTemperature(Completion<int> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetBoardTemperature, done);
    }
    void asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetTVQVersion, done);
    }
    void asyncGetLaserScan(Completion<LaserScan> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetLaserScan, done);
    }
    void asyncGetDeviceInfo(Completion<DeviceInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDeviceInfo, done);
    }
    void asyncGetImuThreshData(Completion<ImuTreshTestData> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetImuThreshData, done);
    }
    void asyncGetImuRawADCData(Completion<IMURawADCData> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetImuRawADCData, done);
    }
    void asyncRestartModule(RestartMode a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRestartModule, a0, done);
    }
    void asyncStartCalibration(CalibrationType a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartCalibration, a0, done);
    }
    void asyncStopCalibration(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStopCalibration, done);
    }
    void asyncSetSystemParameter(const std::string& a0, const std::string& a1,
                                 Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetSystemParameter, a0, a1, done);
    }
    void asyncGetSystemParameterVal(const std::string& a0, Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSystemParameterVal, a0, done);
    }
    void asyncGetRobotHealth(Completion<BaseHealthInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRobotHealth, done);
    }
    void asyncClearRobotHealth(int a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearRobotHealth, a0, done);
    }
    void asyncConfigurateNetwork(NetworkMode a0, const std::map<std::string, std::string>& a1,
                                 Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncConfigurateNetwork, a0, a1, done);
    }
    void asyncGetNetworkStatus(Completion<NetworkStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetNetworkStatus, done);
    }
    // An unhandled heartbeat start completes with unsupported_command and an id of unsigned int()
    // = 0.
    void asyncStartHeartBeat(int a0, Completion<unsigned int> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartHeartBeat, a0, done);
    }
    void asyncRefreshHeartBeat(unsigned int a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRefreshHeartBeat, a0, done);
    }
    void asyncStopHeartBeat(unsigned int a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStopHeartBeat, a0, done);
    }
    // Json::Value results, here and for the diagnosis and log requests, default to a
    // default-constructed Json::Value when no handler runs.
    void asyncSyncTime(Completion<Json::Value> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSyncTime, done);
    }
    void asyncGetBinaryConfig(Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetBinaryConfig, done);
    }
    void asyncGetRobotConfig(Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRobotConfig, done);
    }
    void asyncUpdateBinaryConfig(const Json::Value& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdateBinaryConfig, a0, done);
    }
    void asyncUpdateRobotConfig(const Json::Value& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdateRobotConfig, a0, done);
    }
    void asyncSetPrivateConfig(const VelmarisPrivateConfig& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetPrivateConfig, a0, done);
    }
    void asyncGetPrivateConfig(PrivateConfigType a0,
                               Completion<VelmarisPrivateConfig> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPrivateConfig, a0, done);
    }
    void asyncGetRobotFeaturesInfo(Completion<std::string> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRobotFeaturesInfo, done);
    }
    void asyncSendInternalEvent(const InternalEventMessage& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSendInternalEvent, a0, done);
    }
    void asyncGetOperationAuditLogs(Completion<std::vector<OperationAuditLog>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetOperationAuditLogs, done);
    }
    void asyncSendAndRecvUserDefinedCBUSMessage(
        const RequestUserDefinedObject& a0, Completion<ResponseUserDefinedObject> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage, a0, done);
    }
    void asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetImuInRobotCoordinate, done);
    }
    void asyncGetRectangleAreas(ArtifactUsage a0,
                                Completion<std::vector<RectangleArea>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRectangleAreas, a0, done);
    }
    void asyncAddRectangleArea(ArtifactUsage a0, const RectangleArea& a1,
                               Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddRectangleArea, a0, a1, done);
    }
    void asyncEditRectangleArea(ArtifactUsage a0, const RectangleArea& a1,
                                Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEditRectangleArea, a0, a1, done);
    }
    void asyncAddRectangleAreas(ArtifactUsage a0, const std::vector<RectangleArea>& a1,
                                Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddRectangleAreas, a0, a1, done);
    }
    void asyncRemoveRectangleAreaByIds(ArtifactUsage a0, const std::vector<unsigned int>& a1,
                                       Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRemoveRectangleAreaByIds, a0, a1, done);
    }
    void asyncClearRectangleAreas(ArtifactUsage a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearRectangleAreas, a0, done);
    }
    void asyncGetLines(ArtifactUsage a0, Completion<std::vector<Line>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetLines, a0, done);
    }
    void asyncAddLine(ArtifactUsage a0, const Line& a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddLine, a0, a1, done);
    }
    void asyncAddLines(ArtifactUsage a0, const std::vector<Line>& a1,
                       Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddLines, a0, a1, done);
    }
    void asyncRemoveLineById(ArtifactUsage a0, unsigned int a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRemoveLineById, a0, a1, done);
    }
    void asyncClearLines(ArtifactUsage a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearLines, a0, done);
    }
    void asyncMoveLine(ArtifactUsage a0, const Line& a1, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveLine, a0, a1, done);
    }
    void asyncMoveLines(ArtifactUsage a0, const std::vector<Line>& a1,
                        Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMoveLines, a0, a1, done);
    }
    void asyncGetMapDiscrepancyMonitorAreas(Completion<std::vector<RectangleF>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMapDiscrepancyMonitorAreas, done);
    }
    void asyncAddMapDiscrepancyMonitorArea(const RectangleF& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorArea, a0, done);
    }
    void asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& a0,
                                            Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorAreas, a0, done);
    }
    void asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& a0,
                                               Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRemoveMapDiscrepancyMonitorAreas, a0, done);
    }
    void asyncClearMapDiscrepancyMonitorAreas(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearMapDiscrepancyMonitorAreas, done);
    }
    // Refused, the POI map comes back empty, so code under test can tell "no POIs" from failure
    // only by checking the error code.
    void asyncGetPOIs(Completion<std::map<std::string, PoseEntry>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPOIs, done);
    }
    void asyncSetPOIs(const std::map<std::string, PoseEntry>& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetPOIs, a0, done);
    }
    // The static_cast picks this overload out of the two asyncAddPOI declarations. Its pointer
    // type differs from the other overload's, so is_ matches only a handler installed through the
    // same cast.
    void asyncAddPOI(const PoseEntry& a0, Completion<bool> done) override {
        dispatch_(static_cast<void (VelmarisAsyncClient::*)(const PoseEntry&, Completion<bool>)>(
                      &VelmarisAsyncClient::asyncAddPOI),
                  a0, done);
    }
    // A test must cast to (const std::string&, const Metadata&, Completion<PoseEntry>) when
    // calling on(); without the cast, on() cannot deduce Params from the overloaded name.
    void asyncAddPOI(const std::string& a0, const Metadata& a1,
                     Completion<PoseEntry> done) override {
        dispatch_(static_cast<void (VelmarisAsyncClient::*)(const std::string&, const Metadata&,
                                                            Completion<PoseEntry>)>(
                      &VelmarisAsyncClient::asyncAddPOI),
                  a0, a1, done);
    }
    void asyncEditPOI(const PoseEntry& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncEditPOI, a0, done);
    }
    // A refused query yields a pair holding a default std::string and a default PoseEntry.
    void asyncQueryPOI(const std::string& a0,
                       Completion<std::pair<std::string, PoseEntry>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncQueryPOI, a0, done);
    }
    void asyncQueryClosestPOI(const Pose& a0,
                              Completion<std::pair<std::string, PoseEntry>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncQueryClosestPOI, a0, done);
    }
    void asyncErasePOI(const std::string& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncErasePOI, a0, done);
    }
    void asyncClearPOIs(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncClearPOIs, done);
    }
    void asyncAdjustPOIs(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAdjustPOIs, done);
    }
    void asyncGetTagPose(Completion<boost::optional<VisualTagPose>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetTagPose, done);
    }
    void asyncSearchAttainableTarget(const Location& a0, const Location& a1, float a2,
                                     Completion<Location> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSearchAttainableTarget, a0, a1, a2, done);
    }
    void asyncStartSweep(Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartSweep, done);
    }
    // Same pattern as asyncAddPOI: this options overload and the parameterless overload below each
    // get their own handler entry.
    void asyncGoHome(const GoHomeOptions& a0, Completion<MoveActionInfo> done) override {
        dispatch_(static_cast<void (VelmarisAsyncClient::*)(const GoHomeOptions&,
                                                            Completion<MoveActionInfo>)>(
                      &VelmarisAsyncClient::asyncGoHome),
                  a0, done);
    }
    // A handler installed for the GoHomeOptions overload does not answer this call; this overload
    // needs its own on() registration.
    void asyncGoHome(Completion<MoveActionInfo> done) override {
        dispatch_(static_cast<void (VelmarisAsyncClient::*)(Completion<MoveActionInfo>)>(
                      &VelmarisAsyncClient::asyncGoHome),
                  done);
    }
    void asyncGetSensors(Completion<std::vector<ImpactSensorInfo>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSensors, done);
    }
    void asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSensorValues, done);
    }
    void asyncGetSensorValuesById(const std::vector<int>& a0,
                                  Completion<std::vector<ImpactSensorValue>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSensorValuesById, a0, done);
    }
    void asyncGetSensorValue(int a0, Completion<ImpactSensorValue> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSensorValue, a0, done);
    }
    void asyncGetUpdateInfo(Completion<UpdateInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetUpdateInfo, done);
    }
    void asyncStartFirmwareUpdate(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartFirmwareUpdate, done);
    }
    void asyncGetFirmwareUpdateProgress(Completion<UpdateProgress> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetFirmwareUpdateProgress, done);
    }
    void asyncDiagnosisRequest(const std::string& a0, const Json::Value& a1,
                               Completion<Json::Value> done) override {
        dispatch_(&VelmarisAsyncClient::asyncDiagnosisRequest, a0, a1, done);
    }
    void asyncGetRobotTrack(int a0, Completion<Path> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRobotTrack, a0, done);
    }
    void asyncGetSweepArea(Completion<float> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSweepArea, done);
    }
    void asyncStartRegionSweep(const SweepMotionOptions& a0,
                               Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartRegionSweep, a0, done);
    }
    void asyncInsertRegions(const std::vector<Region>& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncInsertRegions, a0, done);
    }
    // The ids are std::vector<unsigned long>, so a handler must be callable with a const
    // std::vector<unsigned long>& for the conversion in on() to compile.
    void asyncRemoveRegions(const std::vector<unsigned long>& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRemoveRegions, a0, done);
    }
    void asyncUpdateRegions(const std::vector<Region>& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdateRegions, a0, done);
    }
    void asyncGetRegions(Completion<std::vector<Region>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRegions, done);
    }
    void asyncGetSweepingRegions(Completion<std::vector<Region>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSweepingRegions, done);
    }
    void asyncStartFollowPathSweep(const Path& a0, Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartFollowPathSweep, a0, done);
    }
    void asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>& a0,
                                    Completion<MoveActionInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncStartFollowPathsSweep, a0, done);
    }
    void asyncGetPaintedSweepPath(Completion<Path> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPaintedSweepPath, done);
    }
    void asyncGetPaintedSweepPaths(Completion<std::vector<Path>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetPaintedSweepPaths, done);
    }
    void asyncVoiceRespond(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncVoiceRespond, done);
    }
    void asyncGetStatistics(StatisticsOption a0, Completion<Json::Value> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetStatistics, a0, done);
    }
    void asyncStartFirmwareUpgrade(const std::vector<unsigned char>& a0,
                                   Completion<Void> done) override {
        // The firmware image arrives as a const reference to the caller's byte vector. A handler
        // that keeps it for a later completion must copy it, because the reference may not outlive
        // the call.
        dispatch_(&VelmarisAsyncClient::asyncStartFirmwareUpgrade, a0, done);
    }
    void asyncPublishSensorData(const std::string& a0, const std::string& a1, const Json::Value& a2,
                                Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncPublishSensorData, a0, a1, a2, done);
    }
    void asyncGetDisabledSensorsMaskData(
        Completion<std::vector<DisabledSensorMaskData>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDisabledSensorsMaskData, done);
    }
    void asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>& a0,
                                     Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetSensorsMaskCtrlData, a0, done);
    }
    void asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetSensorsBriefInfo, done);
    }
    void asyncShutdownOstrivan(const OstrivanShutdownParam& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncShutdownOstrivan, a0, done);
    }
    void asyncCustomerLogRequest(const std::string& a0, const Json::Value& a1,
                                 Completion<Json::Value> done) override {
        dispatch_(&VelmarisAsyncClient::asyncCustomerLogRequest, a0, a1, done);
    }
    void asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult> done) override {
        dispatch_(&VelmarisAsyncClient::asyncBeginLidarAutoTweak, done);
    }
    void asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetLidarAutoTweakStatus, done);
    }
    void asyncAcceptLidarTweakResult(Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncAcceptLidarTweakResult, done);
    }
    void asyncResetLidarTweakResult(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncResetLidarTweakResult, done);
    }
    void asyncCancelLidarTweak(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncCancelLidarTweak, done);
    }
    // Unhandled, the caller receives an empty byte vector together with unsupported_command.
    void asyncGetCameraImage(CameraType a0, Completion<std::vector<unsigned char>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetCameraImage, a0, done);
    }
    void asyncGetDynamicObstacleDistance(Completion<float> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDynamicObstacleDistance, done);
    }
    void asyncGetCorridorBoundaries(float a0, float a1,
                                    Completion<std::vector<Line>> done) override {
        // Both floats are by value; when refused, the boundary list is an empty std::vector<Line>.
        dispatch_(&VelmarisAsyncClient::asyncGetCorridorBoundaries, a0, a1, done);
    }
    void asyncLidarExtrinsicCalibrationStart(Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncLidarExtrinsicCalibrationStart, done);
    }
    void asyncLidarExtrinsicCalibrationDone(
        Completion<LidarExtrinsicCalibrationData> done) override {
        dispatch_(&VelmarisAsyncClient::asyncLidarExtrinsicCalibrationDone, done);
    }
    void asyncGetMappingStatus(Completion<AuxiliaryMappingStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetMappingStatus, done);
    }
    void asyncSetMappingStatus(AuxiliaryMappingStatus a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetMappingStatus, a0, done);
    }
    void asyncMakeObservation(const TimedPose& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMakeObservation, a0, done);
    }
    void asyncMakeKeyFrameObservation(const KeyFramePose& a0, Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncMakeKeyFrameObservation, a0, done);
    }
    // The pose pairs arrive as one const vector reference; a refusal still yields bool() = false
    // as the value.
    void asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>& a0,
                         Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdatePose, a0, done);
    }
    void asyncUpdateKeyFramePose(const std::vector<KeyFramePose>& a0,
                                 Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdateKeyFramePose, a0, done);
    }
    void asyncQueryLocalization(Completion<std::vector<WeightedPose>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncQueryLocalization, done);
    }
    void asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetAuxiliaryLocationInfo, done);
    }
    void asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetAuxiliaryEvents, done);
    }
    void asyncUpdateRobotFloorStatus(const RobotFloorStatus& a0, Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncUpdateRobotFloorStatus, a0, done);
    }
    void asyncGetRobotFloorStatus(Completion<boost::optional<RobotFloorStatus>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetRobotFloorStatus, done);
    }
    void asyncGetDepthCameraSnapshots(Completion<std::vector<DepthCamImageFeature>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDepthCameraSnapshots, done);
    }
    void asyncGetDepthCameraInfos(
        Completion<std::map<std::string, DepthCameraInfo>> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetDepthCameraInfos, done);
    }
    void asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics& a0,
                                       Completion<bool> done) override {
        dispatch_(&VelmarisAsyncClient::asyncSetDepthCameraExtrinsics, a0, done);
    }
    void asyncRecoverlocalizationbymanual(const RectangleF& a0,
                                          const RecoverLocalizationOptions& a1,
                                          Completion<Void> done) override {
        dispatch_(&VelmarisAsyncClient::asyncRecoverlocalizationbymanual, a0, a1, done);
    }
    // Unhandled, ActionStatus is value-initialized on every call, so a test that waits for this
    // status to change needs a handler.
    void asyncGetManualReLocalizationStatus(Completion<ActionStatus> done) override {
        dispatch_(&VelmarisAsyncClient::asyncGetManualReLocalizationStatus, done);
    }
    void asyncCancelManualReLocalization(Completion<Void> done) override {
        // As with every Completion<Void> forwarder, an installed succeed() completes this one with
        // a default error_code, which tests as success.
        dispatch_(&VelmarisAsyncClient::asyncCancelManualReLocalization, done);
    }

private:
    // One registration: the member pointer identifying the operation and the
    // boost::function<void(Params...)> to run for it. Each is held in a boost::any because their
    // types differ per operation.
    struct Override {
        boost::any operation;
        boost::any handler;
    };

    // any_cast to a pointer returns null instead of throwing when the stored type differs, so
    // entries of another signature are skipped before any comparison. Equal types then compare by
    // member-pointer equality. For example, asyncAddPOI(const PoseEntry&, Completion<bool>) and
    // asyncEditPOI have the same pointer type, so only the == tells them apart.
    template <class Operation>
    static bool is_(const Override& installed, Operation operation) {
        const Operation* stored = boost::any_cast<Operation>(&installed.operation);
        return stored != nullptr && *stored == operation;
    }

    // Returns a reference to the final argument, which in every caller here is the completion.
    // forward_as_tuple stores references, so no argument is copied. For dispatch_(&asyncSetMap,
    // a0, a1, a2, a3, done), the index is 5 - 1 = 4, which is done.
    template <class... Args>
    static decltype(auto) last_(Args&&... args) {
        return std::get<sizeof...(Args) - 1>(std::forward_as_tuple(std::forward<Args>(args)...));
    }

    // For valued completions, T is deduced from the completion's second parameter, and done
    // receives the error plus a value-initialized T: 0 for int, false for bool, an empty string or
    // vector.
    template <class T>
    static void refuse_(
        const boost::function<void(const boost::system::error_code&, const T&)>& done,
        const boost::system::error_code& code) {
        done(code, T());
    }
    // Chosen for Void completions, which are called with the error code alone.
    static void refuse_(const Completion<Void>& done, const boost::system::error_code& code) {
        done(code);
    }

    // Params comes from the operation pointer and Args from what the override passed, so the two
    // lists name the same types but may differ in reference-ness.
    template <class... Params, class... Args>
    void dispatch_(void (VelmarisAsyncClient::*operation)(Params...), Args&&... args) {
        // Stays empty unless an entry matches. Copying it under the lock lets the handler run
        // after the lock is released.
        boost::function<void(Params...)> handler;
        {
            // The scope ends before the handler runs. A handler that calls on(), setHost() or
            // another operation on this object therefore does not deadlock on the non-recursive
            // boost::mutex. A handler that blocks, or keeps its completion, does not stall other
            // threads either.
            boost::lock_guard<boost::mutex> lock(mutex_);
            for (const Override& installed : overrides_) {
                // The loop does not stop at a match; since on() never appends a second entry for
                // the same operation, at most one entry matches.
                if (is_(installed, operation)) {
                    // on() stored exactly boost::function<void(Params...)> for an operation of
                    // this pointer type, and is_ has just confirmed that type, so the stored type
                    // and this cast agree.
                    handler = boost::any_cast<boost::function<void(Params...)>>(installed.handler);
                }
            }
        }
        // An empty boost::function tests false, which is how "no handler installed" is detected.
        if (handler) {
            // The completion's Params type is by value, so the handler holds its own copy of done.
            // It may store that copy and call it later, or from another thread, after this
            // override has returned.
            handler(std::forward<Args>(args)...);
        } else {
            // Completes synchronously on the calling thread before the operation returns, so code
            // under test sees its callback run inside its own call.
            refuse_(last_(args...), robot_platforms::velmaris::unsupported_command);
        }
    }

    // Guards overrides_ and host_ together, and is never held while handlers or completions run.
    boost::mutex mutex_;
    // Grows by one entry for each distinct operation passed to on(); entries are replaced but
    // never removed.
    std::vector<Override> overrides_;
    // Read and written only under mutex_, through setHost and getHost.
    std::string host_;
};

}  // namespace vexa::test
