// The diagnosis record writer writing records to a file and to loop files, against the floor of
// the same bytes written with the C library (each record's 5-byte header and body by fwrite), in
// the same process, repetitions alternated. It prints the time per record of each, their ratio
// (writer time / floor time, so below 1.2 or so the writer adds little) and how much the peak
// resident memory grew while the records were written, beyond the body itself. Built against
// two versions of the kit and run alternately, it compares them by the ratio.
//
//   record_writer_bench --size=BYTES [--target=file|loop] [--reps=N] [--folder=PATH]
//
// --size is each record's value (default 4096), --target where the writer writes (default file),
// --folder where the files go (default /tmp).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "bench_support.h"
#include "support/peak_memory.h"
#include "system/diagnosis/message_write_stream.h"
#include "system/diagnosis/serializer.h"
#include "system/io/file_stream.h"
#include "system/io/memory_write_stream.h"
#include "system/io/segmented_loop_files_write_stream.h"

namespace {

namespace diagnosis = vexa::system::diagnosis;
namespace io = vexa::system::io;
namespace fs = boost::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using vexa::bench::argument;
    const std::size_t size = argument(argc, argv, "--size=", 4096);
    const std::string target = vexa::bench::text_argument(argc, argv, "--target=", "file");
    const auto reps = static_cast<int>(argument(argc, argv, "--reps=", 9));
    const std::string folder =
        std::string(vexa::bench::text_argument(argc, argv, "--folder=", "/tmp")) +
        "/record_writer_bench_" + std::to_string(::getpid());
    if (size == 0 || size > (256u << 20) || reps < 1 || (target != "file" && target != "loop")) {
        std::fprintf(stderr,
                     "usage: %s --size=BYTES (1..256 MiB) [--target=file|loop] [--reps=N] "
                     "[--folder=PATH]\n",
                     argv[0]);
        return 2;
    }
    // About 32 MiB of records a repetition, 64 records at least.
    const std::size_t records = std::clamp<std::size_t>((32u << 20) / size, 64, 200000);
    fs::create_directories(folder);

    io::MemoryWriteStream body(size + 64);
    diagnosis::serialization::Serializer<std::uint64_t>::write(body, 0x1234);
    diagnosis::serialization::Serializer<Bytes>::write(body, vexa::bench::random_bytes(size));

    const std::string file = folder + "/records";
    const io::SegmentedLoopFilesStreamBase::Options loop{
        true, folder + "/loop", "records", std::uint64_t(1) << 40, 100000, 64 << 20};
    const auto writeRecords = [&] {
        fs::remove_all(loop.path);
        fs::create_directories(loop.path);
        boost::shared_ptr<io::IStream> stream;
        boost::shared_ptr<io::SegmentedLoopFilesWriteStream> loopFiles;
        boost::shared_ptr<io::FileStream> fileStream;
        if (target == "loop") {
            loopFiles = boost::make_shared<io::SegmentedLoopFilesWriteStream>(loop);
            loopFiles->open();
            stream = loopFiles;
        } else {
            fileStream = boost::make_shared<io::FileStream>();
            fileStream->open(file, io::OpenFileModeWrite);
            stream = fileStream;
        }
        diagnosis::MessageWriteStream writer(stream);
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < records; ++i) {
            if (!writer.writeMessage("bench/records", typeid(Bytes), body,
                                     diagnosis::MessageWriteFlagNone)) {
                std::fprintf(stderr, "a record was refused\n");
                std::exit(1);
            }
            if (loopFiles) {
                loopFiles->markSplit();
            }
        }
        if (loopFiles) {
            loopFiles->flush();
        } else {
            fileStream->flush();
        }
        return seconds_since(start);
    };
    const auto writeFloor = [&] {
        FILE* out = std::fopen(file.c_str(), "wb");
        const Clock::time_point start = Clock::now();
        std::uint8_t header[5] = {0, 0, 0, 0, 1};
        const auto length = static_cast<std::uint32_t>(body.size());
        std::memcpy(header, &length, 4);
        for (std::size_t i = 0; i < records; ++i) {
            std::fwrite(header, 1, sizeof(header), out);
            std::fwrite(body.buffer(), 1, body.size(), out);
        }
        std::fflush(out);
        const double seconds = seconds_since(start);
        std::fclose(out);
        return seconds;
    };

    std::vector<double> writerNs;
    std::vector<double> floorNs;
    std::vector<double> ratios;
    // From here on the peak grows only by what the writer and the floor take.
    vexa::test::reset_peak_memory();
    const std::size_t before = vexa::test::resident_memory_bytes();
    writeRecords();
    for (int rep = 0; rep < reps; ++rep) {
        const double floor = writeFloor();
        const double writer = writeRecords();
        floorNs.push_back(floor * 1e9 / static_cast<double>(records));
        writerNs.push_back(writer * 1e9 / static_cast<double>(records));
        ratios.push_back(writer / floor);
    }
    fs::remove_all(folder);
    std::printf(
        "record writer, %s, %zu B records: %.1f ns/record, floor %.1f ns/record, ratio %.3f "
        "(quartiles %.3f-%.3f), peak memory +%.2f MiB\n",
        target.c_str(), size, vexa::bench::quantile(writerNs, 0.5),
        vexa::bench::quantile(floorNs, 0.5), vexa::bench::quantile(ratios, 0.5),
        vexa::bench::quantile(ratios, 0.25), vexa::bench::quantile(ratios, 0.75),
        static_cast<double>(vexa::test::peak_memory_bytes() - before) / (1 << 20));
    return 0;
}
