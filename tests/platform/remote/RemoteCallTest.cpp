// The same automation server reached in process and over the socket gives the same results.
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "platform/remote/SocketConnection.h"
#include "tests/platform/com/SampleServer.h"
#include "tests/platform/remote/QuickTransport.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::QuickTransport;
using namespace std::chrono_literals;

namespace {

constexpr const char* SampleProgId = "Sample.Server1";

enum class Path { InProcess, Socket };

// Each TEST_P below runs once per Path. Both branches of SetUp end with app holding the server's
// root object, so the test bodies never ask which path they are on and any difference in results
// shows up as a failure of one instance.
class RemoteCall : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::InProcess) {
            connection.SetAddress("127.0.0.1");
            // This branch never starts the server member and never calls Open: handing over the
            // object must be enough to make the connection count as connected.
            connection.InstallAppServer(CreateOleObject(SampleProgId));
        } else {
            // Start comes before Port() is read, because the client has to be given the port of
            // the running server.
            server.Start();
            connection.SetAddress("127.0.0.1");
            connection.SetPort(server.Port());
            // The class is registered as "Sample.Server1" but asked for in lower case, so this
            // path also needs server names to match without regard to case.
            connection.SetServerName("sample.server1");
            connection.SetTransport(QuickTransport());
            connection.Open();
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty app.
        ASSERT_TRUE(connection.Connected());
        app = OleObject(connection.AppServer());
    }

    // The order of these members matters. They are destroyed in reverse: app lets go of its object
    // first, then the connection goes, then the server, and the class registration ends last,
    // after everything that may use it.
    OleFactoryRegistration registration = RegisterOleClass<sample::Server>(SampleProgId);
    TAutomationServer server{ServeRegisteredClasses({SampleProgId})};
    TSocketConnection connection{nullptr};
    OleObject app;
};

// GoogleTest accepts only letters, digits and underscores in such a suffix, and it must differ for
// each parameter.
String PathName(const ::testing::TestParamInfo<Path>& info) {
    return info.param == Path::InProcess ? "InProcess" : "Socket";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothPaths, RemoteCall, ::testing::Values(Path::InProcess, Path::Socket),
                         PathName);

TEST_P(RemoteCall, ValuesComeBackAsTheyWereSent) {
    const Variant values[] = {Variant(),
                              Variant::Null(),
                              Variant(42),
                              Variant(2.5),
                              Variant(String("格式")),
                              Variant::FromOleStr("wide"),
                              Variant(true),
                              Variant::FromDateTime(45000.5),
                              VarArrayOf({Variant("a"), VarArrayOf({Variant(1)})}),
                              Variant::FromBytes(Bytes{1, 2, 3})};
    for (const Variant& value : values) {
        const Variant echoed = app.Call("Echo", {value});
        // The type is compared as well as the value, so that a number coming back as another
        // numeric kind cannot pass on equality alone. A Null is checked by its type only.
        EXPECT_EQ(VarType(echoed), VarType(value)) << VarTypeAsText(VarType(value));
        if (!value.IsNull()) {
            EXPECT_TRUE(echoed == value) << VarTypeAsText(VarType(value));
        }
    }
    // Both names are spelt in another case than the server's own, so these lines also check member
    // lookup. The sum mixes integers with a double: 1 + 2 + 3.5 = 6.5.
    EXPECT_EQ(app.Get("productid").AsInteger(), 3);
    EXPECT_EQ(app.Call("SUM", {Variant(1), Variant(2), Variant(3.5)}).AsDouble(), 6.5);
}

TEST_P(RemoteCall, ByReferenceArgumentsAreWrittenBackAndOthersLeftAlone) {
    // The arguments are a named vector and not a braced list, because the call writes its results
    // back into it. After Swap the byte array sits in slot 0 and the text in slot 1.
    std::vector<Variant> args{Variant("left"), Variant::FromBytes(Bytes{4, 5})};
    EXPECT_EQ(app.Call("Swap", args).AsInteger(), 2);
    EXPECT_TRUE(args[0].IsByteArray());
    EXPECT_EQ(args[1].AsString(), "left");

    // Measure fills only its second argument, with the length of "abc", which is 3; the first must
    // come back untouched.
    std::vector<Variant> measure{Variant("abc"), Variant()};
    app.Call("Measure", measure);
    EXPECT_EQ(measure[0].AsString(), "abc");
    EXPECT_EQ(measure[1].AsInteger(), 3);
}

TEST_P(RemoteCall, IndexedDefaultPropertiesAndReturnedObjects) {
    app.Set("Cells", {Variant(1), Variant(2)}, Variant("B1"));
    // The cell stored through Cells at (1, 2) is read back through the default property with the
    // same two indices.
    EXPECT_EQ(app.Get("", {Variant(1), Variant(2)}).AsString(), "B1");
    // A child's name is built from its parent's name, a slash and the argument, hence "root/x".
    const OleObject child = app.Object("Child", {Variant("x")});
    EXPECT_EQ(child.Get("Name").AsString(), "root/x");
    child.Set("Name", Variant("renamed"));
    // An object of the server passed back to it arrives as the same object.
    EXPECT_EQ(app.Call("NameOf", {child.AsVariant()}).AsString(), "renamed");
    // The grandchild's name starts with "renamed", so the earlier Set changed the object on the
    // server and not a copy held by the client.
    EXPECT_EQ(child.Object("Child", {Variant("y")}).Get("name").AsString(), "renamed/y");
    const Variant twins = app.Call("Twins"); // objects inside an array
    EXPECT_EQ(OleObject(twins.Element({0})).Get("Name").AsString(), "root/a");
    EXPECT_EQ(OleObject(twins.Element({1})).Get("Name").AsString(), "root/b");
}

TEST_P(RemoteCall, FailuresRaiseTheSameOleErrors) {
    // Each case pairs a call with a fragment expected somewhere in the message and with the exact
    // error code. The fragment leaves room for other text around it.
    const struct {
        const char* name;
        std::function<void()> call;
        const char* text;
        long code;
    } cases[] = {
        {"unknown", [&] { app.Call("Missing"); }, "'Missing' not supported",
         OleErrorCode::UnknownName},
        {"failing", [&] { app.Call("Fail", {Variant("no rows")}); }, "Fail: no rows",
         OleErrorCode::Exception},
        {"read-only", [&] { app.Set("ProductID", Variant(1)); }, "read-only",
         OleErrorCode::MemberNotFound},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the missing exception without leaving the test, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name;
        } catch (const EOleError& error) {
            EXPECT_NE(error.Message.find(c.text), String::npos) << c.name << ": " << error.Message;
            EXPECT_EQ(error.ErrorCode, c.code) << c.name;
        }
    }
    // The connection goes on after failures.
    EXPECT_EQ(app.Call("Echo", {Variant(1)}).AsInteger(), 1);
}
