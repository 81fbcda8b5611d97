// Composite map files with one 4000 x 4000 grid layer: writing and reading them, stored and
// run-length compressed, against memcpy of the same cells and against the run-length codec alone
// on the same cells (both its raw calls into a ready buffer and its whole-payload functions),
// interleaved in one run (see run_comparisons for the table). Files that add a layer of every
// other kind, each with thousands of entries as a large site has them, are read against memcpy of
// the file's bytes in two shapes: the grid dominating (--entries of each kind) and the other
// layers a quarter of the file (as many entries as that takes).
//
//   composite_map_bench [--side=CELLS] [--entries=N] [--reps=N] [--sample-ms=MS] [--only=TEXT]
//
// Writes go to a stream over a buffer allocated and touched before timing; reads build a new map
// (and free it) every call, as a caller loading a file would.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "system/encoding/rle_bytes.h"
#include "system/encoding/rle_codec.h"
#include "system/io/memory_read_stream.h"
#include "vexa/robot_platforms/objects/composite_map_reader.h"
#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"
#include "vexa/robot_platforms/objects/composite_map_writer.h"
#include "vexa/robot_platforms/objects/grid_map_layer.h"
#include "vexa/robot_platforms/objects/image_features_map_layer.h"
#include "vexa/robot_platforms/objects/line_map_layer.h"
#include "vexa/robot_platforms/objects/points_map_layer.h"
#include "vexa/robot_platforms/objects/polygon_area_map_layer.h"
#include "vexa/robot_platforms/objects/pose_map_layer.h"
#include "vexa/robot_platforms/objects/rectangle_area_map_layer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vexa::bench::argument;
using vexa::bench::Comparison;
using vexa::bench::keep;
using vexa::robot_platforms::objects::CompositeMap;
using vexa::robot_platforms::objects::CompositeMapReader;
using vexa::robot_platforms::objects::CompositeMapWriter;
using vexa::robot_platforms::objects::GridMapLayer;
namespace objects = vexa::robot_platforms::objects;

// A write-only stream over a fixed buffer that starts again at its beginning on rewind().
class BufferSinkStream : public vexa::system::io::IStream {
public:
    // Filling the buffer with ones touches its pages before any timed write.
    explicit BufferSinkStream(std::size_t capacity) : bytes_(capacity, 1) {}

    bool isOpen() override { return true; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return true; }
    int read(void*, size_t) override { return -1; }
    int write(const void* buffer, size_t length) override {
        // size_ never exceeds bytes_.size(), so this subtraction cannot wrap; a write that does
        // not fit stores nothing and returns -1.
        if (length > bytes_.size() - size_) {
            return -1;
        }
        std::memcpy(bytes_.data() + size_, buffer, length);
        size_ += length;
        return static_cast<int>(length);
    }
    // Reports how many bytes have been written since the last rewind.
    uint64_t tell() override { return size_; }
    // Ignored, which matches canSeek() returning false.
    void seek(vexa::system::io::SeekType, int) override {}

    // Keeps the buffer, so repeated writes reuse memory that was already touched instead of
    // allocating.
    void rewind() { size_ = 0; }
    // Copies the written prefix, so the result stays valid after later rewinds.
    Bytes written() const { return Bytes(bytes_.begin(), bytes_.begin() + size_); }

private:
    Bytes bytes_;
    std::size_t size_ = 0;
};

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "wrong result: %s\n", what);
        std::exit(1);
    }
}

// Builds a one-layer map; a stored map and a compressed map differ only in the "compression"
// metadata pair set below.
CompositeMap gridMap(const Bytes& cells, int side, bool compressed) {
    auto grid = boost::make_shared<GridMapLayer>();
    grid->setName("explore");
    grid->setUsage("explore");
    grid->setType(GridMapLayer::Type);
    grid->setOrigin(vexa::core::Location(-100, -100, 0));
    grid->setDimension(Eigen::Vector2i(side, side));
    // At 0.05 m per cell, the default 4000-cell side covers 200 m.
    grid->setResolution(Eigen::Vector2f(0.05f, 0.05f));
    if (compressed) {
        grid->metadata().set("compression", "rle");
    }
    // The vector assignment copies the cells into the layer.
    grid->mapData() = cells;
    CompositeMap map;
    map.maps().push_back(grid);
    return map;
}

