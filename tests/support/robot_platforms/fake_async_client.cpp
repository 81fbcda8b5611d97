/*
 * Implements a test double for VelmarisAsyncClient in which every asynchronous operation is routed
 * through one template, dispatch_, keyed by a pointer to the matching VelmarisAsyncClient member
 * function. A test installs handlers in overrides_. For each call, dispatch_ scans that list under
 * mutex_, copies out the handler for which is_ matches the member pointer, and then calls it
 * outside the lock with the wrapper's own arguments. Each wrapper in this file passes its
 * completion callback as the last of those arguments. When no override matches, the call goes to
 * refuse_ with the unsupported_command error code. The wrappers hold no state of their own, so
 * overrides_ is the only data shared between calls.
 */
#include "support/robot_platforms/fake_async_client.h"

#include "support/robot_platforms/async_client_records.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::test {

// Params is deduced from the member-pointer type alone and Args from the call site, so the two
// packs may differ. A wrapper's done is an lvalue, so Args holds Completion<T>& while Params holds
// Completion<T>, and boost::function makes its own copy when it is invoked. The member pointer
// only serves as the lookup key handed to is_; it is never invoked here, so no real client is ever
// reached.
template <class... Params, class... Args>
void FakeAsyncClient::dispatch_(void (VelmarisAsyncClient::*operation)(Params...), Args&&... args) {
    // Starts empty and stays empty unless some installed override matches; the branch after the
    // lock tests exactly that.
    boost::function<void(Params...)> handler;
    {
        // The lock covers only the scan and the copy of the handler. Releasing it before the call
        // lets a handler call other operations of this fake, which lock mutex_ again inside
        // dispatch_, without deadlocking on a boost::mutex, which is not recursive.
        boost::lock_guard<boost::mutex> lock(mutex_);
        // The loop does not stop at the first match: each matching entry overwrites handler, so
        // when two entries match the same operation the one later in overrides_ wins. With an
        // empty overrides_ the loop does nothing and the call falls through to refuse_.
        for (const Override& installed : overrides_) {
            if (is_(installed, operation)) {
                // The stored boost::any must hold exactly boost::function<void(Params...)>. For
                // asyncGetStage that is boost::function<void(const unsigned int&,
                // Completion<std::string>)>. A handler stored with unsigned int by value, or as a
                // bare lambda, makes any_cast throw boost::bad_any_cast, which unwinds out of this
                // scope and releases the lock on the way.
                handler = boost::any_cast<boost::function<void(Params...)>>(installed.handler);
            }
        }
    }
    // An empty boost::function tests false, so a matching override whose stored function is itself
    // empty is treated as absent and the call is refused.
    if (handler) {
        // Each argument is forwarded as the wrapper's own lvalue. Reference parameters therefore
        // bind to the caller's objects, and parameters taken by value are copied once more by
        // boost::function before the handler runs.
        handler(std::forward<Args>(args)...);
    } else {
        // The arguments are passed unforwarded to last_, and its result goes to refuse_ together
        // with unsupported_command. Because every wrapper here ends its pack with the completion,
        // moving done to another position would change what last_ receives.
        refuse_(last_(args...), robot_platforms::velmaris::unsupported_command);
    }
}

// This operation shares its override type, void(const unsigned int&, Completion<std::string>),
// with asyncGetActionReason. any_cast alone cannot tell the two apart; only the member pointer
// passed to is_ can.
void FakeAsyncClient::asyncGetStage(const unsigned int& a0, Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetStage, a0, done);
}

// An override for this operation takes three const references, in this order, before the
// Completion<Map>. Reordering them in the stored function's type makes any_cast throw instead of
// failing to compile.
void FakeAsyncClient::asyncGetMap(const MapType& a0, const RectangleF& a1, const MapKind& a2,
                                  Completion<Map> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMap, a0, a1, a2, done);
}

// a3 is a plain bool taken by value, so the stored function must declare bool here, not const
// bool&, for the any_cast to succeed.
void FakeAsyncClient::asyncSetMap(const Map& a0, const MapType& a1, const MapKind& a2, bool a3,
                                  Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMap, a0, a1, a2, a3, done);
}

// The stored type is boost::function<void(const Pose&, const Map&, const MapType&, const MapKind&,
// bool, Completion<bool>)>. Five leading parameters plus the completion make this the longest pack
// among the map operations.
void FakeAsyncClient::asyncSetMapAndPose(const Pose& a0, const Map& a1, const MapType& a2,
                                         const MapKind& a3, bool a4, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMapAndPose, a0, a1, a2, a3, a4, done);
}

void FakeAsyncClient::asyncGetKnownArea(const MapType& a0, const MapKind& a1,
                                        Completion<RectangleF> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetKnownArea, a0, a1, done);
}

// This wrapper takes MapKind by const reference, while asyncGetMapUpdate and asyncSetMapUpdate
// take it by value. An override has to copy whichever form its own operation uses.
void FakeAsyncClient::asyncClearMap(const MapKind& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearMap, a0, done);
}

