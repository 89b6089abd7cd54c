/*
 * Factories are kept in a map from folded program identifier to a list of entries, oldest first,
 * and the last entry of a list answers for its identifier. RegisterOleFactory adds an entry and
 * returns a handle holding only its id; releasing or destroying the handle removes that entry
 * again. CreateOleObject copies the factory out under the lock, runs it unlocked and wraps the
 * result in a Variant.
 */
#include "platform/com/OleFactory.h"

#include "platform/com/OleNames.h"
#include "platform/core/Exceptions.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Objects may be created from the application server's connection threads, so the registry
// is guarded; factories run outside the lock, since one may create further objects.
class OleClassRegistry {
public:
    static OleClassRegistry& Instance() {
        // Built on first use, so a registration made during static initialisation elsewhere finds
        // the registry ready.
        static OleClassRegistry registry;
        return registry;
    }

    std::uint64_t Add(const String& progId, OleObjectFactory factory) {
        std::lock_guard lock(mutex_);
        // Ids start at 1, which leaves 0 to mean a handle with no registration.
        const std::uint64_t id = ++lastId_;
        classes_[FoldOleName(progId)].push_back(Entry{id, std::move(factory)});
        return id;
    }

    // The handle knows only the id, so all lists are searched. Handles may be released in any
    // order: with ids 1 and 2 under one name, removing 1 leaves 2 answering, while removing 2
    // brings 1 back.
    void Remove(std::uint64_t id) noexcept {
        std::lock_guard lock(mutex_);
        for (auto it = classes_.begin(); it != classes_.end(); ++it) {
            auto& entries = it->second;
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                if (entry->id != id)
                    continue;
                entries.erase(entry);
                // A list must not stay in the map empty, because Find calls back() on whatever
                // list it finds. The erased iterators are not used again, as the method returns at
                // once.
                if (entries.empty())
                    classes_.erase(it);
                return;
            }
        }
    }

    // The newest factory of `progId`, or an empty one.
    OleObjectFactory Find(const String& progId) const {
        std::lock_guard lock(mutex_);
        const auto found = classes_.find(FoldOleName(progId));
        // Returning a copy keeps the factory callable after the lock is dropped, even if its
        // registration is removed meanwhile.
        return found == classes_.end() ? OleObjectFactory() : found->second.back().factory;
    }

private:
    struct Entry {
        std::uint64_t id;
        OleObjectFactory factory;
    };

    mutable std::mutex mutex_;
    std::map<String, std::vector<Entry>> classes_;
    std::uint64_t lastId_ = 0;
};

} // namespace

OleFactoryRegistration::OleFactoryRegistration(OleFactoryRegistration&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {
}

OleFactoryRegistration& OleFactoryRegistration::operator=(OleFactoryRegistration&& other) noexcept {
    if (this != &other) {
        // The handle's own registration goes first; overwriting its id would leave that factory
        // registered with nothing left to remove it.
        Release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void OleFactoryRegistration::Release() noexcept {
    // The id is cleared as it is passed on, so a second Release, or the destructor after it, does
    // nothing.
    if (id_ != 0)
        OleClassRegistry::Instance().Remove(std::exchange(id_, 0));
}

OleFactoryRegistration RegisterOleFactory(const String& progId, OleObjectFactory factory) {
    // An empty factory is refused because Find returns one to say that nothing is registered.
    if (progId.empty() || !factory)
        throw EOleError("An automation class needs a program identifier and a factory");
    return OleFactoryRegistration(OleClassRegistry::Instance().Add(progId, std::move(factory)));
}

bool IsOleClassRegistered(const String& progId) {
    return static_cast<bool>(OleClassRegistry::Instance().Find(progId));
}

Variant CreateOleObject(const String& progId) {
    const OleObjectFactory factory = OleClassRegistry::Instance().Find(progId);
    if (!factory)
        throw EOleError("Invalid class string: '" + progId + "' is not registered",
                        OleErrorCode::ClassString);
    std::shared_ptr<IDispatch> object;
    try {
        object = factory();
    } catch (const EAbort&) {
        // An abort keeps its type, so the caller can still tell it from a failed creation.
        throw;
    } catch (const std::exception& error) {
        throw EOleError("Cannot create the automation object '" + progId + "': " + error.what(),
                        OleErrorCode::Exception);
    }
    if (!object)
        throw EOleError("Cannot create the automation object '" + progId + "': no object made",
                        OleErrorCode::Exception);
    return Variant(std::move(object));
}

} // namespace platform