// The grid map and a layer of every other kind: `entries` lines, poses, rectangle and polygon
// areas (four vertices), five times as many points and a fifth as many image observations of 256
// feature bytes. Every tenth entry has one metadata pair, the rest none, as in maps made on site.
CompositeMap everyKindMap(const Bytes& cells, int side, int entries) {
    CompositeMap map = gridMap(cells, side, false);
    // Entries 0, 10, 20 and so on, one in ten, get the metadata.
    const auto tagged = [](int i) { return i % 10 == 0; };
    // For example, name("track", 7) gives "track7"; distinct indices give distinct keys, so no
    // entry overwrites another.
    const auto name = [](const char* prefix, int i) { return prefix + std::to_string(i); };

    auto lines = boost::make_shared<objects::LineMapLayer>();
    lines->setType(objects::LineMapLayer::Type);
    lines->setUsage("virtual_tracks");
    auto poses = boost::make_shared<objects::PoseMapLayer>();
    poses->setType(objects::PoseMapLayer::Type);
    poses->setUsage("point_of_interest");
    auto rectangles = boost::make_shared<objects::RectangleAreaMapLayer>();
    rectangles->setType(objects::RectangleAreaMapLayer::Type);
    auto polygons = boost::make_shared<objects::PolygonAreaMapLayer>();
    polygons->setType(objects::PolygonAreaMapLayer::Type);
    for (int i = 0; i < entries; ++i) {
        // Positions step by a quarter metre, so entry 8 lies at 2.0.
        const float at = static_cast<float>(i) * 0.25f;
        // The operator[] call creates the entry under its name, and the entry is then filled in
        // place.
        objects::Line& line = lines->lines()[name("track", i)];
        line.name = name("track", i);
        line.start = vexa::core::Location(at, 1, 0);
        line.end = vexa::core::Location(at, 2, 0);
        vexa::core::PoseEntry& pose = poses->poses()[name("poi", i)];
        pose.name() = name("poi", i);
        pose.tags() = {"dock"};
        pose.pose().x() = at;
        pose.pose().y() = 3;
        vexa::features::artifact_provider::RectangleArea area;
        area.id = static_cast<std::uint32_t>(i);
        area.rect = vexa::features::artifact_provider::OrientedRectangleF(
            Eigen::Vector2f(at, 0), Eigen::Vector2f(at, 1), 0.5f);
        objects::polygonArea polygon;
        polygon.id = static_cast<std::uint32_t>(i);
        polygon.count = 4;
        polygon.vertices = {vexa::core::Location(at, 0, 0), vexa::core::Location(at + 1, 0, 0),
                            vexa::core::Location(at + 1, 1, 0), vexa::core::Location(at, 1, 0)};
        if (tagged(i)) {
            line.metadata.set("speed", "0.5");
            pose.metadata().set("floor", "1");
            area.metadata.set("speed", "0.3");
            polygon.metadata.set("kind", "slow");
        }
        rectangles->areas().push_back(area);
        polygons->areas().push_back(polygon);
    }
    auto points = boost::make_shared<objects::PointsMapLayer>();
    points->setType(objects::PointsMapLayer::Type);
    // Five points per entry; the tag test below uses the point's index, so one point in ten is
    // tagged.
    points->points().resize(static_cast<std::size_t>(entries) * 5);
    for (std::size_t i = 0; i < points->points().size(); ++i) {
        auto& point = points->points()[i];
        point.id() = static_cast<std::uint32_t>(i);
        point.location() = vexa::core::Location(static_cast<double>(i) * 0.125, 4, 0);
        point.circular_error_probability() = 0.05f;
        if (tagged(static_cast<int>(i))) {
            point.tags() = {"reflector"};
        }
    }
    auto features = boost::make_shared<objects::ImageFeaturesMapLayer>();
    features->setType(objects::ImageFeaturesMapLayer::Type);
    features->setFeatureType(objects::ImageFeaturesMapLayer::FeatureType(2));
    // Integer division: fewer than five entries give no observations.
    features->featureObs().resize(static_cast<std::size_t>(entries) / 5);
    for (std::size_t i = 0; i < features->featureObs().size(); ++i) {
        auto& observation = features->featureObs()[i];
        observation.database_id() = static_cast<std::uint32_t>(i);
        // Each observation is 256 bytes of the low byte of its index, which wraps after 255.
        observation.features().assign(256, static_cast<std::uint8_t>(i));
    }
    auto unknown = boost::make_shared<objects::UnknownMapLayer>();
    unknown->setType("vnd.other");
    // A fixed 64 KiB body that does not grow with the entries.
    unknown->rawBody().assign(64 * 1024, 9);
    // The other layers follow the grid in this order.
    for (const boost::shared_ptr<objects::MapLayer>& layer :
         std::initializer_list<boost::shared_ptr<objects::MapLayer>>{
             lines, poses, points, features, rectangles, polygons, unknown}) {
        map.maps().push_back(layer);
    }
    return map;
}

