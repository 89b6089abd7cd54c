#include "program/Kovi27CD.h"

#include "foundation/LibStrs.h"

namespace kovi {

TdmKovi27::TdmKovi27(platform::TComponent* owner) : TdmRadical(owner) {
    // The class under which the suite installs the report programs' application server.
    MIDAS->SetServerName("MxlT52S.Class1");
}

bool TdmKovi27::IsLocalServer() {
    return IsLocalHostAddr(MIDAS->Address());
}

} // namespace kovi
