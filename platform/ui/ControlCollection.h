// A collection that tells its control when an item changes: the item lists of the controls
// that keep their items in a collection (status panels, list columns).
#pragma once

#include "platform/core/Collection.h"

#include <functional>
#include <utility>

namespace platform {

class TControlCollection : public TCollection {
    KOVI_CLASS(TControlCollection, TCollection)

public:
    TControlCollection(const TClass* itemClass, TPersistent* owner, std::function<void()> changed)
        : TCollection(itemClass, owner), changed_(std::move(changed)) {}

protected:
    void Update(TCollectionItem*) override {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

} // namespace platform
