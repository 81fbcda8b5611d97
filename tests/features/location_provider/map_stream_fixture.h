// Helpers for the map stream-form tests: the bytes a map writes, and reading a map (or every
// truncation of a form) back from bytes.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "system/io/iserializable.h"
#include "system/io/memory_read_stream.h"
#include "system/io/memory_write_stream.h"

namespace vexa::features::location_provider {

using Bytes = std::vector<std::uint8_t>;

inline Bytes written_bytes(const system::io::ISerializable& map, bool expectedResult = true) {
    system::io::MemoryWriteStream out;
    const bool ok = map.writeToStream(out);
    EXPECT_EQ(ok, expectedResult);
    return Bytes(out.buffer(), out.buffer() + out.size());
}

inline bool read_bytes(system::io::ISerializable& map, const Bytes& bytes) {
    system::io::MemoryReadStream in{Bytes(bytes)};
    return map.readFromStream(in);
}

// Every proper prefix of a valid form must read as false, never throw or crash. MapHandle is
// default-constructed for each attempt, so the reader also installs its own implementation.
template <typename MapHandle>
void expect_every_truncation_fails(const Bytes& form) {
    for (std::size_t length = 0; length < form.size(); ++length) {
        MapHandle map;
        EXPECT_FALSE(read_bytes(map, Bytes(form.begin(), form.begin() + length)))
            << "prefix of " << length << " of " << form.size() << " bytes";
    }
}

}  // namespace vexa::features::location_provider
