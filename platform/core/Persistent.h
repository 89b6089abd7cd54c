// TPersistent: objects whose contents can be copied from one another with Assign.
#pragma once

#include "platform/core/ClassBuilder.h"

namespace platform {

class TPersistent : public TObject {
    KOVI_CLASS(TPersistent, TObject)

public:
    TPersistent() = default;

    // Copies Source's contents into this object. The default asks Source to do it (AssignTo);
    // when neither side knows the other it raises EConvertError "Cannot assign a X to a Y".
    virtual void Assign(const TPersistent* source);

protected:
    // Copies this object's contents into Dest; the default raises the assignment error.
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

} // namespace platform