// With no leading arguments the pack holds only done, so Params is just
// Completion<std::vector<MapKind>>, and last_ receives that single argument on refusal.
void FakeAsyncClient::asyncGetMapKinds(Completion<std::vector<MapKind>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMapKinds, done);
}

void FakeAsyncClient::asyncGetLocation(Completion<Location> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetLocation, done);
}

void FakeAsyncClient::asyncGetPose(Completion<Pose> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPose, done);
}

// Pose is passed by const reference, so an override reads the caller's object directly rather than
// a copy.
void FakeAsyncClient::asyncSetPose(const Pose& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetPose, a0, done);
}

void FakeAsyncClient::asyncGetMapLocalization(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMapLocalization, done);
}

// asyncSetMapLoopClosure and asyncSetMovementEnable have this same void(bool, Completion<bool>)
// shape, so is_ alone decides which override answers.
void FakeAsyncClient::asyncSetMapLocalization(bool a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMapLocalization, a0, done);
}

// MapKind arrives by value here, so the override's signature must take MapKind, not const
// MapKind&.
void FakeAsyncClient::asyncGetMapUpdate(MapKind a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMapUpdate, a0, done);
}

// The bool comes before the MapKind in this pack; the stored function must keep that order.
void FakeAsyncClient::asyncSetMapUpdate(bool a0, MapKind a1, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMapUpdate, a0, a1, done);
}

void FakeAsyncClient::asyncGetMapLoopClosure(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMapLoopClosure, done);
}

void FakeAsyncClient::asyncSetMapLoopClosure(bool a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMapLoopClosure, a0, done);
}

// Completion<int> is shared with asyncGetBatteryPercentage and asyncGetBoardTemperature, which
// take no other argument either, so their stored function types are identical.
void FakeAsyncClient::asyncGetLocalizationQuality(Completion<int> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetLocalizationQuality, done);
}

void FakeAsyncClient::asyncGetAuxLocation(Completion<PointPDF> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetAuxLocation, done);
}

// The completion's value type is boost::optional<Pose>, and the stored function must spell it that
// way, not as Completion<Pose>.
void FakeAsyncClient::asyncGetHomePose(Completion<boost::optional<Pose>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetHomePose, done);
}

// Pose is taken by value here, unlike asyncSetPose. The handler gets its own copy, so any change
// it makes to that Pose is not seen by the caller.
void FakeAsyncClient::asyncSetHomePose(Pose a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetHomePose, a0, done);
}

void FakeAsyncClient::asyncGetHomeDocks(Completion<std::vector<PoseEntry>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetHomeDocks, done);
}

// The vector is passed by const reference, so a handler can inspect the caller's entries without a
// copy but cannot modify them.
void FakeAsyncClient::asyncSetHomeDocks(const std::vector<PoseEntry>& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetHomeDocks, a0, done);
}

// This shape, const PoseEntry& with Completion<PoseEntry>, differs from asyncEditHomeDock only in
// the completion type. That completion type alone is enough for any_cast to reject a mismatched
// override.
void FakeAsyncClient::asyncAddHomeDock(const PoseEntry& a0, Completion<PoseEntry> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddHomeDock, a0, done);
}

void FakeAsyncClient::asyncRegisterHomeDock(const Metadata& a0, Completion<PoseEntry> done) {
    dispatch_(&VelmarisAsyncClient::asyncRegisterHomeDock, a0, done);
}

// void(const PoseEntry&, Completion<bool>) is also the shape of asyncEditPOI and of the first
// asyncAddPOI overload.
void FakeAsyncClient::asyncEditHomeDock(const PoseEntry& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncEditHomeDock, a0, done);
}

void FakeAsyncClient::asyncEraseHomeDock(const std::string& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncEraseHomeDock, a0, done);
}

void FakeAsyncClient::asyncClearHomeDocks(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearHomeDocks, done);
}

// AuxLocalizationSource is taken by value.
void FakeAsyncClient::asyncGetAuxLocalizationStatus(AuxLocalizationSource a0,
                                                    Completion<AuxLocalizationStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetAuxLocalizationStatus, a0, done);
}

// Completion<Void> marks an operation with no result value; the stored function still has to name
// Void in its completion type.
void FakeAsyncClient::asyncPublishAuxiliaryPose(const std::string& a0, const Pose& a1,
                                                Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncPublishAuxiliaryPose, a0, a1, done);
}

// asyncGetRemainingMilestones has the identical signature void(const unsigned int&,
// Completion<Path>). An override stored for one would cast cleanly for the other, so only the
// member pointer keeps them apart.
void FakeAsyncClient::asyncGetRemainingPath(const unsigned int& a0, Completion<Path> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRemainingPath, a0, done);
}

void FakeAsyncClient::asyncGetRemainingMilestones(const unsigned int& a0, Completion<Path> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRemainingMilestones, a0, done);
}

void FakeAsyncClient::asyncGetActionReason(const unsigned int& a0, Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetActionReason, a0, done);
}

// Shares void(const unsigned int&, Completion<int>) with asyncGetSweepTimeById, while
// asyncGetSweepAreaById differs in its Completion<float>.
void FakeAsyncClient::asyncGetRunTime(const unsigned int& a0, Completion<int> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRunTime, a0, done);
}

