// A small automation server of the tests' own, used in process and over the socket.
#pragma once

#include "platform/com/AutomationObject.h"
#include "platform/core/Exceptions.h"

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace sample {

using platform::TAutomationObject;
using platform::Variant;

// A node that knows its name and can make children, so calls can return objects.
class Node : public TAutomationObject {
public:
    // The handlers hold this object's address, so they work on this very node and must not be run
    // after it is gone.
    explicit Node(platform::String name) : name_(std::move(name)) {
        AddProperty(
            "Name", [this](const Arguments&) { return Variant(name_); },
            [this](const Arguments&, const Variant& value) { name_ = value.AsString(); });
        AddMethod("Child", [this](Arguments& args) {
            // Raises on a wrong count before args[0] is touched, as in the other handlers that
            // read arguments by position.
            RequireArgumentCount(args, 1);
            // A child gets its name and no link to its parent, so it can outlive it. A node "root"
            // given "a" makes "root/a".
            return Variant(std::shared_ptr<platform::IDispatch>(
                std::make_shared<Node>(name_ + "/" + args[0].AsString())));
        });
        // Two children in one array.
        AddMethod("Twins", [this](Arguments&) {
            // Invoke takes its arguments by non-const reference, so each call needs a named vector
            // of its own.
            std::vector<Variant> a{Variant("a")};
            std::vector<Variant> b{Variant("b")};
            return platform::VarArrayOf({Invoke("Child", platform::InvokeKind::Method, a),
                                         Invoke("Child", platform::InvokeKind::Method, b)});
        });
        // Takes an object made by this server and answers its name.
        AddMethod("NameOf", [](Arguments& args) {
            RequireArgumentCount(args, 1);
            // Reading the name takes no arguments, but Invoke still needs a vector it can refer
            // to.
            std::vector<Variant> none;
            return args[0].AsDispatch()->Invoke("Name", platform::InvokeKind::PropertyGet, none);
        });
    }

private:
    // Writing Name replaces the whole path. Children made later start from the new name, while
    // those already made keep theirs.
    platform::String name_;
};

class Server : public Node {
public:
    // The members of Node are added first, so a server also answers Name, Child, Twins and NameOf,
    // with "root" as its name.
    Server() : Node("root") {
        AddMethod("Echo", [](Arguments& args) {
            RequireArgumentCount(args, 1);
            return args[0];
        });
        // Swaps its two by-reference arguments and answers their count.
        AddMethod("Swap", [](Arguments& args) {
            RequireArgumentCount(args, 2);
            // args is the list the caller gets back, so swapping its elements is all that writing
            // by reference takes.
            std::swap(args[0], args[1]);
            return Variant(2);
        });
        // Out argument: the second receives the length of the first's text.
        AddMethod("Measure", [](Arguments& args) {
            RequireArgumentCount(args, 2);
            // size() counts bytes, not characters.
            args[1] = Variant(static_cast<int>(args[0].AsString().size()));
            return Variant();
        });
        // The return type is spelled out because the body only throws: it would otherwise be
        // deduced as void, which does not fit a handler that answers a Variant. Without an
        // argument the message is "failed".
        AddMethod("Fail", [](Arguments& args) -> Variant {
            throw platform::EDatabaseError(args.empty() ? "failed" : args[0].AsString());
        });
        // Takes any number of arguments and answers 0 for none. One that is not a number raises
        // from AsDouble, inside the call.
        AddMethod("Sum", [](Arguments& args) {
            double total = 0;
            for (const Variant& arg : args)
                total += arg.AsDouble();
            return Variant(total);
        });
        AddMethod("ByteCount", [](Arguments& args) {
            RequireArgumentCount(args, 1);
            return Variant(static_cast<int>(args[0].Bytes().size()));
        });
        // Blocks the thread that runs the call for the given number of milliseconds before it
        // answers.
        AddMethod("Wait", [](Arguments& args) {
            RequireArgumentCount(args, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(args[0].AsInteger()));
            return Variant();
        });
        AddProperty("ProductID", [](const Arguments&) { return Variant(3); });
        AddProperty(
            "Cells",
            [this](const Arguments& indices) {
                RequireArgumentCount(indices, 2);
                // Uses find and not the index operator, so reading an unknown cell does not create
                // it.
                const auto found = cells_.find({indices[0].AsInteger(), indices[1].AsInteger()});
                return found == cells_.end() ? Variant() : found->second;
            },
            [this](const Arguments& indices, const Variant& value) {
                RequireArgumentCount(indices, 2);
                cells_[{indices[0].AsInteger(), indices[1].AsInteger()}] = value;
            });
        SetDefaultMember("Cells");
    }

private:
    // Keyed by the two indices in the order given, so (2, 3) and (3, 2) are different cells.
    // Writing a cell again replaces its value.
    std::map<std::pair<int, int>, Variant> cells_;
};

} // namespace sample
