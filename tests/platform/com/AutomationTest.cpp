/*
 * Drives automation objects through OleObject and checks what a caller sees: arguments written
 * back, names matched without regard to case, indexed properties, object lifetimes and errors. The
 * sample server stands for a well-behaved object, while Raising throws whatever a test gives it.
 * Failures inside a call are expected as EOleError with the member's name and a code, except for a
 * lost connection and an abort, which keep their own type.
 */
#include "platform/com/OleObject.h"
#include "tests/platform/com/SampleServer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A fresh server for each call, so cells or names written by one test are not seen by another.
std::shared_ptr<IDispatch> NewServer() {
    return std::make_shared<sample::Server>();
}

// An object that is not built on the base class and fails with whatever it was given.
class Raising : public IDispatch {
public:
    explicit Raising(std::function<void()> raise) : raise_(std::move(raise)) {}
    Variant Invoke(const String&, InvokeKind, std::vector<Variant>&) override {
        // A function that returns instead of throwing makes the call answer an empty Variant.
        raise_();
        return Variant();
    }

private:
    std::function<void()> raise_;
};

// Returns a copy of the caught exception so that a test can examine its fields afterwards.
// Exceptions of another type pass through. If none is raised the test is marked as failed, and E
// must be constructible from a string because a value still has to be returned.
template <typename E> E Caught(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& error) {
        return error;
    }
    ADD_FAILURE() << "no " << E("").ClassName() << " raised";
    return E("");
}

} // namespace

TEST(Automation, ByReferenceAndOutArgumentsAreWrittenBack) {
    const OleObject server(NewServer());
    // A named vector is needed here, because Swap changes the caller's own elements and the test
    // reads them after the call.
    std::vector<Variant> args{Variant("left"), Variant(7)};
    EXPECT_EQ(server.Call("Swap", args).AsInteger(), 2);
    EXPECT_EQ(args[0].AsInteger(), 7);
    EXPECT_EQ(args[1].AsString(), "left");

    // Two characters of three bytes each give 6. The second element starts empty and is there to
    // receive the result.
    std::vector<Variant> measure{Variant("报表"), Variant()};
    server.Call("Measure", measure);
    EXPECT_EQ(measure[1].AsInteger(), 6); // UTF-8 bytes
}

TEST(Automation, MembersMatchIgnoringCaseAndMethodsAnswerPropertyReads) {
    const OleObject server(NewServer());
    for (const char* name : {"Echo", "echo", "ECHO", "eChO"})
        EXPECT_EQ(server.Call(name, {Variant(5)}).AsInteger(), 5) << name;
    for (const char* name : {"ProductID", "productid", "PRODUCTID"}) {
        EXPECT_EQ(server.Get(name).AsInteger(), 3) << name;
        EXPECT_EQ(server.Call(name).AsInteger(), 3) << name; // `obj.ProductID` either way
    }
    // A method read like a property still gets its arguments: 1 and 2.5 add up to 3.5.
    EXPECT_EQ(server.Get("sum", {Variant(1), Variant(2.5)}).AsDouble(), 3.5);
}

TEST(Automation, IndexedAndDefaultProperties) {
    const OleObject server(NewServer());
    server.Set("Cells", {Variant(2), Variant(3)}, Variant("B3"));
    // This cell is written and read back without naming a member, so it goes through the server's
    // default member, Cells.
    server.Set("", {Variant(4), Variant(1)}, Variant(41));
    EXPECT_EQ(server.Get("cells", {Variant(2), Variant(3)}).AsString(), "B3");
    EXPECT_EQ(server.Get("", {Variant(4), Variant(1)}).AsInteger(), 41);
    // A cell that was never written reads as empty and raises no error.
    EXPECT_TRUE(server.Get("Cells", {Variant(9), Variant(9)}).IsEmpty());
    server.Set("Name", Variant("renamed"));
    EXPECT_EQ(server.Get("Name").AsString(), "renamed");
}

