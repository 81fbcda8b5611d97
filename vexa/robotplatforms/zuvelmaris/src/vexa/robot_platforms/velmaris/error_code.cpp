#include "vexa/robot_platforms/velmaris/error_code.h"

#include "vexa/robot_platforms/detail/velmaris_error_table.h"

namespace vexa::robot_platforms::velmaris {
namespace {

const velmaris_error_category velmaris_error_category_;

}  // namespace

const char* velmaris_error_category::name() const noexcept {
    return "velmaris";
}

std::string velmaris_error_category::message(int value) const {
    const detail::VelmarisErrorRow* row = detail::find_error_row(value);
    return row != nullptr && row->categoryText != nullptr ? row->categoryText : "Unknown";
}

const boost::system::error_category& error_category() {
    return velmaris_error_category_;
}

}  // namespace vexa::robot_platforms::velmaris