void FakeAsyncClient::asyncGetSweepTimeById(const unsigned int& a0, Completion<int> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSweepTimeById, a0, done);
}

void FakeAsyncClient::asyncGetSweepAreaById(const unsigned int& a0, Completion<float> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSweepAreaById, a0, done);
}

// Completion<MoveActionInfo> is the result type of most motion operations below. Each still needs
// its own override, because is_ is given a distinct member pointer per operation.
void FakeAsyncClient::asyncSweepSpot(const Location& a0, Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncSweepSpot, a0, done);
}

// The vector of locations is taken by const reference, so an override sees the caller's entries in
// their original order.
void FakeAsyncClient::asyncMoveTo(const std::vector<Location>& a0, const MoveOptions& a1,
                                  Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveTo, a0, a1, done);
}

void FakeAsyncClient::asyncMoveBy(const Direction& a0, const MoveOptions& a1,
                                  Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveBy, a0, a1, done);
}

// The float angle argument is taken by value, so the stored function must declare float, not const
// float&.
void FakeAsyncClient::asyncMoveByTheta(float a0, const MoveOptions& a1,
                                       Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveByTheta, a0, a1, done);
}

// asyncRotate has the same three-parameter shape as this operation; is_ decides which override
// answers.
void FakeAsyncClient::asyncRotateTo(const Rotation& a0, const RotateActionOptions& a1,
                                    Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncRotateTo, a0, a1, done);
}

void FakeAsyncClient::asyncRotate(const Rotation& a0, const RotateActionOptions& a1,
                                  Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncRotate, a0, a1, done);
}

void FakeAsyncClient::asyncGetElevatorIDList(Completion<std::vector<std::string>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetElevatorIDList, done);
}

void FakeAsyncClient::asyncGetElevatorSchedulingPoses(const std::string& a0, ElevatorDoor a1,
                                                      Completion<std::vector<Pose>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetElevatorSchedulingPoses, a0, a1, done);
}

// PoseToElevatorCalcFlag arrives by value after the const std::string&.
void FakeAsyncClient::asyncGetPoseRelationToElevator(
    const std::string& a0, PoseToElevatorCalcFlag a1,
    Completion<PositionalRelationToElevator> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPoseRelationToElevator, a0, a1, done);
}

void FakeAsyncClient::asyncEnterElevator(const std::string& a0,
                                         const EnterElevatorActionOptions& a1,
                                         Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncEnterElevator, a0, a1, done);
}

// Three leading parameters precede the completion, with the Location in the middle. The stored
// function must take them in that order.
void FakeAsyncClient::asyncLeaveElevator(const std::string& a0, const Location& a1,
                                         const LeaveElevatorActionOptions& a2,
                                         Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncLeaveElevator, a0, a1, a2, done);
}

void FakeAsyncClient::asyncSearchElevatorPath(const std::string& a0, int a1,
                                              Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSearchElevatorPath, a0, a1, done);
}

// CheckOccupiedKinds is taken by value.
void FakeAsyncClient::asyncCheckOccupied(const Pose& a0, CheckOccupiedKinds a1,
                                         Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncCheckOccupied, a0, a1, done);
}

// asyncRecoverlocalizationbymanual takes the same two leading parameters but completes with Void
// instead of MoveActionInfo.
void FakeAsyncClient::asyncRecoverLocalization(const RectangleF& a0,
                                               const RecoverLocalizationOptions& a1,
                                               Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncRecoverLocalization, a0, a1, done);
}

void FakeAsyncClient::asyncRecoverLocalizationByDock(Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncRecoverLocalizationByDock, done);
}

void FakeAsyncClient::asyncVelocityControl(VelocityControlFlag a0,
                                           Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncVelocityControl, a0, done);
}

// void(const unsigned int&, Completion<Void>) is shared by asyncPause and asyncResume.
// asyncRefreshHeartBeat and asyncStopHeartBeat take unsigned int by value, so their overrides cast
// differently.
void FakeAsyncClient::asyncCancel(const unsigned int& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncCancel, a0, done);
}

void FakeAsyncClient::asyncGetStatus(const unsigned int& a0, Completion<ActionStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetStatus, a0, done);
}

void FakeAsyncClient::asyncGetCurrentAction(Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetCurrentAction, done);
}

// The int is taken by value after a const Location&, giving the stored type void(const Location&,
// int, Completion<Path>).
void FakeAsyncClient::asyncSearchPath(const Location& a0, int a1, Completion<Path> done) {
    dispatch_(&VelmarisAsyncClient::asyncSearchPath, a0, a1, done);
}

// The two Location parameters come first, then the resource, then the completion.
void FakeAsyncClient::asyncSearchPathByRemote(const Location& a0, const Location& a1,
                                              const RemotePathFinderResource& a2,
                                              Completion<RemotePathFinderResult> done) {
    dispatch_(&VelmarisAsyncClient::asyncSearchPathByRemote, a0, a1, a2, done);
}

void FakeAsyncClient::asyncCancelRemotePathfinder(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncCancelRemotePathfinder, done);
}

