/*
 * Answers the request frames of remote automation clients. Each connection has a session: an Open
 * request asks the root factory for an object and returns it, and later Call requests name a
 * target by handle, invoke it and return the result with the changed arguments. Objects are
 * tracked by handle in the session's own table, which keeps them alive until the client gives back
 * its last reference or the session ends. Exceptions raised on the way become failure replies, so
 * a failed request does not end the session.
 */
#include "platform/remote/AutomationServer.h"

#include "platform/com/OleFactory.h"
#include "platform/com/OleNames.h"
#include "platform/com/OleObject.h"
#include "platform/remote/RemoteProtocol.h"
#include "platform/remote/VariantWire.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform {

namespace {

// The objects of one connection that the client holds handles to.
class ObjectTable : public IObjectMarshaller {
public:
    // Counts one more reference held by the client.
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) override {
        // An object sent twice keeps its handle and gets a count of 2, so the client has to
        // release it twice before the table lets go.
        const auto known = handles_.find(object.get());
        if (known != handles_.end()) {
            ++entries_.at(known->second).references;
            return known->second;
        }
        const std::uint32_t handle = nextHandle_++;
        entries_.emplace(handle, Entry{object, 1});
        handles_.emplace(object.get(), handle);
        return handle;
    }

    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) override {
        const auto found = entries_.find(handle);
        if (found == entries_.end())
            throw EOleError("The object " + std::to_string(handle) +
                            " does not exist on the server (already released?)");
        return found->second.object;
    }

    // The handle `object` already has, without counting a reference; a value no handle has
    // for an object the client has not seen.
    std::uint32_t KnownHandle(const std::shared_ptr<IDispatch>& object) const {
        const auto known = handles_.find(object.get());
        return known == handles_.end() ? UnknownHandle : known->second;
    }

    void Release(std::uint32_t handle) {
        const auto found = entries_.find(handle);
        if (found == entries_.end())
            return; // a client that gives back too much frees nothing it still holds
        if (--found->second.references > 0)
            return;
        // The key is read from the entry, so handles_ has to be cleaned up before the entry is
        // erased.
        handles_.erase(found->second.object.get());
        entries_.erase(found);
    }

    std::size_t Size() const noexcept { return entries_.size(); }

private:
    static constexpr std::uint32_t UnknownHandle = 0xffffffffu;

    struct Entry {
        std::shared_ptr<IDispatch> object;
        std::size_t references;
    };
    std::map<std::uint32_t, Entry> entries_;
    // Raw pointers can serve as keys because the matching entry in entries_ shares ownership of
    // the object, so its address cannot be reused while it is listed here.
    std::map<const IDispatch*, std::uint32_t> handles_;
    std::uint32_t nextHandle_ = 1;
};

// Encodes objects by the handles they already have and counts nothing: used to tell which
// arguments a call changed without touching the table.
class HandlePeek : public IObjectMarshaller {
public:
    explicit HandlePeek(const ObjectTable& table) : table_(table) {}
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) override {
        return table_.KnownHandle(object);
    }
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t) override { return {}; }

private:
    const ObjectTable& table_;
};

Bytes FailureReply(const char* className, const String& message, long code) {
    WireWriter out;
    out.Put(static_cast<Byte>(RemoteMessage::Failure));
    out.PutString(className);
    out.PutString(message);
    // The code is narrowed to 32 bits because the size of long differs between platforms.
    out.Put(static_cast<std::int32_t>(code));
    return out.Take();
}

class AutomationSession : public IFrameSession {
public:
    explicit AutomationSession(RootObjectFactory roots) : roots_(std::move(roots)) {}

    Bytes Handle(std::span<const Byte> request) override {
        try {
            WireReader in(request);
            switch (static_cast<RemoteMessage>(in.Get<Byte>())) {
            case RemoteMessage::Open:
                return Open(in);
            case RemoteMessage::Call:
                return Call(in);
            default:
                throw EFrameError("Malformed frame: unknown message type");
            }
        } catch (const EOleError& error) {
            // The most specific handler stands first: EOleError carries its own error code, while
            // the later handlers fill in the general one.
            return FailureReply(error.ClassName(), error.Message, error.ErrorCode);
        } catch (const Exception& error) {
            return FailureReply(error.ClassName(), error.Message, OleErrorCode::Exception);
        } catch (const std::exception& error) {
            return FailureReply("Exception", error.what(), OleErrorCode::Exception);
        }
    }

