// One REST reply as the connection received it: the status line, the headers by name (all text
// values) and the body bytes. A default response, all empty, is what a request ended without any
// reply receives.
#pragma once

#include <string>
#include <vector>

#include "vexa/robot_platforms/detail/https/velmaris_https_request.h"

namespace vexa::robot_platforms::detail {

class VelmarisHttpsResponse {
public:
    // Without its line end, for example "HTTP/1.1 200 OK"; empty when no header block arrived.
    const std::string& getStatus() const { return status_; }
    const HttpHeaders& getHeaders() const { return headers_; }
    const std::vector<unsigned char>& getBody() const { return body_; }

    void setStatus(const std::string& status) { status_ = status; }
    void setHeaders(const HttpHeaders& headers) { headers_ = headers; }
    void setBody(const std::vector<unsigned char>& body) { body_ = body; }
    // The body the connection collected, without a copy: a map download may be large.
    void setBody(std::vector<unsigned char>&& body) { body_.swap(body); }
    // Hands the body over, leaving this response's empty: a large one is decoded where it lies.
    std::vector<unsigned char> takeBody() {
        std::vector<unsigned char> body;
        body.swap(body_);
        return body;
    }

private:
    std::string status_;
    HttpHeaders headers_;
    std::vector<unsigned char> body_;
};

}  // namespace vexa::robot_platforms::detail
