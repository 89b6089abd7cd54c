// The single-table data module as a program's data module sets it up: it names the stand-in
// application server and the head's provider.
#pragma once

#include "datalayer/SingleCD.h"
#include "foundation/LibStrs.h"

namespace kovi::testing {

class TdmSingleProbe : public TdmSingle {
    KOVI_CLASS(TdmSingleProbe, TdmSingle)

public:
    explicit TdmSingleProbe(platform::TComponent* owner) : TdmSingle(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
    }
    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }
    static void DescribeClass(platform::TClassBuilder<TdmSingleProbe>&) {}
};

} // namespace kovi::testing
