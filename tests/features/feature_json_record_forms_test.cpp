// The shared record-form suite over every record form of the feature layer.
#include "support/feature_json_form_types.h"
#include "support/json_record_form_suite.h"

namespace vexa::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Features, JsonRecordFormTest, GtestTypes<FeatureRecordForms>::type);

}  // namespace vexa::test
