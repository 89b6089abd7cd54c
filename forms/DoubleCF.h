// TfrmDouble: the form of every master-detail document: the head on the entry pages of the
// single-table form and one body page with the body grid. DoubleCF.cpp lays out the pages, the
// body grid and the document status display; DoubleCFCommands.cpp carries out the document
// commands for head and body.
#pragma once

#include "forms/SingleCF.h"

namespace kovi {

class TdmDouble;

class TfrmDouble : public TfrmSingle {
    KOVI_CLASS(TfrmDouble, TfrmSingle)

public:
    explicit TfrmDouble(platform::TComponent* owner);
    ~TfrmDouble() override;

    // The master-detail data module; null without one.
    TdmDouble* DoubleDataModule() const;

    // --- Pages, body grid and status display (DoubleCF.cpp) ----------------------------------

    // --- Document commands and start-up of the body (DoubleCFCommands.cpp) -------------------

    static void DescribeClass(platform::TClassBuilder<TfrmDouble>& c);

private:
    // --- Pages and status state (DoubleCF.cpp) -----------------------------------------------

    // --- Commands state (DoubleCFCommands.cpp) -----------------------------------------------
};

} // namespace kovi
