// One REST exchange as plain values: the request a caller wants sent (method, resource, headers,
// body) and the header value type it shares with the reply. The connection turns a request into a
// transfer; one thread uses an object at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vexa::robot_platforms::detail {

// One header value, text or integer. Both kinds are always stored; isString says which counts, and
// setting one kind leaves the other as it was.
class HttpHeaderValue {
public:
    HttpHeaderValue() : isString_(true), intValue_(0) {}
    explicit HttpHeaderValue(const std::string& value)
        : isString_(true), intValue_(0), stringValue_(value) {}
    explicit HttpHeaderValue(int value) : isString_(false), intValue_(value) {}

    bool isString() const { return isString_; }
    void setAsString(const std::string& value) {
        isString_ = true;
        stringValue_ = value;
    }
    void setAsInt(int value) {
        isString_ = false;
        intValue_ = value;
    }
    // The stored text or integer, whichever kind the value holds.
    const std::string& getAsString() const { return stringValue_; }
    int getAsInt() const { return intValue_; }

private:
    bool isString_;
    int intValue_;
    std::string stringValue_;
};

// Headers by name, compared byte by byte (case counts); the map's order is the order on the wire.
typedef std::map<std::string, HttpHeaderValue> HttpHeaders;

class VelmarisHttpsRequest {
public:
    VelmarisHttpsRequest() = default;
    VelmarisHttpsRequest(const std::string& method, const std::string& resource)
        : method_(method), resource_(resource) {}

    // Sent unchanged as the request's method.
    const std::string& getMethod() const { return method_; }
    // Path and query after host and port, for example "/api/core/locationprovider/pose".
    const std::string& getResource() const { return resource_; }
    const HttpHeaders& getHeaders() const { return headers_; }
    // Empty means no body.
    const std::vector<unsigned char>& getBody() const { return body_; }

    void setMethod(const std::string& method) { method_ = method; }
    void setUrl(const std::string& resource) { resource_ = resource; }
    void setHeaders(const HttpHeaders& headers) { headers_ = headers; }
    void setBody(const std::vector<unsigned char>& body) { body_ = body; }
    void setHeader(const std::string& name, const std::string& value) {
        headers_[name].setAsString(value);
    }
    void setHeader(const std::string& name, int value) { headers_[name].setAsInt(value); }

    // A name the request does not hold is entered as an empty text value first, and so goes on
    // the wire with an empty value.
    const std::string& getHeaderAsString(const std::string& name) {
        return headers_[name].getAsString();
    }
    int getHeaderAsInt(const std::string& name) { return headers_[name].getAsInt(); }

private:
    std::string method_;
    std::string resource_;
    HttpHeaders headers_;
    std::vector<unsigned char> body_;
};

}  // namespace vexa::robot_platforms::detail
