// The REST operations of auxiliary localization (observations, pose corrections, its results and
// events) and of manual relocalization, one resource started, read and cancelled.
#include <json/value.h>

#include "core/action_status_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "features/motion_planner/recover_localization_options_json.h"
#include "service/auxiliary_localization_info_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {

void VelmarisHttpsClient::asyncGetMappingStatus(Completion<AuxiliaryMappingStatus> done) {
    asyncRequest("GET", "dbowrelocalization/mapping_status", kNone, done);
}
void VelmarisHttpsClient::asyncSetMappingStatus(AuxiliaryMappingStatus status,
                                                Completion<bool> done) {
    // The status travels as its integer value under "status", not as a name.
    asyncRequest("PUT", "dbowrelocalization/mapping_status", members("status", integer(status)),
                 done);
}

void VelmarisHttpsClient::asyncMakeObservation(const TimedPose& pose, Completion<Void> done) {
    // The pose is wrapped under "pose"; the completion carries no data, only that the request
    // ended.
    asyncRequest("POST", "dbowrelocalization/observation", members("pose", pose), done);
}
void VelmarisHttpsClient::asyncMakeKeyFrameObservation(const KeyFramePose& pose,
                                                       Completion<Void> done) {
    asyncRequest("POST", "dbowrelocalization/key_frame_observation", members("pose", pose), done);
}
void VelmarisHttpsClient::asyncUpdatePose(const std::vector<std::pair<Pose, Pose>>& poses,
                                          Completion<bool> done) {
    // Each pair goes through pairs_of under "poses", while the key-frame variant below sends its
    // vector directly under the same key.
    asyncRequest("PUT", "dbowrelocalization/pose_update", members("poses", pairs_of(poses)), done);
}
void VelmarisHttpsClient::asyncUpdateKeyFramePose(const std::vector<KeyFramePose>& poses,
                                                  Completion<bool> done) {
    asyncRequest("PUT", "dbowrelocalization/key_frame_pose_update", members("poses", poses), done);
}
void VelmarisHttpsClient::asyncQueryLocalization(Completion<std::vector<WeightedPose>> done) {
    // A plain GET with no body; the result is a list of weighted poses.
    asyncRequest("GET", "dbowrelocalization/query_result", kNone, done);
}
void VelmarisHttpsClient::asyncGetAuxiliaryLocationInfo(Completion<AuxiliaryLocationInfo> done) {
    asyncRequest("GET", "dbowrelocalization/locationinfo", kNone, done);
}
void VelmarisHttpsClient::asyncGetAuxiliaryEvents(
    Completion<std::vector<AuxiliaryEventInfo>> done) {
    asyncRequest("GET", "dbowrelocalization/events", kNone, done);
}

// The controller spells the resource "relocalizaiton".
void VelmarisHttpsClient::asyncRecoverlocalizationbymanual(
    const RectangleF& area, const RecoverLocalizationOptions& options, Completion<Void> done) {
    // Same body shape as motion's asyncRecoverLocalization, but on this resource and completing
    // with Void instead of an action record.
    asyncRequest("POST", "relocalizaiton/manual", members("area", area, "options", options), done);
}
void VelmarisHttpsClient::asyncGetManualReLocalizationStatus(Completion<ActionStatus> done) {
    // Polls the state of the manual relocalization started by the POST above.
    asyncRequest("GET", "relocalizaiton/manual/status", kNone, done);
}
void VelmarisHttpsClient::asyncCancelManualReLocalization(Completion<Void> done) {
    // The cancel is a DELETE on the same resource the POST started.
    asyncRequest("DELETE", "relocalizaiton/manual", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
