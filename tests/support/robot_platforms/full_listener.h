// A listener for tests of connects that do not finish: it binds 127.0.0.1 and fills its accept
// queue, so that a further connect stays in progress (its SYNs are dropped) for minutes.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

namespace vexa::robot_platforms::test {

class FullListener {
public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        port_ = ntohs(address.sin_port);
        // Connect until one attempt does not complete: the queue is full from then on.
        for (int i = 0; i < 16; ++i) {
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(probe, F_SETFL, O_NONBLOCK);
            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            pollfd writable{probe, POLLOUT, 0};
            if (::poll(&writable, 1, 200) == 0) {
                ::close(probe);
                full_ = true;
                return;
            }
            fillers_.push_back(probe);
        }
    }
    ~FullListener() {
        for (const int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }

    unsigned short port() const { return port_; }
    bool full() const { return full_; }

private:
    int listener_ = -1;
    unsigned short port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

}  // namespace vexa::robot_platforms::test
