// The simulator's own byte-vector and record forms: reference vectors, and agreement with the
// kit's readers and writers in both directions (a disagreement is a fault in one of the two).
#include "sim/detail/wire_forms.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/line.h"
#include "core/line_json.h"
#include "system/serialization/json_bytes_serializer.h"

namespace vexa::test::sim::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the stream header: the letters RLE, two fixed bytes, then the decoded length as four
// bytes, lowest first, so 300 gives 0x2C 0x01 0x00 0x00.
Bytes header(std::uint32_t length) {
    return {'R',
            'L',
            'E',
            0x81,
            0x7F,
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 24)};
}

// The header length is passed separately from the tokens, so a test can make the two disagree.
Bytes stream(std::uint32_t length, const Bytes& tokens) {
    Bytes bytes = header(length);
    for (const std::uint8_t token : tokens) {
        bytes.push_back(token);
    }
    return bytes;
}

Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST(SimWireFormsTest, Base64ReferenceVectors) {
    const std::pair<const char*, const char*> rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(base64_encode(text_bytes(row.first)), row.second);
        EXPECT_EQ(base64_decode(row.second), text_bytes(row.first));
    }
    // 0xFB 0xFF needs the two last alphabet letters, + and /, which checks that the standard
    // alphabet is used.
    EXPECT_EQ(base64_encode({0xFB, 0xFF}), "+/8=");
}

TEST(SimWireFormsTest, Base64ReaderRefusesWhatAConformingWriterNeverWrites) {
    // Refused in turn: missing padding, no padding, excess padding, data after padding, the - and
    // _ letters, and a trailing newline.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm-v", "Zm_v", "Zm9v\n"}) {
        EXPECT_THROW(base64_decode(text), std::invalid_argument) << text;
    }
}

TEST(SimWireFormsTest, RunLengthReaderFollowsEveryTokenForm) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes decoded;
    };
    // In these cases 0x81, a count and a byte make a run, and 0x81 0x00 0x7F switches the escape
    // to 0x7F; the header length, not the tokens, fixes the output size.
    const Case cases[] = {
        {"empty", stream(0, {}), {}},
        {"literals", stream(2, {0x61, 0x62}), {0x61, 0x62}},
        {"run", stream(3, {0x81, 0x03, 0x61}), {0x61, 0x61, 0x61}},
        {"switch, then the old escape is a literal", stream(1, {0x81, 0x00, 0x7F, 0x81}), {0x81}},
        {"run under the switched escape",
         stream(4, {0x81, 0x00, 0x7F, 0x7F, 0x04, 0x81}),
         {0x81, 0x81, 0x81, 0x81}},
        {"escape zero non-alternate is a literal escape",
         stream(2, {0x81, 0x00, 0x41}),
         {0x81, 0x41}},
        {"tokens short of the length leave zeros", stream(3, {0x61}), {0x61, 0x00, 0x00}},
        {"tokens beyond the length are dropped", stream(2, {0x81, 0x05, 0x61}), {0x61, 0x61}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rle_decode(c.stream), c.decoded) << c.what;
    }
    // Errors: a stream shorter than the header, a run token cut before its byte, and a wrong first
    // letter.
    EXPECT_THROW(rle_decode(Bytes{'R', 'L', 'E'}), std::invalid_argument);
    EXPECT_THROW(rle_decode(stream(1, {0x81, 0x03})), std::invalid_argument);  // cut token
    Bytes notRle = stream(0, {});
    notRle[0] = 'X';
    EXPECT_THROW(rle_decode(notRle), std::invalid_argument);
}

TEST(SimWireFormsTest, RunLengthWriterUsesRunsAndNeverSwitches) {
    // Two equal bytes stay literal and three become a run; a lone 0x81 must be written as a run of
    // one; 256 bytes become a run of 255 (0xFF) plus one literal.
    EXPECT_EQ(rle_encode({0x61, 0x61, 0x61}), stream(3, {0x81, 0x03, 0x61}));
    EXPECT_EQ(rle_encode({0x61, 0x61}), stream(2, {0x61, 0x61}));
    EXPECT_EQ(rle_encode({0x81}), stream(1, {0x81, 0x01, 0x81}));
    EXPECT_EQ(rle_encode(Bytes(256, 0x61)), stream(256, {0x81, 0xFF, 0x61, 0x61}));
}

// Gives 1000 bytes with 0x81 at each index divisible by 7, 0x7F at the other multiples of 5, and
// i/40 elsewhere, so runs of one value are broken by those bytes.
Bytes mixed_bytes() {
    Bytes bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 0x81 : i % 5 == 0 ? 0x7F : i / 40));
    }
    return bytes;
}

