#include "datalayer/DoubleCD.h"

#include "platform/data/WwDataSets.h"

namespace kovi {

KOVI_REGISTER_CLASS(TdmDouble);

TdmDouble::TdmDouble(platform::TComponent* owner)
    : TdmSingle(owner), cdsBody1(platform::NewComponent<platform::TwwClientDataSet>(this)) {
    cdsBody1->SetName("cdsBody1");
}

TdmDouble::~TdmDouble() = default;

void TdmDouble::DescribeClass(platform::TClassBuilder<TdmDouble>& /*c*/) {
}

} // namespace kovi
