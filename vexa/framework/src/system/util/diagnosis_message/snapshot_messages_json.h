// JSON forms of the snapshot messages. Sizes and offsets travel as JSON unsigned integers of
// their low 32 bits; "data" is a byte vector in its Base64-of-run-length text.
#pragma once

#include "system/serialization/json_serializer.h"
#include "system/util/diagnosis_message/snapshot_messages.h"

namespace vexa::system::serialization::json {

VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::UpdateSnapshotResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::GetSnapshotSizeRequest);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::GetSnapshotSizeResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadSnapshotRequest);
// Reading without "data" throws std::invalid_argument "value".
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReadSnapshotResponse);
VEXA_DECLARE_JSON_SERIALIZER(vexa::system::util::diagnosis_message::ReleaseSnapshotRequest);

}  // namespace vexa::system::serialization::json