TEST(Automation, ObjectsReturnedFromCallsLiveAsLongAsTheyAreHeld) {
    const OleObject server(NewServer());
    // Watches the child without keeping it alive, so it can tell when the last holder has let go.
    std::weak_ptr<IDispatch> watched;
    {
        const Variant child = server.Call("Child", {Variant("a")});
        ASSERT_TRUE(IsOleObject(child));
        watched = child.AsDispatch();
        // Names grow with the path: the root makes root/a, and that one makes root/a/b.
        const OleObject grandChild = OleObject(child).Object("Child", {Variant("b")});
        EXPECT_EQ(grandChild.Get("Name").AsString(), "root/a/b");
        // The child travels back to the server as an argument and must arrive as an object that
        // still answers its name.
        EXPECT_EQ(server.Call("NameOf", {child}).AsString(), "root/a");
        const Variant copy = child;
        EXPECT_FALSE(watched.expired());
    }
    // Both child and copy went out of scope with the block, and nothing else may hold the object.
    EXPECT_TRUE(watched.expired());
    EXPECT_THROW(server.Object("ProductID"), EOleError); // not an object
}

TEST(Automation, UnknownMembersAndFailingCallsRaiseOleErrorsNamingTheMember) {
    const OleObject server(NewServer());
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* member;
        const char* message;
        long code;
    };
    // The read-only case is called as "productid" but must be reported as ProductID, the spelling
    // the server declared. In the conversion case Sum cannot turn "x" into a number, and that
    // error surfaces with the same code as one thrown on purpose by Fail.
    const Case cases[] = {
        {"unknown", [&] { server.Call("NoSuchThing"); }, "NoSuchThing", "not supported",
         OleErrorCode::UnknownName},
        {"handler raises", [&] { server.Call("Fail", {Variant("disk full")}); }, "Fail",
         "disk full", OleErrorCode::Exception},
        {"argument count", [&] { server.Call("Echo"); }, "Echo", "1 expected, 0 given",
         OleErrorCode::BadParameterCount},
        {"read-only", [&] { server.Set("productid", Variant(1)); }, "ProductID", "read-only",
         OleErrorCode::MemberNotFound},
        {"conversion inside", [&] { server.Call("Sum", {Variant("x")}); }, "Sum", "",
         OleErrorCode::Exception},
        {"plain object raises",
         [] {
             OleObject(std::make_shared<Raising>([] {
                 throw EDatabaseError("no table");
             })).Call("Open");
         },
         "Open", "no table", OleErrorCode::Exception},
    };
    for (const Case& c : cases) {
        const EOleError error = Caught<EOleError>(c.call);
        EXPECT_NE(error.Message.find(c.member), String::npos) << c.name << ": " << error.Message;
        EXPECT_NE(error.Message.find(c.message), String::npos) << c.name << ": " << error.Message;
        EXPECT_EQ(error.ErrorCode, c.code) << c.name;
    }
}

TEST(Automation, ConnectionLossAndAbortPassThroughUnchanged) {
    // Unlike the EDatabaseError above, these two are not turned into an EOleError, so callers that
    // catch them by type still work.
    const OleObject lost(std::make_shared<Raising>([] { throw ESocketError("gone"); }));
    EXPECT_EQ(Caught<ESocketError>([&] { lost.Call("GetFormat"); }).Message, "gone");
    const OleObject aborting(std::make_shared<Raising>([] { Abort(); }));
    EXPECT_THROW(aborting.Call("GetFormat"), EAbort);
}

TEST(Automation, CallingAVariantWithoutAnObjectRaisesAClearError) {
    // Four ways of holding no object: an empty value, Null, a number, and a null object pointer.
    const Variant values[] = {Variant(), Variant::Null(), Variant(12),
                              Variant(std::shared_ptr<IDispatch>())};
    for (const Variant& value : values) {
        EXPECT_FALSE(IsOleObject(value));
        // Wrapping such a value succeeds. The error comes with the first call, when the member is
        // known and can be named in the message.
        const OleObject object(value);
        EXPECT_FALSE(object);
        const EVariantError error = Caught<EVariantError>([&] { object.Call("GetFormat"); });
        EXPECT_NE(error.Message.find("'GetFormat'"), String::npos) << error.Message;
        EXPECT_NE(error.Message.find("no automation object"), String::npos) << error.Message;
    }
    EXPECT_THROW(OleObject().Get("ProductID"), EVariantError);
}
