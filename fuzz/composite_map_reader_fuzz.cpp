// Feeds arbitrary bytes to the composite map file reader. Whatever it reads must be written and
// read again to the same bytes: a written map is a fixed point of reading and writing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "fuzz_support.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"
#include "vexa/robot_platforms/objects/composite_map_reader.h"
#include "vexa/robot_platforms/objects/composite_map_writer.h"

namespace {

using vexa::robot_platforms::objects::CompositeMap;
using vexa::robot_platforms::objects::CompositeMapReader;
using vexa::robot_platforms::objects::CompositeMapWriter;

boost::shared_ptr<CompositeMap> read_map(const std::uint8_t* data, std::size_t size) {
    vexa::system::io::MemoryReadStream stream(
        data, size, vexa::system::io::MemoryReadStream::MemoryReadStreamFlagReference);
    try {
        return CompositeMapReader().loadStream(stream);
    } catch (const std::exception&) {
        // Refusing damaged input is the reader's job; crashing or hanging is not.
        return boost::shared_ptr<CompositeMap>();
    }
}

// False when the map cannot be written (a section of an unsupported compression whose type names
// a known kind is read as an unknown layer, which that kind's writer refuses).
bool write_map(const CompositeMap& map, std::vector<std::uint8_t>& bytes) {
    vexa::system::io::MemoryWriteStream stream;
    try {
        CompositeMapWriter().saveStream(stream, map);
    } catch (const std::exception&) {
        return false;
    }
    bytes.assign(stream.buffer(), stream.buffer() + stream.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const boost::shared_ptr<CompositeMap> map = read_map(data, size);
    std::vector<std::uint8_t> written;
    if (!map || !write_map(*map, written)) {
        return 0;
    }
    const boost::shared_ptr<CompositeMap> again = read_map(written.data(), written.size());
    VEXA_FUZZ_CHECK(again);
    std::vector<std::uint8_t> rewritten;
    VEXA_FUZZ_CHECK(write_map(*again, rewritten));
    VEXA_FUZZ_CHECK(rewritten == written);
    return 0;
}
