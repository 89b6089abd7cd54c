// The master-detail data module (and a form over it) as a program's data module sets it up: it
// names the stand-in application server and the head's provider, and binds the lines to the head's
// nested rows.
#pragma once

#include "datalayer/DoubleCD.h"
#include "forms/DoubleCF.h"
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

// A master-detail form over that data module.
class TfrmDoubleProbe : public TfrmDouble {
    KOVI_CLASS(TfrmDoubleProbe, TfrmDouble)

public:
    explicit TfrmDoubleProbe(platform::TComponent* owner) : TfrmDouble(owner) {}
    const platform::TClass* DataModuleClass() const override {
        return TdmDoubleProbe::StaticClass();
    }
};

} // namespace kovi::testing
