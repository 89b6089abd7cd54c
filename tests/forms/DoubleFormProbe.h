// The master-detail data module as a program's data module sets it up: it names the stand-in
// application server and the head's provider, and binds the lines to the head's nested rows.
#pragma once

#include "datalayer/DoubleCD.h"
#include "foundation/LibStrs.h"

namespace kovi::testing {

class TdmDoubleProbe : public TdmDouble {
    KOVI_CLASS(TdmDoubleProbe, TdmDouble)

public:
    explicit TdmDoubleProbe(platform::TComponent* owner) : TdmDouble(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
        const platform::TDataSetNotifyEvent opened = cdsMain->AfterOpen;
        cdsMain->AfterOpen = [this, opened](platform::TDataSet* dataSet) {
            opened(dataSet);
            if (cdsBody1->DataSetField() == nullptr)
                cdsBody1->SetDataSetField(
                    dynamic_cast<platform::TDataSetField*>(cdsMain->FindField("qryBody")));
        };
    }
    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }
    static void DescribeClass(platform::TClassBuilder<TdmDoubleProbe>&) {}
};

} // namespace kovi::testing
