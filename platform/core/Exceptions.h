// The exception classes of the platform. Failures are exceptions; `EAbort` is the silent one that
// ends a user action without a message.
#pragma once

#include "platform/core/Types.h"

#include <exception>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(String message) : Message(std::move(message)) {}
    ~Exception() override = default;

    // The class name as the classic library reports it ("EConvertError", ...).
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return Message.c_str(); }

    String Message;
};

// Declares an exception class that only differs from its base by name.
#define KOVI_DECLARE_EXCEPTION(Name, Base)                                                         \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const noexcept override { return #Name; }                          \
    }

class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAbort"; }
};

// Ends the current user action silently.
[[noreturn]] void Abort();

KOVI_DECLARE_EXCEPTION(EConvertError, Exception);
KOVI_DECLARE_EXCEPTION(EVariantError, Exception);
KOVI_DECLARE_EXCEPTION(EDatabaseError, Exception);
KOVI_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KOVI_DECLARE_EXCEPTION(EInvalidCast, Exception);
KOVI_DECLARE_EXCEPTION(EListError, Exception);
KOVI_DECLARE_EXCEPTION(EStreamError, Exception);
KOVI_DECLARE_EXCEPTION(EPropertyError, Exception);
KOVI_DECLARE_EXCEPTION(EComponentError, Exception);
KOVI_DECLARE_EXCEPTION(EInOutError, Exception);
KOVI_DECLARE_EXCEPTION(ESocketError, Exception);

// An error reported by an automation server or call, with its code when it has one.
class EOleError : public Exception {
public:
    explicit EOleError(String message, long errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const noexcept override { return "EOleError"; }
    long ErrorCode;
};

// An operating-system failure with the system's error code.
class EOSError : public Exception {
public:
    explicit EOSError(String message, int errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const noexcept override { return "EOSError"; }
    int ErrorCode;
};

} // namespace platform