void FakeAsyncClient::asyncSetMovementEnable(bool a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMovementEnable, a0, done);
}

void FakeAsyncClient::asyncGetMovementEnable(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMovementEnable, done);
}

void FakeAsyncClient::asyncPause(const unsigned int& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncPause, a0, done);
}

void FakeAsyncClient::asyncResume(const unsigned int& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncResume, a0, done);
}

// Three floats follow the const unsigned int&, all taken by value. For example, a call
// asyncSetVelocity(7, 0.5f, 0.0f, 0.1f, done) reaches the handler in that same order.
void FakeAsyncClient::asyncSetVelocity(const unsigned int& a0, float a1, float a2, float a3,
                                       Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetVelocity, a0, a1, a2, a3, done);
}

void FakeAsyncClient::asyncEnumSupportedMotionStrategies(
    Completion<std::vector<std::string>> done) {
    dispatch_(&VelmarisAsyncClient::asyncEnumSupportedMotionStrategies, done);
}

// The second parameter is a const reference to boost::optional<Pose>, so an override sees whether
// the caller supplied a pose but cannot change it.
void FakeAsyncClient::asyncMoveToTag(const VisualTagPose& a0, const boost::optional<Pose>& a1,
                                     Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveToTag, a0, a1, done);
}

void FakeAsyncClient::asyncBackUpAfterMoveToTag(const BackFromTagOptions& a0,
                                                Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncBackUpAfterMoveToTag, a0, done);
}

// Both boost::optional<Location> parameters are non-const references. The handler can therefore
// set or reset the caller's optionals, and the caller sees the change after the call. a1, by
// contrast, is a vector taken by value, so changes to it stay inside the handler's copy.
void FakeAsyncClient::asyncDoMultTaskDispatch(boost::optional<Location>& a0,
                                              std::vector<Location> a1,
                                              boost::optional<Location>& a2,
                                              Completion<std::vector<Location>> done) {
    // Params here is exactly boost::optional<Location>&, std::vector<Location>,
    // boost::optional<Location>&, Completion<std::vector<Location>>, and the stored function must
    // match it.
    dispatch_(&VelmarisAsyncClient::asyncDoMultTaskDispatch, a0, a1, a2, done);
}

void FakeAsyncClient::asyncSetNeighborRobots(const std::vector<NeighborRobotInfo>& a0,
                                             Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetNeighborRobots, a0, done);
}

void FakeAsyncClient::asyncGetSystemResource(Completion<SystemResourceInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSystemResource, done);
}

void FakeAsyncClient::asyncGetBatteryPercentage(Completion<int> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetBatteryPercentage, done);
}

void FakeAsyncClient::asyncGetBatteryIsCharging(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetBatteryIsCharging, done);
}

void FakeAsyncClient::asyncGetDCIsConnected(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDCIsConnected, done);
}

void FakeAsyncClient::asyncGetPowerStatus(Completion<PowerStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPowerStatus, done);
}

// asyncHibernate has this same Completion<Void>-only shape.
void FakeAsyncClient::asyncWakeUp(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncWakeUp, done);
}

void FakeAsyncClient::asyncHibernate(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncHibernate, done);
}

void FakeAsyncClient::asyncGetBoardTemperature(Completion<int> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetBoardTemperature, done);
}

void FakeAsyncClient::asyncGetTVQVersion(Completion<VelmarisTvqVersionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetTVQVersion, done);
}

void FakeAsyncClient::asyncGetLaserScan(Completion<LaserScan> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetLaserScan, done);
}

void FakeAsyncClient::asyncGetDeviceInfo(Completion<DeviceInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDeviceInfo, done);
}

void FakeAsyncClient::asyncGetImuThreshData(Completion<ImuTreshTestData> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetImuThreshData, done);
}

void FakeAsyncClient::asyncGetImuRawADCData(Completion<IMURawADCData> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetImuRawADCData, done);
}

// RestartMode is taken by value.
void FakeAsyncClient::asyncRestartModule(RestartMode a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncRestartModule, a0, done);
}

void FakeAsyncClient::asyncStartCalibration(CalibrationType a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartCalibration, a0, done);
}

void FakeAsyncClient::asyncStopCalibration(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncStopCalibration, done);
}

// Both strings are const references and pass to the handler in call order.
void FakeAsyncClient::asyncSetSystemParameter(const std::string& a0, const std::string& a1,
                                              Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetSystemParameter, a0, a1, done);
}

void FakeAsyncClient::asyncGetSystemParameterVal(const std::string& a0,
                                                 Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSystemParameterVal, a0, done);
}

void FakeAsyncClient::asyncGetRobotHealth(Completion<BaseHealthInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRobotHealth, done);
}

// The int is taken by value.
void FakeAsyncClient::asyncClearRobotHealth(int a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearRobotHealth, a0, done);
}

// The map of string pairs is passed by const reference, so the handler reads the caller's map
// without copying it.
void FakeAsyncClient::asyncConfigurateNetwork(NetworkMode a0,
                                              const std::map<std::string, std::string>& a1,
                                              Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncConfigurateNetwork, a0, a1, done);
}

