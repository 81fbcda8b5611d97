// JSON forms of the stash messages. Sizes and offsets travel as JSON unsigned integers of their
// low 32 bits; "data" is a byte vector in its Base64-of-run-length text.
#pragma once

#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis_message/stash_messages.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::CreateStashResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::GetStashSizeResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadStashRequest);
// Reading without "data" throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadStashResponse);

}  // namespace vexa::system::serialization::json
