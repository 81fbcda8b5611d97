// Holds a loopback port bound but not listening, so that connects to it are refused at once: the
// platform programs' fixed port becomes a controller that is not there, whatever else runs.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::test {

class RefusedPort {
public:
    explicit RefusedPort(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        held_ = fd_ >= 0 &&
                ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RefusedPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    // False when the port is in use elsewhere (the test then cannot know what answers).
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

}  // namespace vexa::test