void FakeAsyncClient::asyncGetNetworkStatus(Completion<NetworkStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetNetworkStatus, done);
}

// The int goes in by value and the completion yields unsigned int. asyncRefreshHeartBeat and
// asyncStopHeartBeat then take an unsigned int by value.
void FakeAsyncClient::asyncStartHeartBeat(int a0, Completion<unsigned int> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartHeartBeat, a0, done);
}

void FakeAsyncClient::asyncRefreshHeartBeat(unsigned int a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncRefreshHeartBeat, a0, done);
}

void FakeAsyncClient::asyncStopHeartBeat(unsigned int a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncStopHeartBeat, a0, done);
}

// Json::Value is the completion's value type here, so the stored function names
// Completion<Json::Value>.
void FakeAsyncClient::asyncSyncTime(Completion<Json::Value> done) {
    dispatch_(&VelmarisAsyncClient::asyncSyncTime, done);
}

// asyncGetRobotConfig and asyncGetRobotFeaturesInfo share this Completion<std::string>-only shape.
void FakeAsyncClient::asyncGetBinaryConfig(Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetBinaryConfig, done);
}

void FakeAsyncClient::asyncGetRobotConfig(Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRobotConfig, done);
}

// asyncUpdateRobotConfig has the identical void(const Json::Value&, Completion<bool>) shape.
void FakeAsyncClient::asyncUpdateBinaryConfig(const Json::Value& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdateBinaryConfig, a0, done);
}

void FakeAsyncClient::asyncUpdateRobotConfig(const Json::Value& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdateRobotConfig, a0, done);
}

void FakeAsyncClient::asyncSetPrivateConfig(const VelmarisPrivateConfig& a0,
                                            Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetPrivateConfig, a0, done);
}

// PrivateConfigType is taken by value, and the result is a VelmarisPrivateConfig.
void FakeAsyncClient::asyncGetPrivateConfig(PrivateConfigType a0,
                                            Completion<VelmarisPrivateConfig> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPrivateConfig, a0, done);
}

void FakeAsyncClient::asyncGetRobotFeaturesInfo(Completion<std::string> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRobotFeaturesInfo, done);
}

void FakeAsyncClient::asyncSendInternalEvent(const InternalEventMessage& a0,
                                             Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncSendInternalEvent, a0, done);
}

void FakeAsyncClient::asyncGetOperationAuditLogs(Completion<std::vector<OperationAuditLog>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetOperationAuditLogs, done);
}

void FakeAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage(
    const RequestUserDefinedObject& a0, Completion<ResponseUserDefinedObject> done) {
    dispatch_(&VelmarisAsyncClient::asyncSendAndRecvUserDefinedCBUSMessage, a0, done);
}

void FakeAsyncClient::asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetImuInRobotCoordinate, done);
}

// ArtifactUsage comes first and by value in every rectangle-area and line operation below.
void FakeAsyncClient::asyncGetRectangleAreas(ArtifactUsage a0,
                                             Completion<std::vector<RectangleArea>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRectangleAreas, a0, done);
}

void FakeAsyncClient::asyncAddRectangleArea(ArtifactUsage a0, const RectangleArea& a1,
                                            Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddRectangleArea, a0, a1, done);
}

void FakeAsyncClient::asyncEditRectangleArea(ArtifactUsage a0, const RectangleArea& a1,
                                             Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncEditRectangleArea, a0, a1, done);
}

// The vector form differs from asyncAddRectangleArea only in its second parameter type, so its
// override must name const std::vector<RectangleArea>&.
void FakeAsyncClient::asyncAddRectangleAreas(ArtifactUsage a0, const std::vector<RectangleArea>& a1,
                                             Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddRectangleAreas, a0, a1, done);
}

// The ids arrive as a const reference to a vector of unsigned int.
void FakeAsyncClient::asyncRemoveRectangleAreaByIds(ArtifactUsage a0,
                                                    const std::vector<unsigned int>& a1,
                                                    Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncRemoveRectangleAreaByIds, a0, a1, done);
}

void FakeAsyncClient::asyncClearRectangleAreas(ArtifactUsage a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearRectangleAreas, a0, done);
}

void FakeAsyncClient::asyncGetLines(ArtifactUsage a0, Completion<std::vector<Line>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetLines, a0, done);
}

// asyncMoveLine has the same void(ArtifactUsage, const Line&, Completion<bool>) shape.
void FakeAsyncClient::asyncAddLine(ArtifactUsage a0, const Line& a1, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddLine, a0, a1, done);
}

void FakeAsyncClient::asyncAddLines(ArtifactUsage a0, const std::vector<Line>& a1,
                                    Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddLines, a0, a1, done);
}

// Unlike the rectangle removal above, this operation takes a single unsigned int by value.
void FakeAsyncClient::asyncRemoveLineById(ArtifactUsage a0, unsigned int a1,
                                          Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncRemoveLineById, a0, a1, done);
}

void FakeAsyncClient::asyncClearLines(ArtifactUsage a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearLines, a0, done);
}

