// Composite map files with one 4000 x 4000 grid layer: writing and reading them, stored and
// run-length compressed, against memcpy of the same cells and against the run-length codec alone
// on the same cells (both its raw calls into a ready buffer and its whole-payload functions),
// interleaved in one run (see run_comparisons for the table).
//
//   composite_map_bench [--side=CELLS] [--reps=N] [--sample-ms=MS]
//
// Writes go to a stream over a buffer allocated and touched before timing; reads build a new map
// (and free it) every call, as a caller loading a file would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

using Bytes = std::vector<std::uint8_t>;
using vexa::bench::argument;
using vexa::bench::Comparison;
using vexa::bench::keep;
using vexa::robot_platforms::objects::CompositeMap;
using vexa::robot_platforms::objects::CompositeMapReader;
using vexa::robot_platforms::objects::CompositeMapWriter;
using vexa::robot_platforms::objects::GridMapLayer;

// A write-only stream over a fixed buffer that starts again at its beginning on rewind().
class BufferSinkStream : public vexa::system::io::IStream {
public:
    explicit BufferSinkStream(std::size_t capacity) : bytes_(capacity, 1) {}

    bool isOpen() override { return true; }
    bool canRead() override { return false; }
    bool canWrite() override { return true; }
    bool canSeek() override { return false; }
    void close() override {}
    bool endOfStream() override { return true; }
    int read(void*, size_t) override { return -1; }
    int write(const void* buffer, size_t length) override {
        if (length > bytes_.size() - size_) {
            return -1;
        }
        std::memcpy(bytes_.data() + size_, buffer, length);
        size_ += length;
        return static_cast<int>(length);
    }
    uint64_t tell() override { return size_; }
    void seek(vexa::system::io::SeekType, int) override {}

    void rewind() { size_ = 0; }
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

CompositeMap gridMap(const Bytes& cells, int side, bool compressed) {
    auto grid = boost::make_shared<GridMapLayer>();
    grid->setName("explore");
    grid->setUsage("explore");
    grid->setType(GridMapLayer::Type);
    grid->setOrigin(vexa::core::Location(-100, -100, 0));
    grid->setDimension(Eigen::Vector2i(side, side));
    grid->setResolution(Eigen::Vector2f(0.05f, 0.05f));
    if (compressed) {
        grid->metadata().set("compression", "rle");
    }
    grid->mapData() = cells;
    CompositeMap map;
    map.maps().push_back(grid);
    return map;
}

}  // namespace

int main(int argc, char** argv) {
    const auto side = static_cast<int>(argument(argc, argv, "--side=", 4000));
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 21));
    const double sampleSeconds =
        static_cast<double>(argument(argc, argv, "--sample-ms=", 5)) / 1000.0;
    if (side < 1 || side > 8000 || reps < 1) {
        std::fprintf(stderr, "usage: %s [--side=CELLS (1..8000)] [--reps=N] [--sample-ms=MS]\n",
                     argv[0]);
        return 2;
    }
    const std::size_t size = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    const Bytes cells = vexa::bench::map_like_bytes(size);
    const CompositeMap stored = gridMap(cells, side, false);
    const CompositeMap compressed = gridMap(cells, side, true);

    CompositeMapWriter writer;
    CompositeMapReader reader;
    BufferSinkStream sink(size * 4 + 4096);
    writer.saveStream(sink, stored);
    const Bytes storedFile = sink.written();
    sink.rewind();
    writer.saveStream(sink, compressed);
    const Bytes compressedFile = sink.written();

    // The files must read back to the cells before their speed means anything.
    for (const Bytes* file : {&storedFile, &compressedFile}) {
        vexa::system::io::MemoryReadStream stream(
            *file, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
        const auto map = reader.loadStream(stream);
        require(map->maps().size() == 1 &&
                    static_cast<const GridMapLayer&>(*map->maps()[0]).mapData() == cells,
                "a written map reads back to its cells");
    }

    Bytes peerOut(size * 4 + 16, 1);
    const auto memcpyCells = [&] {
        std::memcpy(peerOut.data(), cells.data(), cells.size());
        keep(peerOut.data());
    };
    const auto write = [&](const CompositeMap& map) {
        return [&sink, &writer, &map] {
            sink.rewind();
            writer.saveStream(sink, map);
            keep(&sink);
        };
    };
    const auto read = [&](const Bytes& file) {
        return [&reader, &file] {
            vexa::system::io::MemoryReadStream stream(
                file, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
            const auto map = reader.loadStream(stream);
            keep(map.get());
        };
    };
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
    const auto rleBytesDecodeCells = [&] {
        Bytes bytes;
        vexa::system::encoding::rle_decode(code.data(), code.size(),
                                           vexa::system::encoding::kMaxRleDecodedLength, bytes);
        keep(bytes.data());
    };

    const std::vector<Comparison> comparisons = {
        {"write, stored", "memcpy", size, write(stored), memcpyCells},
        {"read, stored", "memcpy", size, read(storedFile), memcpyCells},
        {"write, run-length", "memcpy", size, write(compressed), memcpyCells},
        {"write, run-length", "RLEEncode alone", size, write(compressed), rleEncodeCells},
        {"read, run-length", "memcpy", size, read(compressedFile), memcpyCells},
        {"read, run-length", "RLEDecode alone", size, read(compressedFile), rleDecodeCells},
        {"write, run-length", "rle_encode alone", size, write(compressed), rleBytesEncodeCells},
        {"read, run-length", "rle_decode alone", size, read(compressedFile), rleBytesDecodeCells},
    };
    std::printf(
        "grid %d x %d (%zu cells), %d interleaved repetitions, samples of at least %.0f ms; "
        "stored file %zu bytes, run-length file %zu bytes\n\n",
        side, side, size, reps, sampleSeconds * 1000.0, storedFile.size(), compressedFile.size());
    vexa::bench::run_comparisons(std::move(comparisons),
                                 vexa::bench::text_argument(argc, argv, "--only=", ""), reps,
                                 sampleSeconds);
    return 0;
}
