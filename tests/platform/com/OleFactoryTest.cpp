/*
 * Checks the registry that maps program identifiers to factories. RegisterOleFactory answers a
 * registration object, and the entry lasts as long as that object holds it, so a test leaves the
 * registry as it found it once its locals are gone. CreateOleObject looks the identifier up and
 * runs the factory, and the ProductID of the result tells which factory that was.
 */
#include "platform/com/OleFactory.h"

#include "platform/com/OleObject.h"
#include "tests/platform/com/SampleServer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A class whose objects answer a fixed product identifier, to tell factories apart.
class Product : public TAutomationObject {
public:
    explicit Product(int id) {
        AddProperty("ProductID", [id](const Arguments&) { return Variant(id); });
    }
};

// The id is captured by value because the factory is run long after this function has returned.
OleObjectFactory MakesProduct(int id) {
    return [id] {
        return std::make_shared<Product>(id);
    };
}

// Goes the whole way from identifier to object to property, so the number it answers identifies
// the factory in force.
int ProductOf(const String& progId) {
    return OleObject(CreateOleObject(progId)).Get("ProductID").AsInteger();
}

} // namespace

TEST(OleFactory, ProgramIdentifiersMatchIgnoringCaseWhileRegistered) {
    {
        // The entry is removed when this object goes out of scope at the end of the block, which
        // the checks after the block rely on.
        const OleFactoryRegistration registration =
            RegisterOleFactory("MXLT52S.Class1", MakesProduct(52));
        for (const char* progId : {"MXLT52S.Class1", "MxlT52S.Class1", "mxlt52s.class1"}) {
            EXPECT_TRUE(IsOleClassRegistered(progId)) << progId;
            EXPECT_EQ(ProductOf(progId), 52) << progId;
        }
        // Each creation makes a new object.
        EXPECT_NE(CreateOleObject("MxlT52S.Class1").AsDispatch(),
                  CreateOleObject("MxlT52S.Class1").AsDispatch());
    }
    EXPECT_FALSE(IsOleClassRegistered("MxlT52S.Class1"));
    try {
        CreateOleObject("MxlT52S.Class1");
        FAIL() << "created an unregistered class";
    } catch (const EOleError& error) {
        // The message must carry the identifier that was asked for, so that the caller can tell
        // which class is absent.
        EXPECT_EQ(error.ErrorCode, OleErrorCode::ClassString);
        EXPECT_NE(error.Message.find("MxlT52S.Class1"), String::npos) << error.Message;
    }
}

TEST(OleFactory, AFakeShadowsTheRealClassUntilReleased) {
    const OleFactoryRegistration real = RegisterOleFactory("Excel.Application", MakesProduct(1));
    // The same identifier in another case counts as the same class, and the later registration
    // wins: 2 is answered until it is released, then 1 again.
    OleFactoryRegistration fake = RegisterOleFactory("excel.application", MakesProduct(2));
    EXPECT_EQ(ProductOf("Excel.Application"), 2);
    // Moving hands the entry over without dropping it. The old variable becomes inactive while the
    // fake factory stays in force.
    OleFactoryRegistration moved = std::move(fake);
    EXPECT_FALSE(fake.Active());
    EXPECT_EQ(ProductOf("Excel.Application"), 2);
    moved.Release();
    EXPECT_EQ(ProductOf("Excel.Application"), 1);
}

TEST(OleFactory, FactoriesThatFailOrMakeNothingRaiseOleErrors) {
    // One factory throws and the other answers a null pointer. Both must reach the caller as an
    // EOleError that names the program identifier.
    const OleFactoryRegistration failing = RegisterOleFactory(
        "Broken.Class1", []() -> std::shared_ptr<IDispatch> { throw EInOutError("no licence"); });
    const OleFactoryRegistration empty =
        RegisterOleFactory("Empty.Class1", [] { return std::shared_ptr<IDispatch>(); });
    for (const char* progId : {"Broken.Class1", "Empty.Class1"}) {
        try {
            CreateOleObject(progId);
            FAIL() << progId;
        } catch (const EOleError& error) {
            EXPECT_NE(error.Message.find(progId), String::npos) << error.Message;
        }
    }
    // An empty identifier or an empty factory is refused at registration, before any object is
    // asked for.
    EXPECT_THROW(RegisterOleFactory("", MakesProduct(1)), EOleError);
    EXPECT_THROW(RegisterOleFactory("X.Y", OleObjectFactory()), EOleError);
}

TEST(OleFactory, RegisteredClassesAreMadeWithTheirDefaultConstructor) {
    const OleFactoryRegistration registration = RegisterOleClass<sample::Server>("Sample.Server");
    EXPECT_EQ(OleObject(CreateOleObject("SAMPLE.SERVER")).Call("Echo", {Variant("hi")}).AsString(),
              "hi");
}
