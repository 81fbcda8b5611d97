// Points of a depth frame flattened into a laser-like scan. Lists of them travel as raw packed
// records, so both layouts are fixed: 16 and 8 bytes of IEEE floats without padding.
#pragma once

namespace vexa::message::depth_camera {

struct FlattenDepthCameraScanPoint {
    // Horizontal distance to the nearest return in this direction; below 0.0001 means none.
    float distance = 0.0f;
    float angle = 0.0f;          // bearing, radians, positive to the left
    float height = 0.0f;         // height of the return above the floor, 0 when unknown
    float blindDistance = 0.0f;  // nearer than this nothing at that height is seen, 0 when unknown
};

// The first two fields of FlattenDepthCameraScanPoint, as older controllers take them.
struct LegacyFlattenDepthCameraScanPoint {
    float distance = 0.0f;
    float angle = 0.0f;
};

static_assert(sizeof(FlattenDepthCameraScanPoint) == 16, "packed 16-byte record");
static_assert(sizeof(LegacyFlattenDepthCameraScanPoint) == 8, "packed 8-byte record");

}  // namespace vexa::message::depth_camera
