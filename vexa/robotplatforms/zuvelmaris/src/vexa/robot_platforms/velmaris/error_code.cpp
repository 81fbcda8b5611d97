#include "vexa/robot_platforms/velmaris/error_code.h"

namespace vexa::robot_platforms::velmaris {
namespace {

const velmaris_error_category velmaris_error_category_;

}  // namespace

const char* velmaris_error_category::name() const noexcept {
    return "velmaris";
}

// message() stands beside the table of codes whose texts it reads, in
// detail/velmaris_error_table.cpp, so the category does not depend on the table.

const boost::system::error_category& error_category() {
    return velmaris_error_category_;
}

}  // namespace vexa::robot_platforms::velmaris
