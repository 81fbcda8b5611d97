#include "system/util/uuid.h"

#include <sys/random.h>

#include <cerrno>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/uuid/entropy_error.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace vexa::system::util {

namespace {

// Constructed on first use so that callers from other static initialisers find it ready.
boost::mutex& uuid_mutex() {
    static boost::mutex mutex;
    return mutex;
}

void fill_from_kernel(unsigned char* data, size_t length) {
    size_t offset = 0;
    while (offset < length) {
        ssize_t count = ::getrandom(data + offset, length - offset, 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw boost::uuids::entropy_error(errno, "getrandom");
        }
        offset += static_cast<size_t>(count);
    }
}

}  // namespace

boost::uuids::uuid generateUuid() {
    boost::uuids::uuid uuid;
    {
        boost::lock_guard<boost::mutex> lock(uuid_mutex());
        fill_from_kernel(uuid.data, sizeof(uuid.data));
    }
    uuid.data[6] = static_cast<unsigned char>((uuid.data[6] & 0x0F) | 0x40);
    uuid.data[8] = static_cast<unsigned char>((uuid.data[8] & 0x3F) | 0x80);
    return uuid;
}

std::string generateUuidString() {
    return boost::uuids::to_string(generateUuid());
}

}  // namespace vexa::system::util
