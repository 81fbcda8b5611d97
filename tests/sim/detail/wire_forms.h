// The simulated controller's own writers and readers of the wire forms it answers with. They are
// written from the protocol's tables, not taken from the kit, so that a test against the simulator
// checks the kit's forms against an independent implementation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "sim/robot_state.h"

namespace vexa::test::sim::detail {

// The four bytes that end every frame in both directions.
extern const char kFrameSeparator[];
constexpr std::size_t kFrameSeparatorSize = 4;

// One line of compact JSON: no blanks, members in key order, UTF-8 copied unchanged.
std::string compact_json(const Json::Value& value);
// Strict parse of one JSON document; false when the text is not exactly one value.
bool parse_json(const std::string& text, Json::Value& value);

// {"request_id": id, "result": result} followed by the separator.
std::string reply_frame(std::uint32_t requestId, const Json::Value& result);

// Byte vectors travel as Base64 text of a run-length stream; "" stands for no bytes.
std::string encode_bytes(const std::vector<std::uint8_t>& bytes);
// Throws std::invalid_argument for text that is not Base64 of a run-length stream.
std::vector<std::uint8_t> decode_bytes(const std::string& text);
// Reads a byte-vector member; throws std::invalid_argument when it is not a string.
std::vector<std::uint8_t> bytes_member(const Json::Value& value);

std::string base64_encode(const std::vector<std::uint8_t>& bytes);
// Standard alphabet with padding only; throws std::invalid_argument otherwise.
std::vector<std::uint8_t> base64_decode(const std::string& text);
std::vector<std::uint8_t> rle_encode(const std::vector<std::uint8_t>& bytes);
// Throws std::invalid_argument for a stream without header or with a cut token.
std::vector<std::uint8_t> rle_decode(const std::vector<std::uint8_t>& stream);

Json::Value pose_json(const SimPose& pose);
// Missing members read as 0.
SimPose pose_from_json(const Json::Value& value);
Json::Value location_json(double x, double y, double z = 0.0);
// [[x, y], ...] with both rounded to hundredths, halves up; an empty list is null.
Json::Value location_list_json(const std::vector<SimPose>& points);
// Reads [[x, y], ...]; anything but an array is an empty list.
std::vector<SimPose> location_list_from_json(const Json::Value& value);

// Packed 20-byte line records: four little-endian floats, then the 32-bit id.
std::vector<std::uint8_t> line_records(const std::vector<SimLine>& lines);
// Throws std::invalid_argument when the byte count is not a multiple of 20.
std::vector<SimLine> lines_from_records(const std::vector<std::uint8_t>& bytes);

// Laser points as 12-byte records: distance and angle as little-endian floats, a valid flag and
// three bytes of padding. Every point is valid.
std::vector<std::uint8_t> laser_point_records(const std::vector<std::array<float, 2>>& points);

// The bitmap map object, without the "type" member that the map form adds.
Json::Value bitmap_json(const SimBitmap& bitmap);
SimBitmap bitmap_from_json(const Json::Value& value);

// {"code": 0, "codestr": codestr}, or any other code.
Json::Value status_json(const std::string& codestr, unsigned code = 0);

}  // namespace vexa::test::sim::detail
