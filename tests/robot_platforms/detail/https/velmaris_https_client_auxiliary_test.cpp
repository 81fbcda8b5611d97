// The REST client's auxiliary localization and manual relocalization operations against the
// simulated controller over loopback HTTPS: the request of every operation.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "support/json_values.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/https_request_shapes.h"
#include "support/robot_platforms/https_sim_client.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::robot_platforms::test {
namespace {

namespace mp = features::motion_planner;
// Each row's call below takes the client under this name, along with its completion.
typedef detail::VelmarisHttpsClient Client;

// Adds nothing to HttpsSimTest; the tests use its rest_, which records the requests the controller
// received, and its connected client_.
class HttpsAuxiliaryLocalizationTest : public HttpsSimTest {};

// Each row pairs an operation with the method, target and body the controller must receive for it.
// Rows for GET and DELETE expect an empty body, and every body that is sent ends in a newline.
TEST_F(HttpsAuxiliaryLocalizationTest, EveryOperationSendsItsRequest) {
    // Two different poses, so a body naming both shows which went where, as UpdatePose's swapped
    // pairs need.
    const core::Pose first(core::Location(1.0, 2.0, 0.0), core::Rotation(0.5, 0.0, 0.0));
    const core::Pose second(core::Location(-1.0, 0.5, 0.0), core::Rotation(0.0, 0.0, 0.0));
    // Id 77 and timestamp 5 come back in the bodies below as the strings "77" and "5", not as
    // numbers.
    const core::KeyFramePose keyFrame(77u, 5u, first);
    const features::location_provider::RectangleF area(0.0f, 0.5f, 2.0f, 3.0f);
    mp::RecoverLocalizationOptions rotateOnly;
    // Only the movement type is set. It goes out as the name RotateOnly, while default options go
    // out as null.
    rotateOnly.recover_movement_type = mp::RecoverLocalizationMovementRotateOnly;

    // In each expected body, json_body puts the listed forms, in order, where the @ marks stand.
    expect_request_shapes(
        rest_, *client_,
        {
            {"GetMappingStatus", [](Client& c, const Completed& d) { c.asyncGetMappingStatus(d); },
             "GET", "/api/core/dbowrelocalization/mapping_status", ""},
            {"SetMappingStatus",
             [](Client& c, const Completed& d) {
                 // Status 2 goes out as a bare number under status.
                 c.asyncSetMappingStatus(service::AuxiliaryMappingStatus(2), d);
             },
             "PUT", "/api/core/dbowrelocalization/mapping_status", "{\"status\":2}\n"},
            {"MakeObservation at time 0",
             [&](Client& c, const Completed& d) {
                 // Time 0 still goes out, as the string "0", next to the pose.
                 c.asyncMakeObservation(core::TimedPose(0u, first), d);
             },
             "POST", "/api/core/dbowrelocalization/observation",
             json_body("{\"pose\":{\"pose\":@,\"timestamp\":\"0\"}}", {form(first)})},
            {"MakeKeyFrameObservation",
             [&](Client& c, const Completed& d) { c.asyncMakeKeyFrameObservation(keyFrame, d); },
             "POST", "/api/core/dbowrelocalization/key_frame_observation",
             json_body("{\"pose\":{\"id\":\"77\",\"pose\":@,\"timestamp\":\"5\"}}", {form(first)})},
            {"UpdatePose",
             [&](Client& c, const Completed& d) {
                 // Pairs keep both their order and their inner order: first then second, then
                 // second then first. The empty cases after this differ: no poses give an empty
                 // array, while no key frames give an empty string under key_frame_poses.
                 c.asyncUpdatePose({{first, second}, {second, first}}, d);
             },
             "PUT", "/api/core/dbowrelocalization/pose_update",
             json_body("{\"poses\":[{\"first\":@,\"second\":@},{\"first\":@,\"second\":@}]}",
                       {form(first), form(second), form(second), form(first)})},
            {"UpdatePose with none",
             [](Client& c, const Completed& d) { c.asyncUpdatePose({}, d); }, "PUT",
             "/api/core/dbowrelocalization/pose_update", "{\"poses\":[]}\n"},
            {"UpdateKeyFramePose with none",
             [](Client& c, const Completed& d) { c.asyncUpdateKeyFramePose({}, d); }, "PUT",
             "/api/core/dbowrelocalization/key_frame_pose_update",
             "{\"poses\":{\"key_frame_poses\":\"\"}}\n"},
            {"UpdateKeyFramePose",
             [&](Client& c, const Completed& d) { c.asyncUpdateKeyFramePose({keyFrame}, d); },
             "PUT", "/api/core/dbowrelocalization/key_frame_pose_update",
             json_body("{\"poses\":@}", {form(std::vector<core::KeyFramePose>{keyFrame})})},
            {"QueryLocalization",
             [](Client& c, const Completed& d) { c.asyncQueryLocalization(d); }, "GET",
             "/api/core/dbowrelocalization/query_result", ""},
            {"GetAuxiliaryLocationInfo",
             [](Client& c, const Completed& d) { c.asyncGetAuxiliaryLocationInfo(d); }, "GET",
             "/api/core/dbowrelocalization/locationinfo", ""},
            {"GetAuxiliaryEvents",
             [](Client& c, const Completed& d) { c.asyncGetAuxiliaryEvents(d); }, "GET",
             "/api/core/dbowrelocalization/events", ""},
            {"Recoverlocalizationbymanual without options",
             [&](Client& c, const Completed& d) {
                 // Default-constructed options are sent as null rather than as an object of
                 // defaults.
                 c.asyncRecoverlocalizationbymanual(area, mp::RecoverLocalizationOptions(), d);
             },
             "POST", "/api/core/relocalizaiton/manual",
             json_body("{\"area\":@,\"options\":null}", {form(area)})},
            {"Recoverlocalizationbymanual rotating only",
             [&](Client& c, const Completed& d) {
                 // Setting only the movement type is enough to turn the options from null into an
                 // object holding that one field.
                 c.asyncRecoverlocalizationbymanual(area, rotateOnly, d);
             },
             "POST", "/api/core/relocalizaiton/manual",
             json_body("{\"area\":@,\"options\":{\"recover_movement_type\":\"RotateOnly\"}}",
                       {form(area)})},
            {"GetManualReLocalizationStatus",
             [](Client& c, const Completed& d) { c.asyncGetManualReLocalizationStatus(d); }, "GET",
             "/api/core/relocalizaiton/manual/status", ""},
            {"CancelManualReLocalization",
             [](Client& c, const Completed& d) { c.asyncCancelManualReLocalization(d); }, "DELETE",
             "/api/core/relocalizaiton/manual", ""},
        });
}

// The key frames travel packed, 64 bytes each, and start with the frame's id.
TEST_F(HttpsAuxiliaryLocalizationTest, KeyFramePosesTravelAsPackedRecords) {
    // Each byte of the id differs, so the first eight bytes of the record show the order they are
    // packed in.
    const core::KeyFramePose keyFrame(0x0102030405060708u, 9u, core::Pose());
    // The reply is not checked; only the body the controller received is read below.
    call<bool>([&](system::util::Callback<bool>::type done) {
        client_->asyncUpdateKeyFramePose({keyFrame}, done);
    });
    const Json::Value body = vexa::test::parse_json(lastRequest().body);
    // key_frame_poses is read back as bytes with the same serializer that packs them.
    const std::vector<unsigned char> bytes =
        system::serialization::json::Serializer<std::vector<unsigned char>>::deserialize(
            body["poses"]["key_frame_poses"]);
    // One key frame gives exactly one 64-byte record.
    ASSERT_EQ(bytes.size(), 64u);
    // The id comes least significant byte first: 0x0102030405060708 starts with 8, and its eighth
    // byte is 1.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
              (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace vexa::robot_platforms::test
