// Stand-ins for the host in the data layer's tests: services that record every call and answer
// from the test's script, a form that records what the brokers ask of it, and a fixture with
// the manager object and its three services attached.
#pragma once

#include "datalayer/Brokers.h"
#include "platform/com/AutomationObject.h"
#include "platform/core/Exceptions.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace kovi::test {

using platform::String;
using platform::Variant;

// An automation object whose members the test declares. Every call and property write is
// recorded with the arguments as sent; a member the test did not declare raises, as an
// unknown member of a real host does.
class TRecordingService : public platform::TAutomationObject {
public:
    struct TCall {
        String Member;
        std::vector<Variant> Args; // a property write records the value as its one argument
    };

    // The method answers with Reply, which may write by-reference arguments back.
    TRecordingService& On(const String& method, MethodHandler reply) {
        AddMethod(method, [this, method, reply = std::move(reply)](Arguments& args) {
            calls_.push_back({method, args});
            return reply(args);
        });
        return *this;
    }
    TRecordingService& Returns(const String& method, Variant value) {
        return On(method, [value](Arguments&) { return value; });
    }
    TRecordingService& Fails(const String& method) {
        return On(method, [method](Arguments&) -> Variant {
            throw platform::EOleError(method + " failed in the host");
        });
    }
    // A property that takes writes and records them.
    TRecordingService& Writable(const String& property) {
        AddProperty(
            property, [](const Arguments&) { return Variant(); },
            [this, property](const Arguments&, const Variant& value) {
                calls_.push_back({property, {value}});
            });
        return *this;
    }

    const std::vector<TCall>& Calls() const { return calls_; }
    std::vector<TCall> CallsOf(const String& member) const {
        std::vector<TCall> found;
        for (const TCall& call : calls_)
            if (call.Member == member)
                found.push_back(call);
        return found;
    }
    std::vector<String> MemberNames() const {
        std::vector<String> names;
        for (const TCall& call : calls_)
            names.push_back(call.Member);
        return names;
    }
    void ClearCalls() { calls_.clear(); }

private:
    std::vector<TCall> calls_;
};

// The value written with its kind, arrays element by element: texts in double quotes,
// integers bare, Booleans as true/false, Empty, Null and <object> for an automation object.
// A whole request compared as one text shows every misplaced or mistyped item at once.
inline String Shape(const Variant& value) {
    if (value.IsArray()) {
        if (platform::VarArrayDimCount(value) != 1)
            return "<" + std::to_string(platform::VarArrayDimCount(value)) + "-dim array>";
        String text = "[";
        for (int i = platform::VarArrayLowBound(value, 1);
             i <= platform::VarArrayHighBound(value, 1); ++i)
            text += (text.size() > 1 ? ", " : "") + Shape(value[i]);
        return text + "]";
    }
    switch (value.Type()) {
    case platform::varEmpty:
        return "Empty";
    case platform::varNull:
        return "Null";
    case platform::varBoolean:
        return value.AsBoolean() ? "true" : "false";
    case platform::varDispatch:
        return "<object>";
    default:
        break;
    }
    if (value.IsText())
        return "\"" + value.AsString() + "\"";
    return value.AsString();
}

inline Variant AsVariant(const std::shared_ptr<TRecordingService>& service) {
    return Variant(std::shared_ptr<platform::IDispatch>(service));
}

// The owner form, with the settings a test changes and a record of the calls back.
class TFakeForm : public platform::TComponent, public IBrokersOwner {
    KOVI_CLASS(TFakeForm, platform::TComponent)

public:
    explicit TFakeForm(platform::TComponent* owner = nullptr) : platform::TComponent(owner) {}

    platform::HWND WindowHandle = 4242;
    String FormCaption = "报表格式";
    String UICodePage = "936";
    String SystemCodePage = "936";
    TConvertMode ConvertMode = cmNone;
    std::set<int> Rights;
    int ProductCode = 7;
    bool Capturing = false;
    Variant CaptureAnswer;
    std::vector<TLookupCall> Captured;
    int AfterMessageCalls = 0;

    platform::HWND OwnerWindowHandle() override { return WindowHandle; }
    String OwnerCaption() const override { return FormCaption; }
    String GetUICodePage() const override { return UICodePage; }
    String GetSystemCodePage() const override { return SystemCodePage; }
    TConvertMode GetUIConvertMode() const override { return ConvertMode; }
    // Marks a converted text with its mode, so that a test sees which texts were converted;
    // mode 0 converts nothing, as the form's converter does.
    Variant ConvertVariant(TConvertMode mode, const Variant& value) const override {
        if (mode == cmNone)
            return value;
        return "<" + std::to_string(mode) + ">" + platform::VarToStr(value);
    }
    bool HoldsRight(int element) const override { return Rights.contains(element); }
    int GetHostProductCode() const override { return ProductCode; }
    bool CaptureLookup(const TLookupCall& call, Variant& result) override {
        if (!Capturing)
            return false;
        Captured.push_back(call);
        result = CaptureAnswer;
        return true;
    }
    void AfterMessage() override { ++AfterMessageCalls; }
};

// Brokers owned by a fake form, with a manager object whose three services record calls.
// Dialogs are answered from the script; the machine code page is 936.
class BrokersFixture : public ::testing::Test {
protected:
    BrokersFixture() {
        manager->Returns("Com_Validator", AsVariant(validator))
            .Returns("Com_F2Window", AsVariant(f2Window))
            .Returns("Com_Counter", AsVariant(counter))
            .Returns("ProductID", 7);
        validator->Writable("ProductID").Writable("BaseLimited");
        brokers->UserID = "DS";
        brokers->CompanyID = "KOVI";
        brokers->DataBase = "KOVIDB";
        brokers->ProgramID = "KOVI27";
    }

    // Recorded calls can hold the manager object (the lookup request carries it), which holds
    // the services: the records are dropped so that the fakes do not keep each other alive.
    ~BrokersFixture() override {
        for (const auto& service : {manager, validator, f2Window, counter})
            service->ClearCalls();
    }

    // Attaches the services with an empty program entry, then forgets the calls it made.
    void Attach() {
        validator->Returns("CheckValue", false);
        brokers->WorkManager = AsVariant(manager);
        ASSERT_TRUE(brokers->AttachServices());
        validator->ClearCalls();
        manager->ClearCalls();
    }

    // Answers the manager's GetMessage with Text.
    void HostMessage(const String& text) { manager->Returns("GetMessage", text); }

    const platform::TDialogRequest& LastDialog() const {
        EXPECT_FALSE(dialogs.Shown().empty());
        return dialogs.Shown().back();
    }

    platform::ScopedSystemCodePage machineCodePage{936};
    platform::TScriptedDialogService dialogs;
    platform::TDialogServiceScope dialogScope{dialogs};
    TFakeForm form;
    TBrokers* brokers = platform::NewComponent<TBrokers>(&form);
    std::shared_ptr<TRecordingService> manager = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> validator = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> f2Window = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> counter = std::make_shared<TRecordingService>();
};

} // namespace kovi::test
