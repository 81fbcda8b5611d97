// The location-provider feature: against the fake client, what each operation asks and returns,
// the reads into an output, and the filtered map read with the filter settings of the robot
// configuration; against the simulated controller, a pose written and read back and the filtered
// read over the wire.
#include "vexa/robot_platforms/detail/features/velmaris_location_provider_impl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <boost/make_shared.hpp>

#include "algorithm/map_filter.h"
#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/points_map.h"
#include "sim/robot_state.h"
#include "support/robot_platforms/async_client_records.h"
#include "support/robot_platforms/fake_async_client.h"
#include "support/robot_platforms/sim_connection.h"
#include "vexa/robot_platforms/detail/tcp/velmaris_tcp_client.h"
#include "vexa/robot_platforms/velmaris/error_code.h"
#include "vexa/robot_platforms/velmaris_exceptions.h"

namespace vexa::robot_platforms::detail {
namespace {

namespace lp = features::location_provider;
using vexa::test::FakeAsyncClient;

// --- the values as text, for the tables -------------------------------------------------------

template <class T>
std::string loc_number_text(T value) {
    // Default stream formatting keeps the table text short: 4.5f prints as 4.5, 1.0 as 1 and -2.0
    // as -2, which is how the expected strings are written.
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string loc_text(bool value) {
    return value ? "true" : "false";
}
// Also the map types and kinds, the auxiliary source and the artifact usage.
std::string loc_text(int value) {
    return std::to_string(value);
}
// Needed for float arguments: without it a float converts equally well to bool and to int, and the
// call would be ambiguous.
std::string loc_text(float value) {
    return loc_number_text(value);
}
// Quotes mark where a name starts and ends in the joined text, as in 'dock_1'.
std::string loc_text(const std::string& value) {
    return "'" + value + "'";
}
std::string loc_text(const core::Location& location) {
    return "(" + loc_number_text(location.x()) + " " + loc_number_text(location.y()) + " " +
           loc_number_text(location.z()) + ")";
}
// A semicolon separates the three location values from yaw, pitch and roll, as in (1.5 -2 0.25;
// 0.5 0 0.125).
std::string loc_text(const core::Pose& pose) {
    return "(" + loc_number_text(pose.x()) + " " + loc_number_text(pose.y()) + " " +
           loc_number_text(pose.z()) + "; " + loc_number_text(pose.yaw()) + " " +
           loc_number_text(pose.pitch()) + " " + loc_number_text(pose.roll()) + ")";
}
// The area prints as x, y, width and height in brackets, as in [1 2 3 4.5].
std::string loc_text(const lp::RectangleF& area) {
    return "[" + loc_number_text(area.x()) + " " + loc_number_text(area.y()) + " " +
           loc_number_text(area.width()) + " " + loc_number_text(area.height()) + "]";
}
// A map is described by its type and timestamp only, so the tables tell maps apart by their
// timestamps.
std::string loc_text(const lp::Map& map) {
    return map ? "map type " + loc_text(map.getMapType()) + " t " +
                     loc_number_text(map.getMapTimestamp())
               : "no map";
}
// Entries follow the iteration order of dict() and are joined by commas without spaces, as in
// {charger=b}.
std::string loc_text(const core::Metadata& data) {
    std::string joined;
    for (const auto& entry : data.dict()) {
        joined += (joined.empty() ? "" : ",") + entry.first + "=" + entry.second;
    }
    return "{" + joined + "}";
}
std::string loc_text(const core::PoseEntry& entry) {
    return "entry " + loc_text(entry.name()) + " " + loc_text(entry.pose()) + " " +
           loc_text(entry.metadata());
}
std::string loc_text(const core::Line& line) {
    return "line " + loc_text(line.id()) + " " + loc_number_text(line.startP().x()) + "," +
           loc_number_text(line.startP().y()) + "-" + loc_number_text(line.endP().x()) + "," +
           loc_number_text(line.endP().y());
}
// The id is cast so the int overload is chosen; only the first tag is shown, and nothing when
// there are none.
std::string loc_text(const lp::PointPDF& point) {
    return "point " + loc_text(static_cast<int>(point.id())) + " " + loc_text(point.location()) +
           " " + loc_text(point.circular_error_probability()) + " " +
           (point.tags().empty() ? "" : point.tags().front());
}
std::string loc_text(const lp::AuxLocalizationStatus& status) {
    return "source " + loc_text(status.source()) + " update " + loc_text(status.enableMapUpdate()) +
           " supported " + loc_text(status.isSupported()) + " since " +
           loc_text(status.secondsSinceLastReport());
}
// An Imu is identified only by its timestamp, cast to pick the int overload.
std::string loc_text(const core::Imu& imu) {
    return "imu t " + loc_text(static_cast<int>(imu.timestamp()));
}
// The elevator prints as - when absent, which is how a cleared elevator shows in the table.
std::string loc_text(const lp::RobotFloorStatus& status) {
    return status.building() + "/" + status.floor() + "/" +
           (status.elevatorIdRobotIn() ? *status.elevatorIdRobotIn() : "-");
}
// Element overloads must be declared above this template: ordinary lookup inside a template sees
// only earlier declarations, and later ones are found only by argument-dependent lookup in the
// element type's namespaces.
template <class T>
std::string loc_text(const std::vector<T>& items) {
    std::string joined;
    for (const T& item : items) {
        joined += (joined.empty() ? "" : ", ") + loc_text(item);
    }
    return "[" + joined + "]";
}
// VisualTagPose is an aggregate with public tagIds and pose, unlike the accessor-based types
// above.
std::string loc_text(const core::VisualTagPose& tag) {
    return "tags " + loc_text(tag.tagIds) + " at " + loc_text(tag.pose);
}
template <class T>
std::string loc_text(const boost::optional<T>& value) {
    return value ? loc_text(*value) : "none";
}

// --- the fake client's side -------------------------------------------------------------------

// The arguments of one call, the completion left out.
template <class Args, std::size_t... I>
std::string loc_arguments_text(const Args& args, std::index_sequence<I...>) {
    // A comma fold over the index pack appends the arguments in order, with ", " before each but
    // the first, giving for example "0, [1 2 3 4.5], 10".
    std::string joined;
    ((joined += (I == 0 ? "" : ", ") + loc_text(std::get<I>(args))), ...);
    return joined;
}

// A handler for any operation: notes the arguments, then answers `value`.
template <class T>
auto loc_noting(std::vector<std::string>& asked, T value) {
    // The completion comes last among the arguments: the index sequence of size n-1 leaves it out
    // of the note, and it is then called with success and the copied value. asked is held by
    // reference and must outlive the handler.
    return [&asked, value](const auto&... args) {
        const auto all = std::forward_as_tuple(args...);
        asked.push_back(loc_arguments_text(all, std::make_index_sequence<sizeof...(args) - 1>()));
        std::get<sizeof...(args) - 1>(all)(boost::system::error_code(), value);
    };
}

// Installs one row's handler once a client exists, since each row gets a fresh client and note
// list.
typedef std::function<void(FakeAsyncClient&, std::vector<std::string>&)> LocAnswer;

template <class Operation, class T>
LocAnswer loc_answers(Operation operation, T value) {
    return [operation, value](FakeAsyncClient& client, std::vector<std::string>& asked) {
        // The client and the note list are both supplied per row by the test loop.
        client.on(operation, loc_noting(asked, value));
    };
}

// --- samples ----------------------------------------------------------------------------------

const core::Pose kLocPose(core::Location(1.5, -2, 0.25), core::Rotation(0.5, 0, 0.125));
// Serves as the starting value of outputs and as the argument of writes, so an answer of kLocPose
// can be told apart from what the caller held or sent.
const core::Pose kLocOtherPose(core::Location(-3, 4, 0), core::Rotation(-1, 0, 0));

core::Metadata loc_metadata(const std::string& key, const std::string& value) {
    core::Metadata result;
    result.set(key, value);
    return result;
}

// The charger metadata repeats the name, so an entry's name and metadata can be checked together
// in the table text.
core::PoseEntry loc_dock(const std::string& name, const core::Pose& pose = kLocPose) {
    core::PoseEntry entry;
    entry.name() = name;
    entry.pose() = pose;
    entry.metadata() = loc_metadata("charger", name);
    return entry;
}

// elevator is optional; boost::none gives a status with no elevator.
lp::RobotFloorStatus loc_floor_status(const std::string& building, const std::string& floor,
                                      const boost::optional<std::string>& elevator) {
    lp::RobotFloorStatus status;
    status.building() = building;
    status.floor() = floor;
    status.elevatorIdRobotIn() = elevator;
    return status;
}

// 10 x 10 cells of 0.1 m from the origin, every cell occupied (100), which the smoothing of the
// filter leaves as it is.
lp::Map loc_occupied_map(std::uint64_t timestamp) {
    lp::BitmapMap map = lp::BitmapMap::createMap();
    // The timestamp is the caller's, so each use of this map can be recognised in the table text
    // by its t value.
    map.setMapData(0, 0, 10, 10, 0.1f, std::vector<std::uint8_t>(100, 100), timestamp);
    return map;
}

// Along the centres of row 4 of occupied_map.
const core::Line kLocTrack(core::Point(0.05f, 0.45f), core::Point(0.95f, 0.45f), 3);

// Purges the cells whose centres lie within 5 cm of a track: row 4 of occupied_map.
const char* const kLocPurgingConfig =
    R"({"mapping":{"operational_map_filter_parameters":{"map_filter_force_purge_radius":0.05}}})";

// The rows of the map as text, one digit per cell: 1 for 100, 7 for 127, ? for any other.
std::vector<std::string> loc_rows_of(const lp::Map& map) {
    // Cuts the cell vector into consecutive rows of getMapDimension().x() cells, first stored row
    // first; the 10 x 10 maps here give ten strings of ten characters.
    std::vector<std::string> rows;
    const int width = map.getMapDimension().x();
    const std::vector<std::uint8_t>& cells = map.getMapData();
    for (std::size_t start = 0; start < cells.size(); start += static_cast<std::size_t>(width)) {
        std::string row;
        for (std::size_t i = start; i < start + static_cast<std::size_t>(width); ++i) {
            row += cells[i] == 100 ? '1' : cells[i] == 127 ? '7' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> kLocUntouchedRows(10, "1111111111");
// Row 4 covers y from 0.4 to 0.5 with 0.1 m cells, so its centres lie at y = 0.45, exactly on
// kLocTrack. The neighbouring rows' centres, 0.35 and 0.55, are 10 cm away, beyond the 5 cm
// radius, so only this row turns to 7s.
const std::vector<std::string> kLocRowFourPurged = {
    "1111111111", "1111111111", "1111111111", "1111111111", "7777777777",
    "1111111111", "1111111111", "1111111111", "1111111111", "1111111111",
};

// --- the operation table ----------------------------------------------------------------------

typedef features::detail::LocationProviderImpl LocFeature;

struct LocOperationRow {
    // The label shown by SCOPED_TRACE.
    const char* operation;
    LocAnswer answer;                              // the client operation and its answer
    std::function<std::string(LocFeature&)> call;  // the feature operation, its result as text
    const char* sent;                              // the arguments the client operation received
    // The feature operation's result as loc_text writes it.
    const char* result;
};

// A function-local static builds the table on the first call, inside a test, when the samples
// defined above, such as kLocPose, already hold their values.
const std::vector<LocOperationRow>& loc_operation_rows() {
    typedef VelmarisAsyncClient C;
    static const std::vector<LocOperationRow> rows =
        {
            {"getAvailableMapKinds",
             loc_answers(&C::asyncGetMapKinds,
                         std::vector<lp::MapKind>{lp::MapKind(0), lp::MapKind(70)}),
             [](LocFeature& f) { return loc_text(f.getAvailableMapKinds()); }, "", "[0, 70]"},
            {"getMap", loc_answers(&C::asyncGetMap, loc_occupied_map(77)),
             [](LocFeature& f) {
                 // Enum arguments show up in sent as integer values, so the expected text also
                 // fixes the value each enumerator sends.
                 return loc_text(f.getMap(lp::MapTypeBitmap8Bit, lp::RectangleF(1, 2, 3, 4.5f),
                                          lp::MapKindSweepMap));
             },
             "0, [1 2 3 4.5], 10", "map type 0 t 77"},
            {"setMap", loc_answers(&C::asyncSetMap, false),
             [](LocFeature& f) {
                 // The map is recognised in sent by its timestamp 5, showing the caller's own map
                 // reached the client.
                 return loc_text(
                     f.setMap(loc_occupied_map(5), lp::MapTypeBitmap8Bit, lp::MapKind(60), true));
             },
             "map type 0 t 5, 0, 60, true", "false"},
            {"setMapAndPose", loc_answers(&C::asyncSetMapAndPose, true),
             [](LocFeature& f) {
                 // The pose goes first, then the map, type, kind and flag, in the order the caller
                 // gave them.
                 return loc_text(f.setMapAndPose(kLocPose, loc_occupied_map(6),
                                                 lp::MapTypeBitmap8Bit, lp::MapKindUwbMap, false));
             },
             "(1.5 -2 0.25; 0.5 0 0.125), map type 0 t 6, 0, 20, false", "true"},
            {"getKnownArea", loc_answers(&C::asyncGetKnownArea, lp::RectangleF(-1, -2, 3.5f, 4)),
             [](LocFeature& f) {
                 return loc_text(f.getKnownArea(lp::MapTypePoints, lp::MapKindDbowMap));
             },
             "1, 50", "[-1 -2 3.5 4]"},
            {"clearMap", loc_answers(&C::asyncClearMap, false),
             [](LocFeature& f) { return loc_text(f.clearMap(lp::MapKindMarkerMap)); }, "70",
             "false"},
            {"getLocation", loc_answers(&C::asyncGetLocation, core::Location(1, 2, 3)),
             [](LocFeature& f) { return loc_text(f.getLocation()); }, "", "(1 2 3)"},
            {"getPose", loc_answers(&C::asyncGetPose, kLocPose),
             [](LocFeature& f) { return loc_text(f.getPose()); }, "", "(1.5 -2 0.25; 0.5 0 0.125)"},
            {"setPose", loc_answers(&C::asyncSetPose, false),
             [](LocFeature& f) { return loc_text(f.setPose(kLocOtherPose)); }, "(-3 4 0; -1 0 0)",
             "false"},
            {"getMapLocalization", loc_answers(&C::asyncGetMapLocalization, false),
             [](LocFeature& f) { return loc_text(f.getMapLocalization()); }, "", "false"},
            {"setMapLocalization", loc_answers(&C::asyncSetMapLocalization, true),
             [](LocFeature& f) { return loc_text(f.setMapLocalization(false)); }, "false", "true"},
            {"getMapUpdate", loc_answers(&C::asyncGetMapUpdate, true),
             [](LocFeature& f) { return loc_text(f.getMapUpdate(lp::MapKindSweepMap)); }, "10",
             "true"},
            {"setMapUpdate", loc_answers(&C::asyncSetMapUpdate, false),
             [](LocFeature& f) { return loc_text(f.setMapUpdate(true, lp::MapKindUwbMap)); },
             "true, 20", "false"},
            {"getMapLoopClosure", loc_answers(&C::asyncGetMapLoopClosure, true),
             [](LocFeature& f) { return loc_text(f.getMapLoopClosure()); }, "", "true"},
            {"setMapLoopClosure", loc_answers(&C::asyncSetMapLoopClosure, false),
             [](LocFeature& f) { return loc_text(f.setMapLoopClosure(true)); }, "true", "false"},
            {"getLocalizationQuality", loc_answers(&C::asyncGetLocalizationQuality, 87),
             [](LocFeature& f) { return loc_text(f.getLocalizationQuality()); }, "", "87"},
            {"getAuxLocation",
             loc_answers(&C::asyncGetAuxLocation,
                         [] {
                             // Built by an immediately invoked lambda because PointPDF is filled
                             // through accessors.
                             lp::PointPDF point;
                             point.id() = 4;
                             point.location() = core::Location(1, 1, 0);
                             point.circular_error_probability() = 0.5f;
                             point.tags() = {"uwb"};
                             return point;
                         }()),
             [](LocFeature& f) { return loc_text(f.getAuxLocation()); }, "",
             "point 4 (1 1 0) 0.5 uwb"},
            {"getHomePose",
             loc_answers(&C::asyncGetHomePose, boost::optional<core::Pose>(kLocPose)),
             [](LocFeature& f) {
                 // The output starts at kLocOtherPose, so ending at kLocPose shows the answer was
                 // written into it.
                 core::Pose pose = kLocOtherPose;
                 const bool found = f.getHomePose(pose);
                 return loc_text(found) + " " + loc_text(pose);
             },
             "", "true (1.5 -2 0.25; 0.5 0 0.125)"},
            {"setHomePose", loc_answers(&C::asyncSetHomePose, true),
             [](LocFeature& f) { return loc_text(f.setHomePose(kLocOtherPose)); },
             "(-3 4 0; -1 0 0)", "true"},
            {"getHomeDocks",
             loc_answers(&C::asyncGetHomeDocks,
                         std::vector<core::PoseEntry>{loc_dock("b"), loc_dock("a")}),
             [](LocFeature& f) { return loc_text(f.getHomeDocks()); }, "",
             "[entry 'b' (1.5 -2 0.25; 0.5 0 0.125) {charger=b}, "
             "entry 'a' (1.5 -2 0.25; 0.5 0 0.125) {charger=a}]"},
            {"setHomeDocks", loc_answers(&C::asyncSetHomeDocks, false),
             [](LocFeature& f) {
                 // Docks keep their order both ways: z goes out before y here, and getHomeDocks
                 // returns b before a, so nothing is sorted by name.
                 return loc_text(f.setHomeDocks({loc_dock("z", kLocOtherPose), loc_dock("y")}));
             },
             "[entry 'z' (-3 4 0; -1 0 0) {charger=z}, entry 'y' (1.5 -2 0.25; 0.5 0 0.125) "
             "{charger=y}]",
             "false"},
            {"registerHomeDock", loc_answers(&C::asyncRegisterHomeDock, loc_dock("dock_1")),
             [](LocFeature& f) { return loc_text(f.registerHomeDock(loc_metadata("floor", "2"))); },
             "{floor=2}", "entry 'dock_1' (1.5 -2 0.25; 0.5 0 0.125) {charger=dock_1}"},
            {"addHomeDock", loc_answers(&C::asyncAddHomeDock, loc_dock("stored")),
             [](LocFeature& f) {
                 // The result is the controller's entry 'stored', not the 'given' entry the caller
                 // passed.
                 return loc_text(f.addHomeDock(loc_dock("given", kLocOtherPose)));
             },
             "entry 'given' (-3 4 0; -1 0 0) {charger=given}",
             "entry 'stored' (1.5 -2 0.25; 0.5 0 0.125) {charger=stored}"},
            {"editHomeDock", loc_answers(&C::asyncEditHomeDock, false),
             [](LocFeature& f) { return loc_text(f.editHomeDock(loc_dock("x"))); },
             "entry 'x' (1.5 -2 0.25; 0.5 0 0.125) {charger=x}", "false"},
            {"eraseHomeDock", loc_answers(&C::asyncEraseHomeDock, true),
             [](LocFeature& f) { return loc_text(f.eraseHomeDock("dock_1")); }, "'dock_1'", "true"},
            {"clearHomeDocks", loc_answers(&C::asyncClearHomeDocks, false),
             [](LocFeature& f) { return loc_text(f.clearHomeDocks()); }, "", "false"},
            {"getAuxLocalizationStatus",
             loc_answers(&C::asyncGetAuxLocalizationStatus,
                         [] {
                             // enableMapUpdate is left unset and appears as false in the expected
                             // text.
                             lp::AuxLocalizationStatus status;
                             status.source() = lp::AuxLocalizationSource(2);
                             status.isSupported() = true;
                             status.secondsSinceLastReport() = 9;
                             return status;
                         }()),
             [](LocFeature& f) {
                 // Source 3 is asked for and source 2 answered; the answer is returned as is,
                 // without being checked against the request.
                 return loc_text(f.getAuxLocalizationStatus(lp::AuxLocalizationSource(3)));
             },
             "3", "source 2 update false supported true since 9"},
            {"getImuInRobotCoordinate",
             loc_answers(&C::asyncGetImuInRobotCoordinate,
                         [] {
                             core::Imu imu;
                             imu.timestamp() = 42;
                             return boost::optional<core::Imu>(imu);
                         }()),
             [](LocFeature& f) {
                 // Timestamp 1 becomes 42, showing the Imu in the optional answer was written into
                 // the output.
                 core::Imu imu;
                 imu.timestamp() = 1;
                 const bool found = f.getImuInRobotCoordinate(imu);
                 return loc_text(found) + " " + loc_text(imu);
             },
             "", "true imu t 42"},
            {"updateRobotFloorStatus", loc_answers(&C::asyncUpdateRobotFloorStatus, true),
             [](LocFeature& f) {
                 return loc_text(
                     f.updateRobotFloorStatus(loc_floor_status("B", "3", std::string("e1"))));
             },
             "B/3/e1", "true"},
            // The answer names no elevator: the caller's elevator is cleared.
            {"getRobotFloorStatus",
             loc_answers(
                 &C::asyncGetRobotFloorStatus,
                 boost::optional<lp::RobotFloorStatus>(loc_floor_status("A", "1", boost::none))),
             [](LocFeature& f) {
                 lp::RobotFloorStatus status = loc_floor_status("B", "3", std::string("e1"));
                 const bool found = f.getRobotFloorStatus(status);
                 return loc_text(found) + " " + loc_text(status);
             },
             "", "true A/1/-"},
            {"getTagPose",
             loc_answers(&C::asyncGetTagPose, boost::optional<core::VisualTagPose>(
                                                  core::VisualTagPose{{7, 9}, kLocPose})),
             [](LocFeature& f) { return loc_text(f.getTagPose()); },
             "", "tags [7, 9] at (1.5 -2 0.25; 0.5 0 0.125)"},
            {"searchAttainableTarget",
             loc_answers(&C::asyncSearchAttainableTarget, core::Location(2, 2, 0)),
             [](LocFeature& f) {
                 // The two locations and the distance are sent in the caller's order.
                 return loc_text(f.searchAttainableTarget(core::Location(0, 0, 0),
                                                          core::Location(3, 3, 0), 1.5f));
             },
             "(0 0 0), (3 3 0), 1.5", "(2 2 0)"},
            {"getCorridorBoundaries",
             loc_answers(&C::asyncGetCorridorBoundaries, std::vector<core::Line>{kLocTrack}),
             [](LocFeature& f) { return loc_text(f.getCorridorBoundaries(0.5f, 2.25f)); },
             "0.5, 2.25", "[line 3 0.05,0.45-0.95,0.45]"},
        };
    return rows;
}

// Each operation asks its own client operation (the fake refuses every other one) with the
// caller's arguments in order, and returns the answer unchanged or, for a read into an output,
// writes it there.
TEST(VelmarisLocationProviderImplTest, EachOperationAsksItsClientOperationAndReturnsTheAnswer) {
    // Each row gets a new client and feature, so a handler from one row cannot answer another; an
    // unhandled operation is refused and would fail EXPECT_NO_THROW.
    for (const LocOperationRow& row : loc_operation_rows()) {
        SCOPED_TRACE(row.operation);
        const auto client = boost::make_shared<FakeAsyncClient>();
        VelmarisLocationProviderImpl feature(client);
        std::vector<std::string> asked;
        row.answer(*client, asked);
        std::string result;
        // The call sits inside EXPECT_NO_THROW, so a refused request reports as a failure of this
        // row and the loop goes on to the next.
        EXPECT_NO_THROW(result = row.call(feature));
        EXPECT_EQ(result, row.result);
        // Exactly one note is expected: each operation makes a single request.
        EXPECT_EQ(asked, std::vector<std::string>{row.sent});
    }
}

TEST(VelmarisLocationProviderImplTest, AvailableMapsAndLifecycleAskNothing) {
    // The fake refuses every request, so a request would throw.
    VelmarisLocationProviderImpl feature(boost::make_shared<FakeAsyncClient>());
    // The list of map types is answered without a request, with the bitmap type alone.
    EXPECT_EQ(feature.getAvailableMaps(), std::vector<lp::MapType>{lp::MapTypeBitmap8Bit});
    EXPECT_TRUE(feature.initialize());
    EXPECT_TRUE(feature.finalize());
    EXPECT_EQ(feature.featureId(), "vexa.features.location_provider");
}

// An empty answer is false and a failure an exception; neither touches the caller's output.
TEST(VelmarisLocationProviderImplTest, ReadsIntoAnOutputLeaveItAsItWasWithoutAValue) {
    const auto client = boost::make_shared<FakeAsyncClient>();
    VelmarisLocationProviderImpl feature(client);
    core::Pose pose = kLocPose;
    core::Imu imu;
    imu.timestamp() = 5;
    lp::RobotFloorStatus status = loc_floor_status("B", "3", std::string("e1"));
    // Checked after each phase: the outputs must still hold their starting values.
    const auto unchanged = [&] {
        EXPECT_EQ(pose, kLocPose);
        EXPECT_EQ(imu.timestamp(), 5u);
        EXPECT_EQ(status, loc_floor_status("B", "3", std::string("e1")));
    };

    client->on(&VelmarisAsyncClient::asyncGetHomePose,
               FakeAsyncClient::succeedWith(boost::optional<core::Pose>()));
    client->on(&VelmarisAsyncClient::asyncGetImuInRobotCoordinate,
               FakeAsyncClient::succeedWith(boost::optional<core::Imu>()));
    client->on(&VelmarisAsyncClient::asyncGetRobotFloorStatus,
               FakeAsyncClient::succeedWith(boost::optional<lp::RobotFloorStatus>()));
    client->on(&VelmarisAsyncClient::asyncGetTagPose,
               FakeAsyncClient::succeedWith(boost::optional<core::VisualTagPose>()));
    // getTagPose has no output parameter; its empty answer tests false.
    EXPECT_FALSE(feature.getHomePose(pose));
    EXPECT_FALSE(feature.getImuInRobotCoordinate(imu));
    EXPECT_FALSE(feature.getRobotFloorStatus(status));
    EXPECT_FALSE(feature.getTagPose());
    unchanged();

    const auto refused =
        FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::operation_fail));
    // getTagPose is not refused here; only the three reads with an output are checked for throwing
    // without touching it.
    client->on(&VelmarisAsyncClient::asyncGetHomePose, refused);
    client->on(&VelmarisAsyncClient::asyncGetImuInRobotCoordinate, refused);
    client->on(&VelmarisAsyncClient::asyncGetRobotFloorStatus, refused);
    EXPECT_THROW(feature.getHomePose(pose), OperationFailException);
    EXPECT_THROW(feature.getImuInRobotCoordinate(imu), OperationFailException);
    EXPECT_THROW(feature.getRobotFloorStatus(status), OperationFailException);
    unchanged();
}

// --- the filtered map read --------------------------------------------------------------------

class VelmarisLocationProviderImplFilteredMapTest : public testing::Test {
protected:
    // Each handler notes its request in asked_ and answers from a member read at call time, so a
    // test changes the answer by assigning map_, config_ or tracks_ before reading.
    void SetUp() override {
        client_->on(&VelmarisAsyncClient::asyncGetMap,
                    [this](const lp::MapType& type, const lp::RectangleF& area,
                           const lp::MapKind& kind, FakeAsyncClient::Completion<lp::Map> done) {
                        asked_.push_back("map " + loc_text(type) + " " + loc_text(area) + " " +
                                         loc_text(kind));
                        done(boost::system::error_code(), map_);
                    });
        client_->on(&VelmarisAsyncClient::asyncGetRobotConfig,
                    [this](FakeAsyncClient::Completion<std::string> done) {
                        asked_.push_back("config");
                        // The configuration is answered as raw text.
                        done(boost::system::error_code(), config_);
                    });
        client_->on(&VelmarisAsyncClient::asyncGetLines,
                    [this](features::artifact_provider::ArtifactUsage usage,
                           FakeAsyncClient::Completion<std::vector<core::Line>> done) {
                        asked_.push_back("lines " + loc_text(usage));
                        done(boost::system::error_code(), tracks_);
                    });
    }

    // Type and area are fixed, which is why every expected map request starts with "map 0 [0 0 1
    // 1]".
    lp::Map getMap(lp::MapKind kind) {
        return feature_.getMap(lp::MapTypeBitmap8Bit, lp::RectangleF(0, 0, 1, 1), kind);
    }

    boost::shared_ptr<FakeAsyncClient> client_ = boost::make_shared<FakeAsyncClient>();
    VelmarisLocationProviderImpl feature_{client_};
    // Timestamp 555 marks the map as fetched; the filtered results in these tests are stamped 0.
    lp::Map map_ = loc_occupied_map(555);
    std::string config_ = kLocPurgingConfig;
    std::vector<core::Line> tracks_{kLocTrack};
    std::vector<std::string> asked_;
};

// The filtered kind becomes a fetch of kind 0, then a configuration read, then a read of lines of
// usage 1; the simulator test below records that last request with usage virtual_track.
const std::vector<std::string> kLocThreeRequests = {"map 0 [0 0 1 1] 0", "config", "lines 1"};

// The controller is asked for kind 0, then for its configuration, then for the virtual tracks;
// the map it sent is cleaned along the tracks with the configured settings and handed back.
TEST_F(VelmarisLocationProviderImplFilteredMapTest, FilteredKindCleansThePlainMapAlongTheTracks) {
    const lp::Map map = getMap(lp::MapKindFilteredExplorerMap);
    EXPECT_EQ(asked_, kLocThreeRequests);
    EXPECT_EQ(loc_rows_of(map), kLocRowFourPurged);
    // The rewritten map is stamped 0 rather than keeping the fetched 555.
    EXPECT_EQ(map.getMapTimestamp(), 0u);
}

TEST_F(VelmarisLocationProviderImplFilteredMapTest, WithoutTracksTheMapComesBackAsFetched) {
    // With no tracks the map is not rewritten, so its timestamp stays 555; in the next test, by
    // contrast, the filter runs, purges nothing and still stamps 0.
    tracks_.clear();
    const lp::Map map = getMap(lp::MapKindFilteredExplorerMap);
    EXPECT_EQ(asked_, kLocThreeRequests);
    EXPECT_EQ(loc_rows_of(map), kLocUntouchedRows);
    EXPECT_EQ(map.getMapTimestamp(), 555u);
}

// Without a configured purge radius the filter still writes the map back, stamped 0.
TEST_F(VelmarisLocationProviderImplFilteredMapTest,
       AConfigurationWithoutTheSectionKeepsTheDefaults) {
    // The default purge radius is -1, as the parameter table below shows, so no cell lies within
    // it of the track.
    config_ = "{}";
    const lp::Map map = getMap(lp::MapKindFilteredExplorerMap);
    EXPECT_EQ(loc_rows_of(map), kLocUntouchedRows);
    EXPECT_EQ(map.getMapTimestamp(), 0u);
}

TEST_F(VelmarisLocationProviderImplFilteredMapTest, OtherKindsAreOneRequestAndNotFiltered) {
    // A plain numbered kind is tried too; only the filtered kind leads to the configuration and
    // lines requests.
    for (lp::MapKind kind : {lp::MapKindExplorerMap, lp::MapKindSweepMap, lp::MapKind(61)}) {
        SCOPED_TRACE(kind);
        asked_.clear();
        const lp::Map map = getMap(kind);
        EXPECT_EQ(asked_, std::vector<std::string>{"map 0 [0 0 1 1] " + loc_text(kind)});
        EXPECT_EQ(loc_rows_of(map), kLocUntouchedRows);
        EXPECT_EQ(map.getMapTimestamp(), 555u);
    }
}

// The filter writes through the bitmap form only: a map of another type comes back as fetched.
TEST_F(VelmarisLocationProviderImplFilteredMapTest, AMapOfAnotherTypeComesBackAsFetched) {
    // A points map stamped 321 comes back with that type and stamp, though all three requests are
    // still made.
    map_ = lp::PointsMap::createMap(321);
    const lp::Map map = getMap(lp::MapKindFilteredExplorerMap);
    EXPECT_EQ(asked_, kLocThreeRequests);
    EXPECT_EQ(map.getMapType(), lp::MapTypePoints);
    EXPECT_EQ(map.getMapTimestamp(), 321u);
}

// A failed request ends the read with its exception; no later request is made.
TEST_F(VelmarisLocationProviderImplFilteredMapTest, AnyOfTheThreeRequestsFailingFailsTheRead) {
    const auto refused =
        FakeAsyncClient::failWith(velmaris::make_error_code(velmaris::invalid_arguments));
    const struct {
        const char* failing;
        std::function<void()> refuse;
        // The count of requests noted before the failure: the refusing handler replaces the noting
        // one, so the failing request itself is not noted.
        std::size_t asked;
    } rows[] = {
        {"map", [&] { client_->on(&VelmarisAsyncClient::asyncGetMap, refused); }, 0},
        {"config", [&] { client_->on(&VelmarisAsyncClient::asyncGetRobotConfig, refused); }, 1},
        {"lines", [&] { client_->on(&VelmarisAsyncClient::asyncGetLines, refused); }, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failing);
        // Calling SetUp again reinstalls all three noting handlers, undoing the previous row's
        // refusal.
        SetUp();
        asked_.clear();
        row.refuse();
        // Whichever request fails, the read raises the invalid-arguments exception the refusing
        // handler was built with.
        EXPECT_THROW(getMap(lp::MapKindFilteredExplorerMap), InvalidArgumentsException);
        EXPECT_EQ(asked_, std::vector<std::string>(kLocThreeRequests.begin(),
                                                   kLocThreeRequests.begin() + row.asked));
    }
}

// A setting that is no number fails the read before the tracks are asked for.
TEST_F(VelmarisLocationProviderImplFilteredMapTest, ASettingThatIsNoNumberFailsTheRead) {
    // The window size given as the string "3" is rejected by the JSON library when read as a
    // number.
    config_ = R"({"mapping":{"operational_map_filter_parameters":{"map_filter_window_size":"3"}}})";
    EXPECT_THROW(getMap(lp::MapKindFilteredExplorerMap), Json::LogicError);
    // The map and the configuration were asked for, the lines were not.
    EXPECT_EQ(asked_,
              std::vector<std::string>(kLocThreeRequests.begin(), kLocThreeRequests.begin() + 2));
}

std::string loc_section(const std::string& members) {
    // Wraps members in the one section the settings are read from.
    return R"({"mapping":{"operational_map_filter_parameters":{)" + members + "}}}";
}

// Settings are read only from their section; what is missing keeps its default, the mode is
// always 2, and numbers convert as the JSON library converts them.
TEST(VelmarisMapFilterParamsTest, SettingsComeFromTheirSectionWithDefaultsForTheRest) {
    // Worked rows: empty text, text that is not JSON, an array, and a mapping that is not an
    // object all keep every default. Settings placed outside the section are ignored. 3.9
    // truncates to window 3, null reads as window 0, and true reads as a purge radius of 1. A
    // leading // comment is accepted by the parser.
    const struct {
        std::string config;
        std::int32_t windowSize;
        float expandRadius;
        float forcePurgeRadius;
    } rows[] = {
        {"", 1, 0.8f, -1.0f},
        {"not json", 1, 0.8f, -1.0f},
        {"[1, 2]", 1, 0.8f, -1.0f},
        {"{}", 1, 0.8f, -1.0f},
        {R"({"mapping":3})", 1, 0.8f, -1.0f},
        {R"({"mapping":{"operational_map_filter_parameters":[5]}})", 1, 0.8f, -1.0f},
        {R"({"mapping":{"map_filter_window_size":5},"map_filter_expand_radius":2})", 1, 0.8f,
         -1.0f},
        {loc_section(R"("map_filter_expand_radius":1.5)"), 1, 1.5f, -1.0f},
        {loc_section(R"("map_filter_window_size":3.9)"), 3, 0.8f, -1.0f},
        {loc_section(R"("map_filter_window_size":null,"map_filter_force_purge_radius":true)"), 0,
         0.8f, 1.0f},
        {loc_section(R"("map_filter_window_size":5,"map_filter_expand_radius":0.25,)"
                     R"("map_filter_force_purge_radius":0.1,"map_filter_mode":0)"),
         5, 0.25f, 0.1f},
        {"// written by hand\n" + loc_section(R"("map_filter_window_size":2)"), 2, 0.8f, -1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.config);
        // The function takes the raw configuration text, the same kind of string
        // asyncGetRobotConfig answers.
        const algorithm::MapFilterParams params = map_filter_params_from_robot_config(row.config);
        EXPECT_EQ(params.windowSize, row.windowSize);
        EXPECT_EQ(params.expandRadius, row.expandRadius);
        EXPECT_EQ(params.forcePurgeRadius, row.forcePurgeRadius);
        // Mode is 2 even in the row that sets map_filter_mode to 0.
        EXPECT_EQ(params.mode, 2);
    }
}

TEST(VelmarisMapFilterParamsTest, ASettingThatIsNoNumberThrowsTheJsonError) {
    // 3000000000 is a number but lies outside std::int32_t, so it throws like the non-numbers.
    for (const char* members : {
             R"("map_filter_window_size":"3")",
             R"("map_filter_window_size":3000000000)",
             R"("map_filter_expand_radius":"1.5 m")",
             R"("map_filter_expand_radius":{})",
             R"("map_filter_force_purge_radius":[1])",
         }) {
        SCOPED_TRACE(members);
        EXPECT_THROW(map_filter_params_from_robot_config(loc_section(members)), Json::LogicError);
    }
}

// --- against the simulated controller ---------------------------------------------------------

class VelmarisLocationProviderImplSimTest : public robot_platforms::test::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // await gives the connection's error code; a fatal ASSERT in SetUp keeps the test body
        // from running unconnected.
        std::future<boost::system::error_code> connected =
            robot_platforms::test::connect(*client_, port_);
        ASSERT_FALSE(robot_platforms::test::await(connected));
    }

    // Declared before feature_, which is built from it.
    boost::shared_ptr<VelmarisTcpClient> client_ = boost::make_shared<VelmarisTcpClient>();
    VelmarisLocationProviderImpl feature_{client_};
};

TEST_F(VelmarisLocationProviderImplSimTest, WhatIsSetIsReadBack) {
    // The simulator keeps what is written: the kLocPose set here comes back from both getPose and
    // getLocation.
    EXPECT_TRUE(feature_.setPose(kLocPose));
    EXPECT_EQ(feature_.getPose(), kLocPose);
    EXPECT_EQ(feature_.getLocation(), kLocPose.location());

    core::Pose home = kLocOtherPose;
    // No home pose is set yet, so the read answers false and home keeps kLocOtherPose.
    EXPECT_FALSE(feature_.getHomePose(home));
    EXPECT_TRUE(feature_.setHomePose(kLocOtherPose));
    EXPECT_TRUE(feature_.getHomePose(home));
    EXPECT_EQ(home, kLocOtherPose);

    const lp::RobotFloorStatus riding = loc_floor_status("B", "3", std::string("e1"));
    EXPECT_TRUE(feature_.updateRobotFloorStatus(riding));
    // A default status is filled entirely, and equality shows the elevator e1 survived the round
    // trip.
    lp::RobotFloorStatus status;
    EXPECT_TRUE(feature_.getRobotFloorStatus(status));
    EXPECT_EQ(status, riding);
}

TEST_F(VelmarisLocationProviderImplSimTest, FilteredReadCleansTheControllersMapAlongItsTracks) {
    // The same 10 x 10 fully occupied bitmap as loc_occupied_map, stamped 555.
    vexa::test::sim::SimBitmap bitmap;
    bitmap.width = 10;
    bitmap.height = 10;
    bitmap.resolution = 0.1f;
    bitmap.cells.assign(100, 100);
    bitmap.timestamp = 555;
    sim_.state().setBitmap(0, bitmap);
    // The same segment and id 3 as kLocTrack.
    sim_.state().setLines(1, {{0.05f, 0.45f, 0.95f, 0.45f, 3}});
    // Supplies the 0.05 m purge radius used with the fake client, so the expected rows are the
    // same as there.
    Json::Value update(Json::objectValue);
    update["custom_config"]["mapping"]["operational_map_filter_parameters"]
          ["map_filter_force_purge_radius"] = 0.05;
    sim_.state().answer("updaterobotconfig", update);

    // The filtered kind over the wire, with the same type and area as the fake-client helper.
    const lp::Map map = feature_.getMap(lp::MapTypeBitmap8Bit, lp::RectangleF(0, 0, 1, 1),
                                        lp::MapKindFilteredExplorerMap);
    EXPECT_EQ(loc_rows_of(map), kLocRowFourPurged);
    EXPECT_EQ(map.getMapTimestamp(), 0u);
    // Exactly three requests reach the simulator, in the fake-client order: map data of kind 0,
    // the configuration, then the virtual-track lines.
    const std::vector<vexa::test::sim::RecordedRequest> requests = sim_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].command, "getmapdata");
    EXPECT_EQ(requests[0].args["kind"], 0);
    EXPECT_EQ(requests[1].command, "getrobotconfig");
    EXPECT_EQ(requests[2].command, "getlines");
    EXPECT_EQ(requests[2].args["usage"], "virtual_track");
}

}  // namespace
}  // namespace vexa::robot_platforms::detail
