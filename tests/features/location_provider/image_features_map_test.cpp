/*
 * Tests the image-features map handle: its stream form, the checks its reader applies, deep
 * copying, clear and casting. As built here, the form is a 32-bit feature type, a 64-bit timestamp
 * and a 32-bit observation count. Then, for each observation, come an id, six doubles for the
 * camera pose and the counted feature bytes. make_observation and make_map build inputs whose
 * written forms and read-back values are compared directly.
 */
#include "features/location_provider/image_features_map.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "features/location_provider/bitmap_map.h"
#include "features/location_provider/map_caster.h"
#include "map_stream_fixture.h"
#include "support/byte_builder.h"

namespace vexa::features::location_provider {
namespace {

using vexa::test::ByteBuilder;

ImageFeaturesObservation make_observation(std::uint32_t id, Bytes features) {
    ImageFeaturesObservation observation;
    observation.database_id() = id;
    // Rotation arguments 0.5, 0.2, 0.1; the stream test shows 0.2 comes back as pitch and 0.1 as
    // roll.
    observation.camera_pose() = core::Pose(core::Location(1, 2, 3), core::Rotation(0.5, 0.2, 0.1));
    observation.features() = std::move(features);
    return observation;
}

ImageFeaturesMap make_map(std::size_t count) {
    ImageFeaturesMap map = ImageFeaturesMap::createMap(0);
    map.setFeatureType(ImageFeaturesMap::FeatureTypeMarker);
    for (std::size_t i = 0; i < count; ++i) {
        // Ids run from 10 upward, and each observation carries the two feature bytes 1 and 2.
        map.addObservations({make_observation(static_cast<std::uint32_t>(i + 10), {1, 2})});
    }
    return map;
}

TEST(ImageFeaturesMapTest, StreamFormWritesRollBeforePitch) {
    // Built directly on an implementation given 99, which becomes the timestamp; createMap(123) in
    // a later test still gives timestamp zero.
    ImageFeaturesMap map(boost::make_shared<detail::ImageFeaturesMapImpl>(99));
    map.setFeatureType(ImageFeaturesMap::FeatureTypeMarker);
    map.addObservations({make_observation(10, {1, 2})});
    // The type word 2 is how FeatureTypeMarker is written. The six doubles are x, y, z, 0.5, then
    // roll 0.1 ahead of pitch 0.2.
    const Bytes form = ByteBuilder()
                           .add(std::uint32_t{2})
                           .add(std::uint64_t{99})
                           .add(std::uint32_t{1})
                           .add(std::uint32_t{10})
                           .add(1.0)
                           .add(2.0)
                           .add(3.0)
                           .add(0.5)
                           .add(0.1)
                           .add(0.2)
                           .counted(Bytes{1, 2})
                           .bytes();
    EXPECT_EQ(written_bytes(map), form);

    ImageFeaturesMap back;
    ASSERT_TRUE(read_bytes(back, form));
    EXPECT_EQ(back.getFeatureType(), ImageFeaturesMap::FeatureTypeMarker);
    EXPECT_EQ(back.getMapTimestamp(), 99u);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], make_observation(10, {1, 2}));
    EXPECT_DOUBLE_EQ(back[0].camera_pose().roll(), 0.1);
    EXPECT_DOUBLE_EQ(back[0].camera_pose().pitch(), 0.2);

    // Each proper prefix must read as false into a fresh handle.
    expect_every_truncation_fails<ImageFeaturesMap>(form);
}

TEST(ImageFeaturesMapTest, FeatureTypeAboveThreeReadsFalseAndLeavesTheMapEmpty) {
    // 3 is the highest type the reader accepts and 4 the first it rejects.
    for (const std::uint32_t type : {3u, 4u}) {
        ImageFeaturesMap map = make_map(2);
        const bool ok = read_bytes(
            map, ByteBuilder().add(type).add(std::uint64_t{5}).add(std::uint32_t{0}).bytes());
        EXPECT_EQ(ok, type == 3) << type;
        // The two observations already in the map are gone in both cases, so the map is emptied
        // whether or not the read succeeds.
        EXPECT_EQ(map.size(), 0u);
    }
}

TEST(ImageFeaturesMapTest, ImpossibleObservationOrByteCountReadsFalse) {
    // A count of 0xFFFFFFFF observations with nothing after it.
    const Bytes manyObservations = ByteBuilder()
                                       .add(std::uint32_t{1})
                                       .add(std::uint64_t{0})
                                       .add(std::uint32_t{0xFFFFFFFF})
                                       .bytes();
    // One full observation whose feature byte count is 0xFFFFFFF0, again with no bytes behind it.
    const Bytes manyBytes = ByteBuilder()
                                .add(std::uint32_t{1})
                                .add(std::uint64_t{0})
                                .add(std::uint32_t{1})
                                .add(std::uint32_t{1})
                                .add(0.0)
                                .add(0.0)
                                .add(0.0)
                                .add(0.0)
                                .add(0.0)
                                .add(0.0)
                                .add(std::uint32_t{0xFFFFFFF0})
                                .bytes();
    for (const Bytes& form : {manyObservations, manyBytes}) {
        ImageFeaturesMap map;
        EXPECT_FALSE(read_bytes(map, form));
    }
}

TEST(ImageFeaturesMapTest, CopyFromLeavesSeparateMapsWithEqualContent) {
    const ImageFeaturesMap source = make_map(3);
    ImageFeaturesMap copy = make_map(5);
    copy.setFeatureType(ImageFeaturesMap::FeatureTypeNone);
    // copyFrom replaces five observations and the None type with the source's three observations
    // and Marker type.
    copy.copyFrom(source);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.getFeatureType(), ImageFeaturesMap::FeatureTypeMarker);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy[i], source[i]);
    }
    // Changing the copy leaves the source's bytes as they were, and the two implementations
    // differ, so copyFrom copies deeply rather than sharing.
    copy[0].features().push_back(9);
    EXPECT_EQ(source[0].features(), (Bytes{1, 2}));
    EXPECT_NE(copy.getImpl(), source.getImpl());
}

TEST(ImageFeaturesMapTest, NewMapHasTimestampZeroAndClearKeepsTheFeatureType) {
    ImageFeaturesMap map = ImageFeaturesMap::createMap(123);
    // The argument to createMap does not become the timestamp.
    EXPECT_EQ(map.getMapTimestamp(), 0u);
    map.setFeatureType(ImageFeaturesMap::FeatureTypeBagOfWords);
    map.resize(2);
    // clear drops the two observations from resize but keeps the feature type.
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.getFeatureType(), ImageFeaturesMap::FeatureTypeBagOfWords);
    EXPECT_EQ(map.getMapType(), MapTypeImageFeatures);
}

TEST(ImageFeaturesMapTest, WritingAnotherTypeOfMapFails) {
    const ImageFeaturesMap none =
        detail::map_caster<ImageFeaturesMap>::cast(BitmapMap::createMap());
    EXPECT_FALSE(none);
    EXPECT_TRUE(written_bytes(none, false).empty());
}

}  // namespace
}  // namespace vexa::features::location_provider
