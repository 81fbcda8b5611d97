// JSON form of a uuid.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/uuid/uuid.hpp>

#include "support/json_form.h"
#include "system/serialization/uuid_json.h"

namespace vexa::test {
namespace {

TEST(UuidJsonTest, WritesLowerCaseWithDashesAndReadsOtherSpellings) {
    // The sixteen bytes show up in order in the canonical text as two lowercase hex digits each,
    // grouped 8-4-4-4-12.
    const boost::uuids::uuid uuid = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC,
                                      0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    const char* canonical = R"("01234567-89ab-cdef-fedc-ba9876543210")";
    expectJsonForm(uuid, canonical);
    // Upper-case digits, no dashes and surrounding braces are all accepted on reading and give the
    // same uuid.
    for (const char* text :
         {R"("01234567-89AB-CDEF-FEDC-BA9876543210")", R"("0123456789abcdeffedcba9876543210")",
          R"("{01234567-89ab-cdef-fedc-ba9876543210}")"}) {
        expectJsonReadsAs<boost::uuids::uuid>(text, canonical);
    }
}

TEST(UuidJsonTest, MalformedOrMissingThrowsInvalidUuidString) {
    // The empty string, null, a trailing character, a missing dash and the non-hex digit g all
    // raise the same runtime_error message.
    for (const char* text : {R"("")", "null", R"("01234567-89ab-cdef-fedc-ba9876543210x")",
                             R"("01234567-89abcdef-fedc-ba9876543210")",
                             R"("01234567-89ab-cdef-fedc-ba987654321g")"}) {
        expectJsonRejected<boost::uuids::uuid, std::runtime_error>(text, "invalid uuid string");
    }
}

}  // namespace
}  // namespace vexa::test
