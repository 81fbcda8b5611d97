// The shared record-form suite over every record form of the framework.
#include "support/json_form_types.h"
#include "support/json_record_form_suite.h"

namespace vexa::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Framework, JsonRecordFormTest,
                               GtestTypes<FrameworkRecordForms>::type);

}  // namespace vexa::test
