// One request of the line protocol: a command name and its JSON arguments. The connection gives it
// its id when it stores it, so the request itself carries none.
#pragma once

#include <string>

#include <json/value.h>

namespace vexa::robot_platforms::detail {

class VelmarisTcpRequest {
public:
    // Arguments start as null, which the frame writes as "args":null.
    explicit VelmarisTcpRequest(const std::string& command) : command_(command) {}

    std::string getCommand() const { return command_; }
    // Callers may fill the arguments in place.
    Json::Value& getArguments() { return arguments_; }
    const Json::Value& getArguments() const { return arguments_; }
    void setArguments(const Json::Value& arguments) { arguments_ = arguments; }

private:
    std::string command_;
    Json::Value arguments_;
};

}  // namespace vexa::robot_platforms::detail
