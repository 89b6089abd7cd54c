#include "forms/SingleCF.h"

#include "controls/FDBGrid.h"
#include "datalayer/SingleCD.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PageControl.h"

namespace kovi {

KOVI_REGISTER_CLASS(TfrmSingle);

TfrmSingle::TfrmSingle(platform::TComponent* owner) : TfrmBase(owner) {
    CreateCommandComponents();
}

TfrmSingle::~TfrmSingle() = default;

TdmSingle* TfrmSingle::SingleDataModule() const {
    return dynamic_cast<TdmSingle*>(BaseDataModule());
}

void TfrmSingle::DescribeClass(platform::TClassBuilder<TfrmSingle>& c) {
    DescribeCommands(c);
}

} // namespace kovi
