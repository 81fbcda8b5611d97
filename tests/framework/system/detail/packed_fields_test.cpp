#include "system/detail/packed_fields.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace vexa::system::detail {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Every kind of field a record may hold, behind accessors as the value types have them.
class Sample {
public:
    std::uint8_t tag() const { return tag_; }
    std::uint8_t& tag() { return tag_; }
    bool flag() const { return flag_; }
    bool& flag() { return flag_; }

    std::uint8_t tag_ = 0;
    bool flag_ = false;
    std::int32_t id = 0;
    float ratio = 0;
    double position = 0;
    std::uint64_t stamp = 0;
};

constexpr auto kSampleFields = [](auto& sample, auto&& field) {
    return field(sample.tag(), sample.flag(), PackedPadding<2>(), sample.id, sample.ratio,
                 sample.position, sample.stamp);
};
static_assert(packed_size<Sample>(kSampleFields) == 28, "1 + 1 + 2 + 4 + 4 + 8 + 8 bytes");

Sample sample(std::uint8_t tag, std::int32_t id) {
    Sample s;
    s.tag_ = tag;
    s.flag_ = true;
    s.id = id;
    s.ratio = 1.0f;
    s.position = -2.0;
    s.stamp = 0x0102030405060708ull;
    return s;
}

TEST(PackedFieldsTest, FieldsAreLittleEndianInListOrderWithZeroPadding) {
    const std::vector<Sample> samples = {sample(0xAB, -2), sample(7, 1)};
    const ByteVector bytes = pack_records(kSampleFields, samples);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 28),
              (ByteVector{0xAB, 1,    0,    0,                    // tag, flag, padding
                          0xFE, 0xFF, 0xFF, 0xFF,                 // id -2
                          0,    0,    0x80, 0x3F,                 // 1.0f
                          0,    0,    0,    0,    0, 0, 0, 0xC0,  // -2.0
                          8,    7,    6,    5,    4, 3, 2, 1}));  // stamp
    EXPECT_EQ(bytes[28], 7);

    const std::vector<Sample> read = unpack_records<Sample>(kSampleFields, bytes);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].tag(), 0xAB);
    EXPECT_TRUE(read[0].flag());
    EXPECT_EQ(read[0].id, -2);
    EXPECT_EQ(read[0].ratio, 1.0f);
    EXPECT_EQ(read[0].position, -2.0);
    EXPECT_EQ(read[0].stamp, 0x0102030405060708ull);
    EXPECT_EQ(read[1].id, 1);
}

TEST(PackedFieldsTest, ReadingSkipsPaddingTakesAnyNonZeroFlagAndDropsAPartialRecord) {
    ByteVector bytes = pack_records(kSampleFields, std::vector<Sample>{sample(1, 5)});
    bytes[1] = 0x80;  // a flag byte other than 1
    bytes[2] = 0xFF;  // padding that is not zero
    bytes[3] = 0xFF;
    bytes.resize(bytes.size() + 27);  // one byte short of a second record

    const std::vector<Sample> read = unpack_records<Sample>(kSampleFields, bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].flag());
    EXPECT_EQ(read[0].id, 5);

    const Sample one = unpack_record<Sample>(kSampleFields, bytes.data());
    EXPECT_EQ(one.stamp, 0x0102030405060708ull);
    EXPECT_TRUE(unpack_records<Sample>(kSampleFields, ByteVector(27, 1)).empty());
}

// A record that travels alone (a stream's header) packs to a fixed array with the bytes it has in
// a list, and reads back from it.
TEST(PackedFieldsTest, ALoneRecordPacksToAnArrayOfItsListBytes) {
    const Sample one = sample(0x5A, 300);
    const std::array<std::uint8_t, 28> bytes = pack_record(kSampleFields, one);
    EXPECT_EQ(ByteVector(bytes.begin(), bytes.end()),
              pack_records(kSampleFields, std::vector<Sample>{one}));
    const Sample read = unpack_record<Sample>(kSampleFields, bytes.data());
    EXPECT_EQ(read.tag(), 0x5A);
    EXPECT_EQ(read.id, 300);
    EXPECT_EQ(read.stamp, one.stamp);
}

}  // namespace
}  // namespace vexa::system::detail
