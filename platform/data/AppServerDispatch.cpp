/*
 * Carries application server calls over an automation interface, in both directions. The serving
 * side receives a method name with a list of variants, converts them to typed arguments, calls the
 * in-process server and writes its out values back into the same list. The calling side builds
 * that list, invokes the method on the automation object and then reads the out values from the
 * same positions. Both sides must therefore agree on argument order and count. Data packets cross
 * as variants through PacketToVariant and PacketFromVariant.
 */
#include "platform/data/AppServerDispatch.h"

namespace platform {

namespace {

// The literals do not fit a signed 32-bit long, so where long has 32 bits the cast makes them
// negative.
constexpr long kUnknownName = static_cast<long>(0x80020006L);
constexpr long kBadParamCount = static_cast<long>(0x8002000EL);
constexpr long kTypeMismatch = static_cast<long>(0x80020005L);

// Must run before an argument is indexed, since operator[] on the vector does not check its range.
void CheckCount(const String& name, const std::vector<Variant>& args, size_t count) {
    if (args.size() != count) {
        throw EOleError(name + ": " + std::to_string(count) + " arguments expected",
                        kBadParamCount);
    }
}

// Runs one conversion and rethrows a variant error with the method name in front and the type
// mismatch code. Other exceptions pass through unchanged.
template <class F> auto Converted(const String& name, F&& read) {
    try {
        return read();
    } catch (const EVariantError& e) {
        throw EOleError(name + ": " + e.Message, kTypeMismatch);
    }
}

} // namespace

Variant TAppServerDispatch::Invoke(const String& name, InvokeKind kind,
                                   std::vector<Variant>& args) {
    // Property access fails as an unknown name even when the name is one of the methods below.
    if (kind != InvokeKind::Method) {
        throw EOleError("Unknown name '" + name + "'", kUnknownName);
    }
    if (name == "AS_GetRecords") {
        // Positions 0, 1 and 3 are read and 2 receives the record count; 4 to 6 must be present
        // but are ignored.
        CheckCount(name, args, 7);
        const String provider = Converted(name, [&] { return args[0].AsString(); });
        const int count = Converted(name, [&] { return args[1].AsInteger(); });
        const int options = Converted(name, [&] { return args[3].AsInteger(); });
        int recordsOut = 0;
        const AnsiBytes packet = server_.AS_GetRecords(provider, count, recordsOut, options);
        // Written after the server returns, so a call that throws leaves the caller's list
        // unchanged.
        args[2] = recordsOut;
        return PacketToVariant(packet);
    }
    if (name == "AS_ApplyUpdates") {
        // Position 3 receives the error count; position 4 is counted but not read.
        CheckCount(name, args, 5);
        const String provider = Converted(name, [&] { return args[0].AsString(); });
        const AnsiBytes delta = PacketFromVariant(args[1]);
        const int maxErrors = Converted(name, [&] { return args[2].AsInteger(); });
        int errorCount = 0;
        const AnsiBytes result = server_.AS_ApplyUpdates(provider, delta, maxErrors, errorCount);
        args[3] = errorCount;
        return PacketToVariant(result);
    }
    if (name == "AS_DataRequest") {
        CheckCount(name, args, 2);
        const String provider = Converted(name, [&] { return args[0].AsString(); });
        return server_.AS_DataRequest(provider, args[1]);
    }
    if (name == "AS_GetProviderNames") {
        CheckCount(name, args, 0);
        std::vector<Variant> names;
        for (const String& provider : server_.AS_GetProviderNames()) {
            names.emplace_back(provider);
        }
        return VarArrayOf(std::move(names));
    }
    // Names are compared exactly, so a different letter case also ends here.
    throw EOleError("Unknown name '" + name + "'", kUnknownName);
}

TDispatchAppServer::TDispatchAppServer(std::shared_ptr<IDispatch> server)
    : server_(std::move(server)) {
    // Checked once here, so the methods can use the pointer without testing it.
    if (!server_) {
        throw EDatabaseError("The remote server has no application server");
    }
}

AnsiBytes TDispatchAppServer::AS_GetRecords(const String& ProviderName, int Count, int& RecsOut,
                                            int Options) {
    // The last three values fill the list up to the seven arguments that the serving side demands.
    std::vector<Variant> args{ProviderName, Count, 0, Options, String(), Variant(), Variant()};
    const Variant packet = server_->Invoke("AS_GetRecords", InvokeKind::Method, args);
    // Invoke takes the list by reference, so slot 2 now holds the value the server stored.
    RecsOut = args[2].AsInteger();
    return PacketFromVariant(packet);
}

AnsiBytes TDispatchAppServer::AS_ApplyUpdates(const String& ProviderName, const AnsiBytes& Delta,
                                              int MaxErrors, int& ErrorCount) {
    std::vector<Variant> args{ProviderName, PacketToVariant(Delta), MaxErrors, 0, Variant()};
    const Variant result = server_->Invoke("AS_ApplyUpdates", InvokeKind::Method, args);
    ErrorCount = args[3].AsInteger();
    return PacketFromVariant(result);
}

Variant TDispatchAppServer::AS_DataRequest(const String& ProviderName, const Variant& Data) {
    std::vector<Variant> args{ProviderName, Data};
    return server_->Invoke("AS_DataRequest", InvokeKind::Method, args);
}

std::vector<String> TDispatchAppServer::AS_GetProviderNames() {
    std::vector<Variant> args;
    const Variant names = server_->Invoke("AS_GetProviderNames", InvokeKind::Method, args);
    std::vector<String> result;
    // An answer that is not an array gives an empty list, not an error.
    if (names.IsArray()) {
        const VarArrayBound bound = names.Bound(1);
        // Both bounds are inclusive and the lower one need not be zero.
        for (int i = bound.LowBound; i <= bound.HighBound; ++i) {
            result.push_back(names.Element({i}).AsString());
        }
    }
    return result;
}

} // namespace platform
