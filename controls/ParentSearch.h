// Finding the controls that share a parent: the components the parent owns and the controls
// placed on it (a form owns those, not the panel they stand on).
#pragma once

#include "platform/ui/Controls.h"

namespace kovi {

// The first component of class T owned by Parent or placed on it that Match accepts; null
// without a parent.
template <class T, class Match> T* FindOnParent(const platform::TWinControl* parent, Match match) {
    if (parent == nullptr)
        return nullptr;
    for (int i = 0; i < parent->ComponentCount(); ++i)
        if (auto* found = dynamic_cast<T*>(parent->Components(i));
            found != nullptr && match(*found))
            return found;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* found = dynamic_cast<T*>(parent->Controls(i)); found != nullptr && match(*found))
            return found;
    return nullptr;
}

} // namespace kovi
