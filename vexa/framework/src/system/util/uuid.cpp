/*
 * Produces random version-4 uuids. Sixteen bytes come from the kernel random source under one
 * process-wide mutex, then the version and variant bits are stamped in. The string form is Boost's
 * text rendering of that value.
 */
#include "system/util/uuid.h"

#include <cerrno>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/uuid/entropy_error.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "system/util/detail/kernel_random.h"

namespace vexa::system::util {

namespace {

// Constructed on first use so that callers from other static initialisers find it ready.
boost::mutex& uuid_mutex() {
    static boost::mutex mutex;
    return mutex;
}

}  // namespace

boost::uuids::uuid generateUuid() {
    boost::uuids::uuid uuid;
    {
        boost::lock_guard<boost::mutex> lock(uuid_mutex());
        if (!detail::fill_from_kernel_random(uuid.data, sizeof(uuid.data))) {
            throw boost::uuids::entropy_error(errno, "getrandom");
        }
    }
    // The high nibble of byte 6 becomes 4 and the top two bits of byte 8 become 10, marking the
    // version and the variant.
    uuid.data[6] = static_cast<unsigned char>((uuid.data[6] & 0x0F) | 0x40);
    uuid.data[8] = static_cast<unsigned char>((uuid.data[8] & 0x3F) | 0x80);
    return uuid;
}

std::string generateUuidString() {
    return boost::uuids::to_string(generateUuid());
}

}  // namespace vexa::system::util
