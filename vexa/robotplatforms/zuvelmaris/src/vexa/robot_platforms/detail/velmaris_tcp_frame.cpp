/*
 * Builds the text of line-protocol request frames and reads the status word out of a reply's
 * result. Every frame is compact JSON, a newline, then kFrameSeparator. A request can be written
 * whole, or written once without its id as a head and finished per request by appending the id, so
 * the body is serialized only once. status_error_code turns a result whose "code" is 0 and whose
 * "codestr" names a known status word into a platform error code.
 */
#include "vexa/robot_platforms/detail/velmaris_tcp_frame.h"

#include <cassert>
#include <cstring>

#include <json/value.h>
#include <json/writer.h>

#include "vexa/robot_platforms/detail/velmaris_error_table.h"
#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::detail {
namespace {

// The controller reads the compact writer's text byte for byte. The builder is configured so that
// non-ASCII bytes are not escaped, which the older compact writer does on this JsonCpp.
const Json::StreamWriterBuilder& compact_utf8_writer() {
    // Built on first call (function-local statics initialize once, even across threads) and never
    // freed, so the reference returned stays valid for the life of the program.
    static const Json::StreamWriterBuilder* const builder = [] {
        auto* settings = new Json::StreamWriterBuilder();
        (*settings)["indentation"] = "";
        (*settings)["commentStyle"] = "None";
        (*settings)["emitUTF8"] = true;
        return settings;
    }();
    return *builder;
}

}  // namespace

std::string write_request_frame(const Json::Value& request) {
    std::string frame = Json::writeString(compact_utf8_writer(), request);
    frame += '\n';
    frame.append(kFrameSeparator, kFrameSeparatorSize);
    return frame;
}

std::string write_request_frame_head(const Json::Value& requestWithoutId) {
    // The split form must give the same text as write_request_frame: the writer emits members in
    // key order, so every key must sort before "request_id" for the appended id to land last, and
    // the object must be non-empty or finishing would produce "{,".
    assert(requestWithoutId.isObject() && !requestWithoutId.empty() &&
           requestWithoutId.getMemberNames().back() < "request_id");
    std::string head = Json::writeString(compact_utf8_writer(), requestWithoutId);
    // The compact text has no trailing newline, so its last byte is the brace;
    // finish_request_frame writes it back after the id.
    head.pop_back();  // the closing brace
    return head;
}

std::string finish_request_frame(std::string head, std::uint32_t requestId) {
    // Example: head {"cmd":"x" with id 65536 becomes {"cmd":"x","request_id":65536}, then a
    // newline and the separator.
    head += ",\"request_id\":";
    head += std::to_string(requestId);
    head += "}\n";
    head.append(kFrameSeparator, kFrameSeparatorSize);
    return head;
}

boost::system::error_code status_error_code(const Json::Value& result) {
    if (!result.isObject() || !result.isMember("code") || !result.isMember("codestr")) {
        return boost::system::error_code();
    }
    // Only a result whose code is 0 is looked up by its codestr; any other result gives no error
    // here.
    if (result["code"].asUInt() != 0) {
        return boost::system::error_code();
    }
    const int code = status_word_code(result["codestr"].asString());
    // status_word_code gives 0 for a word that carries no error.
    return code == 0 ? boost::system::error_code()
                     : boost::system::error_code(code, velmaris::error_category());
}

}  // namespace vexa::robot_platforms::detail
