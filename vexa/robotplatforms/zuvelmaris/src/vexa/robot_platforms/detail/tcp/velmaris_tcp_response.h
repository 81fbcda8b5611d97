// One reply of the line protocol: the id of the request it answers and its "result" value.
#pragma once

#include <json/value.h>

namespace vexa::robot_platforms::detail {

class VelmarisTcpResponse {
public:
    VelmarisTcpResponse() : requestId_(0) {}

    unsigned int getRequestId() const { return requestId_; }
    void setRequestId(unsigned int requestId) { requestId_ = requestId; }
    const Json::Value& getBody() const { return body_; }
    void setBody(const Json::Value& body) { body_ = body; }
    void setBody(Json::Value&& body) { body_.swap(body); }

private:
    unsigned int requestId_;
    Json::Value body_;
};

}  // namespace vexa::robot_platforms::detail
