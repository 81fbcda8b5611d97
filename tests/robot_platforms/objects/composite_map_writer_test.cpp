/*
 * Tests the composite map writer against file bytes built by hand with the shared helpers. A
 * sample map holding one layer of each kind is paired with the section bytes the format gives each
 * layer, and the writer's output must match them exactly. Further tests cover the header version,
 * the "count" entry the writer adds to section metadata, run-length bodies, layers whose class
 * does not fit their type, the limits of one-byte and 16-bit fields, and streams that stop taking
 * bytes. Refusals must leave an empty stream, no new file and an existing file unchanged, and the
 * writer must refuse exactly what the reader would refuse.
 */
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "robot_platforms/objects/composite_map_test_bytes.h"
#include "support/temp_dir.h"
#include "system/util/file_utils.h"
#include "vexa/robot_platforms/objects/composite_map_exception.h"
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

// The helpers stay in a namespace of this file's own: test sources are compiled in batches.
namespace vexa::robot_platforms::test::composite_map_writer {

using namespace objects;
using Bytes = std::vector<std::uint8_t>;

// A small map with one layer of each kind, and the bytes the file format gives it.
struct CompositeMapWriterSample {
    // The map to write; its layers are in the same order as sections.
    CompositeMap map;
    // Expected bytes of each section, one per layer of map, index for index; tests cut or patch
    // them to build expected files.
    std::vector<Bytes> sections;
};

// Builds the sample layer by layer, pushing each layer and its expected section together so the
// two vectors stay aligned. Expected metadata entries are listed in key order, and a "count" on
// layers that never set one shows what the writer adds.
CompositeMapWriterSample compositeMapWriterSample() {
    CompositeMapWriterSample sample;
    sample.map.metadata().set("name", "m");
    auto& layers = sample.map.maps();

    auto grid = boost::make_shared<GridMapLayer>();
    grid->setName("g");
    grid->setUsage("explore");
    grid->setType(GridMapLayer::Type);
    grid->setOrigin(core::Location(1, 2, 0));
    grid->setDimension(Eigen::Vector2i(2, 2));
    grid->setResolution(Eigen::Vector2f(0.5f, 0.5f));
    grid->mapData() = {1, 2, 3, 4};
    layers.push_back(grid);
    // The grid's geometry travels as metadata texts (origin 1, 2 as "1" and "2", resolution 0.5 as
    // "0.5"), and the body is the four cells as stored.
    sample.sections.push_back(mapSectionBytes({{"dimension_height", "2"},
                                               {"dimension_width", "2"},
                                               {"name", "g"},
                                               {"origin_x", "1"},
                                               {"origin_y", "2"},
                                               {"resolution_x", "0.5"},
                                               {"resolution_y", "0.5"},
                                               {"type", GridMapLayer::Type},
                                               {"usage", "explore"}},
                                              {1, 2, 3, 4}));

    auto lines = boost::make_shared<LineMapLayer>();
    lines->setType(LineMapLayer::Type);
    lines->setUsage("virtual_walls");
    // "b" is inserted before "a", yet the expected body holds "a" first: lines go out in the order
    // of the lines() keys, not in the order they were inserted.
    Line& b = lines->lines()["b"];
    b.name = "b";
    // Line b keeps its default start; its expected floats 0, 0, 1, 0 are start x, y and end x, y
    // only, so the end's z of 5 is not written.
    b.end = core::Location(1, 0, 5);
    Line& a = lines->lines()["a"];
    a.name = "a";
    a.start = core::Location(1, 2, 0);
    a.end = core::Location(3, 4, 0);
    a.metadata.set("k", "v");
    layers.push_back(lines);
    // Each line goes out as its name, four floats for start and end, then its own metadata block;
    // a "count" of 2 is added to the section metadata though the layer never set it.
    sample.sections.push_back(
        mapSectionBytes({{"count", "2"}, {"type", LineMapLayer::Type}, {"usage", "virtual_walls"}},
                        MapFileBytes()
                            .str("a")
                            .floats({1.0f, 2.0f, 3.0f, 4.0f})
                            .metadata({{"k", "v"}})
                            .str("b")
                            .floats({0.0f, 0.0f, 1.0f, 0.0f})
                            .metadata({})
                            .bytes()));

    auto poses = boost::make_shared<PoseMapLayer>();
    poses->setType(PoseMapLayer::Type);
    // The pose body is the name, a one-byte tag count with the tags, x, y and yaw as floats, and
    // the flags as one byte; the z of 9 and the roll of 0.25 set below do not appear in the
    // expected bytes.
    core::PoseEntry& dock = poses->poses()["dock"];
    dock.name() = "dock";
    dock.tags() = {"t1"};
    dock.pose().x() = 1;
    dock.pose().y() = 2;
    dock.pose().z() = 9;
    dock.pose().yaw() = 0.5;
    dock.pose().roll() = 0.25;
    dock.flags() = 3;
    layers.push_back(poses);
    sample.sections.push_back(mapSectionBytes({{"count", "1"}, {"type", PoseMapLayer::Type}},
                                              MapFileBytes()
                                                  .str("dock")
                                                  .add(std::uint8_t{1})
                                                  .str("t1")
                                                  .floats({1.0f, 2.0f, 0.5f})
                                                  .add(std::uint8_t{3})
                                                  .metadata({})
                                                  .bytes()));

    auto points = boost::make_shared<PointsMapLayer>();
    points->setType(PointsMapLayer::Type);
    points->points().resize(1);
    // A point is written as a 32-bit id, x, y and the circular error probability as floats, then a
    // one-byte tag count and the tags; the z of 7 is left out.
    points->points()[0].id() = 5;
    points->points()[0].location() = core::Location(1.5, 2.5, 7);
    points->points()[0].circular_error_probability() = 0.25f;
    points->points()[0].tags() = {"p"};
    layers.push_back(points);
    sample.sections.push_back(mapSectionBytes({{"count", "1"}, {"type", PointsMapLayer::Type}},
                                              MapFileBytes()
                                                  .add(std::uint32_t{5})
                                                  .floats({1.5f, 2.5f, 0.25f})
                                                  .add(std::uint8_t{1})
                                                  .str("p")
                                                  .bytes()));

    auto features = boost::make_shared<ImageFeaturesMapLayer>();
    features->setType(ImageFeaturesMapLayer::Type);
    // The feature type goes into the section metadata as "1"; each observation is its 32-bit
    // database id, six floats of camera location and rotation, a 32-bit feature count (2 here) and
    // the feature bytes.
    features->setFeatureType(ImageFeaturesMapLayer::FeatureType(1));
    features->featureObs().resize(1);
    ImageFeaturesMapLayer::Observation& observation = features->featureObs()[0];
    observation.database_id() = 3;
    observation.camera_pose() = core::Pose(core::Location(1, 2, 3), core::Rotation(4, 5, 6));
    observation.features() = {9, 8};
    layers.push_back(features);
    sample.sections.push_back(mapSectionBytes(
        {{"count", "1"}, {"feature_type", "1"}, {"type", ImageFeaturesMapLayer::Type}},
        MapFileBytes()
            .add(std::uint32_t{3})
            .floats({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
            .add(std::uint32_t{2})
            .bytes({9, 8})
            .bytes()));

    auto rectangles = boost::make_shared<RectangleAreaMapLayer>();
    rectangles->setType(RectangleAreaMapLayer::Type);
    rectangles->setId("r");
    // The area is written as a 32-bit id, the five floats of the oriented rectangle, the usage as
    // a 32-bit word (4 for this usage) and its metadata; the section metadata carries the layer id
    // "r", "count" and a "version" entry, never set here, whose text is "1\n".
    features::artifact_provider::RectangleArea area;
    area.id = 7;
    area.rect = features::artifact_provider::OrientedRectangleF(Eigen::Vector2f(0, 0),
                                                                Eigen::Vector2f(2, 0), 1);
    area.usage = features::artifact_provider::ArtifactUsageForbiddenArea;
    area.metadata.set("a", "b");
    rectangles->areas().push_back(area);
    layers.push_back(rectangles);
    sample.sections.push_back(mapSectionBytes(
        {{"count", "1"}, {"id", "r"}, {"type", RectangleAreaMapLayer::Type}, {"version", "1\n"}},
        MapFileBytes()
            .add(std::uint32_t{7})
            .floats({0.0f, 0.0f, 2.0f, 0.0f, 1.0f})
            .add(std::uint32_t{4})
            .metadata({{"a", "b"}})
            .bytes()));

    auto polygons = boost::make_shared<PolygonAreaMapLayer>();
    polygons->setType(PolygonAreaMapLayer::Type);
    polygonArea polygon;
    polygon.id = 11;
    // The body holds the id, this one-byte count and each vertex's x and y, without z.
    polygon.count = 2;
    polygon.vertices = {core::Location(1, 2, 0), core::Location(3, 4, 0)};
    polygons->areas().push_back(polygon);
    layers.push_back(polygons);
    sample.sections.push_back(mapSectionBytes({{"count", "1"}, {"type", PolygonAreaMapLayer::Type}},
                                              MapFileBytes()
                                                  .add(std::uint32_t{11})
                                                  .add(std::uint8_t{2})
                                                  .floats({1.0f, 2.0f, 3.0f, 4.0f})
                                                  .metadata({})
                                                  .bytes()));

    // A kind this system does not know goes back as it came, "count" included.
    auto unknown = boost::make_shared<UnknownMapLayer>();
    unknown->setType("vnd.other");
    unknown->metadata().set("count", "9");
    unknown->metadata().set("compression", "rle");
    // The body is expected byte for byte even though "compression" says "rle": it is not encoded
    // again.
    unknown->rawBody() = {1, 2, 3};
    layers.push_back(unknown);
    sample.sections.push_back(mapSectionBytes(
        {{"compression", "rle"}, {"count", "9"}, {"type", "vnd.other"}}, {1, 2, 3}));
    return sample;
}

// Takes the first `limit` bytes, then refuses.
class CompositeMapLimitedStream : public system::io::IStream {
public:
    // Write-only stream that keeps at most limit bytes, for finding which write step fails; reads
    // always fail and seeking does nothing.
    explicit CompositeMapLimitedStream(std::size_t limit) : limit_(limit) {}

    bool isOpen() override { return true; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return true; }
    int read(void*, size_t) override { return -1; }
    int write(const void* buffer, size_t length) override {
        // A write straddling the limit keeps the part that fits and returns that shorter count:
        // with limit 15, a 16-byte write keeps and returns 15, and every later write returns 0.
        const std::size_t taken = std::min(length, limit_ - bytes_.size());
        const auto* data = static_cast<const std::uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), data, data + taken);
        return static_cast<int>(taken);
    }
    // Reports the bytes kept so far as the position.
    uint64_t tell() override { return bytes_.size(); }
    void seek(system::io::SeekType, int) override {}

    const Bytes& bytes() const { return bytes_; }

private:
    std::size_t limit_;
    Bytes bytes_;
};

// Returns the message of a CompositeMapException thrown by writing, or "" on success; any other
// exception propagates and fails the test.
std::string compositeMapWriteFailure(const CompositeMap& map, system::io::IStream& stream) {
    try {
        CompositeMapWriter().saveStream(stream, map);
    } catch (const CompositeMapException& failure) {
        return failure.getMessage();
    }
    return std::string();
}

// Same, writing into an in-memory stream that is then discarded.
std::string compositeMapWriteFailure(const CompositeMap& map) {
    system::io::MemoryWriteStream stream;
    return compositeMapWriteFailure(map, stream);
}

// A map with empty file metadata and the one layer.
CompositeMap compositeMapOf(const boost::shared_ptr<MapLayer>& layer) {
    return CompositeMap(core::Metadata(), {layer});
}

TEST(CompositeMapWriterTest, WritesEveryKindByteForByte) {
    const CompositeMapWriterSample sample = compositeMapWriterSample();
    // The file metadata holds only "name", so the expected header carries version 1 in all three
    // words.
    EXPECT_EQ(writtenMapBytes(sample.map), mapFileBytes({{"name", "m"}}, sample.sections));
    // Writing does not change the layers: "count" stays out of their metadata.
    EXPECT_EQ(sample.map.maps()[1]->metadata().dict().count("count"), 0u);
}

TEST(CompositeMapWriterTest, HeaderVersionFollowsTheFloors) {
    CompositeMap map;
    // An empty map: magic, header size 18 (16 fixed bytes plus the 2-byte entry count of empty
    // metadata), three version words of 1, a 32-bit section count of 0 and an entry count of 0,
    // all little-endian.
    EXPECT_EQ(writtenMapBytes(map),
              (Bytes{'X', 'I', 'M', 'B', 18, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // A "default" entry in the file metadata is expected to raise all three version words to 2.
    map.metadata().set("default", "0");
    EXPECT_EQ(writtenMapBytes(map), mapFileBytes({{"default", "0"}}, {}, 2));
}

TEST(CompositeMapWriterTest, CountReplacesAStoredCountOrGoesFirst) {
    auto lines = boost::make_shared<LineMapLayer>();
    lines->setType(LineMapLayer::Type);
    lines->metadata().set("compression", "");
    // With no stored "count", the writer puts it first, ahead of "compression", which would sort
    // before it.
    EXPECT_EQ(
        writtenMapBytes(compositeMapOf(lines)),
        mapFileBytes(
            {}, {mapSectionBytes(
                    {{"count", "0"}, {"compression", ""}, {"type", LineMapLayer::Type}}, {})}));
    // A stored "count" is replaced in its sorted place by the real count of 0 lines, and "a" lands
    // first by key.
    lines->metadata().set("count", "77");
    lines->metadata().set("a", "");
    EXPECT_EQ(
        writtenMapBytes(compositeMapOf(lines)),
        mapFileBytes(
            {}, {mapSectionBytes(
                    {{"a", ""}, {"compression", ""}, {"count", "0"}, {"type", LineMapLayer::Type}},
                    {})}));
    // The layer itself keeps the stored "77"; only the written bytes carry the real count.
    EXPECT_EQ(lines->metadata().get("count"), "77");
}

TEST(CompositeMapWriterTest, RunLengthBodyIsTheCodeOfTheBody) {
    CompositeMapWriterSample sample = compositeMapWriterSample();
    auto& grid = static_cast<GridMapLayer&>(*sample.map.maps()[0]);
    grid.metadata().set("compression", "rle");
    grid.mapData().assign(4000, 0x7F);
    Bytes code;
    CompositeMapRwImplBase::doCompressAppend(CompositeMapRwImplBase::CompressTypeRle, code,
                                             grid.mapData().data(), grid.mapData().size());
    // Makes the tail comparison meaningful: a code under 100 bytes cannot be mistaken for the 4000
    // raw cells.
    ASSERT_LT(code.size(), 100u);
    const Bytes written = writtenMapBytes(CompositeMap(core::Metadata(), {sample.map.maps()[0]}));
    // With a single grid layer the body is the last thing in the file, so the file's tail must
    // equal the code made by the same compressor.
    EXPECT_EQ(Bytes(written.end() - static_cast<std::ptrdiff_t>(code.size()), written.end()), code);
}

// Each row gives the type to set, the class to build and the expected refusal: a
// RectangleAreaMapLayer with no type, an unfamiliar type or the rectangle-area type without "-v2"
// is treated as an unknown layer and fails that cast, while an UnknownMapLayer under a known type
// fails the cast to that kind's class.
TEST(CompositeMapWriterTest, EachKindRefusesALayerOfAnotherClass) {
    const struct {
        const char* type;  // nullptr: no "type"
        bool unknownLayer;
        const char* message;
    } cases[] = {
        {nullptr, false, "DownCastToUnknownMapLayerFailed"},
        {"vnd.other", false, "DownCastToUnknownMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.rectangle-area-map+binary", false,
         "DownCastToUnknownMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.grid-map+binary", true, "DownCastToGridMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.line-map+binary", true, "DownCastToLineMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.pose-map+binary", true, "DownCastToPoseMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.points-map+binary", true, "DownCastToPointsMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.image-features-map+binary", true,
         "DownCastToImageFeaturesMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.rectangle-area-map-v2+binary", true,
         "DownCastToRectangleAreaMapLayerFailed"},
        {"vnd.kestova.map-layer/vnd.polygon-map+binary", true,
         "DownCastToPolygonAreaMapLayerFailed"},
    };
    for (const auto& row : cases) {
        boost::shared_ptr<MapLayer> layer;
        if (row.unknownLayer) {
            layer = boost::make_shared<UnknownMapLayer>();
        } else {
            layer = boost::make_shared<RectangleAreaMapLayer>();
        }
        if (row.type != nullptr) {
            layer->setType(row.type);
        }
        EXPECT_EQ(compositeMapWriteFailure(compositeMapOf(layer)), row.message)
            << (row.type ? row.type : "(none)");
    }
}

TEST(CompositeMapWriterTest, AFailedSectionLeavesTheStreamAfterThePreviousOne) {
    // Breaks one layer of a fresh sample, expects the given message, and expects the stream to
    // hold the header and file metadata plus exactly the sections before the broken layer.
    const auto failAt = [](std::size_t layer, const char* expected, auto&& breakLayer) {
        CompositeMapWriterSample sample = compositeMapWriterSample();
        breakLayer(*sample.map.maps()[layer]);
        system::io::MemoryWriteStream stream;
        EXPECT_EQ(compositeMapWriteFailure(sample.map, stream), expected);
        Bytes written = mapFileBytes(
            {{"name", "m"}},
            std::vector<Bytes>(sample.sections.begin(),
                               sample.sections.begin() + static_cast<std::ptrdiff_t>(layer)));
        // Byte 12 is the low byte of the 32-bit section count (after 4 magic, 2 size and 6 version
        // bytes): the writer declared all 8 layers, while the helper counted only the sections
        // kept.
        written[12] = static_cast<std::uint8_t>(sample.map.maps().size());
        EXPECT_EQ(Bytes(stream.buffer(), stream.buffer() + stream.size()), written) << expected;
    };
    // Compression names are matched exactly: "RLE" is refused, where "rle" is taken.
    failAt(0, "CompressTypeNotSupported",
           [](MapLayer& grid) { grid.metadata().set("compression", "RLE"); });
    // 256 tags do not fit the one-byte tag count; 255 fits, as checked at the end.
    failAt(2, "TooManyTagsInOnePoseEntry", [](MapLayer& layer) {
        static_cast<PoseMapLayer&>(layer).poses()["dock"].tags().assign(256, "t");
    });
    failAt(3, "TooManyTagsInOnePointPdfEntry", [](MapLayer& layer) {
        static_cast<PointsMapLayer&>(layer).points()[0].tags().assign(256, "t");
    });
    // The vertex count travels in one byte and must match the vertices; the file would otherwise
    // hold vertices the area does not have.
    failAt(6, "PolygonAreaVertexCountMismatch",
           [](MapLayer& layer) { static_cast<PolygonAreaMapLayer&>(layer).areas()[0].count = 3; });
    failAt(6, "PolygonAreaVertexCountMismatch", [](MapLayer& layer) {
        // A count of 2 against 258 vertices is refused too, a vertex count that would not fit the
        // one-byte field either.
        static_cast<PolygonAreaMapLayer&>(layer).areas()[0].vertices.resize(258);
        static_cast<PolygonAreaMapLayer&>(layer).areas()[0].count = 2;
    });
    // 65536 characters exceed the 16-bit string length, which holds at most 65535.
    failAt(1, "Utf8StringTooLong", [](MapLayer& layer) {
        static_cast<LineMapLayer&>(layer).lines()["a"].name.assign(65536, 'n');
    });
    failAt(1, "MetadataTooManyEntries", [](MapLayer& layer) {
        // The layer reaches 65535 entries, the most a 16-bit entry count holds; the writer adds
        // "count" for a line layer, making 65536, one too many.
        for (int i = 0; layer.metadata().dict().size() < 65535; ++i) {
            layer.metadata().set(std::to_string(i), "");
        }
    });

    CompositeMapWriterSample sample = compositeMapWriterSample();
    static_cast<PoseMapLayer&>(*sample.map.maps()[2]).poses()["dock"].tags().assign(255, "t");
    auto& grid = *sample.map.maps()[0];
    // The grid gets no added "count" (its sample section has none), so 65535 entries still fit;
    // with 255 tags on the pose as well, both bounds are met and writing succeeds.
    for (int i = 0; grid.metadata().dict().size() < 65535; ++i) {
        grid.metadata().set(std::to_string(i), "");
    }
    EXPECT_EQ(compositeMapWriteFailure(sample.map), "");
}

TEST(CompositeMapWriterTest, FileHeaderAndStreamFailures) {
    CompositeMap map;
    // Header size is 16 fixed bytes + 2 for the entry count + 3 for the key "v" (length word and
    // one character) + 2 for the value length + the value; this value makes it exactly 65535, the
    // largest the 16-bit size field holds, and one more character overflows it.
    map.metadata().set("v", std::string(65535 - 16 - 2 - 3 - 2, 'x'));
    EXPECT_EQ(compositeMapWriteFailure(map), "");
    map.metadata().set("v", std::string(65535 - 16 - 2 - 3 - 2 + 1, 'x'));
    EXPECT_EQ(compositeMapWriteFailure(map), "XimbFileHeaderSizeTooLarge");

    system::io::MemoryReadStream readOnly(Bytes{},
                                          system::io::MemoryReadStream::MemoryReadStreamFlagCopy);
    // A read stream as the target is refused before anything is written.
    EXPECT_EQ(compositeMapWriteFailure(CompositeMap(), readOnly), "StreamNotWriteable");

    const CompositeMapWriterSample sample = compositeMapWriterSample();
    const CompositeMap oneLayer(sample.map.metadata(), {sample.map.maps()[0]});
    // Bytes of the fixed header and file metadata, which is where the first section starts.
    const std::size_t headerBytes = mapFileBytes({{"name", "m"}}, {}).size();
    // Section 0 minus its 4-byte size word and its 4 grid cells leaves the length of its metadata
    // block.
    const std::size_t sectionMetadata = sample.sections[0].size() - 4 - 4;
    const struct {
        std::size_t limit;
        const char* message;
    } cases[] = {{0, "WriteXimbFileHeaderFailed"},
                 {15, "WriteXimbFileHeaderFailed"},
                 {16, "WriteXimbFileHeadMetadataFailed"},
                 {headerBytes, "WriteMapSectionSizeFailed"},
                 {headerBytes + 4, "WriteMapSectionMetadataFailed"},
                 {headerBytes + 4 + sectionMetadata, "WriteMapBodyFailed"},
                 {headerBytes + 4 + sectionMetadata + 3, "WriteMapBodyFailed"},
                 {headerBytes + 4 + sectionMetadata + 4, ""}};
    // Each limit stops the stream at a boundary: under 16 bytes the fixed header fails, at 16 the
    // file metadata, at headerBytes the section size, then the section metadata, then the body,
    // whose 4 bytes all need room (3 fail, 4 succeed).
    for (const auto& row : cases) {
        CompositeMapLimitedStream stream(row.limit);
        EXPECT_EQ(compositeMapWriteFailure(oneLayer, stream), row.message) << row.limit;
    }
}

// The message a refused map is written with, after checking that nothing was written: the
// stream stays empty, a new file is not created and an existing one keeps its bytes.
std::string compositeMapRefusedBeforeWriting(const CompositeMap& map) {
    system::io::MemoryWriteStream stream;
    const std::string message = compositeMapWriteFailure(map, stream);
    EXPECT_EQ(stream.size(), 0u) << message;

    vexa::test::TempDir dir("composite_map_refused");
    const std::string path = dir.path("map.ximb");
    CompositeMapWriter writer;
    std::string error;
    EXPECT_FALSE(writer.saveFile(error, path, map));
    // The error form reports the same message as the throwing form behind a prefix, so the find
    // matches it wherever the prefix ends.
    EXPECT_NE(error.find(": ExceptionBase: " + message), std::string::npos) << error;
    EXPECT_FALSE(system::util::file_exists(path)) << message;

    // Filling the path first shows that a refused write does not truncate an existing file.
    vexa::test::write_file(path, "kept");
    try {
        writer.saveFile(std::wstring(path.begin(), path.end()), map);
        ADD_FAILURE() << "nothing thrown";
    } catch (const CompositeMapException& failure) {
        EXPECT_EQ(failure.getMessage(), message);
    }
    EXPECT_EQ(vexa::test::read_file(path), "kept") << message;
    return message;
}

// What the reader would refuse is not written: entries of one layer under one name (lines and
// poses travel under their names, which default to the empty text), a run-length body above the
// reader's bound, and such bodies above it together.
TEST(CompositeMapWriterTest, RefusesWhatTheReaderWouldRefuseBeforeWritingAnything) {
    auto lines = boost::make_shared<LineMapLayer>();
    lines->setType(LineMapLayer::Type);
    // operator[] inserts lines with default names; names, not keys, are written, so both would go
    // out under the empty name.
    lines->lines()["a"];
    lines->lines()["b"];
    EXPECT_EQ(compositeMapRefusedBeforeWriting(compositeMapOf(lines)),
              "LineNameInLineMapDuplicated");
    // Equal names under different keys are refused the same way.
    lines->lines()["a"].name = "x";
    lines->lines()["b"].name = "x";
    EXPECT_EQ(compositeMapRefusedBeforeWriting(compositeMapOf(lines)),
              "LineNameInLineMapDuplicated");
    // Keys "a" and "b" now carry the names "x" and "b", which differ, so the layer is written.
    lines->lines()["b"].name = "b";
    EXPECT_EQ(compositeMapWriteFailure(compositeMapOf(lines)), "");

    auto poses = boost::make_shared<PoseMapLayer>();
    poses->setType(PoseMapLayer::Type);
    // Two poses under default names collide as the lines did.
    poses->poses()["a"];
    poses->poses()["b"];
    // Behind a layer that is written without complaint: nothing of it is written either.
    EXPECT_EQ(compositeMapRefusedBeforeWriting(CompositeMap(core::Metadata(), {lines, poses})),
              "PoseEntryNameInPoseMapDuplicated");

    // Bound on the total decoded size of run-length bodies.
    constexpr std::size_t kBound = CompositeMapRwImplBase::kMaxDecodedFileBodies;
    auto grid = boost::make_shared<GridMapLayer>();
    grid->setType(GridMapLayer::Type);
    grid->metadata().set("compression", "rle");
    // One body, one byte over the bound.
    grid->mapData().resize(kBound + 1);
    EXPECT_EQ(compositeMapRefusedBeforeWriting(compositeMapOf(grid)), "RunLengthMapBodyTooLarge");
    // Each body is within the bound, but the same grid twice sums to 2 * (kBound / 2 + 1), above
    // kBound whether kBound is even or odd.
    grid->mapData().resize(kBound / 2 + 1);
    EXPECT_EQ(compositeMapRefusedBeforeWriting(CompositeMap(core::Metadata(), {grid, grid})),
              "RunLengthMapBodiesTooLarge");
    // Every kind's run-length body counts, not only the grids'.
    grid->mapData().resize(kBound - 16);
    auto points = boost::make_shared<PointsMapLayer>();
    points->setType(PointsMapLayer::Type);
    points->metadata().set("compression", "rle");
    points->points().resize(1);
    // The grid alone is under the bound; the point's 17-byte body (a 4-byte id, three 4-byte
    // floats, a tag-count byte, no tags) brings the total to kBound + 1.
    EXPECT_EQ(compositeMapRefusedBeforeWriting(CompositeMap(core::Metadata(), {grid, points})),
              "RunLengthMapBodiesTooLarge");
}

// The grid geometry texts, as each key is read: the origin as a double, the dimension as a 32-bit
// integer, the resolution as a float. A text the reader refuses makes the whole file unreadable,
// so the writer refuses it before writing; the texts the reader takes (the setters' "nan" among
// them) are written and read back.
TEST(CompositeMapWriterTest, RefusesEveryGridGeometryTextTheReaderRefuses) {
    // Bit flags for the number parser each key uses, so a text's refusedBy mask can name several
    // parsers at once.
    enum Refused { none = 0, real = 1, single = 2, integer = 4, all = 7 };
    const struct {
        const char* key;
        Refused kind;
    } keys[] = {
        {"origin_x", real},           {"origin_y", real},
        {"dimension_width", integer}, {"dimension_height", integer},
        {"resolution_x", single},     {"resolution_y", single},
    };
    const struct {
        const char* text;
        int refusedBy;
    } texts[] = {
        {"abc", all},
        {"", all},
        {" 1", all},
        {"1,5", all},
        {"0x10", all},
        {"1e999", all},
        {"1e39", single | integer},
        {"1.5", integer},
        {"2147483648", integer},
        {"-2147483649", integer},
        {"nan", integer},
        {"-inf", integer},
        {"+5", none},
        {"-2147483648", none},
    };
    // A layer written without complaint, placed before the grid in each map.
    auto lines = boost::make_shared<LineMapLayer>();
    lines->setType(LineMapLayer::Type);
    lines->lines()["a"].name = "a";
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            SCOPED_TRACE(std::string(key.key) + " = \"" + text.text + "\"");
            // A fresh grid per case, so one bad text never carries into the next.
            auto grid = boost::make_shared<GridMapLayer>();
            grid->setType(GridMapLayer::Type);
            grid->setOrigin(core::Location(1, 2, 0));
            grid->setDimension(Eigen::Vector2i(2, 1));
            grid->setResolution(Eigen::Vector2f(0.5f, 0.5f));
            grid->mapData() = {1, 2};
            grid->metadata().set(key.key, text.text);
            // The entries in the dictionary's order, so the hand-built section has the same
            // metadata the grid carries, bad text included.
            const MapFileEntries entries(grid->metadata().dict().begin(),
                                         grid->metadata().dict().end());
            // Refused when the text's mask shares a bit with the key's parser: "1e39" is refused
            // for resolution_x (single) and dimension_width (integer) but read for origin_x
            // (real), since a double holds it.
            const bool refused = (text.refusedBy & key.kind) != 0;
            // First confirms on a hand-built file that the reader refuses exactly these cases, so
            // the writer is held to the reader's actual rule.
            ASSERT_EQ(mapReadFailure(mapFileBytes({}, {mapSectionBytes(entries, {1, 2})})) != "",
                      refused);

            // Behind a layer that is written without complaint: nothing of it is written either.
            const CompositeMap map(core::Metadata(), {lines, grid});
            if (refused) {
                // The message names the key whose text is unreadable.
                EXPECT_EQ(compositeMapRefusedBeforeWriting(map),
                          std::string("GridGeometryInMetadataNotReadable: ") + key.key);
            } else {
                // Texts the reader takes are written, and the written file reads back.
                EXPECT_EQ(mapReadFailure(writtenMapBytes(map)), "");
            }
        }
    }
}

// A rectangle-area layer of a later layout holds its body as stored, which only its own version
// can read: it goes back to the file unchanged while no area was added to it, and is refused once
// one was, instead of being written as the new area alone.
TEST(CompositeMapWriterTest, RefusesAreasAddedToARectangleAreaLayerOfALaterLayout) {
    // A file with version "2", count 5 and a 7-byte body, which the reader keeps as stored.
    const Bytes laterFile = mapFileBytes(
        {},
        {mapSectionBytes(
            {{"count", "5"}, {"id", "r"}, {"type", RectangleAreaMapLayer::Type}, {"version", "2"}},
            {1, 2, 3, 4, 5, 6, 7})});
    const boost::shared_ptr<CompositeMap> read = readMapBytes(laterFile);
    // With nothing changed, writing gives the same bytes back, the stored count of 5 included.
    EXPECT_EQ(writtenMapBytes(*read), laterFile);

    auto& later = dynamic_cast<RectangleAreaMapLayer&>(*read->maps()[0]);
    // One added area, with id 9, is enough for the refusal.
    later.areas().emplace_back();
    later.areas().back().id = 9;
    EXPECT_EQ(compositeMapRefusedBeforeWriting(*read),
              "AreasAddedToRectangleAreaMapOfLaterVersion");
    // Built in memory as well.
    auto built = boost::make_shared<RectangleAreaMapLayer>();
    built->setType(RectangleAreaMapLayer::Type);
    // A "version" of "3" set in memory marks the layer as a later layout even without a stored
    // body.
    built->metadata().set("version", "3");
    built->areas().resize(1);
    EXPECT_EQ(compositeMapRefusedBeforeWriting(compositeMapOf(built)),
              "AreasAddedToRectangleAreaMapOfLaterVersion");
}

TEST(CompositeMapWriterTest, ReportingFormsAndFiles) {
    const CompositeMapWriterSample sample = compositeMapWriterSample();
    CompositeMapWriter writer;
    // Success must clear a stale error string, not leave it.
    std::string error = "stale";
    system::io::MemoryWriteStream stream;
    EXPECT_TRUE(writer.saveStream(error, stream, sample.map));
    EXPECT_EQ(error, "");

    system::io::MemoryReadStream readOnly(Bytes{},
                                          system::io::MemoryReadStream::MemoryReadStreamFlagCopy);
    EXPECT_FALSE(writer.saveStream(error, readOnly, sample.map));
    // The error form ends with the exception's kind and message and, before them, carries a source
    // location.
    const std::string suffix = ": ExceptionBase: StreamNotWriteable";
    ASSERT_GT(error.size(), suffix.size());
    EXPECT_EQ(error.substr(error.size() - suffix.size()), suffix) << error;
    EXPECT_NE(error.find(".cpp("), std::string::npos) << error;

    vexa::test::TempDir dir("composite_map_writer");
    const std::string path = dir.path("map.ximb");
    // The throwing form succeeds here, so no try is needed; the file must hold exactly the bytes
    // of the hand-built file.
    writer.saveFile(path, sample.map);
    const std::string expected = [&] {
        const Bytes bytes = mapFileBytes({{"name", "m"}}, sample.sections);
        return std::string(bytes.begin(), bytes.end());
    }();
    EXPECT_EQ(vexa::test::read_file(path), expected);
    // Saving an empty map over it through a wide path replaces the file: 18 bytes remain, the size
    // of an empty map's file.
    EXPECT_TRUE(writer.saveFile(error, std::wstring(path.begin(), path.end()), CompositeMap()));
    EXPECT_EQ(vexa::test::read_file(path).size(), 18u);

    // A path under directories that do not exist, so opening fails before any writing.
    const std::string missing = dir.path("no/such/dir/map.ximb");
    EXPECT_FALSE(writer.saveFile(error, missing, sample.map));
    // The error form and the throwing form report the open failure with the same text.
    EXPECT_EQ(error, "failed to open output file");
    try {
        writer.saveFile(std::wstring(missing.begin(), missing.end()), sample.map);
        FAIL() << "nothing thrown";
    } catch (const CompositeMapException& failure) {
        EXPECT_EQ(failure.getMessage(), "failed to open output file");
    }
}

}  // namespace vexa::robot_platforms::test::composite_map_writer