// A copy of the map's layers: the objects a read builds (every list, node, string and vertex
// queue) made from memory without parsing a byte, so the least a read of them can cost.
boost::shared_ptr<CompositeMap> copyLayers(const CompositeMap& map) {
    // Copies only the layers' containers and metadata, the parts whose size grows with the
    // entries.
    auto copy = boost::make_shared<CompositeMap>();
    copy->metadata() = map.metadata();
    for (const boost::shared_ptr<objects::MapLayer>& layer : map.maps()) {
        boost::shared_ptr<objects::MapLayer> made;
        // The first matching cast decides which containers of the layer are copied.
        if (const auto* grid = dynamic_cast<const GridMapLayer*>(layer.get())) {
            auto one = boost::make_shared<GridMapLayer>();
            one->mapData() = grid->mapData();
            made = one;
        } else if (const auto* lines = dynamic_cast<const objects::LineMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::LineMapLayer>();
            one->lines() = lines->lines();
            made = one;
        } else if (const auto* poses = dynamic_cast<const objects::PoseMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::PoseMapLayer>();
            one->poses() = poses->poses();
            made = one;
        } else if (const auto* points = dynamic_cast<const objects::PointsMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::PointsMapLayer>();
            one->points() = points->points();
            made = one;
        } else if (const auto* features =
                       dynamic_cast<const objects::ImageFeaturesMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::ImageFeaturesMapLayer>();
            one->featureObs() = features->featureObs();
            made = one;
        } else if (const auto* rectangles =
                       dynamic_cast<const objects::RectangleAreaMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::RectangleAreaMapLayer>();
            one->areas() = rectangles->areas();
            made = one;
        } else if (const auto* polygons =
                       dynamic_cast<const objects::PolygonAreaMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::PolygonAreaMapLayer>();
            one->areas() = polygons->areas();
            made = one;
        } else if (const auto* unknown =
                       dynamic_cast<const objects::UnknownMapLayer*>(layer.get())) {
            auto one = boost::make_shared<objects::UnknownMapLayer>();
            one->rawBody() = unknown->rawBody();
            made = one;
        }
        made->metadata() = layer->metadata();
        copy->maps().push_back(made);
    }
    return copy;
}

}  // namespace