TEST(SimWireFormsTest, ByteVectorsAgreeWithTheKitInBothDirections) {
    using KitBytes = system::serialization::json::Serializer<std::vector<std::uint8_t>>;
    // Each sample is checked both ways, the simulator's string read by the kit and the kit's
    // string read by the simulator; 300 bytes of 0x7F need more than one run.
    for (const Bytes& bytes : {Bytes(), Bytes{0x81}, Bytes(300, 0x7F), mixed_bytes()}) {
        EXPECT_EQ(KitBytes::deserialize(Json::Value(encode_bytes(bytes))), bytes);
        EXPECT_EQ(decode_bytes(KitBytes::serialize(bytes).asString()), bytes);
    }
    EXPECT_EQ(encode_bytes({}), "");
    // bytes_member refuses a null or a number in place of a string.
    EXPECT_THROW(bytes_member(Json::Value()), std::invalid_argument);
    EXPECT_THROW(bytes_member(Json::Value(3)), std::invalid_argument);
}

TEST(SimWireFormsTest, LineRecordsAgreeWithTheKitsLineList) {
    using KitLines = system::serialization::json::Serializer<std::vector<core::Line>>;
    const std::vector<SimLine> lines = {{0.5f, -1.25f, 3.0f, 4.0f, 7},
                                        {-0.1f, 0.2f, 1e6f, 0.0f, -1}};
    const std::vector<std::uint8_t> records = line_records(lines);
    // Two records of 20 bytes each; bytes 16 to 19 of the first hold its id 7 as a little-endian
    // 32-bit integer, after 16 bytes of coordinates.
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(Bytes(records.begin() + 16, records.begin() + 20), (Bytes{7, 0, 0, 0}));

    Json::Value wire(Json::objectValue);
    wire["lines"] = encode_bytes(records);
    const std::vector<core::Line> kit = KitLines::deserialize(wire);
    ASSERT_EQ(kit.size(), 2u);
    EXPECT_EQ(kit[1].startP().x(), -0.1f);
    EXPECT_EQ(kit[1].endP().x(), 1e6f);
    EXPECT_EQ(kit[1].id(), -1);

    const Json::Value written = KitLines::serialize(kit);  // a bare byte-vector string
    EXPECT_EQ(lines_from_records(decode_bytes(written.asString())), lines);
    // 19 bytes are not a whole number of 20-byte records, so reading them throws.
    EXPECT_THROW(lines_from_records(Bytes(19)), std::invalid_argument);
}

TEST(SimWireFormsTest, LocationListRoundsToHundredthsAndEmptyIsNull) {
    SimPose a;
    a.x = 1.234;
    a.y = 2.5678;
    a.z = 9.0;
    SimPose b;
    b.x = -1.237;
    b.y = -0.125;
    Json::Value expected;
    // Only x and y are written, each rounded to two decimals: 2.5678 gives 2.57, -1.237 gives
    // -1.24, and z is dropped.
    ASSERT_TRUE(parse_json("[[1.23,2.57],[-1.24,-0.12]]", expected));
    EXPECT_EQ(location_list_json({a, b}), expected);
    // An empty list writes null, and null reads back as an empty list.
    EXPECT_TRUE(location_list_json({}).isNull());
    EXPECT_TRUE(location_list_from_json(Json::Value()).empty());
}

TEST(SimWireFormsTest, BitmapFormRoundTrips) {
    SimBitmap bitmap;
    bitmap.realX = -1.5f;
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.cells = {0, 0, 100, 100, 100, 255};
    // 4000000000 is above the largest signed 32-bit value, so the round trip checks that the
    // timestamp stays unsigned.
    bitmap.timestamp = 4000000000u;
    const Json::Value form = bitmap_json(bitmap);
    EXPECT_TRUE(form["map_data"].isString());
    EXPECT_EQ(form["dimension_x"].asInt(), 3);
    EXPECT_EQ(bitmap_from_json(form), bitmap);
    Json::Value noCells = form;
    noCells.removeMember("map_data");
    EXPECT_THROW(bitmap_from_json(noCells), std::invalid_argument);
}

TEST(SimWireFormsTest, ReplyFrameIsCompactJsonAndTheSeparator) {
    Json::Value result(Json::objectValue);
    result["text"] = "\xc3\xa9\"";
    result["code"] = 0;
    // 4294967295 is the largest 32-bit request id; members come out in key order, UTF-8 bytes stay
    // unescaped, and the frame ends with \r\n\r\n.
    EXPECT_EQ(
        reply_frame(4294967295u, result),
        "{\"request_id\":4294967295,\"result\":{\"code\":0,\"text\":\"\xc3\xa9\\\"\"}}\r\n\r\n");
}

}  // namespace
}  // namespace vexa::test::sim::detail
