/*
 * Converts between the simulator's in-memory records and the text and byte forms they take on the
 * wire. JSON is written compactly and parsed strictly, except that a bare scalar is allowed as the
 * whole document, and each reply is framed by kFrameSeparator. Byte vectors travel as Base64 of a
 * run-length stream: encode_bytes runs rle_encode and then base64_encode, and decode_bytes undoes
 * the two steps in reverse order. Poses, point lists, line records, laser points, bitmaps and
 * status objects each have a builder, and most have a matching reader that throws
 * std::invalid_argument on a malformed form.
 */
#include "sim/detail/wire_forms.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <json/reader.h>
#include <json/writer.h>

namespace vexa::test::sim::detail {

// Every reply frame ends with this blank-line sequence, which is how the reader of the stream
// knows where one reply ends and the next begins.
const char kFrameSeparator[] = "\r\n\r\n";

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kRleEscape = 0x81;
constexpr std::uint8_t kRleAlternate = 0x7F;
constexpr std::size_t kRleHeaderSize = 9;
// Run-length headers may declare up to 4 GiB; the simulator never needs more than this.
constexpr std::uint32_t kMaxDecodedBytes = 64u * 1024u * 1024u;

// The check on '\0' is needed because strchr also finds the string's terminating NUL, which would
// otherwise give the NUL character the value 64.
int base64_value(char c) {
    const char* at = std::strchr(kBase64Alphabet, c);
    return (c != '\0' && at != nullptr) ? static_cast<int>(at - kBase64Alphabet) : -1;
}

// Writes low byte first: 0x01020304 becomes 04 03 02 01.
void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Reads four bytes, so the caller must make sure all four exist; rle_decode does this with its
// header-size check and lines_from_records with its multiple-of-20 check.
std::uint32_t read_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// memcpy keeps the exact IEEE bit pattern; a numeric cast would convert the value instead of its
// bits.
void append_float(std::vector<std::uint8_t>& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    append_u32(out, bits);
}

float read_float(const std::uint8_t* at) {
    const std::uint32_t bits = read_u32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Rounds half up to two decimals: 1.236 becomes floor(124.1)/100 = 1.24, and -1.236 becomes
// floor(-123.1)/100 = -1.24.
double hundredths(double value) {
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

}  // namespace

std::string compact_json(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Any parse error returns false, and the error text is thrown away; strict mode otherwise rejects
// comments and trailing commas.
bool parse_json(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = false;  // "args" and "result" values may be scalars
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

std::string reply_frame(std::uint32_t requestId, const Json::Value& result) {
    Json::Value reply(Json::objectValue);
    reply["request_id"] = requestId;
    reply["result"] = result;
    return compact_json(reply) + kFrameSeparator;
}

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Each 3-byte group becomes 4 characters, and a short final group is rounded up: 4 bytes take
    // 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                    (left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0) |
                                    (left > 2 ? bytes[i + 2] : 0);
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        // A final group of one byte keeps two characters and adds "==", and a group of two bytes
        // adds one "=".
        text += left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    return text;
}

std::vector<std::uint8_t> base64_decode(const std::string& text) {
    if (text.size() % 4 != 0) {
        throw std::invalid_argument("Base64 text length is not a multiple of 4");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is only recognised in the last group, so an '=' anywhere else fails base64_value
        // and throws. Padded positions count as 0, and one byte of output is dropped for each '='.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            const int value = k >= 4 - padding ? 0 : base64_value(text[i + k]);
            if (value < 0) {
                throw std::invalid_argument("not Base64 text");
            }
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

// Deliberately not the kit's encoder: runs only, the escape byte always as a run token and no
// escape switches, which is a valid stream the kit's decoder must read all the same.
std::vector<std::uint8_t> rle_encode(const std::vector<std::uint8_t>& bytes) {
    // The header is "RLE", the escape byte, the alternate byte and a 4-byte length, which makes 9
    // bytes and matches kRleHeaderSize.
    std::vector<std::uint8_t> out = {'R', 'L', 'E', kRleEscape, kRleAlternate};
    append_u32(out, static_cast<std::uint32_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t value = bytes[i];
        std::size_t run = 1;
        // Runs stop at 255 because the count has to fit in the single byte of the token.
        while (i + run < bytes.size() && bytes[i + run] == value && run < 255) {
            ++run;
        }
        // For example, 5 5 5 5 7 encodes as 81 04 05 followed by a literal 07. Even a single
        // escape byte becomes the token 81 01 81, so the count is never 0 and the decoder never
        // takes it as a switch or a literal escape.
        if (run >= 3 || value == kRleEscape) {
            out.insert(out.end(), {kRleEscape, static_cast<std::uint8_t>(run), value});
        } else {
            out.insert(out.end(), run, value);
        }
        i += run;
    }
    return out;
}

std::vector<std::uint8_t> rle_decode(const std::vector<std::uint8_t>& stream) {
    if (stream.size() < kRleHeaderSize || std::memcmp(stream.data(), "RLE", 3) != 0) {
        throw std::invalid_argument("not a run-length stream");
    }
    std::uint8_t escape = stream[3];
    std::uint8_t alternate = stream[4];
    const std::uint32_t length = read_u32(&stream[5]);
    if (length > kMaxDecodedBytes) {
        throw std::invalid_argument("run-length stream too long");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length);
    // The emitted count is clamped to the declared length, so a stream that claims more than its
    // header allows never grows the output past that length.
    auto emit = [&](std::uint8_t value, std::size_t count) {
        count = std::min<std::size_t>(count, length - bytes.size());
        bytes.insert(bytes.end(), count, value);
    };
    for (std::size_t i = kRleHeaderSize; i < stream.size();) {
        if (stream[i] != escape) {
            emit(stream[i++], 1);
            continue;
        }
        // Every escape needs two more bytes after it, even the two-byte form that writes a literal
        // escape byte.
        if (i + 2 >= stream.size()) {
            throw std::invalid_argument("run-length token cut off");
        }
        const std::uint8_t count = stream[i + 1];
        if (count != 0) {
            emit(stream[i + 2], count);
            i += 3;
        } else if (stream[i + 2] == alternate) {
            std::swap(escape, alternate);
            i += 3;
        } else {
            emit(escape, 1);
            i += 2;
        }
    }
    // A stream that ends early is padded with zero bytes up to the declared length.
    bytes.resize(length, 0);
    return bytes;
}

std::string encode_bytes(const std::vector<std::uint8_t>& bytes) {
    // An empty vector becomes the empty string, without any run-length header, and decode_bytes
    // reads the empty string back as an empty vector.
    return bytes.empty() ? std::string() : base64_encode(rle_encode(bytes));
}

std::vector<std::uint8_t> decode_bytes(const std::string& text) {
    return text.empty() ? std::vector<std::uint8_t>() : rle_decode(base64_decode(text));
}

std::vector<std::uint8_t> bytes_member(const Json::Value& value) {
    if (!value.isString()) {
        throw std::invalid_argument("a byte vector must be a string");
    }
    return decode_bytes(value.asString());
}

Json::Value pose_json(const SimPose& pose) {
    Json::Value value(Json::objectValue);
    value["x"] = pose.x;
    value["y"] = pose.y;
    value["z"] = pose.z;
    value["yaw"] = pose.yaw;
    value["pitch"] = pose.pitch;
    value["roll"] = pose.roll;
    return value;
}

// Members that are missing read as 0, because a null jsoncpp value converts to 0.0.
SimPose pose_from_json(const Json::Value& value) {
    if (!value.isObject()) {
        throw std::invalid_argument("a pose must be an object");
    }
    return SimPose{value["x"].asDouble(),   value["y"].asDouble(),     value["z"].asDouble(),
                   value["yaw"].asDouble(), value["pitch"].asDouble(), value["roll"].asDouble()};
}

Json::Value location_json(double x, double y, double z) {
    Json::Value value(Json::objectValue);
    value["x"] = x;
    value["y"] = y;
    value["z"] = z;
    return value;
}

// Only x and y are kept, each rounded to hundredths; the null value turns into an array on the
// first append, so an empty list stays null.
Json::Value location_list_json(const std::vector<SimPose>& points) {
    Json::Value list;  // null for no points
    for (const SimPose& point : points) {
        Json::Value pair(Json::arrayValue);
        pair.append(hundredths(point.x));
        pair.append(hundredths(point.y));
        list.append(pair);
    }
    return list;
}

// Anything that is not an array, null included, gives no points; entries with more than two
// numbers have the rest ignored.
std::vector<SimPose> location_list_from_json(const Json::Value& value) {
    std::vector<SimPose> points;
    if (!value.isArray()) {
        return points;
    }
    for (const Json::Value& pair : value) {
        if (!pair.isArray() || pair.size() < 2) {
            throw std::invalid_argument("a location must be [x, y]");
        }
        SimPose point;
        point.x = pair[0u].asDouble();
        point.y = pair[1u].asDouble();
        points.push_back(point);
    }
    return points;
}

// Each record is 20 bytes: start x, start y, end x and end y as floats, then the id as an unsigned
// 32-bit value.
std::vector<std::uint8_t> line_records(const std::vector<SimLine>& lines) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(lines.size() * 20);
    for (const SimLine& line : lines) {
        append_float(bytes, line.startX);
        append_float(bytes, line.startY);
        append_float(bytes, line.endX);
        append_float(bytes, line.endY);
        append_u32(bytes, static_cast<std::uint32_t>(line.id));
    }
    return bytes;
}

std::vector<SimLine> lines_from_records(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() % 20 != 0) {
        throw std::invalid_argument("line records are 20 bytes each");
    }
    std::vector<SimLine> lines;
    // The id's bits are read back as signed, so a negative id written by line_records comes back
    // unchanged.
    for (std::size_t at = 0; at < bytes.size(); at += 20) {
        const std::uint8_t* record = &bytes[at];
        lines.push_back(SimLine{read_float(record), read_float(record + 4), read_float(record + 8),
                                read_float(record + 12),
                                static_cast<std::int32_t>(read_u32(record + 16))});
    }
    return lines;
}

// Each point is 12 bytes: x and y as floats, then a fixed four-byte tail that is the same for
// every point.
std::vector<std::uint8_t> laser_point_records(const std::vector<std::array<float, 2>>& points) {
    std::vector<std::uint8_t> bytes;
    for (const auto& point : points) {
        append_float(bytes, point[0]);
        append_float(bytes, point[1]);
        bytes.insert(bytes.end(), {1, 0, 0, 0});
    }
    return bytes;
}

Json::Value bitmap_json(const SimBitmap& bitmap) {
    Json::Value value(Json::objectValue);
    value["real_x"] = bitmap.realX;
    value["real_y"] = bitmap.realY;
    value["dimension_x"] = bitmap.width;
    value["dimension_y"] = bitmap.height;
    value["resolution"] = bitmap.resolution;
    // The cells go through encode_bytes, so a bitmap without cells carries an empty map_data
    // string.
    value["map_data"] = encode_bytes(bitmap.cells);
    value["timestamp"] = bitmap.timestamp;
    return value;
}

// Missing numeric members read as 0, but map_data must be a string, since bytes_member throws for
// anything else.
SimBitmap bitmap_from_json(const Json::Value& value) {
    if (!value.isObject()) {
        throw std::invalid_argument("a map must be an object");
    }
    SimBitmap bitmap;
    bitmap.realX = value["real_x"].asFloat();
    bitmap.realY = value["real_y"].asFloat();
    bitmap.width = value["dimension_x"].asInt();
    bitmap.height = value["dimension_y"].asInt();
    bitmap.resolution = value["resolution"].asFloat();
    bitmap.cells = bytes_member(value["map_data"]);
    bitmap.timestamp = value["timestamp"].asUInt();
    return bitmap;
}

Json::Value status_json(const std::string& codestr, unsigned code) {
    Json::Value value(Json::objectValue);
    value["code"] = code;
    value["codestr"] = codestr;
    return value;
}

}  // namespace vexa::test::sim::detail