void FakeAsyncClient::asyncMoveLine(ArtifactUsage a0, const Line& a1, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveLine, a0, a1, done);
}

void FakeAsyncClient::asyncMoveLines(ArtifactUsage a0, const std::vector<Line>& a1,
                                     Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncMoveLines, a0, a1, done);
}

void FakeAsyncClient::asyncGetMapDiscrepancyMonitorAreas(Completion<std::vector<RectangleF>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMapDiscrepancyMonitorAreas, done);
}

void FakeAsyncClient::asyncAddMapDiscrepancyMonitorArea(const RectangleF& a0,
                                                        Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorArea, a0, done);
}

void FakeAsyncClient::asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& a0,
                                                         Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAddMapDiscrepancyMonitorAreas, a0, done);
}

// Adding and removing areas share the shape void(const std::vector<RectangleF>&,
// Completion<bool>).
void FakeAsyncClient::asyncRemoveMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& a0,
                                                            Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncRemoveMapDiscrepancyMonitorAreas, a0, done);
}

void FakeAsyncClient::asyncClearMapDiscrepancyMonitorAreas(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearMapDiscrepancyMonitorAreas, done);
}

void FakeAsyncClient::asyncGetPOIs(Completion<std::map<std::string, PoseEntry>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPOIs, done);
}

// The POI map is passed by const reference.
void FakeAsyncClient::asyncSetPOIs(const std::map<std::string, PoseEntry>& a0,
                                   Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetPOIs, a0, done);
}

// &VelmarisAsyncClient::asyncAddPOI names an overload set, from which Params cannot be deduced.
// The static_cast picks this overload. Because the two overloads give different member pointers to
// is_, each needs its own override.
void FakeAsyncClient::asyncAddPOI(const PoseEntry& a0, Completion<bool> done) {
    dispatch_(static_cast<void (VelmarisAsyncClient::*)(const PoseEntry&, Completion<bool>)>(
                  &VelmarisAsyncClient::asyncAddPOI),
              a0, done);
}

// This overload's cast selects the string-and-Metadata form, whose completion yields a PoseEntry
// rather than a bool.
void FakeAsyncClient::asyncAddPOI(const std::string& a0, const Metadata& a1,
                                  Completion<PoseEntry> done) {
    dispatch_(static_cast<void (VelmarisAsyncClient::*)(const std::string&, const Metadata&,
                                                        Completion<PoseEntry>)>(
                  &VelmarisAsyncClient::asyncAddPOI),
              a0, a1, done);
}

void FakeAsyncClient::asyncEditPOI(const PoseEntry& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncEditPOI, a0, done);
}

// The result is a std::pair<std::string, PoseEntry>, shared with asyncQueryClosestPOI, which
// differs only in taking a const Pose&.
void FakeAsyncClient::asyncQueryPOI(const std::string& a0,
                                    Completion<std::pair<std::string, PoseEntry>> done) {
    dispatch_(&VelmarisAsyncClient::asyncQueryPOI, a0, done);
}

void FakeAsyncClient::asyncQueryClosestPOI(const Pose& a0,
                                           Completion<std::pair<std::string, PoseEntry>> done) {
    dispatch_(&VelmarisAsyncClient::asyncQueryClosestPOI, a0, done);
}

void FakeAsyncClient::asyncErasePOI(const std::string& a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncErasePOI, a0, done);
}

void FakeAsyncClient::asyncClearPOIs(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncClearPOIs, done);
}

void FakeAsyncClient::asyncAdjustPOIs(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAdjustPOIs, done);
}

void FakeAsyncClient::asyncGetTagPose(Completion<boost::optional<VisualTagPose>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetTagPose, done);
}

// Two const Location references and a float by value precede the completion.
void FakeAsyncClient::asyncSearchAttainableTarget(const Location& a0, const Location& a1, float a2,
                                                  Completion<Location> done) {
    dispatch_(&VelmarisAsyncClient::asyncSearchAttainableTarget, a0, a1, a2, done);
}

void FakeAsyncClient::asyncStartSweep(Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartSweep, done);
}

// asyncGoHome is overloaded too, so the cast picks the form taking GoHomeOptions.
void FakeAsyncClient::asyncGoHome(const GoHomeOptions& a0, Completion<MoveActionInfo> done) {
    dispatch_(
        static_cast<void (VelmarisAsyncClient::*)(
            const GoHomeOptions&, Completion<MoveActionInfo>)>(&VelmarisAsyncClient::asyncGoHome),
        a0, done);
}

// This cast selects the form with only a completion. An override installed for the GoHomeOptions
// form is keyed by the other member pointer and does not answer here.
void FakeAsyncClient::asyncGoHome(Completion<MoveActionInfo> done) {
    dispatch_(static_cast<void (VelmarisAsyncClient::*)(Completion<MoveActionInfo>)>(
                  &VelmarisAsyncClient::asyncGoHome),
              done);
}

void FakeAsyncClient::asyncGetSensors(Completion<std::vector<ImpactSensorInfo>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSensors, done);
}

void FakeAsyncClient::asyncGetSensorValues(Completion<std::map<int, ImpactSensorValue>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSensorValues, done);
}

