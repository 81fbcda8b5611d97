// payload_dump: decodes a byte vector in its JSON text form (Base64 of a run-length stream),
// given as the only argument, and prints it as a hexadecimal dump with a character column.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <json/value.h>

#include "system/serialization/json_bytes_serializer.h"

namespace {

constexpr std::size_t kBytesPerRow = 16;

void print_splitter() {
    for (int i = 0; i < 77; ++i) {
        std::putchar('-');
    }
    std::putchar('\n');
}

void print_row(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    const std::size_t n = std::min(kBytesPerRow, bytes.size() - offset);
    std::printf("%08zx |", offset);
    for (std::size_t column = 0; column < kBytesPerRow; ++column) {
        if (column < n) {
            std::printf(" %02x", bytes[offset + column]);
        } else {
            std::fputs("   ", stdout);
        }
    }
    std::fputs(" | ", stdout);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = bytes[offset + i];
        std::putchar(byte >= 0x21 && byte <= 0x7E ? byte : '.');
    }
    std::putchar('\n');
}

}  // namespace

int main(int argc, char** argv) {
    // A program started through exec with an empty argument list has no name to show.
    const char* const name = argc > 0 ? argv[0] : "payload_dump";
    if (argc != 2) {
        std::printf("Usage: %s <Base64Content>\n", name);
        return 1;
    }
    // Neither is Base64 text: asked for help, the tool shows its usage rather than a dump.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::printf("Usage: %s <Base64Content>\n", name);
        return 0;
    }

    std::vector<std::uint8_t> bytes;
    try {
        bytes =
            vexa::system::serialization::json::Serializer<std::vector<std::uint8_t>>::deserialize(
                Json::Value(argv[1]));
    } catch (const std::exception& e) {
        // Decoding comes first, so a rejected payload leaves standard output empty.
        std::fprintf(stderr, "payload_dump: invalid payload: %s\n", e.what());
        return 2;
    }

    std::printf("Total: %d bytes\n", static_cast<int>(bytes.size()));
    print_splitter();
    std::fputs(" Offset  |", stdout);
    for (std::size_t column = 0; column < kBytesPerRow; ++column) {
        std::printf(" %02zx", column);
    }
    std::fputs(" | Data\n", stdout);
    print_splitter();
    for (std::size_t offset = 0; offset < bytes.size(); offset += kBytesPerRow) {
        print_row(bytes, offset);
    }
    return 0;
}
