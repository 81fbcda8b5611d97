// The location provider and map operations of the REST client: each one names its method, its
// path under "/api/core/" and its body, built by the argument rules both transports share.
#include <stdexcept>

#include <json/value.h>

#include "core/imu_json.h"
#include "core/location_json.h"
#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/pose_variants_json.h"
#include "core/rectangle_json.h"
#include "features/location_provider/aux_localization_status_json.h"
#include "features/location_provider/map.h"
#include "features/location_provider/point_pdf_json.h"
#include "features/location_provider/robot_floor_status_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_path.h"
#include "vexa/robot_platforms/detail/objects/map_package_json.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"
#include "vexa/robot_platforms/detail/velmaris_operation_bodies.h"

namespace vexa::robot_platforms::detail {

using objects::MapPackage;

void VelmarisHttpsClient::asyncGetMap(const MapType& type, const RectangleF& area,
                                      const MapKind& kind, Completion<Map> done) {
    // A GET that carries a body: a package holding only the requested type, area and kind, with no
    // map in it.
    asyncRequest("GET", "locationprovider/map", arg(MapPackage(type, area, kind)), done);
}
// The map travels in its binary form, written by the form its type names. A map of another type,
// or none, would leave the controller a package without its map: refused before anything is sent.
void VelmarisHttpsClient::asyncSetMap(const Map& map, const MapType& type, const MapKind& kind,
                                      bool partially, Completion<bool> done) {
    // The !map test comes first, so getMapType is never asked of an empty map; either failure
    // throws invalid_argument("map") and done is never called.
    if (!map || map.getMapType() != type) {
        throw std::invalid_argument("map");
    }
    // The package itself is the body, built with the map and the partially flag.
    asyncRequest("POST", "locationprovider/map", MapPackage(map, type, kind, partially), done);
}
void VelmarisHttpsClient::asyncSetMapAndPose(const Pose& pose, const Map& map, const MapType& type,
                                             const MapKind& kind, bool partially,
                                             Completion<bool> done) {
    // map_and_pose combines the same package as asyncSetMap with the pose, in a single request.
    asyncRequest("POST", "locationprovider/mapandpose",
                 map_and_pose(MapPackage(map, type, kind, partially), pose), done);
}
void VelmarisHttpsClient::asyncGetKnownArea(const MapType& type, const MapKind& kind,
                                            Completion<RectangleF> done) {
    // Same package form as asyncGetMap, but without an area.
    asyncRequest("GET", "locationprovider/knownarea", arg(MapPackage(type, kind)), done);
}
void VelmarisHttpsClient::asyncClearMap(const MapKind& kind, Completion<bool> done) {
    // The body is the kind's integer alone, not an object, so only that kind's map is addressed.
    asyncRequest("DELETE", "locationprovider/map", integer(kind), done);
}
void VelmarisHttpsClient::asyncGetMapKinds(Completion<std::vector<MapKind>> done) {
    asyncRequest("GET", "locationprovider/mapkinds", kNone, done);
}
void VelmarisHttpsClient::asyncGetLocation(Completion<Location> done) {
    asyncRequest("GET", "locationprovider/location", kNone, done);
}
void VelmarisHttpsClient::asyncGetPose(Completion<Pose> done) {
    // The pose is read from the "slam/v1/localization/" resource, while asyncSetPose writes to
    // "locationprovider/pose".
    asyncRequest("GET", "slam/v1/localization/pose", kNone, done);
}
void VelmarisHttpsClient::asyncSetPose(const Pose& pose, Completion<bool> done) {
    asyncRequest("POST", "locationprovider/pose", arg(pose), done);
}
void VelmarisHttpsClient::asyncGetMapLocalization(Completion<bool> done) {
    asyncRequest("GET", "locationprovider/maplocalization", kNone, done);
}
void VelmarisHttpsClient::asyncSetMapLocalization(bool value, Completion<bool> done) {
    asyncRequest("PUT", "locationprovider/maplocalization", arg(value), done);
}
void VelmarisHttpsClient::asyncGetMapUpdate(MapKind kind, Completion<bool> done) {
    // A GET whose body is the bare kind integer.
    asyncRequest("GET", "locationprovider/mapupdate", integer(kind), done);
}
void VelmarisHttpsClient::asyncSetMapUpdate(bool value, MapKind kind, Completion<bool> done) {
    // Unlike the getter, the setter wraps the kind next to the value in an object.
    asyncRequest("PUT", "locationprovider/mapupdate",
                 members("value", value, "kind", integer(kind)), done);
}
void VelmarisHttpsClient::asyncGetMapLoopClosure(Completion<bool> done) {
    asyncRequest("GET", "locationprovider/loopclosure", kNone, done);
}
void VelmarisHttpsClient::asyncSetMapLoopClosure(bool value, Completion<bool> done) {
    // The flag is wrapped as {"value": ...}, while asyncSetMapLocalization sends arg(value)
    // without a wrapper.
    asyncRequest("PUT", "locationprovider/loopclosure", members("value", value), done);
}
void VelmarisHttpsClient::asyncGetLocalizationQuality(Completion<int> done) {
    asyncRequest("GET", "locationprovider/localizationquality", kNone, done);
}
void VelmarisHttpsClient::asyncGetAuxLocation(Completion<PointPDF> done) {
    asyncRequest("GET", "locationprovider/auxlocation", kNone, done);
}
// The result is optional, so a controller without a home pose can complete without one.
void VelmarisHttpsClient::asyncGetHomePose(Completion<boost::optional<Pose>> done) {
    asyncRequest("GET", "locationprovider/homepose", kNone, done);
}
void VelmarisHttpsClient::asyncSetHomePose(Pose pose, Completion<bool> done) {
    // Written to "sethomepose" but read from "homepose".
    asyncRequest("PUT", "locationprovider/sethomepose", arg(pose), done);
}
void VelmarisHttpsClient::asyncGetHomeDocks(Completion<std::vector<PoseEntry>> done) {
    asyncRequest("GET", "locationprovider/homedocks", kNone, done);
}
void VelmarisHttpsClient::asyncSetHomeDocks(const std::vector<PoseEntry>& docks,
                                            Completion<bool> done) {
    // The whole list is the body and replaces the stored docks, as opposed to the single-dock add
    // below.
    asyncRequest("PUT", "locationprovider/homedocks", list_of(docks), done);
}
void VelmarisHttpsClient::asyncAddHomeDock(const PoseEntry& dock, Completion<PoseEntry> done) {
    asyncRequest("POST", "locationprovider/homedocks", arg(dock), done);
}
void VelmarisHttpsClient::asyncRegisterHomeDock(const Metadata& metadata,
                                                Completion<PoseEntry> done) {
    // ":register" is a literal path segment, colon included, below the homedocks collection.
    asyncRequest("POST", "locationprovider/homedocks/:register", members("metadata", metadata),
                 done);
}
// The dock's name and id are the caller's text: one encoded segment each.
void VelmarisHttpsClient::asyncEditHomeDock(const PoseEntry& dock, Completion<bool> done) {
    // The edit addresses the dock by its name, while asyncEraseHomeDock addresses it by an id
    // argument.
    asyncRequest("PUT", "locationprovider/homedocks/" + encoded_path_segment(dock.name()),
                 arg(dock), done);
}
void VelmarisHttpsClient::asyncEraseHomeDock(const std::string& id, Completion<bool> done) {
    asyncRequest("DELETE", "locationprovider/homedocks/" + encoded_path_segment(id), kNone, done);
}
void VelmarisHttpsClient::asyncClearHomeDocks(Completion<bool> done) {
    asyncRequest("DELETE", "locationprovider/homedocks", kNone, done);
}
void VelmarisHttpsClient::asyncGetAuxLocalizationStatus(AuxLocalizationSource source,
                                                        Completion<AuxLocalizationStatus> done) {
    // The source goes as an integer under "source", in a GET with a body.
    asyncRequest("GET", "locationprovider/aux_localization_status",
                 members("source", integer(source)), done);
}
void VelmarisHttpsClient::asyncPublishAuxiliaryPose(const std::string& source, const Pose& pose,
                                                    Completion<Void> done) {
    // Here the source is free text, unlike the integer source in asyncGetAuxLocalizationStatus.
    asyncRequest("POST", "locationprovider/publishauxiliarypose",
                 members("source", source, "pose", pose), done);
}

void VelmarisHttpsClient::asyncGetImuInRobotCoordinate(Completion<boost::optional<Imu>> done) {
    asyncRequest("GET", "locationprovider/getimuinrobotcoordinate", kNone, done);
}
void VelmarisHttpsClient::asyncGetTagPose(Completion<boost::optional<VisualTagPose>> done) {
    asyncRequest("GET", "locationprovider/tagpose", kNone, done);
}
// "serach" is the controller's spelling, in the path and in the key.
void VelmarisHttpsClient::asyncSearchAttainableTarget(const Location& start, const Location& end,
                                                      float distance, Completion<Location> done) {
    asyncRequest("GET", "locationprovider/serachattainabletarget",
                 members("start", start, "end", end, "serachdistance", distance), done);
}
void VelmarisHttpsClient::asyncUpdateRobotFloorStatus(const RobotFloorStatus& status,
                                                      Completion<bool> done) {
    // The status itself is the body; the getter below returns it as optional.
    asyncRequest("POST", "locationprovider/updaterobotfloorstatus", arg(status), done);
}
void VelmarisHttpsClient::asyncGetRobotFloorStatus(
    Completion<boost::optional<RobotFloorStatus>> done) {
    asyncRequest("GET", "locationprovider/getrobotfloorstatus", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