int main(int argc, char** argv) {
    // Each option is read as an unsigned number and then narrowed to int; the range check below
    // rejects the results that are out of range.
    const auto side = static_cast<int>(argument(argc, argv, "--side=", 4000));
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 21));
    const auto entries = static_cast<int>(argument(argc, argv, "--entries=", 1000));
    const double sampleSeconds =
        static_cast<double>(argument(argc, argv, "--sample-ms=", 5)) / 1000.0;
    // For example, --side=0 or --reps=0 prints the usage line and exits with 2 before any data is
    // built.
    if (side < 1 || side > 8000 || reps < 1 || entries < 0 || entries > 1000000) {
        std::fprintf(stderr,
                     "usage: %s [--side=CELLS (1..8000)] [--entries=N (0..1000000)] [--reps=N] "
                     "[--sample-ms=MS] [--only=TEXT]\n",
                     argv[0]);
        return 2;
    }
    // The default side of 4000 gives 16,000,000 cells.
    const std::size_t size = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    const Bytes cells = vexa::bench::map_like_bytes(size);
    const CompositeMap stored = gridMap(cells, side, false);
    const CompositeMap compressed = gridMap(cells, side, true);
    const CompositeMap everyKind = everyKindMap(cells, side, entries);

    // A single writer and a single reader serve every call, both in the checks and in the timed
    // rows.
    CompositeMapWriter writer;
    CompositeMapReader reader;
    // Room for the grid written byte by byte and for every other layer.
    BufferSinkStream sink(size * 4 + static_cast<std::size_t>(std::max(entries, 1000)) * 1024 +
                          (1u << 20));
    // Rewinding first makes each result hold one file, not the files written before it.
    const auto fileOf = [&](const CompositeMap& map) {
        sink.rewind();
        writer.saveStream(sink, map);
        return sink.written();
    };
    const Bytes storedFile = fileOf(stored);
    const Bytes compressedFile = fileOf(compressed);
    const Bytes everyKindFile = fileOf(everyKind);
    // The other layers grow with the entries: as many as make them a third of the grid's file.
    const int quarterEntries = [&] {
        // The fixed part (grid, empty layers and the 64 KiB layer) cancels in the difference,
        // leaving the cost of one entry.
        const double perEntry = static_cast<double>(fileOf(everyKindMap(cells, side, 1000)).size() -
                                                    fileOf(everyKindMap(cells, side, 0)).size()) /
                                1000.0;
        // Other layers a third the size of a grid-only file S make up S/3 of 4S/3, a quarter; the
        // fixed part, which the estimate leaves out, pushes the share a little above that.
        return static_cast<int>(static_cast<double>(storedFile.size()) / 3.0 / perEntry);
    }();
    const CompositeMap quarter = everyKindMap(cells, side, quarterEntries);
    const Bytes quarterFile = fileOf(quarter);
    // For a file of 4S/3 bytes, where S is the grid-only file's size, this gives 25.0.
    const auto otherShare = [&](const Bytes& file) {
        return 100.0 * static_cast<double>(file.size() - storedFile.size()) /
               static_cast<double>(file.size());
    };

    // The files must read back to the cells before their speed means anything.
    for (const Bytes* file : {&storedFile, &compressedFile}) {
        vexa::system::io::MemoryReadStream stream(
            *file, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
        const auto map = reader.loadStream(stream);
        // Exactly one layer must come back, and it is read as a grid layer.
        require(map->maps().size() == 1 &&
                    static_cast<const GridMapLayer&>(*map->maps()[0]).mapData() == cells,
                "a written map reads back to its cells");
    }
    // Maps with layers of every kind are checked by writing the map read back and requiring the
    // same bytes as the file.
    for (const Bytes* file : {&everyKindFile, &quarterFile}) {
        vexa::system::io::MemoryReadStream stream(
            *file, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
        const auto map = reader.loadStream(stream);
        require(fileOf(*map) == *file, "a map of every kind reads back to its file");
    }

    // Room for four bytes per cell, touched with ones before timing.
    Bytes peerOut(size * 4 + 16, 1);
    const auto memcpyCells = [&] {
        std::memcpy(peerOut.data(), cells.data(), cells.size());
        keep(peerOut.data());
    };
    // Rewinding on every call keeps the sink from filling over many calls; the map is captured by
    // reference and outlives every row.
    const auto write = [&](const CompositeMap& map) {
        return [&sink, &writer, &map] {
            sink.rewind();
            writer.saveStream(sink, map);
            keep(&sink);
        };
    };
    // Each call builds its stream and its map anew; the map is freed when the call returns.
    const auto read = [&](const Bytes& file) {
        return [&reader, &file] {
            vexa::system::io::MemoryReadStream stream(
                file, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
            const auto map = reader.loadStream(stream);
            keep(map.get());
        };
    };
    // The escape bytes and positions are reset on every call, so each call encodes the whole grid
    // from the start.
    const auto rleEncodeCells = [&] {
        auto capacity = static_cast<std::uint32_t>(peerOut.size());
        unsigned char escape = 0x81;
        unsigned char alternate = 0x7F;
        std::uint32_t inputPosition = 0;
        std::uint32_t outputPosition = 0;
        RLEEncode(cells.data(), static_cast<std::uint32_t>(cells.size()), peerOut.data(), &capacity,
                  escape, alternate, inputPosition, outputPosition);
        keep(peerOut.data());
    };
    // The body of the compressed file: after its size field and the layer metadata.
    const std::size_t codeLength = [&] {
        Bytes code;
        vexa::robot_platforms::objects::CompositeMapRwImplBase::doCompressAppend(
            vexa::robot_platforms::objects::CompositeMapRwImplBase::CompressTypeRle, code,
            cells.data(), cells.size());
        return code.size();
    }();
    // The compressed file's last codeLength bytes, so the raw decode row decodes the same bytes
    // that the reader decodes.
    const Bytes code(compressedFile.end() - static_cast<std::ptrdiff_t>(codeLength),
                     compressedFile.end());
    const auto rleDecodeCells = [&] {
        auto capacity = static_cast<std::uint32_t>(peerOut.size());
        RLEDecode(code.data(), static_cast<std::uint32_t>(code.size()), peerOut.data(), &capacity);
        keep(peerOut.data());
    };

    // The whole-payload entry points of the codec, which size their own output as the map file
    // code does.
    const auto rleBytesEncodeCells = [&] {
        const auto stream = vexa::system::encoding::rle_encode(cells.data(), cells.size());
        keep(stream.data());
    };
    // A new vector on every call, so its allocation is timed, as it is in a map read.
    const auto rleBytesDecodeCells = [&] {
        Bytes bytes;
        vexa::system::encoding::rle_decode(code.data(), code.size(),
                                           vexa::system::encoding::kMaxRleDecodedLength, bytes);
        keep(bytes.data());
    };

    // Sized for the larger file, so both memcpy-of-file rows share one touched buffer.
    Bytes fileCopy(std::max(everyKindFile.size(), quarterFile.size()), 1);
    // The map is captured by reference; everyKind and quarter live until main returns.
    const auto copyOf = [](const CompositeMap& map) {
        return [&map] {
            const auto copy = copyLayers(map);
            keep(copy.get());
        };
    };
    const auto memcpyOf = [&](const Bytes& file) {
        return [&fileCopy, &file] {
            std::memcpy(fileCopy.data(), file.data(), file.size());
            keep(fileCopy.data());
        };
    };

    // A row name such as "write, run-length" appears with several peers, so an --only match keeps
    // all of them; the grid rows count cells for throughput, while the every-kind rows count file
    // bytes.
    const std::vector<Comparison> comparisons = {
        {"write, stored", "memcpy", size, write(stored), memcpyCells},
        {"read, stored", "memcpy", size, read(storedFile), memcpyCells},
        {"write, run-length", "memcpy", size, write(compressed), memcpyCells},
        {"write, run-length", "RLEEncode alone", size, write(compressed), rleEncodeCells},
        {"read, run-length", "memcpy", size, read(compressedFile), memcpyCells},
        {"read, run-length", "RLEDecode alone", size, read(compressedFile), rleDecodeCells},
        {"write, run-length", "rle_encode alone", size, write(compressed), rleBytesEncodeCells},
        {"read, run-length", "rle_decode alone", size, read(compressedFile), rleBytesDecodeCells},
        {"read, every kind, grid most", "memcpy of the file", everyKindFile.size(),
         read(everyKindFile), memcpyOf(everyKindFile)},
        {"read, every kind, 1/4 other", "memcpy of the file", quarterFile.size(), read(quarterFile),
         memcpyOf(quarterFile)},
        {"read, every kind, grid most", "copy of its layers", everyKindFile.size(),
         read(everyKindFile), copyOf(everyKind)},
        {"read, every kind, 1/4 other", "copy of its layers", quarterFile.size(), read(quarterFile),
         copyOf(quarter)},
    };
    // The every-kind shares printed here show how much of each file lies outside the grid.
    std::printf(
        "grid %d x %d (%zu cells), %d interleaved repetitions, samples of at least %.0f ms; "
        "stored file %zu bytes, run-length file %zu bytes, every-kind file %zu bytes (%d entries "
        "a kind, %.1f%% other layers), quarter file %zu bytes (%d entries, %.1f%%)\n\n",
        side, side, size, reps, sampleSeconds * 1000.0, storedFile.size(), compressedFile.size(),
        everyKindFile.size(), entries, otherShare(everyKindFile), quarterFile.size(),
        quarterEntries, otherShare(quarterFile));
    vexa::bench::run_comparisons(std::move(comparisons),
                                 vexa::bench::text_argument(argc, argv, "--only=", ""), reps,
                                 sampleSeconds);
    return 0;
}
