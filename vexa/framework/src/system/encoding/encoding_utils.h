// Codes a whole string or byte vector in one call of a streaming coder: the coder is reset, the
// output sized by its estimate and cut to what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/encoding/i_encoder.h"

namespace vexa::system::encoding {

// False when the coder refuses, leaves input unconsumed or writes beyond its estimate; `dst` then
// keeps the estimated size and what the coder wrote into it.
bool encode(const std::string& src, IEncoder& coder, std::string& dst);
bool encode(const std::vector<uint8_t>& src, IEncoder& coder, std::vector<uint8_t>& dst);
// The result whatever the outcome.
std::string encode(const std::string& src, IEncoder& coder);
std::vector<uint8_t> encode(const std::vector<uint8_t>& src, IEncoder& coder);

}  // namespace vexa::system::encoding
