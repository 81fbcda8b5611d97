// Feeds arbitrary configuration text to the number-with-unit reader for each instantiated
// target type. The reader must never crash or overflow, and must leave the target untouched
// when it fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "system/util/units.h"

namespace util = vexa::system::util;

namespace {

template <typename T>
void checkParse(const std::string& text, T sentinel) {
    T value = sentinel;
    if (!util::try_parse_with_unit(text, value)) {
        VEXA_FUZZ_CHECK(std::memcmp(&value, &sentinel, sizeof(T)) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkParse<int>(text, -123457);
    checkParse<unsigned short>(text, 54321);
    checkParse<float>(text, -0.125f);

    std::string number;
    std::vector<util::units::Unit> numerators;
    std::vector<util::units::Unit> denominators;
    if (util::split_number_and_units(text, number, numerators, denominators)) {
        for (util::units::Unit unit : numerators) {
            VEXA_FUZZ_CHECK(unit >= util::units::Metre && unit <= util::units::Candela);
        }
        for (util::units::Unit unit : denominators) {
            VEXA_FUZZ_CHECK(unit >= util::units::Metre && unit <= util::units::Candela);
        }
    }
    return 0;
}
