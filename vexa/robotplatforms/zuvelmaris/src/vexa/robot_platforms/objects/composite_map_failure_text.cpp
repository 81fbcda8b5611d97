#include "vexa/robot_platforms/objects/composite_map_failure_text.h"

#include "system/exception_base.h"

namespace vexa::robot_platforms::objects::detail {

// Rethrows the failure and catches it by type, most specific first: kit exceptions give
// toString(), other standard exceptions give what(), and anything else gives a fixed phrase.
std::string compositeMapFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const system::detail::ExceptionBase& exception) {
        return exception.toString();
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "Unknown Exception.";
    }
}

}  // namespace vexa::robot_platforms::objects::detail
