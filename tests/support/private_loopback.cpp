/*
 * Gives the calling thread a network namespace whose loopback is up. It first tries a network
 * namespace alone, and when that is refused, makes a user namespace with it and maps the thread's
 * own ids there. It then sets IFF_UP on "lo". Each step returns "" on success or a message
 * carrying the errno text, and port_taken_reason adds that message to a port-in-use reason.
 */
#include "support/private_loopback.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::test {

namespace {

bool write_proc_file(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Keeps the thread's own user and group ids inside the new user namespace, so that files it makes
// belong to it as before.
std::string map_own_ids(uid_t uid, gid_t gid) {
    // The kernel accepts an unprivileged gid_map only after setgroups is denied; each map line "id
    // id 1" maps exactly one id onto itself.
    if (!write_proc_file("/proc/thread-self/setgroups", "deny") ||
        !write_proc_file("/proc/thread-self/uid_map",
                         std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_proc_file("/proc/thread-self/gid_map",
                         std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        return std::string("cannot map the ids into the user namespace: ") + std::strerror(errno);
    }
    return "";
}

std::string bring_loopback_up() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("no socket in the new namespace: ") + std::strerror(errno);
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first so that setting IFF_UP keeps the others; when the read fails, &&
    // skips the write.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    return up ? "" : std::string("cannot bring the loopback up: ") + std::strerror(error);
}

}  // namespace

std::string enter_private_loopback() {
    if (::unshare(CLONE_NEWNET) != 0) {
        const std::string unprivileged = std::strerror(errno);
        // The ids are taken before entering the user namespace, where unmapped ids would read as
        // the overflow id.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            return "no network namespace of its own (" + unprivileged +
                   "; with a user namespace: " + std::strerror(errno) + ")";
        }
        const std::string mapped = map_own_ids(uid, gid);
        if (!mapped.empty()) {
            return mapped;
        }
    }
    return bring_loopback_up();
}

std::string port_taken_reason(unsigned short port, const std::string& isolation) {
    std::string reason = "port " + std::to_string(port) + " is in use";
    // An empty isolation means the namespace was made, so the message only reports the busy port.
    if (!isolation.empty()) {
        reason += " and the test had no loopback of its own: " + isolation;
    }
    return reason;
}

}  // namespace vexa::test