// The requested ids arrive as a const reference to a vector of int.
void FakeAsyncClient::asyncGetSensorValuesById(const std::vector<int>& a0,
                                               Completion<std::vector<ImpactSensorValue>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSensorValuesById, a0, done);
}

// The single int is taken by value, unlike the vector form above.
void FakeAsyncClient::asyncGetSensorValue(int a0, Completion<ImpactSensorValue> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSensorValue, a0, done);
}

void FakeAsyncClient::asyncGetUpdateInfo(Completion<UpdateInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetUpdateInfo, done);
}

void FakeAsyncClient::asyncStartFirmwareUpdate(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartFirmwareUpdate, done);
}

void FakeAsyncClient::asyncGetFirmwareUpdateProgress(Completion<UpdateProgress> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetFirmwareUpdateProgress, done);
}

// asyncCustomerLogRequest has this same (const std::string&, const Json::Value&,
// Completion<Json::Value>) shape.
void FakeAsyncClient::asyncDiagnosisRequest(const std::string& a0, const Json::Value& a1,
                                            Completion<Json::Value> done) {
    dispatch_(&VelmarisAsyncClient::asyncDiagnosisRequest, a0, a1, done);
}

void FakeAsyncClient::asyncGetRobotTrack(int a0, Completion<Path> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRobotTrack, a0, done);
}

void FakeAsyncClient::asyncGetSweepArea(Completion<float> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSweepArea, done);
}

void FakeAsyncClient::asyncStartRegionSweep(const SweepMotionOptions& a0,
                                            Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartRegionSweep, a0, done);
}

void FakeAsyncClient::asyncInsertRegions(const std::vector<Region>& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncInsertRegions, a0, done);
}

// The ids are a const reference to a vector of unsigned long, not unsigned int as in the rectangle
// removal.
void FakeAsyncClient::asyncRemoveRegions(const std::vector<unsigned long>& a0,
                                         Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncRemoveRegions, a0, done);
}

// asyncInsertRegions has the identical void(const std::vector<Region>&, Completion<Void>) shape.
void FakeAsyncClient::asyncUpdateRegions(const std::vector<Region>& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdateRegions, a0, done);
}

void FakeAsyncClient::asyncGetRegions(Completion<std::vector<Region>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRegions, done);
}

void FakeAsyncClient::asyncGetSweepingRegions(Completion<std::vector<Region>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSweepingRegions, done);
}

void FakeAsyncClient::asyncStartFollowPathSweep(const Path& a0, Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartFollowPathSweep, a0, done);
}

// The parameter is a vector of vectors of Location, passed by const reference.
void FakeAsyncClient::asyncStartFollowPathsSweep(const std::vector<std::vector<Location>>& a0,
                                                 Completion<MoveActionInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartFollowPathsSweep, a0, done);
}

void FakeAsyncClient::asyncGetPaintedSweepPath(Completion<Path> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPaintedSweepPath, done);
}

void FakeAsyncClient::asyncGetPaintedSweepPaths(Completion<std::vector<Path>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetPaintedSweepPaths, done);
}

void FakeAsyncClient::asyncVoiceRespond(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncVoiceRespond, done);
}

// StatisticsOption is taken by value, and the result is a Json::Value.
void FakeAsyncClient::asyncGetStatistics(StatisticsOption a0, Completion<Json::Value> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetStatistics, a0, done);
}

// The byte vector is passed by const reference, so a handler can inspect it without copying.
void FakeAsyncClient::asyncStartFirmwareUpgrade(const std::vector<unsigned char>& a0,
                                                Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncStartFirmwareUpgrade, a0, done);
}

// Two strings and a Json::Value, all const references, precede the completion.
void FakeAsyncClient::asyncPublishSensorData(const std::string& a0, const std::string& a1,
                                             const Json::Value& a2, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncPublishSensorData, a0, a1, a2, done);
}

void FakeAsyncClient::asyncGetDisabledSensorsMaskData(
    Completion<std::vector<DisabledSensorMaskData>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDisabledSensorsMaskData, done);
}

void FakeAsyncClient::asyncSetSensorsMaskCtrlData(const std::vector<SensorMaskCtrlData>& a0,
                                                  Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetSensorsMaskCtrlData, a0, done);
}

void FakeAsyncClient::asyncGetSensorsBriefInfo(Completion<std::vector<SensorBriefInfo>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetSensorsBriefInfo, done);
}

void FakeAsyncClient::asyncShutdownOstrivan(const OstrivanShutdownParam& a0,
                                            Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncShutdownOstrivan, a0, done);
}

void FakeAsyncClient::asyncCustomerLogRequest(const std::string& a0, const Json::Value& a1,
                                              Completion<Json::Value> done) {
    dispatch_(&VelmarisAsyncClient::asyncCustomerLogRequest, a0, a1, done);
}

void FakeAsyncClient::asyncBeginLidarAutoTweak(Completion<LidarAutoTweakRequestResult> done) {
    dispatch_(&VelmarisAsyncClient::asyncBeginLidarAutoTweak, done);
}