    Bytes Reject(const EFrameError& error) override {
        return FailureReply(error.ClassName(), error.Message, 0);
    }

private:
    Bytes Open(WireReader& in) {
        const String serverName = in.GetString();
        const String serverGuid = in.GetString();
        in.ExpectEnd();
        if (opened_)
            throw EOleError("The connection is already open");
        std::shared_ptr<IDispatch> root = roots_(serverName, serverGuid);
        if (!root)
            throw EOleError("The server offers no object named '" + serverName + "'");
        // Set only once the factory has delivered an object, so a client whose Open was refused
        // can try again in the same session.
        opened_ = true;
        WireWriter out;
        out.Put(static_cast<Byte>(RemoteMessage::Result));
        WriteVariant(out, Variant(std::move(root)), objects_);
        return out.Take();
    }

    Bytes Call(WireReader& in) {
        if (!opened_)
            throw EOleError("The connection has not been opened");
        const std::size_t releasedCount = in.GetCount(sizeof(std::uint32_t));
        // Releases are applied before the arguments and the target are looked up, so a handle
        // whose last reference is given back in this frame can no longer be used in it. They also
        // stand if the rest of the call fails.
        for (std::size_t i = 0; i < releasedCount; ++i)
            objects_.Release(in.Get<std::uint32_t>());
        const std::uint32_t target = in.Get<std::uint32_t>();
        const String member = in.GetString();
        const InvokeKind kind = DecodeInvokeKind(in.Get<Byte>());
        const std::size_t argCount = in.GetCount(sizeof(TVarType));
        std::vector<Variant> args;
        std::vector<std::span<const Byte>> sentArgs;
        args.reserve(argCount);
        sentArgs.reserve(argCount);
        for (std::size_t i = 0; i < argCount; ++i) {
            const std::size_t start = in.Position();
            args.push_back(ReadVariant(in, objects_));
            // Keeps a view into the request frame instead of a copy, for ChangedArguments to
            // compare with after the call.
            sentArgs.push_back(in.Data().subspan(start, in.Position() - start));
        }
        in.ExpectEnd();

        // All reading is done by now, so a frame that fails to decode never reaches the object.
        const std::shared_ptr<IDispatch> object = objects_.ObjectFor(target);
        Variant result;
        try {
            result = object->Invoke(member, kind, args);
        } catch (...) {
            RethrowAsOleError(member);
        }

        WireWriter out;
        out.Put(static_cast<Byte>(RemoteMessage::Result));
        // This goes through the counting table, unlike the comparison in ChangedArguments: an
        // object sent here is a reference the client has to give back.
        WriteVariant(out, result, objects_);
        const std::vector<std::size_t> changed = ChangedArguments(args, sentArgs);
        out.PutCount(changed.size());
        for (const std::size_t position : changed) {
            out.Put(static_cast<std::uint32_t>(position));
            WriteVariant(out, args[position], objects_);
        }
        return out.Take();
    }

    // The arguments the callee wrote to: those that no longer encode as they arrived. Only
    // these travel back, so a large packet passed by value is not sent twice.
    std::vector<std::size_t> ChangedArguments(const std::vector<Variant>& args,
                                              const std::vector<std::span<const Byte>>& sent) {
        std::vector<std::size_t> changed;
        HandlePeek peek(objects_);
        for (std::size_t i = 0; i < args.size(); ++i) {
            WireWriter now;
            // An argument that arrived as 5 and is still 5 encodes to the same bytes and is left
            // out. An object the client has not seen peeks as UnknownHandle, which differs from
            // the handle that arrived, so its position is reported without adding a reference yet.
            WriteVariant(now, args[i], peek);
            if (!std::ranges::equal(now.Buffer(), sent[i]))
                changed.push_back(i);
        }
        return changed;
    }

    RootObjectFactory roots_;
    ObjectTable objects_;
    bool opened_ = false;
};

} // namespace

// The listed names and the requested name are folded the same way before they are compared. The
// GUID plays no part in the choice, and an empty list refuses every name.
RootObjectFactory ServeRegisteredClasses(std::vector<String> progIds) {
    std::set<String> served;
    for (const String& progId : progIds)
        served.insert(FoldOleName(progId));
    return [served = std::move(served)](const String& serverName, const String&) {
        if (!served.count(FoldOleName(serverName)))
            throw EOleError("The server offers no object named '" + serverName + "'",
                            OleErrorCode::ClassString);
        return CreateOleObject(serverName).AsDispatch();
    };
}

std::unique_ptr<IFrameSession> MakeAutomationSession(RootObjectFactory roots) {
    return std::make_unique<AutomationSession>(std::move(roots));
}

// Each connection copies the factory into its session, so state that the factory reaches through
// pointers or references is shared between the connections' threads and needs its own locking.
TAutomationServer::TAutomationServer(RootObjectFactory roots)
    : frames_([roots = std::move(roots)] { return MakeAutomationSession(roots); }) {
}

} // namespace platform
