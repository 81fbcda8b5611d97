// Arguments and replies of the controller's stash service, for its clients.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::system::util::diagnosis_message {

struct CreateStashResponse {
    uint32_t id = 0;
};

struct GetStashSizeResponse {
    uint32_t id = 0;
    uint64_t size = 0;
};

struct ReadStashRequest {
    uint32_t id = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct ReadStashResponse {
    uint32_t id = 0;
    uint64_t read = 0;
    std::vector<uint8_t> data;
};

}  // namespace vexa::system::util::diagnosis_message
