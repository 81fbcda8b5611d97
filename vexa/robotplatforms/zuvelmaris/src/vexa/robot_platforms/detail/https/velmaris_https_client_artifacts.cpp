// The artifact operations of the REST client: rectangle areas and lines, whose collection the
// usage names in the path, monitor areas and points of interest. Each one names its method, its
// path under "/api/core/" and its body; lines travel in the REST line form.
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

#include <json/value.h>

#include "core/metadata_json.h"
#include "core/pose_entry_json.h"
#include "core/pose_json.h"
#include "core/rectangle_json.h"
#include "features/artifact_provider/rectangle_area_json.h"
#include "system/serialization/eigen_json.h"
#include "vexa/robot_platforms/detail/https/velmaris_httpbody_serialization.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client.h"
#include "vexa/robot_platforms/detail/https/velmaris_https_client_request.h"
#include "vexa/robot_platforms/detail/velmaris_arguments.h"

namespace vexa::robot_platforms::detail {
namespace {

using features::artifact_provider::ArtifactUsage;
using features::artifact_provider::RectangleArea;

// The collection of each usage in the path, by usage value; the usages the controller keeps no
// collection for have none.
const char* const kUsagePathTexts[] = {
    "walls",             // virtual_wall
    "tracks",            // virtual_track
    nullptr,             // schedule_area
    "maintenance_area",  //
    "forbidden_area",    //
    nullptr,             // ultrasonic_disable_area
    "elevator_area",     //
    "dangerous_area",    //
    nullptr,             // poi
    nullptr,             // coverage_area
    "restricted_area",   //
};
// Fixes the table at ArtifactUsageRestrictedArea + 1 rows, so the index taken in pathForUsage
// matches a usage's value only while the rows keep the enum's order.
static_assert(sizeof(kUsagePathTexts) / sizeof(kUsagePathTexts[0]) ==
                  features::artifact_provider::ArtifactUsageRestrictedArea + 1,
              "one row per usage");

// The prefix followed directly by the usage's collection; throws std::invalid_argument ("usage")
// for a usage without one, before anything is sent.
std::string pathForUsage(const std::string& prefix, ArtifactUsage usage) {
    // The cast comes before the checks; a negative usage would wrap to a huge index, so the test
    // below rejects usage < 0 on the enum value itself.
    const auto index = static_cast<std::size_t>(usage);
    // Worked case: virtual_track is row 1, so with the lines prefix the path is
    // "artifact/v1/lines/tracks"; schedule_area is row 2, whose entry is null, so it throws and
    // done is never called.
    if (usage < 0 || index >= std::size(kUsagePathTexts) || kUsagePathTexts[index] == nullptr) {
        throw std::invalid_argument("usage");
    }
    // No separator is added, so each prefix must end with whatever joins it to the collection;
    // "artifactprovider/move" therefore gives "artifactprovider/movewalls".
    return prefix + kUsagePathTexts[index];
}

// An area to add: its band by end points and half width, and its metadata. Id and usage are the
// controller's to give and the path's to carry.
Json::Value area_to_add(const RectangleArea& area) {
    // The nesting puts the rectangle's two end points and its half width under "area", with the
    // metadata beside it rather than inside it.
    return members("area",
                   members("start", area.rect.start(), "end", area.rect.end(), "half_width",
                           area.rect.halfWidth()),
                   "metadata", area.metadata);
}

// Each area goes through area_to_add, in input order; an empty vector still yields an empty JSON
// array, because the value starts as arrayValue and not null.
Json::Value areas_to_add(const std::vector<RectangleArea>& areas) {
    Json::Value array(Json::arrayValue);
    for (const RectangleArea& area : areas) {
        array.append(area_to_add(area));
    }
    return array;
}

// Both prefixes end in "/" because pathForUsage appends the collection directly, e.g.
// "artifact/v1/rectangle-areas/forbidden_area".
const char kRectangleAreasPrefix[] = "artifact/v1/rectangle-areas/";
const char kLinesPrefix[] = "artifact/v1/lines/";

}  // namespace

void VelmarisHttpsClient::asyncGetRectangleAreas(ArtifactUsage usage,
                                                 Completion<std::vector<RectangleArea>> done) {
    // The usage only chooses the collection; a usage without one throws here, synchronously,
    // instead of reaching done.
    asyncRequest("GET", pathForUsage(kRectangleAreasPrefix, usage), kNone, done);
}
void VelmarisHttpsClient::asyncAddRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                                Completion<bool> done) {
    // area_to_add leaves out the area's id and usage, so the same area can be added twice and get
    // two ids.
    asyncRequest("POST", pathForUsage(kRectangleAreasPrefix, usage), area_to_add(area), done);
}
// The whole area, its own id and usage included, is written before the path: a usage without a
// name fails as "value" first.
void VelmarisHttpsClient::asyncEditRectangleArea(ArtifactUsage usage, const RectangleArea& area,
                                                 Completion<bool> done) {
    const Json::Value body = arg(area);
    asyncRequest("PUT", pathForUsage(kRectangleAreasPrefix, usage), body, done);
}
void VelmarisHttpsClient::asyncAddRectangleAreas(ArtifactUsage usage,
                                                 const std::vector<RectangleArea>& areas,
                                                 Completion<bool> done) {
    // The batch body is the bare array from areas_to_add, not wrapped in an object; an empty
    // vector sends [].
    asyncRequest("POST", pathForUsage(kRectangleAreasPrefix, usage), areas_to_add(areas), done);
}
void VelmarisHttpsClient::asyncClearRectangleAreas(ArtifactUsage usage, Completion<bool> done) {
    // A DELETE on the collection itself, with no id, which targets every area of that usage at
    // once.
    asyncRequest("DELETE", pathForUsage(kRectangleAreasPrefix, usage), kNone, done);
}
void VelmarisHttpsClient::asyncGetLines(ArtifactUsage usage, Completion<std::vector<Line>> done) {
    asyncRequest("GET", pathForUsage(kLinesPrefix, usage), kNone, done);
}
void VelmarisHttpsClient::asyncAddLine(ArtifactUsage usage, const Line& line,
                                       Completion<bool> done) {
    // The single line's serialized form is the whole body, not wrapped under a key.
    asyncRequest("POST", pathForUsage(kLinesPrefix, usage), Serializer<Line>::serialize(line),
                 done);
}
void VelmarisHttpsClient::asyncRemoveLineById(ArtifactUsage usage, unsigned int id,
                                              Completion<bool> done) {
    // The id becomes its own path segment: virtual_wall with id 7 gives
    // "artifact/v1/lines/walls/7".
    asyncRequest("DELETE", pathForUsage(kLinesPrefix, usage) + "/" + std::to_string(id), kNone,
                 done);
}
void VelmarisHttpsClient::asyncClearLines(ArtifactUsage usage, Completion<bool> done) {
    // Clearing uses the "artifactprovider/" prefix instead of kLinesPrefix: virtual_track gives
    // "artifactprovider/tracks".
    asyncRequest("DELETE", pathForUsage("artifactprovider/", usage), kNone, done);
}
// "move" and the collection make one segment: movewalls, movetracks, ...
void VelmarisHttpsClient::asyncMoveLine(ArtifactUsage usage, const Line& line,
                                        Completion<bool> done) {
    // One line and many share this path; only the body differs, an object here and an array in
    // asyncMoveLines.
    asyncRequest("PUT", pathForUsage("artifactprovider/move", usage),
                 Serializer<Line>::serialize(line), done);
}
void VelmarisHttpsClient::asyncMoveLines(ArtifactUsage usage, const std::vector<Line>& lines,
                                         Completion<bool> done) {
    asyncRequest("PUT", pathForUsage("artifactprovider/move", usage),
                 Serializer<std::vector<Line>>::serialize(lines), done);
}
void VelmarisHttpsClient::asyncGetMapDiscrepancyMonitorAreas(
    Completion<std::vector<RectangleF>> done) {
    // Monitor areas take no usage, so their paths are fixed and pathForUsage cannot throw for
    // them.
    asyncRequest("GET", "artifactprovider/getmapdiscrepancymonitorareas", kNone, done);
}
void VelmarisHttpsClient::asyncAddMapDiscrepancyMonitorArea(const RectangleF& area,
                                                            Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/addmapdiscrepancymonitorarea", arg(area), done);
}
void VelmarisHttpsClient::asyncAddMapDiscrepancyMonitorAreas(const std::vector<RectangleF>& areas,
                                                             Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/addmapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisHttpsClient::asyncRemoveMapDiscrepancyMonitorAreas(
    const std::vector<RectangleF>& areas, Completion<bool> done) {
    // Removal is a POST carrying the areas to remove as a list, not a DELETE by id.
    asyncRequest("POST", "artifactprovider/removemapdiscrepancymonitorareas", list_of(areas), done);
}
void VelmarisHttpsClient::asyncClearMapDiscrepancyMonitorAreas(Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/clearmapdiscrepancymonitorareas", kNone, done);
}

// The whole POI map is read and replaced under "locationprovider/", while single-POI operations
// below use "artifactprovider/".
void VelmarisHttpsClient::asyncGetPOIs(Completion<std::map<std::string, PoseEntry>> done) {
    asyncRequest("GET", "locationprovider/pois", kNone, done);
}
void VelmarisHttpsClient::asyncSetPOIs(const std::map<std::string, PoseEntry>& pois,
                                       Completion<bool> done) {
    asyncRequest("PUT", "locationprovider/pois", arg(pois), done);
}
void VelmarisHttpsClient::asyncAddPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/poi", arg(poi), done);
}
void VelmarisHttpsClient::asyncAddPOI(const std::string& name, const Metadata& metadata,
                                      Completion<PoseEntry> done) {
    // Only the name and metadata are sent, with no pose in the body; done receives a PoseEntry.
    asyncRequest("POST", "artifactprovider/addpoioncurrentpose",
                 members("name", name, "metadata", metadata), done);
}
void VelmarisHttpsClient::asyncEditPOI(const PoseEntry& poi, Completion<bool> done) {
    asyncRequest("PUT", "artifactprovider/poi", arg(poi), done);
}
void VelmarisHttpsClient::asyncQueryPOI(const std::string& key,
                                        Completion<std::pair<std::string, PoseEntry>> done) {
    // The key alone is the body, sent with POST instead of being placed in the path.
    asyncRequest("POST", "artifactprovider/querypoi", arg(key), done);
}
void VelmarisHttpsClient::asyncQueryClosestPOI(const Pose& pose,
                                               Completion<std::pair<std::string, PoseEntry>> done) {
    asyncRequest("POST", "artifactprovider/queryclosestpoi", arg(pose), done);
}
void VelmarisHttpsClient::asyncErasePOI(const std::string& key, Completion<bool> done) {
    // A DELETE that carries the key in its body rather than in the path.
    asyncRequest("DELETE", "artifactprovider/poi", arg(key), done);
}
void VelmarisHttpsClient::asyncClearPOIs(Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/clearpois", kNone, done);
}
void VelmarisHttpsClient::asyncAdjustPOIs(Completion<bool> done) {
    asyncRequest("POST", "artifactprovider/adjustpois", kNone, done);
}

}  // namespace vexa::robot_platforms::detail
