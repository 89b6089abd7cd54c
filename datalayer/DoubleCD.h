// TdmDouble: the data module of a master-detail document: a head (cdsMain) with its body rows
// (cdsBody1) nested in it. The program's data module defines the nesting and the fields.
#pragma once

#include "datalayer/SingleCD.h"

namespace kovi {

class TdmDouble : public TdmSingle {
    KOVI_CLASS(TdmDouble, TdmSingle)

public:
    explicit TdmDouble(platform::TComponent* owner);
    ~TdmDouble() override;

    // --- Components ---------------------------------------------------------------------------
    // The body rows, nested in cdsMain (owned by the module).
    platform::TwwClientDataSet* cdsBody1;

    static void DescribeClass(platform::TClassBuilder<TdmDouble>& c);
};

} // namespace kovi
