/*
 * Checks the static helpers of CompositeMapRwImplBase for the composite map binary format: how it
 * reports failures, the file header and its XIMB signature, strings prefixed by a 16-bit length,
 * choosing and running RLE compression, and records of fixed-size fields packed one after another.
 * compositeMapMessageOf checks each failure by the message of the CompositeMapException thrown.
 * Multi-byte numbers come out low byte first. A leading sentinel byte in the writing and
 * decompression checks shows that those helpers append to a buffer rather than replace it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vexa/robot_platforms/objects/composite_map_rw_impl_base.h"

// The helpers stay in a namespace of this file's own: test sources are compiled in batches.
namespace vexa::robot_platforms::test::composite_map_format {

using objects::CompositeMapException;
using Base = objects::CompositeMapRwImplBase;
using Bytes = std::vector<std::uint8_t>;

// The message of the CompositeMapException that `action` throws, or "" when it throws none.
template <typename Action>
std::string compositeMapMessageOf(Action&& action) {
    // Only CompositeMapException is caught, so any other exception escapes and fails the check.
    try {
        action();
    } catch (const CompositeMapException& failure) {
        return failure.getMessage();
    }
    return std::string();
}

// The class name is reported as ExceptionBase. what() holds this file's name followed by a "(...):
// ExceptionBase: message" part.
TEST(CompositeMapFormatTest, ExceptionKeepsTheBaseClassNameAndRecordsTheThrowSite) {
    try {
        objects::throwCompositeMapException("ReadMapBodyFailed");
        FAIL() << "nothing thrown";
    } catch (const CompositeMapException& failure) {
        EXPECT_EQ(failure.getClassName(), "ExceptionBase");
        EXPECT_EQ(failure.getMessage(), "ReadMapBodyFailed");
        const std::string text = failure.what();
        EXPECT_NE(text.find("composite_map_format_test.cpp("), std::string::npos) << text;
        EXPECT_NE(text.find("): ExceptionBase: ReadMapBodyFailed"), std::string::npos) << text;
    }
}

TEST(CompositeMapFormatTest, HeaderStartsWithTheSignatureAndZeros) {
    // The 9 set before initXimbFileHeader does not appear anywhere in the 16 packed bytes.
    Base::XimbFileHeader header;
    header.sectionCount = 9;
    Base::initXimbFileHeader(header);
    header.headerSize = 0x1234;
    header.readerVersion = 2;
    Bytes bytes(Base::kXimbFileHeaderSize);
    Base::packXimbFileHeader(header, bytes.data());
    // headerSize 0x1234 packs as 0x34 0x12 after the signature, and readerVersion 2 sits at offset
    // 8.
    EXPECT_EQ(bytes, (Bytes{'X', 'I', 'M', 'B', 0x34, 0x12, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Base::checkXimbSignature(bytes.data()));
    // Changing the last signature byte, 'B' to 'C', is enough to fail the check.
    bytes[3] = 'C';
    EXPECT_FALSE(Base::checkXimbSignature(bytes.data()));
}

TEST(CompositeMapFormatTest, StringsHaveSixteenBitLengths) {
    // The 0xEE sentinel stays in front; "ab" is appended as the length 2, 0 and then its bytes.
    Bytes buffer = {0xEE};
    Base::serializeStrAppToMem(buffer, "ab");
    EXPECT_EQ(buffer, (Bytes{0xEE, 2, 0, 'a', 'b'}));

    buffer.clear();
    // 65535 is the longest length that fits: 2 + 65535 gives 65537 bytes, and one more character
    // throws.
    Base::serializeStrAppToMem(buffer, std::string(65535, 'x'));
    EXPECT_EQ(buffer.size(), 65537u);
    EXPECT_EQ(
        compositeMapMessageOf([&] { Base::serializeStrAppToMem(buffer, std::string(65536, 'x')); }),
        "Utf8StringTooLong");

    // The trailing 7 is not consumed, so the pointer returned is the one after 'b'. An end at +1
    // cuts the length field, and one at +3 leaves one content byte where 2 are announced.
    const Bytes stored = {2, 0, 'a', 'b', 7};
    std::string text;
    EXPECT_EQ(Base::deserializeStrFromMem(text, stored.data(), stored.data() + stored.size()),
              stored.data() + 4);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(compositeMapMessageOf(
                  [&] { Base::deserializeStrFromMem(text, stored.data(), stored.data() + 1); }),
              "ReadUtf8StringLenFailed");
    EXPECT_EQ(compositeMapMessageOf(
                  [&] { Base::deserializeStrFromMem(text, stored.data(), stored.data() + 3); }),
              "ReadUtf8StringContentFailed");
}

TEST(CompositeMapFormatTest, CompressionIsChosenByTheExactText) {
    // The match is exact and case-sensitive. An absent key or an empty value is None, and any
    // other text, including "RLE", is Unsupported.
    const struct {
        const char* value;  // nullptr: no "compression" key
        Base::CompressType type;
    } cases[] = {{nullptr, Base::CompressTypeNone},
                 {"", Base::CompressTypeNone},
                 {"no_compression", Base::CompressTypeNone},
                 {"rle", Base::CompressTypeRle},
                 {"RLE", Base::CompressTypeUnsupported},
                 {"Rle", Base::CompressTypeUnsupported},
                 {"NO_COMPRESSION", Base::CompressTypeUnsupported},
                 {"zip", Base::CompressTypeUnsupported}};
    for (const auto& row : cases) {
        core::Metadata metadata;
        if (row.value != nullptr) {
            metadata.set("compression", row.value);
        }
        EXPECT_EQ(Base::getCompressType(metadata), row.type) << (row.value ? row.value : "(none)");
    }
}

TEST(CompositeMapFormatTest, CompressionAppendsRunLengthCodeThatDecodesBack) {
    // A long run of zeros compresses well, and 0x81 and 0x7F appear among the cells as well.
    Bytes cells(1000, 0);
    cells.insert(cells.end(), {0x81, 0x7F, 1, 2, 3});
    Bytes code = {0xEE};
    Base::doCompressAppend(Base::CompressTypeRle, code, cells.data(), cells.size());
    // 1005 cells, so the length field is ED 03 00 00 (0x3ED, low byte first); a size under 100
    // bytes shows the run was compressed.
    ASSERT_GT(code.size(), 10u);
    EXPECT_LT(code.size(), 100u);
    // "RLE", the escape 0x81 and the alternate 0x7F, then the decoded length.
    EXPECT_EQ(Bytes(code.begin() + 1, code.begin() + 10),
              (Bytes{'R', 'L', 'E', 0x81, 0x7F, 0xED, 0x03, 0, 0}));

    // Decoding appends after the 0xDD sentinel, and a second decode into a cleared buffer gives
    // the same cells.
    Bytes decoded = {0xDD};
    Base::doDecompressAppend(Base::CompressTypeRle, decoded, code.data() + 1, code.size() - 1);
    EXPECT_EQ(Bytes(decoded.begin() + 1, decoded.end()), cells);
    decoded.clear();
    Base::doDecompressAppend(Base::CompressTypeRle, decoded, code.data() + 1, code.size() - 1);
    EXPECT_EQ(decoded, cells);

    // Compressing with Unsupported throws, and None counts as not supported when decompressing.
    EXPECT_EQ(compositeMapMessageOf([&] {
                  Base::doCompressAppend(Base::CompressTypeUnsupported, code, cells.data(), 1);
              }),
              "CompressTypeNotSupported");
    EXPECT_EQ(compositeMapMessageOf([&] {
                  Base::doDecompressAppend(Base::CompressTypeNone, decoded, code.data(), 1);
              }),
              "DecompressTypeNotSupported");
    // Wrong magic ("RLX" for "RLE") makes the decode fail with the same message as the oversized
    // header below.
    const Bytes notCode = {'R', 'L', 'X', 0x81, 0x7F, 1, 0, 0, 0};
    EXPECT_EQ(compositeMapMessageOf([&] {
                  Base::doDecompressAppend(Base::CompressTypeRle, decoded, notCode.data(),
                                           notCode.size());
              }),
              "failed to RLEDecode()");
    // A header that announces 4 GiB is refused instead of being allocated.
    const Bytes huge = {'R', 'L', 'E', 0x81, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(compositeMapMessageOf([&] {
                  Base::doDecompressAppend(Base::CompressTypeRle, decoded, huge.data(),
                                           huge.size());
              }),
              "failed to RLEDecode()");
}

TEST(CompositeMapFormatTest, PackedRecordsNameTheFieldTheBytesEndIn) {
    // fields passes the members in order, once for appending and once for reading. messages holds
    // one text per field, naming the field where the bytes ran out.
    struct Pair {
        std::uint32_t id = 0;
        float value = 0;
    };
    const auto fields = [](auto& pair, auto&& field) { return field(pair.id, pair.value); };
    const char* const messages[] = {"IdCut", "ValueCut"};
    Bytes bytes;
    Base::appendPacked(bytes, fields, Pair{7, 1.5f});
    ASSERT_EQ(bytes.size(), 8u);
    Pair read;
    EXPECT_EQ(Base::readPackedFromMem(fields, read, bytes.data(), bytes.data() + 8, messages),
              bytes.data() + 8);
    EXPECT_EQ(read.id, 7u);
    EXPECT_EQ(read.value, 1.5f);
    // Ends at 0 or 3 bytes fall inside the 4-byte id, while ends at 4 or 7 fall inside the value.
    for (std::size_t available : {0, 3}) {
        EXPECT_EQ(compositeMapMessageOf([&] {
                      Base::readPackedFromMem(fields, read, bytes.data(), bytes.data() + available,
                                              messages);
                  }),
                  "IdCut");
    }
    for (std::size_t available : {4, 7}) {
        EXPECT_EQ(compositeMapMessageOf([&] {
                      Base::readPackedFromMem(fields, read, bytes.data(), bytes.data() + available,
                                              messages);
                  }),
                  "ValueCut");
    }
}

}  // namespace vexa::robot_platforms::test::composite_map_format
