// The entry form of the report-format program. Until the document forms exist it shows who runs
// the program where, read through the host's services, so that a host run shows the module at
// work.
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

private:
    // The program entry's caption and the company's QMC002, through the host's services; empty
    // texts when a service is missing or fails.
    platform::String ReadProgramCaption() const;
    platform::String ReadSystemParameter(const platform::String& name) const;

    platform::TLabel* info_;
};

} // namespace kovi
