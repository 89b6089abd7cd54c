// The report-format program's data module. Until the document data modules exist it connects the
// program to its application server and logs in; it opens no document yet.
#pragma once

#include "datalayer/RadicalCD.h"

namespace kovi {

class TdmKovi27 : public TdmRadical {
    KOVI_CLASS(TdmKovi27, TdmRadical)

public:
    explicit TdmKovi27(platform::TComponent* owner);

    bool IsLocalServer() override;
};

} // namespace kovi
