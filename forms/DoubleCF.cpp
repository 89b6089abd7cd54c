#include "forms/DoubleCF.h"

#include "datalayer/DoubleCD.h"

namespace kovi {

KOVI_REGISTER_CLASS(TfrmDouble);

TfrmDouble::TfrmDouble(platform::TComponent* owner) : TfrmSingle(owner) {
    InstallCommandHandlers();
}

TfrmDouble::~TfrmDouble() = default;

TdmDouble* TfrmDouble::DoubleDataModule() const {
    return dynamic_cast<TdmDouble*>(BaseDataModule());
}

void TfrmDouble::DescribeClass(platform::TClassBuilder<TfrmDouble>& c) {
    DescribeCommands(c);
}

} // namespace kovi
