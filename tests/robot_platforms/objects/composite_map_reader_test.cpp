/*
 * Checks CompositeMapReader against files written by CompositeMapWriter and against hand-built
 * bytes from the helpers of composite_map_test_bytes.h. A sample map with one layer of each kind
 * is written, read back through three kinds of stream and compared field by field by
 * expectSameLayer and expectSameMap. Further tests cut files and bodies at chosen or every length
 * and expect the named failure of the field where the bytes end. Others inflate counts and
 * run-length sizes to show nothing is sized beyond the bytes present, and cover legacy and
 * versioned rectangle layouts, loading files and merging floor files.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "robot_platforms/objects/composite_map_test_bytes.h"
#include "support/temp_dir.h"
#include "vexa/robot_platforms/objects/composite_map_exception.h"
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_help.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

// The helpers stay in a namespace of this file's own: test sources are compiled in batches.
namespace vexa::robot_platforms::test::composite_map_reader {

using namespace objects;
using Bytes = std::vector<std::uint8_t>;
using Dictionary = core::Metadata::Dictionary;

// The type of the older rectangle layout; the reader turns such sections into layers of
// RectangleAreaMapLayer::Type, as the legacy tests check.
const std::string kLegacyRectangleType = "vnd.kestova.map-layer/vnd.rectangle-area-map+binary";

// One layer of each kind, with values that survive the narrowing to float; z, pitch and roll of
// poses and points do not travel, so they stay 0.
CompositeMap compositeMapReaderSample() {
    CompositeMap map;
    map.metadata().set("name", "m");
    // File metadata is compared whole by expectSameMap, so this entry must come back unchanged
    // even though it does nothing here.
    map.metadata().set("compression", "zip");  // no meaning at file level

    auto grid = boost::make_shared<GridMapLayer>();
    grid->setName("g");
    grid->setUsage("explore");
    grid->setType(GridMapLayer::Type);
    // 0.1 does not survive a trip through float exactly; the round trip checks only that what the
    // writer keeps is what the reader returns.
    grid->setOrigin(core::Location(0.1, -2, 0));
    grid->setDimension(Eigen::Vector2i(3, 2));
    grid->setResolution(Eigen::Vector2f(0.05f, 0.05f));
    grid->mapData() = {0, 0, 0, 0xFF, 0x81, 0x7F};
    map.maps().push_back(grid);

    auto lines = boost::make_shared<LineMapLayer>();
    lines->setType(LineMapLayer::Type);
    lines->setUsage("virtual_tracks");
    // Inserted as "t2" before "t1"; lines() is indexed by name and expectSameLayer looks each line
    // up by key, so their order does not matter.
    for (const char* name : {"t2", "t1"}) {
        Line& line = lines->lines()[name];
        line.name = name;
        line.start = core::Location(1.5, -2.25, 0);
        line.end = core::Location(3, 4, 0);
        // The width text differs per line, so a read that mixed up the two lines' metadata would
        // fail.
        line.metadata.set("width", name);
    }
    map.maps().push_back(lines);

    auto poses = boost::make_shared<PoseMapLayer>();
    poses->setType(PoseMapLayer::Type);
    poses->setUsage("point_of_interest");
    core::PoseEntry& entry = poses->poses()["poi"];
    entry.name() = "poi";
    entry.tags() = {"a", "b"};
    entry.pose().x() = 1;
    entry.pose().y() = 2;
    entry.pose().yaw() = 0.5;
    // Flags are a one-byte field in the pose layout, so 6 fits.
    entry.flags() = 6;
    entry.metadata().set("k", "v");
    map.maps().push_back(poses);

    auto points = boost::make_shared<PointsMapLayer>();
    points->setType(PointsMapLayer::Type);
    points->points().resize(2);
    points->points()[0].id() = 4;
    points->points()[0].location() = core::Location(1, 2, 0);
    points->points()[0].circular_error_probability() = 0.125f;
    points->points()[0].tags() = {"x"};
    // The second point keeps default values apart from its id, checking that defaults survive too.
    points->points()[1].id() = 5;
    map.maps().push_back(points);

    auto features = boost::make_shared<ImageFeaturesMapLayer>();
    features->setType(ImageFeaturesMapLayer::Type);
    features->setFeatureType(ImageFeaturesMapLayer::FeatureType(2));
    features->featureObs().resize(2);
    features->featureObs()[0].database_id() = 8;
    // Unlike poses and points, the camera pose travels with all six values, so z, pitch and roll
    // are set here.
    features->featureObs()[0].camera_pose() =
        core::Pose(core::Location(1, 2, 3), core::Rotation(0.5, 0.25, 0.125));
    features->featureObs()[0].features() = {1, 2, 3};
    map.maps().push_back(features);

    auto rectangles = boost::make_shared<RectangleAreaMapLayer>();
    rectangles->setType(RectangleAreaMapLayer::Type);
    rectangles->setId("rid");
    features::artifact_provider::RectangleArea area;
    area.id = 7;
    area.rect = features::artifact_provider::OrientedRectangleF(Eigen::Vector2f(0, 1),
                                                                Eigen::Vector2f(2, 3), 0.5f);
    area.usage = features::artifact_provider::ArtifactUsageElevatorArea;
    area.metadata.set("a", "b");
    // A default-constructed area as the second entry checks that defaults survive the round trip.
    rectangles->areas() = {area, features::artifact_provider::RectangleArea()};
    map.maps().push_back(rectangles);

    auto polygons = boost::make_shared<PolygonAreaMapLayer>();
    polygons->setType(PolygonAreaMapLayer::Type);
    polygons->areas().resize(2);
    polygons->areas()[0].id = 3;
    // count matches the three vertices; the polygon layout stores it in one byte.
    polygons->areas()[0].count = 3;
    polygons->areas()[0].vertices = {core::Location(0, 0, 0), core::Location(1, 0, 0),
                                     core::Location(0, 1, 0)};
    polygons->areas()[0].metadata.set("p", "q");
    map.maps().push_back(polygons);

    auto unknown = boost::make_shared<UnknownMapLayer>();
    unknown->setType("vnd.other");
    unknown->setName("u");
    // A layer of an unknown type keeps its body as raw bytes and is written back as they are.
    unknown->rawBody() = {9, 9, 9};
    map.maps().push_back(unknown);
    return map;
}

// After the common fields, dispatches on the dynamic type of `expected` and casts `read` to that
// same kind; a reference dynamic_cast to the wrong kind throws std::bad_cast, which gtest reports
// as a failure.
void expectSameLayer(const MapLayer& expected, const MapLayer& read) {
    EXPECT_EQ(read.metadata().dict(), expected.metadata().dict());
    EXPECT_EQ(read.getName(), expected.getName());
    EXPECT_EQ(read.getUsage(), expected.getUsage());
    EXPECT_EQ(read.getType(), expected.getType());
    if (const auto* grid = dynamic_cast<const GridMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const GridMapLayer&>(read);
        EXPECT_EQ(got.getOrigin(), grid->getOrigin());
        EXPECT_EQ(got.getDimension(), grid->getDimension());
        EXPECT_EQ(got.getResolution(), grid->getResolution());
        EXPECT_EQ(got.mapData(), grid->mapData());
    } else if (const auto* lines = dynamic_cast<const LineMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const LineMapLayer&>(read);
        // ASSERT leaves only this helper, so expectSameMap still goes on to the remaining layers.
        ASSERT_EQ(got.lines().size(), lines->lines().size());
        for (const auto& [key, line] : lines->lines()) {
            // at() throws when the key is missing, failing the test if a line was lost.
            const Line& gotLine = got.lines().at(key);
            EXPECT_EQ(gotLine.name, line.name);
            EXPECT_EQ(gotLine.start, line.start);
            EXPECT_EQ(gotLine.end, line.end);
            EXPECT_EQ(gotLine.metadata, line.metadata);
        }
    } else if (const auto* poses = dynamic_cast<const PoseMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const PoseMapLayer&>(read);
        ASSERT_EQ(got.poses().size(), poses->poses().size());
        for (const auto& [key, entry] : poses->poses()) {
            const core::PoseEntry& gotEntry = got.poses().at(key);
            EXPECT_EQ(gotEntry.name(), entry.name());
            EXPECT_EQ(gotEntry.tags(), entry.tags());
            EXPECT_EQ(gotEntry.pose(), entry.pose());
            EXPECT_EQ(gotEntry.flags(), entry.flags());
            EXPECT_EQ(gotEntry.metadata(), entry.metadata());
        }
    } else if (const auto* points = dynamic_cast<const PointsMapLayer*>(&expected)) {
        EXPECT_EQ(dynamic_cast<const PointsMapLayer&>(read).points(), points->points());
    } else if (const auto* features = dynamic_cast<const ImageFeaturesMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const ImageFeaturesMapLayer&>(read);
        EXPECT_EQ(got.featureObs(), features->featureObs());
        EXPECT_EQ(got.getFeatureType(), features->getFeatureType());
    } else if (const auto* areas = dynamic_cast<const RectangleAreaMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const RectangleAreaMapLayer&>(read);
        EXPECT_EQ(got.areas(), areas->areas());
        EXPECT_EQ(got.getId(), areas->getId());
        EXPECT_EQ(got.rawBody(), areas->rawBody());
        // Besides comparing the areas, compares x() and height() of each rectangle directly, the
        // cached bounds checked in the legacy test.
        for (std::size_t i = 0; i < got.areas().size() && i < areas->areas().size(); ++i) {
            EXPECT_EQ(got.areas()[i].rect.x(), areas->areas()[i].rect.x());
            EXPECT_EQ(got.areas()[i].rect.height(), areas->areas()[i].rect.height());
        }
    } else if (const auto* polygons = dynamic_cast<const PolygonAreaMapLayer*>(&expected)) {
        const auto& got = dynamic_cast<const PolygonAreaMapLayer&>(read);
        ASSERT_EQ(got.areas().size(), polygons->areas().size());
        for (std::size_t i = 0; i < got.areas().size(); ++i) {
            EXPECT_EQ(got.areas()[i].id, polygons->areas()[i].id);
            EXPECT_EQ(got.areas()[i].count, polygons->areas()[i].count);
            EXPECT_EQ(got.areas()[i].vertices, polygons->areas()[i].vertices);
            EXPECT_EQ(got.areas()[i].metadata, polygons->areas()[i].metadata);
        }
    } else {
        // Any kind not matched above is taken to be UnknownMapLayer, compared by its raw body.
        EXPECT_EQ(dynamic_cast<const UnknownMapLayer&>(read).rawBody(),
                  dynamic_cast<const UnknownMapLayer&>(expected).rawBody());
    }
}

void expectSameMap(const CompositeMap& expected, const CompositeMap& read) {
    EXPECT_EQ(read.metadata(), expected.metadata());
    // Sizes are asserted before indexing, and SCOPED_TRACE labels every failure with the index of
    // its layer.
    ASSERT_EQ(read.maps().size(), expected.maps().size());
    for (std::size_t i = 0; i < read.maps().size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        expectSameLayer(*expected.maps()[i], *read.maps()[i]);
    }
}

// A section of one known kind with "count" and a hand-built body.
Bytes compositeMapReaderSection(const std::string& type, const std::string& count,
                                const Bytes& body, MapFileEntries extra = {}) {
    // "count" is put first and "type" last, with the caller's extra entries in between, before the
    // section bytes are built.
    extra.insert(extra.begin(), {"count", count});
    extra.push_back({"type", type});
    return mapSectionBytes(extra, body);
}

// A file with empty file metadata and that one section.
Bytes compositeMapReaderFile(const Bytes& section) {
    return mapFileBytes({}, {section});
}

// Reads through a stream that cannot seek, as a pipe would deliver the file.
class CompositeMapPipeStream : public system::io::MemoryReadStream {
public:
    explicit CompositeMapPipeStream(const Bytes& bytes)
        : MemoryReadStream(bytes, MemoryReadStreamFlagReference) {}
    // Reports that it cannot seek, so the reader has to take the path for streams without seeking.
    bool canSeek() override { return false; }
    // Any seek the reader still attempts is recorded as a test failure instead of moving.
    void seek(system::io::SeekType, int) override { ADD_FAILURE() << "seek on a pipe"; }
};

// Reads through a stream that can seek but is no plain memory stream, as a file would be read:
// its bytes come through read().
class CompositeMapSeekableStream : public system::io::MemoryReadStream {
public:
    // Keeps seeking, but its type is not MemoryReadStream itself.
    explicit CompositeMapSeekableStream(const Bytes& bytes)
        : MemoryReadStream(bytes, MemoryReadStreamFlagReference) {}
};

// The message of the failure that reading from the stream ends with, or "" when it succeeds.
std::string compositeMapFailureOf(system::io::IStream& stream) {
    try {
        // This overload throws on failure; the two handlers turn either kind of exception into its
        // message text.
        CompositeMapReader().loadStream(stream);
    } catch (const system::detail::ExceptionBase& failure) {
        return failure.getMessage();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    // Empty text stands for success.
    return std::string();
}

// The failure of reading the bytes, which must be the same through a plain memory stream, a
// seekable stream of another kind and a pipe: the three ways a body is read.
std::string compositeMapFailureThroughEveryStream(const Bytes& bytes) {
    // The memory-stream result from mapReadFailure is the reference the seekable and pipe streams
    // must match.
    const std::string failure = mapReadFailure(bytes);
    CompositeMapSeekableStream seekable(bytes);
    EXPECT_EQ(compositeMapFailureOf(seekable), failure) << "seekable";
    CompositeMapPipeStream pipe(bytes);
    EXPECT_EQ(compositeMapFailureOf(pipe), failure) << "pipe";
    return failure;
}

TEST(CompositeMapReaderTest, ReadsBackEveryKindAsWrittenCompressedOrNot) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "run-length" : "stored");
        const CompositeMap map = compositeMapReaderSample();
        if (compressed) {
            for (const auto& layer : map.maps()) {
                // Marking every layer "rle" makes the second run cover run-length bodies for all
                // kinds.
                layer->metadata().set("compression", "rle");
            }
        }
        const Bytes bytes = writtenMapBytes(map);
        const boost::shared_ptr<CompositeMap> read = readMapBytes(bytes);
        ASSERT_TRUE(read);
        expectSameMap(map, *read);
        // Writing the read map must give the very same bytes, so nothing is lost, changed or
        // reordered.
        EXPECT_EQ(writtenMapBytes(*read), bytes);

        CompositeMapPipeStream pipe(bytes);
        // The pipe stream records a failure on any seek, so this read also shows that no seek is
        // needed.
        const boost::shared_ptr<CompositeMap> piped = CompositeMapReader().loadStream(pipe);
        expectSameMap(map, *piped);

        CompositeMapSeekableStream seekable(bytes);
        const boost::shared_ptr<CompositeMap> sought = CompositeMapReader().loadStream(seekable);
        expectSameMap(map, *sought);

        // Layers own their bytes: the stream's buffer may go once the map is read.
        auto buffer = std::make_unique<Bytes>(bytes);
        const boost::shared_ptr<CompositeMap> fromBuffer = readMapBytes(*buffer);
        // Overwriting before freeing means any layer still pointing into the buffer would read
        // 0xEE or freed memory and fail the comparison.
        std::fill(buffer->begin(), buffer->end(), 0xEE);
        buffer.reset();
        expectSameMap(map, *fromBuffer);
    }
}

TEST(CompositeMapReaderTest, LegacyRectangleAreasAreUpgradedAndSurviveARoundTrip) {
    // Three legacy entries: the first with type 2, flag 9 and tags "x" and "yy", the second with
    // type 0 and no tags, the third with type 7.
    const Bytes body = MapFileBytes()
                           .add(std::uint32_t{1})
                           .floats({0.0f, 0.0f, 2.0f, 0.0f, 1.0f})
                           .add(std::uint32_t{2})
                           .add(std::uint32_t{9})
                           .add(std::uint8_t{2})
                           .str("x")
                           .str("yy")
                           .add(std::uint32_t{2})
                           .floats({1.0f, 1.0f, 1.0f, 3.0f, 0.5f})
                           .add(std::uint32_t{0})
                           .add(std::uint32_t{0})
                           .add(std::uint8_t{0})
                           .add(std::uint32_t{3})
                           .floats({0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
                           .add(std::uint32_t{7})
                           .add(std::uint32_t{0})
                           .add(std::uint8_t{0})
                           .bytes();
    // The section carries count "3" and an "id" of "old", which becomes the layer's id.
    const boost::shared_ptr<CompositeMap> read = readMapBytes(compositeMapReaderFile(
        compositeMapReaderSection(kLegacyRectangleType, "3", body, {{"id", "old"}})));
    ASSERT_TRUE(read);
    const auto& layer = dynamic_cast<const RectangleAreaMapLayer&>(*read->maps()[0]);
    EXPECT_EQ(layer.getType(), RectangleAreaMapLayer::Type);
    EXPECT_EQ(layer.getId(), "old");
    // After reading, "count" is gone from the layer metadata and a "version" of "1\n" has been
    // added, as the current layout carries.
    EXPECT_EQ(
        layer.metadata().dict(),
        (Dictionary{{"id", "old"}, {"type", RectangleAreaMapLayer::Type}, {"version", "1\n"}}));
    ASSERT_EQ(layer.areas().size(), 3u);
    // Type 2 gives the schedule usage, while type 0 and the unmatched 7 give the maintenance
    // usage; the type is also kept as metadata text with a line feed.
    EXPECT_EQ(layer.areas()[0].usage, features::artifact_provider::ArtifactUsageScheduleArea);
    EXPECT_EQ(layer.areas()[0].metadata.get("rectangle_area_type"), "2\n");
    EXPECT_EQ(layer.areas()[1].usage, features::artifact_provider::ArtifactUsageMaintenanceArea);
    EXPECT_EQ(layer.areas()[1].metadata.get("rectangle_area_type"), "0\n");
    EXPECT_EQ(layer.areas()[2].usage, features::artifact_provider::ArtifactUsageMaintenanceArea);
    EXPECT_EQ(layer.areas()[0].rect.end(), Eigen::Vector2f(2, 0));
    // The cached bounds of the band from (0, 0) to (2, 0) with half width 1.
    EXPECT_FLOAT_EQ(layer.areas()[0].rect.y(), -1);
    EXPECT_FLOAT_EQ(layer.areas()[0].rect.height(), 2);

    // Written in the current layout, the areas read back the same.
    const boost::shared_ptr<CompositeMap> again = readMapBytes(writtenMapBytes(*read));
    ASSERT_TRUE(again);
    expectSameMap(*read, *again);
}

TEST(CompositeMapReaderTest, RectangleAreaLayoutFollowsTheVersion) {
    // One band: id 4 and five floats, with no type or metadata following.
    const Bytes band =
        MapFileBytes().add(std::uint32_t{4}).floats({1.0f, 2.0f, 3.0f, 4.0f, 0.5f}).bytes();
    // With version "0" only the band is read, so usage defaults to maintenance and the area has no
    // metadata.
    const boost::shared_ptr<CompositeMap> shortLayout = readMapBytes(compositeMapReaderFile(
        compositeMapReaderSection(RectangleAreaMapLayer::Type, "1", band, {{"version", "0"}})));
    const auto& areas = dynamic_cast<const RectangleAreaMapLayer&>(*shortLayout->maps()[0]);
    ASSERT_EQ(areas.areas().size(), 1u);
    EXPECT_EQ(areas.areas()[0].id, 4u);
    EXPECT_EQ(areas.areas()[0].usage, features::artifact_provider::ArtifactUsageMaintenanceArea);
    EXPECT_TRUE(areas.areas()[0].metadata.dict().empty());

    // With version "2" the same bytes are not parsed: no areas are produced and the section's
    // "count" stays in the layer metadata.
    const boost::shared_ptr<CompositeMap> newer = readMapBytes(compositeMapReaderFile(
        compositeMapReaderSection(RectangleAreaMapLayer::Type, "1", band, {{"version", "2"}})));
    const auto& later = dynamic_cast<const RectangleAreaMapLayer&>(*newer->maps()[0]);
    EXPECT_TRUE(later.areas().empty());
    EXPECT_EQ(later.metadata().get("count"), "1");
}

// Each case is written, read, written and read again: the first read holds the areas the layer
// held, and the second read equals the first, area by area. A layer of a later layout keeps its
// stored body and goes back to the file it came from byte for byte.
TEST(CompositeMapReaderTest, RectangleAreaLayersSurviveTwoRoundTrips) {
    // Seven areas with different y positions and an "n" entry each; the version is set only when
    // given.
    const auto areasLayer = [](const char* version) {
        auto layer = boost::make_shared<RectangleAreaMapLayer>();
        layer->setType(RectangleAreaMapLayer::Type);
        layer->setId("r");
        if (version != nullptr) {
            layer->metadata().set("version", version);
        }
        for (std::uint32_t id = 1; id <= 7; ++id) {
            features::artifact_provider::RectangleArea area;
            area.id = id;
            area.rect = features::artifact_provider::OrientedRectangleF(
                Eigen::Vector2f(0, static_cast<float>(id)), Eigen::Vector2f(2, 3), 0.5f);
            area.usage = features::artifact_provider::ArtifactUsageForbiddenArea;
            area.metadata.set("n", std::to_string(id));
            layer->areas().push_back(area);
        }
        return layer;
    };
    // Wraps the layer in a map with empty file metadata.
    const auto inMemory = [&](const char* version) {
        return CompositeMap(core::Metadata(), {areasLayer(version)});
    };
    // Two bands of the version 0 layout, given count "2" below.
    const Bytes bands = MapFileBytes()
                            .add(std::uint32_t{1})
                            .floats({0.0f, 1.0f, 2.0f, 3.0f, 0.5f})
                            .add(std::uint32_t{2})
                            .floats({4.0f, 5.0f, 6.0f, 7.0f, 0.25f})
                            .bytes();
    const Bytes bandsFile = compositeMapReaderFile(
        compositeMapReaderSection(RectangleAreaMapLayer::Type, "2", bands, {{"version", "0"}}));
    // In the writer's key order, with the "id" that the reader gives every such layer.
    const Bytes laterFile = compositeMapReaderFile(mapSectionBytes(
        {{"count", "5"}, {"id", "r"}, {"type", RectangleAreaMapLayer::Type}, {"version", "2"}},
        {1, 2, 3, 4, 5, 6, 7}));
    // A run-length compressed section of version 7 whose body is kept as stored.
    const Bytes laterCompressedFile =
        compositeMapReaderFile(mapSectionBytes({{"compression", "rle"},
                                                {"count", "1"},
                                                {"id", ""},
                                                {"type", RectangleAreaMapLayer::Type},
                                                {"version", "7"}},
                                               {'R', 'L', 'E', 9}));
    // clear() drops every metadata entry, including "version", so this case writes a layer that
    // has areas but no version entry.
    const auto refilled = [&] {
        const boost::shared_ptr<RectangleAreaMapLayer> layer = areasLayer(nullptr);
        const auto areas = layer->areas();
        layer->clear();
        layer->setType(RectangleAreaMapLayer::Type);
        layer->setId("again");
        layer->areas() = areas;
        return CompositeMap(core::Metadata(), {layer});
    };
    const struct {
        const char* name;
        CompositeMap map;
        const Bytes* file;  // the bytes the map was read from, when it was
    } cases[] = {
        {"version 0 read from a file", *readMapBytes(bandsFile), &bandsFile},
        {"version 0", inMemory("0"), nullptr},
        {"version -3", inMemory("-3"), nullptr},
        {"version that is no number", inMemory("x"), nullptr},
        {"version 1 without a line feed", inMemory("1"), nullptr},
        {"cleared and refilled", refilled(), nullptr},
        {"version 2 read from a file", *readMapBytes(laterFile), &laterFile},
        {"version 7 compressed, read from a file", *readMapBytes(laterCompressedFile),
         &laterCompressedFile},
    };
    // This overload returns null and fills `error` instead of throwing, and the error is printed
    // when the read fails.
    const auto readBack = [](const Bytes& bytes) {
        system::io::MemoryReadStream stream(
            bytes, system::io::MemoryReadStream::MemoryReadStreamFlagReference);
        std::string error;
        boost::shared_ptr<CompositeMap> map = CompositeMapReader().loadStream(error, stream);
        EXPECT_TRUE(map) << error;
        return map;
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Bytes written = writtenMapBytes(row.map);
        const boost::shared_ptr<CompositeMap> first = readBack(written);
        // The second read is attempted only when the first succeeded.
        const boost::shared_ptr<CompositeMap> second =
            first ? readBack(writtenMapBytes(*first)) : first;
        // A failed read was already reported inside readBack.
        if (!second) {
            continue;
        }
        expectSameMap(*first, *second);
        const auto& original = dynamic_cast<const RectangleAreaMapLayer&>(*row.map.maps()[0]);
        const auto& read = dynamic_cast<const RectangleAreaMapLayer&>(*first->maps()[0]);
        // The first read holds the areas and raw body the written map held.
        EXPECT_EQ(read.areas(), original.areas());
        EXPECT_EQ(read.rawBody(), original.rawBody());
        // Only for layers read from a file whose areas stayed unread must the rewrite reproduce
        // the source bytes; the version 0 file is skipped, as its two bands were parsed into
        // areas.
        if (row.file != nullptr && original.areas().empty()) {
            EXPECT_EQ(written, *row.file);
        }
    }
    // The version 0 file gave both of its bands as areas.
    const auto& bandOnly = dynamic_cast<const RectangleAreaMapLayer&>(*cases[0].map.maps()[0]);
    EXPECT_EQ(bandOnly.areas().size(), 2u);
    // The version 2 file kept its seven body bytes as raw body.
    const auto& later = dynamic_cast<const RectangleAreaMapLayer&>(*cases[6].map.maps()[0]);
    EXPECT_EQ(later.rawBody(), (Bytes{1, 2, 3, 4, 5, 6, 7}));
    // A layer that keeps its version text as it reads back as 1.
    EXPECT_EQ(readMapBytes(writtenMapBytes(cases[4].map))->maps()[0]->metadata().get("version"),
              "1");
}

TEST(CompositeMapReaderTest, ImageFeaturesWithoutFeatureTypeAreWordLists) {
    // One entry: id 6, six camera pose floats, a word count of 2, then two id and value pairs.
    const Bytes body = MapFileBytes()
                           .add(std::uint32_t{6})
                           .floats({1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f})
                           .add(std::uint32_t{2})
                           .add(std::uint32_t{7})
                           .add(0.5f)
                           .add(std::uint32_t{9})
                           .add(1.25f)
                           .bytes();
    const boost::shared_ptr<CompositeMap> read = readMapBytes(
        compositeMapReaderFile(compositeMapReaderSection(ImageFeaturesMapLayer::Type, "1", body)));
    const auto& layer = dynamic_cast<const ImageFeaturesMapLayer&>(*read->maps()[0]);
    // A section without "feature_type" is read as word lists, type 1, and the entry is added to
    // the metadata.
    EXPECT_EQ(layer.getFeatureType(), 1);
    EXPECT_EQ(layer.metadata().get("feature_type"), "1");
    ASSERT_EQ(layer.featureObs().size(), 1u);
    Bytes expected;
    // The words are stored re-encoded in serializeDBowFeatures' form, not as the bytes of the
    // section.
    ImageFeaturesHelper::serializeDBowFeatures({{7, 0.5f}, {9, 1.25f}}, expected);
    EXPECT_EQ(layer.featureObs()[0].features(), expected);
    // Pitch is the fifth of the six pose floats, 0.25.
    EXPECT_EQ(layer.featureObs()[0].camera_pose().pitch(), 0.25);
}

TEST(CompositeMapReaderTest, UnknownSectionsKeepTheirBytes) {
    // A section with no type, one of an unknown type and one of a known type with an unfamiliar
    // compression; each is kept as an UnknownMapLayer.
    const std::vector<Bytes> sections = {
        mapSectionBytes({{"name", "no type"}}, {1, 2}),
        mapSectionBytes({{"type", "vnd.later"}}, {3}),
        mapSectionBytes({{"compression", "zip"}, {"count", "1"}, {"type", LineMapLayer::Type}},
                        {4, 5}),
    };
    const Bytes bytes = mapFileBytes({}, sections);
    const boost::shared_ptr<CompositeMap> read = readMapBytes(bytes);
    ASSERT_EQ(read->maps().size(), 3u);
    const auto& first = dynamic_cast<const UnknownMapLayer&>(*read->maps()[0]);
    EXPECT_EQ(first.rawBody(), (Bytes{1, 2}));
    EXPECT_EQ(first.getName(), "no type");
    // The third section's "count" stays in its metadata, since its body was not parsed.
    EXPECT_EQ(dynamic_cast<const UnknownMapLayer&>(*read->maps()[2]).metadata().get("count"), "1");
    // Written back, an unknown kind gives the same bytes; one whose type names a known kind is
    // refused by that kind's writer.
    read->maps().pop_back();
    EXPECT_EQ(writtenMapBytes(*read), mapFileBytes({}, {sections[0], sections[1]}));
}

TEST(CompositeMapReaderTest, HeaderAndSectionFramingFailures) {
    // A file with one metadata entry and one section of type "x" holding two bytes.
    const Bytes good = mapFileBytes({{"k", "v"}}, {mapSectionBytes({{"type", "x"}}, {1, 2})});
    const auto with = [&good](std::size_t offset, std::uint8_t value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // The first section's size field starts at 24: the 16-byte header, a 2-byte entry count, then
    // "k" and "v" each as a 2-byte length and one byte.
    const std::size_t section = 16 + 2 + 3 + 3;
    // A byte after the last section is ignored, as the second case expects.
    Bytes trailing = good;
    trailing.push_back(0xEE);
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"whole", good, ""},
        {"bytes after the last section", trailing, ""},
        {"version words A and B", with(6, 9), ""},
        {"version word B", with(10, 0xFF), ""},
        {"short header", Bytes(good.begin(), good.begin() + 15), "ReadXimbFileHeaderFailed"},
        {"signature", with(0, 'Y'), "XimbFileHeaderWrongSignature"},
        {"reader version 3", with(8, 3), "XimbFileReaderVersionTooLow"},
        {"header size one more", with(4, static_cast<std::uint8_t>(good[4] + 1)),
         "XimbFileHeaderSizeNotConsistent"},
        {"header size one less", with(4, static_cast<std::uint8_t>(good[4] - 1)),
         "XimbFileHeaderSizeNotConsistent"},
        {"metadata count cut", Bytes(good.begin(), good.begin() + 17),
         "ReadMetadataEntryCntFailed"},
        {"metadata key cut", Bytes(good.begin(), good.begin() + 19), "ReadUtf8StringLenFailed"},
        {"metadata value cut", Bytes(good.begin(), good.begin() + 23),
         "ReadUtf8StringContentFailed"},
        {"one section more than present", with(12, 2), "ReadMapSectionSizeFailed"},
        {"section size cut", Bytes(good.begin(), good.begin() + section + 3),
         "ReadMapSectionSizeFailed"},
        {"section size below its metadata", with(section, 4 + 2 + 2 + 4 + 2),
         "CalcMapBodySizeInFileWrong"},
        {"body cut", Bytes(good.begin(), good.end() - 1), "ReadMapBodyFailed"},
        {"section size beyond the file", with(section + 3, 0x7F), "ReadMapBodyFailed"},
    };
    // Every case must fail with the same message, or succeed, through all three kinds of stream.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compositeMapFailureThroughEveryStream(row.bytes), row.message);
    }
    // A size that leaves no body gives an empty one.
    const Bytes empty = mapFileBytes({}, {mapSectionBytes({{"type", "x"}}, {})});
    EXPECT_TRUE(
        dynamic_cast<const UnknownMapLayer&>(*readMapBytes(empty)->maps()[0]).rawBody().empty());

    // A stream opened for writing is refused before anything is read.
    system::io::MemoryWriteStream writeOnly;
    EXPECT_THROW(
        {
            try {
                CompositeMapReader().loadStream(writeOnly);
            } catch (const CompositeMapException& failure) {
                EXPECT_EQ(failure.getMessage(), "StreamNotReadable");
                // The message is checked inside, then rethrown so EXPECT_THROW sees the exception
                // type too.
                throw;
            }
        },
        CompositeMapException);
}

TEST(CompositeMapReaderTest, EveryTruncatedFileFailsCleanly) {
    const CompositeMap map = compositeMapReaderSample();
    // Compressing the line layer makes some cuts fall inside a run-length body.
    map.maps()[1]->metadata().set("compression", "rle");
    const Bytes bytes = writtenMapBytes(map);
    // Every prefix, the empty one included, must fail with some message; only the whole file may
    // read.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_NE(mapReadFailure(
                      Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length))),
                  "")
            << length;
    }
}

// The body of one known kind cut short inside a field fails with that field's message; each
// body is long enough that its count passes the check against the bytes that remain.
TEST(CompositeMapReaderTest, BodiesCutShortNameTheField) {
    // A 24-byte name makes each entry long enough that the count check against the remaining bytes
    // passes, so the cut reaches the field reads.
    const std::string longName(24, 'n');
    // A line is name (2 + 24 bytes), four floats and metadata; cut at 26 the name is whole and
    // start x is missing, at 43 the 2-byte metadata count holds one byte, at 49 the value "v" has
    // its length but not its content.
    const Bytes line = MapFileBytes()
                           .str(longName)
                           .floats({1.0f, 2.0f, 3.0f, 4.0f})
                           .metadata({{"k", "v"}})
                           .bytes();
    // Cut at 26 the tag count is missing, at 29 the tag "t" has length but no content, at 30 x is
    // missing, at 42 the flags byte, and at 44 the metadata count is half read.
    const Bytes pose = MapFileBytes()
                           .str(longName)
                           .add(std::uint8_t{1})
                           .str("t")
                           .floats({1.0f, 2.0f, 3.0f})
                           .add(std::uint8_t{1})
                           .metadata({})
                           .bytes();
    const Bytes points = MapFileBytes()
                             .add(std::uint32_t{1})
                             .floats({1.0f, 2.0f, 3.0f})
                             .add(std::uint8_t{1})
                             .str(longName)
                             .add(std::uint32_t{2})
                             .floats({1.0f, 2.0f, 3.0f})
                             .add(std::uint8_t{0})
                             .bytes();
    // The first point is id 4, three floats 12 and tag count 1, 17 bytes, then its tag of 2 + 24
    // bytes, so the second point starts at offset 43.
    const std::size_t second = 17 + 2 + longName.size();
    // Entry id and six floats take 28 bytes, so a cut at 31 lands inside the 4-byte feature length
    // and one at 40 inside the 40 feature bytes.
    const Bytes features = MapFileBytes()
                               .add(std::uint32_t{1})
                               .floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
                               .add(std::uint32_t{40})
                               .bytes(Bytes(40, 7))
                               .bytes();
    // Id 4 and count 1 take 5 bytes, so 7 falls inside the first px, 11 inside the first py, and
    // 29, after all six floats, inside the metadata count.
    const Bytes polygon = MapFileBytes()
                              .add(std::uint32_t{1})
                              .add(std::uint8_t{3})
                              .floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
                              .metadata({})
                              .bytes();
    // Band 24 bytes, type 4 and metadata count 2 reach 30, so a cut at 31 falls inside the length
    // of the key "k".
    const Bytes rectangle = MapFileBytes()
                                .add(std::uint32_t{1})
                                .floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
                                .add(std::uint32_t{2})
                                .metadata({{"k", longName}})
                                .bytes();
    const struct {
        const std::string& type;
        const Bytes& body;
        std::size_t length;
        const char* message;
        MapFileEntries extra;
    } cases[] = {
        {LineMapLayer::Type, line, 1, "ReadUtf8StringLenFailed", {}},
        {LineMapLayer::Type, line, 26, "ReadStartXOfLineFailed", {}},
        {LineMapLayer::Type, line, 30, "ReadStartYOfLineFailed", {}},
        {LineMapLayer::Type, line, 34, "ReadEndXOfLineFailed", {}},
        {LineMapLayer::Type, line, 38, "ReadEndYOfLineFailed", {}},
        {LineMapLayer::Type, line, 43, "ReadMetadataEntryCntFailed", {}},
        {LineMapLayer::Type, line, 49, "ReadUtf8StringContentFailed", {}},
        {LineMapLayer::Type, line, line.size(), "", {}},
        {PoseMapLayer::Type, pose, 26, "ReadTagCntOfPoseEntryFailed", {}},
        {PoseMapLayer::Type, pose, 29, "ReadUtf8StringContentFailed", {}},
        {PoseMapLayer::Type, pose, 30, "ReadPoseXInPoseEntryFailed", {}},
        {PoseMapLayer::Type, pose, 34, "ReadPoseYInPoseEntryFailed", {}},
        {PoseMapLayer::Type, pose, 38, "ReadPoseYawInPoseEntryFailed", {}},
        {PoseMapLayer::Type, pose, 42, "ReadFlagsOfPoseEntryFailed", {}},
        {PoseMapLayer::Type, pose, 44, "ReadMetadataEntryCntFailed", {}},
        {PoseMapLayer::Type, pose, pose.size(), "", {}},
        {PointsMapLayer::Type, points, second + 3, "ReadPointIdOfPointEntryFailed", {}},
        {PointsMapLayer::Type, points, second + 4, "ReadPointXInPointEntryFailed", {}},
        {PointsMapLayer::Type, points, second + 8, "ReadPointYInPointEntryFailed", {}},
        {PointsMapLayer::Type,
         points,
         second + 12,
         "ReadPointCircularErrorProbabilityInPointEntryFailed",
         {}},
        {PointsMapLayer::Type, points, second + 16, "ReadTagCntOfPointEntryFailed", {}},
        {PointsMapLayer::Type, points, points.size(), "", {}},
        {ImageFeaturesMapLayer::Type,
         features,
         31,
         "ReadFeaturesCountFailed",
         {{"feature_type", "0"}}},
        {ImageFeaturesMapLayer::Type,
         features,
         40,
         "ReadFeaturesOfFeaturesObsEntryFailed",
         {{"feature_type", "0"}}},
        {ImageFeaturesMapLayer::Type, features, features.size(), "", {{"feature_type", "0"}}},
        {ImageFeaturesMapLayer::Type,
         features,
         features.size(),
         "ReadWordIdOfFeaturesObsEntryFailed",
         {}},
        {PolygonAreaMapLayer::Type, polygon, 7, "ReadAreaPxInPolygonAreaEntryFailed", {}},
        {PolygonAreaMapLayer::Type, polygon, 11, "ReadAreaPyInPolygonAreaEntryFailed", {}},
        {PolygonAreaMapLayer::Type, polygon, 29, "ReadMetadataEntryCntFailed", {}},
        {PolygonAreaMapLayer::Type, polygon, polygon.size(), "", {}},
        {RectangleAreaMapLayer::Type, rectangle, 31, "ReadUtf8StringLenFailed", {{"version", "1"}}},
        {RectangleAreaMapLayer::Type, rectangle, rectangle.size(), "", {{"version", "1"}}},
    };
    for (const auto& row : cases) {
        const Bytes body(row.body.begin(),
                         row.body.begin() + static_cast<std::ptrdiff_t>(row.length));
        // The points body holds two entries, so that the cuts fall into the second one.
        const char* count = &row.type == &PointsMapLayer::Type ? "2" : "1";
        EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                      compositeMapReaderSection(row.type, count, body, row.extra))),
                  row.message)
            << row.type << " cut at " << row.length;
    }
}

// The fields of a one-entry body, in order: their widths and the failure of a body that ends
// inside them.
struct CompositeMapCutField {
    // Bytes the field takes in the body.
    std::size_t width;
    // The failure expected when the body ends inside this field.
    const char* message;
};
using CompositeMapCutLayout = std::vector<CompositeMapCutField>;

// Concatenates two layouts; `first` is taken by value so the caller's layouts stay unchanged.
CompositeMapCutLayout operator+(CompositeMapCutLayout first, const CompositeMapCutLayout& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A string field: a 2-byte length followed by `length` bytes of content.
CompositeMapCutLayout cutString(std::size_t length) {
    return {{2, "ReadUtf8StringLenFailed"}, {length, "ReadUtf8StringContentFailed"}};
}

// A metadata block of one entry with a one-byte key and value.
CompositeMapCutLayout cutMetadata() {
    return CompositeMapCutLayout{{2, "ReadMetadataEntryCntFailed"}} + cutString(1) + cutString(1);
}

// A one-entry body cut at every length fails with the failure of the field in which it ends, as
// the file format's tables name it; the whole body reads.
TEST(CompositeMapReaderTest, AnEntryCutAtEveryByteNamesItsField) {
    // Id and five floats, 4 bytes each; the sixth field's cut expects the same message as the
    // fifth.
    const CompositeMapCutLayout band = {
        {4, "ReadAreaIdOfRectangleAreaEntryFailed"}, {4, "ReadAreaXInRectangleAreaEntryFailed"},
        {4, "ReadAreaYInRectangleAreaEntryFailed"},  {4, "ReadAreaWInRectangleAreaEntryFailed"},
        {4, "ReadAreaHInRectangleAreaEntryFailed"},  {4, "ReadAreaHInRectangleAreaEntryFailed"}};
    // Entry id, the six camera pose floats and the 4-byte feature length or word count.
    const CompositeMapCutLayout cameraPose = {{4, "ReadEntryIDOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPoseXOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPoseYOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPoseZOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPoseYawOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPosePitchOfFeaturesObsEntryFailed"},
                                              {4, "ReadCameraPoseRollOfFeaturesObsEntryFailed"},
                                              {4, "ReadFeaturesCountFailed"}};
    const auto bandBytes = [] {
        MapFileBytes bytes;
        bytes.add(std::uint32_t{1}).floats({1.0f, 2.0f, 3.0f, 4.0f, 0.5f});
        return bytes;
    };
    const auto cameraBytes = [](std::uint32_t length) {
        MapFileBytes bytes;
        bytes.add(std::uint32_t{1}).floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}).add(length);
        return bytes;
    };
    const struct {
        const char* name;
        const std::string& type;
        MapFileEntries extra;
        Bytes body;
        CompositeMapCutLayout fields;
    } cases[] = {
        {"line",
         LineMapLayer::Type,
         {},
         MapFileBytes().str("w").floats({1.0f, 2.0f, 3.0f, 4.0f}).metadata({{"k", "v"}}).bytes(),
         cutString(1) +
             CompositeMapCutLayout{{4, "ReadStartXOfLineFailed"},
                                   {4, "ReadStartYOfLineFailed"},
                                   {4, "ReadEndXOfLineFailed"},
                                   {4, "ReadEndYOfLineFailed"}} +
             cutMetadata()},
        {"pose",
         PoseMapLayer::Type,
         {},
         MapFileBytes()
             .str("p")
             .add(std::uint8_t{1})
             .str("t")
             .floats({1.0f, 2.0f, 3.0f})
             .add(std::uint8_t{4})
             .metadata({{"k", "v"}})
             .bytes(),
         cutString(1) + CompositeMapCutLayout{{1, "ReadTagCntOfPoseEntryFailed"}} + cutString(1) +
             CompositeMapCutLayout{{4, "ReadPoseXInPoseEntryFailed"},
                                   {4, "ReadPoseYInPoseEntryFailed"},
                                   {4, "ReadPoseYawInPoseEntryFailed"},
                                   {1, "ReadFlagsOfPoseEntryFailed"}} +
             cutMetadata()},
        {"points",
         PointsMapLayer::Type,
         {},
         MapFileBytes()
             .add(std::uint32_t{1})
             .floats({1.0f, 2.0f, 3.0f})
             .add(std::uint8_t{1})
             .str("t")
             .bytes(),
         CompositeMapCutLayout{{4, "ReadPointIdOfPointEntryFailed"},
                               {4, "ReadPointXInPointEntryFailed"},
                               {4, "ReadPointYInPointEntryFailed"},
                               {4, "ReadPointCircularErrorProbabilityInPointEntryFailed"},
                               {1, "ReadTagCntOfPointEntryFailed"}} +
             cutString(1)},
        {"image features",
         ImageFeaturesMapLayer::Type,
         {{"feature_type", "2"}},
         cameraBytes(3).bytes({7, 8, 9}).bytes(),
         cameraPose + CompositeMapCutLayout{{3, "ReadFeaturesOfFeaturesObsEntryFailed"}}},
        {"image features, word lists",
         ImageFeaturesMapLayer::Type,
         {},
         cameraBytes(1).add(std::uint32_t{7}).add(0.5f).bytes(),
         cameraPose + CompositeMapCutLayout{{4, "ReadWordIdOfFeaturesObsEntryFailed"},
                                            {4, "ReadWordValueOfFeaturesObsEntryFailed"}}},
        {"rectangle area",
         RectangleAreaMapLayer::Type,
         {{"version", "1"}},
         bandBytes().add(std::uint32_t{2}).metadata({{"k", "v"}}).bytes(),
         band + CompositeMapCutLayout{{4, "ReadTypeOfRectangleAreaEntryFailed"}} + cutMetadata()},
        {"rectangle area, version 0",
         RectangleAreaMapLayer::Type,
         {{"version", "0"}},
         bandBytes().bytes(),
         band},
        {"rectangle area, legacy",
         kLegacyRectangleType,
         {},
         bandBytes()
             .add(std::uint32_t{2})
             .add(std::uint32_t{0})
             .add(std::uint8_t{1})
             .str("t")
             .bytes(),
         band +
             CompositeMapCutLayout{{4, "ReadTypeOfRectangleAreaEntryFailed"},
                                   {4, "ReadFlagInRectangleAreaEntryFailed"},
                                   {1, "ReadTagCntOfRectangleAreaEntryFailed"}} +
             cutString(1)},
        {"polygon area",
         PolygonAreaMapLayer::Type,
         {},
         MapFileBytes()
             .add(std::uint32_t{1})
             .add(std::uint8_t{2})
             .floats({1.0f, 2.0f, 3.0f, 4.0f})
             .metadata({{"k", "v"}})
             .bytes(),
         CompositeMapCutLayout{{4, "ReadAreaIdOfPolygonAreaEntryFailed"},
                               {1, "ReadAreaCountInPolygonAreaEntryFailed"},
                               {4, "ReadAreaPxInPolygonAreaEntryFailed"},
                               {4, "ReadAreaPyInPolygonAreaEntryFailed"},
                               {4, "ReadAreaPxInPolygonAreaEntryFailed"},
                               {4, "ReadAreaPyInPolygonAreaEntryFailed"}} +
             cutMetadata()},
    };
    for (const auto& row : cases) {
        std::size_t fieldsWidth = 0;
        for (const CompositeMapCutField& field : row.fields) {
            fieldsWidth += field.width;
        }
        // The layout must add up to the body, or the expected messages would be matched against
        // the wrong bytes.
        ASSERT_EQ(fieldsWidth, row.body.size()) << row.name;
        std::size_t fieldEnd = 0;
        auto field = row.fields.begin();
        for (std::size_t length = 0; length <= row.body.size(); ++length) {
            // Skips each field that ends at or before the cut, so a cut exactly on a boundary
            // expects the next field's failure: for the line case length 2 expects the name's
            // content, length 3 start x.
            while (field != row.fields.end() && fieldEnd + field->width <= length) {
                fieldEnd += field->width;
                ++field;
            }
            // Once every field lies within the cut, the whole body reads and no failure is
            // expected.
            const std::string expected = field == row.fields.end() ? "" : field->message;
            const Bytes cut(row.body.begin(),
                            row.body.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                          compositeMapReaderSection(row.type, "1", cut, row.extra))),
                      expected)
                << row.name << " cut at " << length;
        }
    }
}

// A count that the remaining bytes cannot hold sizes no list beyond them: the entries that the
// 64 zero bytes hold are read, and the read ends in the field where the bytes run out (the second
// unnamed line or pose repeats the first one's name).
TEST(CompositeMapReaderTest, InflatedCountsFailWithTheKindsError) {
    // Zero bytes give empty names, zero counts and zero values, so entries are as short as their
    // layouts allow.
    const Bytes body(64, 0);
    // For points, entries of 17 bytes fit three times in 51, leaving 13: id, x and y read, and the
    // 1 byte left is short for the circular error probability.
    const struct {
        const std::string& type;
        const char* message;
        MapFileEntries extra;
    } cases[] = {
        {LineMapLayer::Type, "LineNameInLineMapDuplicated", {}},
        {PoseMapLayer::Type, "PoseEntryNameInPoseMapDuplicated", {}},
        {PointsMapLayer::Type, "ReadPointCircularErrorProbabilityInPointEntryFailed", {}},
        {ImageFeaturesMapLayer::Type, "ReadEntryIDOfFeaturesObsEntryFailed", {}},
        {RectangleAreaMapLayer::Type, "ReadAreaXInRectangleAreaEntryFailed", {{"version", "1"}}},
        {RectangleAreaMapLayer::Type, "ReadAreaHInRectangleAreaEntryFailed", {{"version", "0"}}},
        {kLegacyRectangleType, "ReadFlagInRectangleAreaEntryFailed", {}},
        {PolygonAreaMapLayer::Type, "ReadAreaIdOfPolygonAreaEntryFailed", {}},
    };
    // Features: 32-byte entries with no words fit twice. Version 1 rectangles: 30 bytes twice,
    // then only the id fits. Version 0: 24 bytes twice, then id, x, y and w. Legacy: one entry of
    // 33, then band and type leave 3 bytes. Polygons: 7 bytes nine times, then one byte.
    for (const auto& row : cases) {
        // Each count is far beyond what 64 bytes can hold.
        for (const char* count : {"4000000000", "18446744073709551615", "-1"}) {
            EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                          compositeMapReaderSection(row.type, count, body, row.extra))),
                      row.message)
                << row.type << " " << count;
        }
    }

    // A word count far beyond the body in the older image-feature form.
    const Bytes words = MapFileBytes()
                            .add(std::uint32_t{1})
                            .floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
                            .add(std::uint32_t{0xFFFFFFF0})
                            .add(std::uint32_t{7})
                            .add(0.5f)
                            .bytes();
    // A word count of 0xFFFFFFF0 with one word present fails on the second word's id; read with
    // "feature_type" "1", the same field is taken as a byte length and the feature bytes fail
    // instead.
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  compositeMapReaderSection(ImageFeaturesMapLayer::Type, "1", words))),
              "ReadWordIdOfFeaturesObsEntryFailed");
    // An opaque feature length beyond the body.
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(compositeMapReaderSection(
                  ImageFeaturesMapLayer::Type, "1", words, {{"feature_type", "1"}}))),
              "ReadFeaturesOfFeaturesObsEntryFailed");

    // Four thousand million sections announced, one present.
    Bytes sections = mapFileBytes({}, {mapSectionBytes({}, {1})});
    // Bytes 12 to 15 are the section count, the field the "one section more than present" case
    // changes.
    sections[12] = sections[13] = sections[14] = sections[15] = 0xFF;
    EXPECT_EQ(mapReadFailure(sections), "ReadMapSectionSizeFailed");

    // A section size of 4 GiB from a stream that cannot tell its length: the body grows only
    // with the bytes that arrive.
    Bytes huge = mapFileBytes({}, {mapSectionBytes({}, Bytes(100, 1))});
    // The section size field follows the 16-byte header and the 2-byte count of the empty file
    // metadata.
    huge[16 + 2] = huge[16 + 3] = huge[16 + 4] = huge[16 + 5] = 0xFF;
    CompositeMapPipeStream pipe(huge);
    std::string error;
    EXPECT_FALSE(CompositeMapReader().loadStream(error, pipe));
    // The error text of this overload carries the exception kind before the message.
    EXPECT_NE(error.find(": ExceptionBase: ReadMapBodyFailed"), std::string::npos) << error;

    // A run-length header announcing 4 GiB.
    const Bytes code = {'R', 'L', 'E', 0x81, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF};
    // Run-length decoding refuses the declared length instead of sizing a buffer for it.
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  mapSectionBytes({{"compression", "rle"}, {"type", GridMapLayer::Type}}, code))),
              "failed to RLEDecode()");
}

// Peak resident memory of this process so far, in bytes.
std::uint64_t compositeMapReaderPeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // getrusage reports ru_maxrss in kilobytes on Linux, hence the factor 1024.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// A run-length code that declares `length` bytes and holds no tokens: it decodes to that many
// zeros.
Bytes compositeMapReaderDeclaredCode(std::uint32_t length) {
    return MapFileBytes().bytes({'R', 'L', 'E', 0x81, 0x7F}).add(length).bytes();
}

// A run-length grid section whose body decodes to `length` zero bytes.
Bytes compositeMapReaderDeclaredGrid(std::uint32_t length) {
    return mapSectionBytes({{"compression", "rle"}, {"type", GridMapLayer::Type}},
                           compositeMapReaderDeclaredCode(length));
}

// A points section with count "0" whose run-length body declares `length` bytes.
Bytes compositeMapReaderDeclaredPoints(std::uint32_t length) {
    return compositeMapReaderSection(PointsMapLayer::Type, "0",
                                     compositeMapReaderDeclaredCode(length),
                                     {{"compression", "rle"}});
}

// Bodies that each declare less than the bound and together more are refused before the one
// that would pass it is decoded.
TEST(CompositeMapReaderTest, RunLengthBodiesOfAFileDecodeToTheBoundTogether) {
    // The limit on the bytes that all run-length bodies of one file may decode to.
    constexpr std::uint32_t kBound = CompositeMapRwImplBase::kMaxDecodedFileBodies;
    const Bytes small = compositeMapReaderDeclaredGrid(16);
    // 16 + 16 + 8 = 40 declared bytes stay within the bound, so the file reads.
    const boost::shared_ptr<CompositeMap> read =
        readMapBytes(mapFileBytes({}, {small, small, compositeMapReaderDeclaredPoints(8)}));
    ASSERT_TRUE(read);
    // The second grid decoded to its 16 declared zeros.
    EXPECT_EQ(dynamic_cast<const GridMapLayer&>(*read->maps()[1]).mapData(), Bytes(16, 0));

    const std::uint64_t peakBefore = compositeMapReaderPeakMemory();
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"two grids", mapFileBytes({}, {small, compositeMapReaderDeclaredGrid(kBound - 15)})},
        {"a points body after two grids",
         mapFileBytes({}, {small, small, compositeMapReaderDeclaredPoints(kBound - 31)})},
    };
    for (const auto& row : cases) {
        // The large sizes are only declared; the files themselves stay small.
        EXPECT_LT(row.file.size(), 300u) << row.name;
        EXPECT_EQ(mapReadFailure(row.file), "failed to RLEDecode()") << row.name;
    }
    // Peak memory grew by less than a quarter of the bound, so no buffer of that size was
    // allocated.
    EXPECT_LT(compositeMapReaderPeakMemory() - peakBefore, std::uint64_t{kBound} / 4);
}

TEST(CompositeMapReaderTest, CountsNamesAndNumberTexts) {
    const struct {
        const std::string& type;
        const char* message;
    } missing[] = {
        {LineMapLayer::Type, "LinesCountOfLineMapNotFoundInMetadata"},
        {PoseMapLayer::Type, "PoseEntryCountOfPoseMapNotFoundInMetadata"},
        {PointsMapLayer::Type, "PointEntryCountOfPointMapNotFoundInMetadata"},
        {ImageFeaturesMapLayer::Type, "CountOfImageFeaturesMapNotFoundInMetadata"},
        {RectangleAreaMapLayer::Type, "AreaEntryCountOfRectangleAreaMapNotFoundInMetadata"},
        {kLegacyRectangleType, "AreaEntryCountOfRectangleAreaMapNotFoundInMetadata"},
        {PolygonAreaMapLayer::Type, "AreaEntryCountOfPolygonAreaMapNotFoundInMetadata"},
    };
    for (const auto& row : missing) {
        // Each known kind fails with its own message when "count" is absent; "version" 1 lets the
        // rectangle layer reach that check.
        EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                      mapSectionBytes({{"type", row.type}, {"version", "1"}}, {}))),
                  row.message)
            << row.type;
    }

    // Two lines of the same name "w" cannot both be keyed in the layer.
    const Bytes twice = MapFileBytes()
                            .str("w")
                            .floats({0.0f, 0.0f, 0.0f, 0.0f})
                            .metadata({})
                            .str("w")
                            .floats({0.0f, 0.0f, 0.0f, 0.0f})
                            .metadata({})
                            .bytes();
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  compositeMapReaderSection(LineMapLayer::Type, "2", twice))),
              "LineNameInLineMapDuplicated");
    const Bytes poses = MapFileBytes()
                            .str("p")
                            .add(std::uint8_t{0})
                            .floats({0.0f, 0.0f, 0.0f})
                            .add(std::uint8_t{0})
                            .metadata({})
                            .str("p")
                            .add(std::uint8_t{0})
                            .floats({0.0f, 0.0f, 0.0f})
                            .add(std::uint8_t{0})
                            .metadata({})
                            .bytes();
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  compositeMapReaderSection(PoseMapLayer::Type, "2", poses))),
              "PoseEntryNameInPoseMapDuplicated");

    // The message of a failed boost::lexical_cast, raised for a count or a grid number that is not
    // a number.
    const std::string badCast =
        "bad lexical cast: source type value could not be interpreted as target";
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  compositeMapReaderSection(PointsMapLayer::Type, "abc", {}))),
              badCast);
    EXPECT_EQ(mapReadFailure(compositeMapReaderFile(
                  mapSectionBytes({{"origin_x", "east"}, {"type", GridMapLayer::Type}}, {}))),
              badCast);

    // The first of two equal keys wins; "count" leaves the layer.
    const boost::shared_ptr<CompositeMap> read = readMapBytes(
        mapFileBytes({{"k", "first"}, {"k", "second"}},
                     {compositeMapReaderSection(PointsMapLayer::Type, "0", {}, {{"count", "9"}})}));
    EXPECT_EQ(read->metadata().get("k"), "first");
    // Both "count" entries are removed from the layer, leaving only its type.
    EXPECT_EQ(read->maps()[0]->metadata().dict(), (Dictionary{{"type", PointsMapLayer::Type}}));

    // Grid geometry from the metadata, absent keys as 0, written back in the setters' forms.
    const boost::shared_ptr<CompositeMap> grid =
        readMapBytes(compositeMapReaderFile(mapSectionBytes({{"dimension_width", "-3"},
                                                             {"origin_x", "2.5e1"},
                                                             {"resolution_y", "0.05"},
                                                             {"type", GridMapLayer::Type}},
                                                            {1, 2, 3})));
    const auto& cells = dynamic_cast<const GridMapLayer&>(*grid->maps()[0]);
    // "2.5e1" reads as 25, while the absent keys give 0.
    EXPECT_EQ(cells.getOrigin(), core::Location(25, 0, 0));
    EXPECT_EQ(cells.getDimension(), Eigen::Vector2i(-3, 0));
    EXPECT_EQ(cells.getResolution(), Eigen::Vector2f(0, 0.05f));
    EXPECT_EQ(cells.mapData(), (Bytes{1, 2, 3}));
    // The read values are written back through the setters, so "2.5e1" becomes "25", the absent
    // origin_y appears as "0" and "0.05" takes the float's nine-digit text.
    EXPECT_EQ(cells.metadata().get("origin_x"), "25");
    EXPECT_EQ(cells.metadata().get("origin_y"), "0");
    EXPECT_EQ(cells.metadata().get("resolution_y"), "0.0500000007");
}

TEST(CompositeMapReaderTest, ReportingFormsAndFiles) {
    vexa::test::TempDir dir("composite_map_reader");
    const std::string path = dir.path("map.ximb");
    const CompositeMap map = compositeMapReaderSample();
    CompositeMapWriter().saveFile(path, map);

    CompositeMapReader reader;
    // A successful read sets the error text to empty, replacing "stale".
    std::string error = "stale";
    const boost::shared_ptr<CompositeMap> read = reader.loadFile(error, path);
    ASSERT_TRUE(read);
    EXPECT_EQ(error, "");
    expectSameMap(map, *read);
    // The wide-string path overload reads the same file.
    expectSameMap(map, *reader.loadFile(std::wstring(path.begin(), path.end())));

    EXPECT_FALSE(reader.loadFile(error, dir.path("absent.ximb")));
    EXPECT_EQ(error, "failed to open input file");
    try {
        reader.loadFile(dir.path("absent.ximb"));
        FAIL() << "nothing thrown";
    } catch (const CompositeMapException& failure) {
        EXPECT_EQ(failure.getMessage(), "failed to open input file");
    }

    // The four-byte file is shorter than the 16-byte header.
    vexa::test::write_file(path, "XIMB");
    EXPECT_FALSE(reader.loadFile(error, std::wstring(path.begin(), path.end())));
    const std::string suffix = ": ExceptionBase: ReadXimbFileHeaderFailed";
    ASSERT_GT(error.size(), suffix.size());
    EXPECT_EQ(error.substr(error.size() - suffix.size()), suffix);
}

struct CompositeMapFloorFiles {
    vexa::test::TempDir dir{"composite_map_floors"};
    std::string ground = dir.path("ground.ximb");
    std::string upper = dir.path("upper.ximb");

    // Writes two floor files, each with an explore grid and a point-of-interest pose layer whose
    // "order" entry holds "stale", which merging must replace.
    CompositeMapFloorFiles() {
        for (const std::string& path : {ground, upper}) {
            CompositeMap map;
            map.metadata().set("name", path);
            auto grid = boost::make_shared<GridMapLayer>();
            grid->setType(GridMapLayer::Type);
            grid->setUsage("explore");
            auto pois = boost::make_shared<PoseMapLayer>();
            pois->setType(PoseMapLayer::Type);
            pois->setUsage("point_of_interest");
            pois->metadata().set("order", "stale");
            map.maps() = {grid, pois};
            CompositeMapWriter().saveFile(path, map);
        }
    }

    // Describes one floor file; every floor gets the same transform (1, -2, 0.5).
    MapDescription floor(const std::string& path, const std::string& building,
                         const std::string& floorName, bool isDefault) const {
        MapDescription description;
        description.path = path;
        description.building = building;
        description.floor = floorName;
        description.transform = Eigen::Vector3f(1, -2, 0.5f);
        description.isDefault = isDefault;
        return description;
    }
};

TEST(CompositeMapReaderTest, MergeFilesTagsEveryFloor) {
    const CompositeMapFloorFiles files;
    std::vector<MapDescription> floors = {files.floor(files.ground, "B", "1", true),
                                          files.floor(files.upper, "B", "2", false)};
    std::string error = "stale";
    const boost::shared_ptr<CompositeMap> merged = CompositeMapReader().mergeFiles(error, floors);
    ASSERT_TRUE(merged) << error;
    EXPECT_EQ(error, "");
    // The merged map's metadata holds only "default", the index of the default floor, not the
    // names the files carried.
    EXPECT_EQ(merged->metadata().dict(), (Dictionary{{"default", "0"}}));
    ASSERT_EQ(merged->maps().size(), 4u);
    core::Metadata transform;
    transform.set("transform", Eigen::Vector3f(1, -2, 0.5f));
    for (std::size_t i = 0; i < 4; ++i) {
        const core::Metadata& metadata = merged->maps()[i]->metadata();
        // The first two layers come from the ground file and the last two from the upper one.
        const bool upperFloor = i >= 2;
        EXPECT_EQ(metadata.get("building"), "B") << i;
        EXPECT_EQ(metadata.get("floor"), upperFloor ? "2" : "1") << i;
        // "order" holds each layer's floor index, replacing the "stale" text written to the files.
        EXPECT_EQ(metadata.get("order"), upperFloor ? "1" : "0") << i;
        // Only the explore layer of the floor that is not the default gets a transform.
        const bool transformed = upperFloor && merged->maps()[i]->getUsage() == "explore";
        EXPECT_EQ(metadata.dict().count("transform"), transformed ? 1u : 0u) << i;
    }
    EXPECT_EQ(merged->maps()[2]->metadata().get("transform"), transform.get("transform"));
    // An empty condition list picks the default floor's two layers.
    EXPECT_EQ(merged->filterMaps({}).size(), 2u);
    // Byte 8 is the reader version, the field the header cases change; a merged map is written
    // with 2.
    EXPECT_EQ(writtenMapBytes(*merged)[8], 2);
}

TEST(CompositeMapReaderTest, MergeFilesRefusesFloorSetsItCannotName) {
    const CompositeMapFloorFiles files;
    const struct {
        const char* name;
        std::vector<MapDescription> floors;
        const char* message;
    } cases[] = {
        {"no floors", {}, "There is no default floor"},
        {"empty floor", {files.floor(files.ground, "B", "", true)}, "Floor can not by empty"},
        {"same key",
         {files.floor(files.ground, "A", "12", true), files.floor(files.upper, "A1", "2", false)},
         "Duplicate floor number"},
        {"no default",
         {files.floor(files.ground, "B", "1", false), files.floor(files.upper, "B", "2", false)},
         "There is no default floor"},
        {"two defaults",
         {files.floor(files.ground, "B", "1", true), files.floor(files.upper, "B", "2", true)},
         "More than one default floor"},
        {"missing file",
         {files.floor(files.ground, "B", "1", true),
          files.floor(files.dir.path("absent.ximb"), "B", "2", false)},
         "failed to open input file"},
    };
    // Every case must fail, leave its message as the error text and keep the floor list's size.
    for (const auto& row : cases) {
        std::vector<MapDescription> floors = row.floors;
        std::string error;
        EXPECT_FALSE(CompositeMapReader().mergeFiles(error, floors)) << row.name;
        EXPECT_EQ(error, row.message) << row.name;
        EXPECT_EQ(floors.size(), row.floors.size());
    }
}

}  // namespace vexa::robot_platforms::test::composite_map_reader