void FakeAsyncClient::asyncGetLidarAutoTweakStatus(Completion<LidarAutoTweakStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetLidarAutoTweakStatus, done);
}

void FakeAsyncClient::asyncAcceptLidarTweakResult(Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncAcceptLidarTweakResult, done);
}

void FakeAsyncClient::asyncResetLidarTweakResult(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncResetLidarTweakResult, done);
}

void FakeAsyncClient::asyncCancelLidarTweak(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncCancelLidarTweak, done);
}

// CameraType is taken by value, and the image comes back as a vector of unsigned char.
void FakeAsyncClient::asyncGetCameraImage(CameraType a0,
                                          Completion<std::vector<unsigned char>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetCameraImage, a0, done);
}

void FakeAsyncClient::asyncGetDynamicObstacleDistance(Completion<float> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDynamicObstacleDistance, done);
}

// Both floats are taken by value, in call order.
void FakeAsyncClient::asyncGetCorridorBoundaries(float a0, float a1,
                                                 Completion<std::vector<Line>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetCorridorBoundaries, a0, a1, done);
}

void FakeAsyncClient::asyncLidarExtrinsicCalibrationStart(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncLidarExtrinsicCalibrationStart, done);
}

void FakeAsyncClient::asyncLidarExtrinsicCalibrationDone(
    Completion<LidarExtrinsicCalibrationData> done) {
    dispatch_(&VelmarisAsyncClient::asyncLidarExtrinsicCalibrationDone, done);
}

void FakeAsyncClient::asyncGetMappingStatus(Completion<AuxiliaryMappingStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetMappingStatus, done);
}

// AuxiliaryMappingStatus is taken by value here and is also the result type of
// asyncGetMappingStatus.
void FakeAsyncClient::asyncSetMappingStatus(AuxiliaryMappingStatus a0, Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetMappingStatus, a0, done);
}

void FakeAsyncClient::asyncMakeObservation(const TimedPose& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncMakeObservation, a0, done);
}

void FakeAsyncClient::asyncMakeKeyFrameObservation(const KeyFramePose& a0, Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncMakeKeyFrameObservation, a0, done);
}

// Each element of the vector pairs two Pose values, and the whole vector is passed by const
// reference.
void FakeAsyncClient::asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>& a0,
                                      Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdatePose, a0, done);
}

void FakeAsyncClient::asyncUpdateKeyFramePose(const std::vector<KeyFramePose>& a0,
                                              Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdateKeyFramePose, a0, done);
}

void FakeAsyncClient::asyncQueryLocalization(Completion<std::vector<WeightedPose>> done) {
    dispatch_(&VelmarisAsyncClient::asyncQueryLocalization, done);
}

void FakeAsyncClient::asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetAuxiliaryLocationInfo, done);
}

void FakeAsyncClient::asyncGetAuxiliaryEvents(Completion<std::vector<AuxiliaryEventInfo>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetAuxiliaryEvents, done);
}

void FakeAsyncClient::asyncUpdateRobotFloorStatus(const RobotFloorStatus& a0,
                                                  Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncUpdateRobotFloorStatus, a0, done);
}

// The completion yields boost::optional<RobotFloorStatus>, while asyncUpdateRobotFloorStatus takes
// a plain const RobotFloorStatus&.
void FakeAsyncClient::asyncGetRobotFloorStatus(Completion<boost::optional<RobotFloorStatus>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetRobotFloorStatus, done);
}

void FakeAsyncClient::asyncGetDepthCameraSnapshots(
    Completion<std::vector<DepthCamImageFeature>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDepthCameraSnapshots, done);
}

// The result is a map from std::string to DepthCameraInfo.
void FakeAsyncClient::asyncGetDepthCameraInfos(
    Completion<std::map<std::string, DepthCameraInfo>> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetDepthCameraInfos, done);
}

void FakeAsyncClient::asyncSetDepthCameraExtrinsics(const DepthCameraExtrinsics& a0,
                                                    Completion<bool> done) {
    dispatch_(&VelmarisAsyncClient::asyncSetDepthCameraExtrinsics, a0, done);
}

// The stored function type is void(const RectangleF&, const RecoverLocalizationOptions&,
// Completion<Void>).
void FakeAsyncClient::asyncRecoverlocalizationbymanual(const RectangleF& a0,
                                                       const RecoverLocalizationOptions& a1,
                                                       Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncRecoverlocalizationbymanual, a0, a1, done);
}

// Completion<ActionStatus> is shared with asyncGetStatus, which additionally takes a const
// unsigned int&.
void FakeAsyncClient::asyncGetManualReLocalizationStatus(Completion<ActionStatus> done) {
    dispatch_(&VelmarisAsyncClient::asyncGetManualReLocalizationStatus, done);
}

// Like every wrapper above, this one only supplies its member pointer and completion to dispatch_,
// so the outcome depends entirely on the overrides installed in overrides_.
void FakeAsyncClient::asyncCancelManualReLocalization(Completion<Void> done) {
    dispatch_(&VelmarisAsyncClient::asyncCancelManualReLocalization, done);
}

}  // namespace vexa::test
