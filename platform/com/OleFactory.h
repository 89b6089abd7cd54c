// The process-wide registry of automation classes by program identifier ("MxlT52S.Class1"),
// matched ignoring case. The host, the application server and tests register factories; the
// module creates objects with CreateOleObject. A later registration of the same identifier
// shadows the earlier one until it is released, so a test can put a fake in front of a real
// class and take it away again.
#pragma once

#include "platform/com/OleNames.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Variant.h"

#include <functional>
#include <memory>

namespace platform {

using OleObjectFactory = std::function<std::shared_ptr<IDispatch>()>;

// Keeps a factory registered for as long as it lives.
class [[nodiscard]] OleFactoryRegistration {
public:
    OleFactoryRegistration() = default;
    OleFactoryRegistration(OleFactoryRegistration&& other) noexcept;
    OleFactoryRegistration& operator=(OleFactoryRegistration&& other) noexcept;
    OleFactoryRegistration(const OleFactoryRegistration&) = delete;
    OleFactoryRegistration& operator=(const OleFactoryRegistration&) = delete;
    ~OleFactoryRegistration() { Release(); }

    bool Active() const noexcept { return id_ != 0; }
    void Release() noexcept;

private:
    friend OleFactoryRegistration RegisterOleFactory(const String&, OleObjectFactory);
    explicit OleFactoryRegistration(std::uint64_t id) noexcept : id_(id) {}
    std::uint64_t id_ = 0;
};

OleFactoryRegistration RegisterOleFactory(const String& progId, OleObjectFactory factory);

// Registers a class whose objects are made with their default constructor.
template <typename T> OleFactoryRegistration RegisterOleClass(const String& progId) {
    return RegisterOleFactory(progId, [] { return std::make_shared<T>(); });
}

bool IsOleClassRegistered(const String& progId);

// A new object of the class registered under `progId`, held in a Variant. An unknown
// identifier, or a factory that fails or makes nothing, raises EOleError.
Variant CreateOleObject(const String& progId);

} // namespace platform
