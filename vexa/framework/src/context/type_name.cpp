/*
 * Builds the dotted name of a type by demangling the compiler's type name with the C++ ABI
 * demangler, keeping the raw name when demangling fails, then turning "::" into dots and removing
 * the "class " and "struct " keywords.
 */
#include "context/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "system/util/string_utils.h"

namespace vexa::context {

namespace {

// __cxa_demangle hands back a buffer from malloc, so it has to be released with free rather than
// delete.
struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

}  // namespace

std::string to_string(const std::type_index& type) {
    const char* raw = type.name();
    // A leading '*' is dropped so that neither the demangler nor the fallback name sees it.
    if (*raw == '*') {
        ++raw;
    }
    int status = 0;
    const std::unique_ptr<char, FreeDeleter> demangled(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status));
    // Only status 0 with a non-null buffer counts as success; otherwise the raw name is kept as it
    // is.
    std::string name = status == 0 && demangled ? demangled.get() : raw;
    name = system::util::replace(name, "::", ".");
    // The keywords are removed wherever they occur, inside template arguments as well, so
    // "vexa::system::util::SteadyTimeProvider" comes out as "vexa.system.util.SteadyTimeProvider".
    name = system::util::replace(name, "class ", "");
    return system::util::replace(name, "struct ", "");
}

}  // namespace vexa::context
