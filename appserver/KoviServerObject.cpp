/*
 * Turns the named automation calls of a client into calls on one session. Each of the session's
 * own calls checks its argument count, unpacks the Variants into plain values, calls the session
 * and packs the answer into a Variant again. The AS_ calls take another path: their arguments go
 * on unread to the packet dispatcher built over the session's providers. The two functions at the
 * end register a factory for these objects and a class without members.
 */
#include "appserver/KoviServerObject.h"

#include <array>

namespace kovi::appserver {

using platform::Variant;

namespace {

// The elements of a one-dimensional array argument of exactly `count` elements.
std::vector<Variant> ArrayItems(const Variant& value, std::size_t count, const char* what) {
    // A byte array is refused although it is an array, because its elements are bytes and not
    // separate items.
    if (!value.IsArray() || value.DimCount() != 1 || value.IsByteArray())
        throw platform::EOleError(String(what) + " must be an array of " + std::to_string(count) +
                                  " items");
    const platform::VarArrayBound bound = value.Bound(1);
    if (bound.ElementCount() != static_cast<int>(count))
        throw platform::EOleError(String(what) + " must have " + std::to_string(count) +
                                  " items, it has " + std::to_string(bound.ElementCount()));
    std::vector<Variant> items;
    // Follows the array's own bounds, so the caller may count from 0 or from 1: three items at
    // 0..2 or at 1..3 both end up at 0..2 in the result.
    for (int i = bound.LowBound; i <= bound.HighBound; ++i)
        items.push_back(value[i]);
    return items;
}

// N sets both the length that is demanded and the type of the result, so an array of another
// length throws before an item is converted.
template <std::size_t N> std::array<String, N> TextItems(const Variant& value, const char* what) {
    const std::vector<Variant> items = ArrayItems(value, N, what);
    std::array<String, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = platform::VarToStr(items[i]);
    return texts;
}

// Texts travel as OLE (wide) texts, as automation strings do.
Variant Text(String text) {
    return Variant::FromOleStr(std::move(text));
}

// The value must fit an int, since the cast keeps no more than that.
Variant Integer(Int64 value) {
    return Variant(static_cast<int>(value));
}

} // namespace

// The providers hold on to the session and the dispatcher to the providers, so the members must
// stay declared in this order: C++ constructs them in the order of the class, not of this list.
TKoviServerObject::TKoviServerObject(ServerOptions options)
    : session_(std::move(options)), providers_(session_), packetCalls_(providers_.AppServer()) {
    AddMethods();
    AddProviderMethods();
}

void TKoviServerObject::AddProviderMethods() {
    // The data layer's dispatcher knows the layouts; its names are matched exactly, so each
    // member hands on its own spelling.
    for (const char* name :
         {"AS_GetRecords", "AS_ApplyUpdates", "AS_DataRequest", "AS_GetProviderNames"}) {
        // The name is captured as a pointer, which stays valid after the loop because it points to
        // a string literal.
        AddMethod(name, [this, name](Arguments& args) {
            return packetCalls_.Invoke(name, platform::InvokeKind::Method, args);
        });
    }
}

void TKoviServerObject::AddMethods() {
    AddMethod("Connect", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        const auto items = TextItems<6>(args[0], "the login");
        return Integer(static_cast<Int64>(session_.Connect(LoginRequest::FromArray(items))));
    });
    AddMethod("SvrData", [this](Arguments& args) {
        RequireArgumentCount(args, 0);
        return Text(session_.SvrData());
    });
    // Both spellings are used; names match ignoring case anyway.
    AddMethod("Whatis", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        const WhatisAnswer answer = session_.Whatis(args[0].AsString());
        // The kind of the answer is kept: a text goes back as a string, a number as an integer.
        if (const auto* text = std::get_if<String>(&answer))
            return Text(*text);
        return Integer(std::get<Int64>(answer));
    });
    AddMethod("GetFormat", [this](Arguments& args) {
        RequireArgumentCount(args, 2);
        return Text(session_.GetFormat(args[0].AsString(), args[1].AsString()));
    });
    AddMethod("GetRecCount", [this](Arguments& args) {
        RequireArgumentCount(args, 0);
        return Integer(session_.GetRecCount());
    });
    AddMethod("GetBaseLimitedRecs", [this](Arguments& args) {
        RequireArgumentCount(args, 3);
        const BaseLimitedAnswer answer = session_.GetBaseLimitedRecs(
            args[0].AsString(), platform::VarToStr(args[1]), args[2].AsInt64());
        std::vector<Variant> keys;
        for (const String& key : answer.KeyTexts)
            keys.push_back(Text(key));
        // Two items, the second an array itself: a Count of 5 with the key texts A and B goes back
        // as [5, [A, B]].
        return platform::VarArrayOf({Integer(answer.Count), platform::VarArrayOf(std::move(keys))});
    });
    AddMethod("LoadTable", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        const auto items = TextItems<2>(args[0], "the scheme owner");
        session_.LoadTable(items[0], items[1]);
        return Variant();
    });
    AddMethod("InsertConTable", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        const std::vector<Variant> items = ArrayItems(args[0], 7, "the scheme");
        // The items are taken by position: five texts, then an integer, then a boolean. Their
        // order here must stay the order in which SchemeToSave takes its values.
        const SchemeToSave scheme{platform::VarToStr(items[0]), platform::VarToStr(items[1]),
                                  platform::VarToStr(items[2]), platform::VarToStr(items[3]),
                                  platform::VarToStr(items[4]), items[5].AsInt64(),
                                  items[6].AsBoolean()};
        return Text(session_.InsertConTable(scheme));
    });
    AddMethod("DeleteConTable", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        return Text(
            session_.DeleteConTable(SchemeKey::FromArray(TextItems<3>(args[0], "the scheme"))));
    });
    AddMethod("ChangeConName", [this](Arguments& args) {
        RequireArgumentCount(args, 2);
        // Both arguments must be complete keys of three parts; the old one comes first.
        return Text(
            session_.ChangeConName(SchemeKey::FromArray(TextItems<3>(args[0], "the old scheme")),
                                   SchemeKey::FromArray(TextItems<3>(args[1], "the new scheme"))));
    });
    AddMethod("SetTopRow", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        session_.SetTopRow(args[0].AsInt64());
        return Variant();
    });
    AddMethod("SetIsSeq", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        session_.SetIsSeq(args[0].AsBoolean());
        return Variant();
    });
}

namespace {

class TLookupDataServer : public platform::TAutomationObject {};

} // namespace

platform::OleFactoryRegistration RegisterLookupDataServer(const String& progId) {
    return platform::RegisterOleClass<TLookupDataServer>(progId);
}

platform::OleFactoryRegistration RegisterAppServer(ServerOptions options) {
    // The factory may run many times, so it keeps the options and gives each new object a copy of
    // them.
    return platform::RegisterOleFactory(AppServerProgID, [options = std::move(options)] {
        return std::shared_ptr<platform::IDispatch>(std::make_shared<TKoviServerObject>(options));
    });
}

} // namespace kovi::appserver
