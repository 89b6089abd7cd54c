// The entry form of the report-format program. Until its document pages exist it shows who runs
// the program where and what the login granted, so that a host run shows the module at work.
#pragma once

#include "forms/RadicalCF.h"

namespace platform {
class TLabel;
}

namespace kovi {

class TfrmKovi27 : public TfrmRadical {
    KOVI_CLASS(TfrmKovi27, TfrmRadical)

public:
    explicit TfrmKovi27(platform::TComponent* owner);

    bool Initialize(const platform::Variant& Params) override;
    const platform::TClass* DataModuleClass() const override;

private:
    // The function rights the login granted, as the toolbar will name them.
    platform::String GrantedFunctions() const;

    platform::TLabel* info_;
};

} // namespace kovi
