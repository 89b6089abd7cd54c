// TfrmSingle: the single-table document form: a head data set shown on entry pages and in a
// browse grid. SingleCF.cpp creates, starts and closes it and carries out the host's start mode
// and values; SingleCFCommands.cpp gives it its commands, pages and browse grid.
#pragma once

#include "forms/BaseCF.h"

namespace platform {
class TPageControl;
class TPanel;
class TTabSheet;
} // namespace platform

namespace kovi {

class TdmSingle;
class TFDBGrid;

class TfrmSingle : public TfrmBase {
    KOVI_CLASS(TfrmSingle, TfrmBase)

public:
    explicit TfrmSingle(platform::TComponent* owner);
    ~TfrmSingle() override;

    // --- Components ---------------------------------------------------------------------------
    // A top panel, hidden until a program form uses it.
    platform::TPanel* pnlHead;
    // The entry pages: tbsHead1 first (a program form adds its own pages), tbsUDF for the
    // user-defined fields, and the browse page tbsBrowse, always the last, holding gdHead.
    platform::TPageControl* pgHead;
    platform::TTabSheet* tbsHead1;
    platform::TTabSheet* tbsUDF;
    platform::TTabSheet* tbsBrowse;
    TFDBGrid* gdHead;

    // The single-table data module; null without one.
    TdmSingle* SingleDataModule() const;

    // --- Start-up, start modes and the host's values (SingleCF.cpp) --------------------------

    // --- Commands, pages and the browse grid (SingleCFCommands.cpp) ---------------------------
    bool DoSave() override;

    static void DescribeClass(platform::TClassBuilder<TfrmSingle>& c);

private:
    // --- Start-up state (SingleCF.cpp) -------------------------------------------------------

    // --- Commands state (SingleCFCommands.cpp) -----------------------------------------------
};

} // namespace kovi
