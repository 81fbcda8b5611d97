// Arguments and replies of the controller's snapshot service, for its clients.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::system::util::diagnosis_message {

struct UpdateSnapshotResponse {
    int32_t snapshotId = 0;
};

struct GetSnapshotSizeRequest {
    int32_t snapshotId = 0;
};

struct GetSnapshotSizeResponse {
    uint64_t size = 0;
};

struct ReadSnapshotRequest {
    int32_t snapshotId = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct ReadSnapshotResponse {
    uint64_t read = 0;
    std::vector<uint8_t> data;
};

struct ReleaseSnapshotRequest {
    int32_t snapshotId = 0;
};

}  // namespace vexa::system::util::diagnosis_message
