// Runs payload_dump as a process and checks its standard output, standard error and exit status.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "support/process.h"
#include "system/serialization/json_bytes_serializer.h"

namespace {

using vexa::test::ProcessResult;

ProcessResult run_payload_dump(const std::vector<std::string>& args) {
    return vexa::test::run_process(VEXA_PAYLOAD_DUMP, args);
}

// The serializer's string form is what payload_dump accepts, unlike the plain Base64 of the
// rejected-payload test.
std::string payload_of(const std::vector<std::uint8_t>& bytes) {
    using vexa::system::serialization::json::Serializer;
    return Serializer<std::vector<std::uint8_t>>::serialize(bytes).asString();
}

// 77 dashes plus a newline; every full row must be exactly this wide.
const std::string kSplitter = std::string(77, '-') + "\n";
const std::string kHeader =
    kSplitter + " Offset  | 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f | Data\n" + kSplitter;

// Each missing byte of a short row leaves three spaces, its hex pair and separator, so "hello"
// with 5 bytes takes 11 blank cells to reach 16.
std::string blank_cells(int count) {
    return std::string(3 * count, ' ');
}

struct DumpCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string rows;
};

TEST(PayloadDumpTest, DumpsDecodedBytesRowByRow) {
    std::vector<std::uint8_t> sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen.push_back(static_cast<std::uint8_t>(0x41 + i));
    }
    std::vector<std::uint8_t> seventeen = sixteen;
    seventeen.push_back(0x7E);

    // Rows hold 16 bytes, so a seventeenth starts row 00000010; bytes outside 0x20 to 0x7E show as
    // '.' in the Data column, as 0x7F, 0x00 and 0xFF do here.
    const std::vector<DumpCase> cases = {
        {"empty", {}, ""},
        {"hello",
         {0x68, 0x65, 0x6C, 0x6C, 0x6F},
         "00000000 | 68 65 6c 6c 6f" + blank_cells(11) + " | hello\n"},
        {"sixteen", sixteen,
         "00000000 | 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 | ABCDEFGHIJKLMNOP\n"},
        {"seventeen", seventeen,
         "00000000 | 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 | ABCDEFGHIJKLMNOP\n"
         "00000010 | 7e" +
             blank_cells(15) + " | ~\n"},
        {"printable range",
         {0x20, 0x21, 0x7E, 0x7F, 0x00, 0xFF},
         "00000000 | 20 21 7e 7f 00 ff" + blank_cells(10) + " | .!~...\n"},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty case passes the empty string as the argument, and the program prints only the
        // total and the header.
        const std::string payload = c.bytes.empty() ? std::string() : payload_of(c.bytes);
        const ProcessResult result = run_payload_dump({payload});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out,
                  "Total: " + std::to_string(c.bytes.size()) + " bytes\n" + kHeader + c.rows);
    }
}

TEST(PayloadDumpTest, FullRowsAreAsWideAsTheSplitter) {
    std::vector<std::uint8_t> bytes(40, 0x5A);
    const ProcessResult result = run_payload_dump({payload_of(bytes)});
    // 40 bytes give two full rows, so the first is 77 characters and a newline, which must sit at
    // index 77.
    const std::string firstRow = result.out.substr(result.out.find("00000000"), 78);
    EXPECT_EQ(firstRow.size(), 78u);
    EXPECT_EQ(firstRow.find('\n'), 77u);
}

TEST(PayloadDumpTest, UsageForAWrongArgumentCountAndForHelp) {
    const struct {
        std::vector<std::string> args;
        int status;
    } rows[] = {{{}, 1},         {{"QUJD", ""}, 1}, {{"a", "b"}, 1}, {{"--help", "QUJD"}, 1},
                {{"--help"}, 0}, {{"-h"}, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "no argument" : row.args[0]);
        const ProcessResult result = run_payload_dump(row.args);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, "Usage: payload_dump <Base64Content>\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(PayloadDumpTest, RejectedPayloadReportsOnStandardErrorWithStatusTwo) {
    // "aGVsbG8=" is plain Base64 of "hello": no run-length header.
    const ProcessResult result = run_payload_dump({"aGVsbG8="});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "payload_dump: invalid payload: value\n");
}

}  // namespace
