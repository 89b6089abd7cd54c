/*
 * Checks reading and writing of properties by name, by dotted path and, for events, as method
 * pointers. TTestWidget offers a property of several kinds, and its DescribeClass registers the
 * names that the lookups find. Each fixture test starts with a new widget and compares what the
 * by-name functions did with what the widget's own getters return. A last group of checks runs on
 * a real edit control.
 */
#include "foundation/LibRTTI.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Component.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

using namespace kovi;
using platform::TColor;

namespace {

// The macro makes the value names known at run time, which lets a path assignment turn the text
// "tsCircle" into the value.
KOVI_ENUM(TTestShape, tsSquare, tsCircle, tsStar)

class TTestPen : public platform::TPersistent {
    KOVI_CLASS(TTestPen, platform::TPersistent)
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    static void DescribeClass(platform::TClassBuilder<TTestPen>& c) {
        c.Property("Color", &TTestPen::Color, &TTestPen::SetColor);
    }

private:
    TColor color_ = platform::clBlack;
};

// Holds one string, one integer, one enumeration, one object, one read-only string and one event,
// so that a call meant for one kind can be tried on another.
class TTestWidget : public platform::TComponent {
    KOVI_CLASS(TTestWidget, platform::TComponent)
public:
    explicit TTestWidget(TComponent* owner) : TComponent(owner) {}
    String Caption() const { return caption_; }
    void SetCaption(String caption) { caption_ = std::move(caption); }
    int Count() const { return count_; }
    void SetCount(int count) { count_ = count; }
    TTestShape Shape() const { return shape_; }
    void SetShape(TTestShape shape) { shape_ = shape; }
    TTestPen* Pen() const { return pen_.get(); }
    String Fixed() const { return "fixed"; }
    platform::TNotifyEvent OnChange;
    // Does nothing; it only gives the event tests a method to point at.
    void Changed(TObject*) {}
    static void DescribeClass(platform::TClassBuilder<TTestWidget>& c) {
        c.Property("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption);
        c.Property("Count", &TTestWidget::Count, &TTestWidget::SetCount);
        c.Property("Shape", &TTestWidget::Shape, &TTestWidget::SetShape);
        // Pen and Fixed are registered without a setter, which makes them read-only by name.
        c.Property("Pen", &TTestWidget::Pen);
        c.Property("Fixed", &TTestWidget::Fixed);
        // The event is registered through the field itself, so one pointer serves both reading and
        // writing.
        c.Property("OnChange", &TTestWidget::OnChange);
    }

private:
    String caption_;
    int count_ = 0;
    TTestShape shape_ = tsSquare;
    std::unique_ptr<TTestPen> pen_ = platform::MakeObject<TTestPen>();
};

class PropertiesByName : public ::testing::Test {
protected:
    // The widget has no owner, so this pointer alone frees it.
    std::unique_ptr<TTestWidget> widget_{platform::NewComponent<TTestWidget>(nullptr)};
};

TEST_F(PropertiesByName, ReadAndWriteWhatExistsAndIgnoreTheRest) {
    TTestWidget& w = *widget_;
    // Names are matched ignoring case: "caption" reaches Caption, and "count" below reaches Count.
    SetStrPropByName(&w, "caption", "标题");
    SetOrdPropByName(&w, "Count", 7);
    SetOrdPropByName(&w, "Shape", tsStar);
    EXPECT_EQ(w.Caption(), "标题");
    EXPECT_EQ(GetStrPropByName(&w, "Caption"), "标题");
    EXPECT_EQ(GetOrdPropByName(&w, "count"), 7);
    EXPECT_EQ(w.Shape(), tsStar);
    // Read as an ordinal, an object property gives the object's address.
    EXPECT_EQ(GetOrdPropByName(&w, "Pen"), reinterpret_cast<std::intptr_t>(w.Pen()));
    EXPECT_EQ(GetObjectPropByName(&w, "Pen"), w.Pen());

    // Kind 0 means that there is no such property, and HasPropByName has to agree with it.
    const struct {
        const char* name;
        int kind;
    } kinds[] = {{"Caption", platform::tkLString},   {"Count", platform::tkInteger},
                 {"Shape", platform::tkEnumeration}, {"Pen", platform::tkClass},
                 {"OnChange", platform::tkMethod},   {"Missing", 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(GetPropKind(&w, k.name), k.kind) << k.name;
        EXPECT_EQ(HasPropByName(&w, k.name), k.kind != 0) << k.name;
    }

    // Missing objects and names, other kinds and read-only properties: empty values, no change.
    EXPECT_EQ(GetStrPropByName(&w, "Missing"), "");
    EXPECT_EQ(GetStrPropByName(&w, "Count"), "");
    EXPECT_EQ(GetStrPropByName(nullptr, "Caption"), "");
    EXPECT_EQ(GetOrdPropByName(&w, "Caption"), 0);
    EXPECT_EQ(GetPropKind(nullptr, "Caption"), 0);
    EXPECT_EQ(GetObjectPropByName(&w, "Count"), nullptr);
    SetOrdPropByName(&w, "Missing", 1);
    SetOrdPropByName(&w, "Caption", 1);
    // Zero would clear the pen if the write went through, hence the check for a non-null Pen
    // below.
    SetOrdPropByName(&w, "Pen", 0);
    SetStrPropByName(&w, "Count", "9");
    SetStrPropByName(&w, "Fixed", "changed");
    SetStrPropByName(nullptr, "Caption", "x");
    EXPECT_EQ(w.Caption(), "标题");
    EXPECT_EQ(w.Count(), 7);
    EXPECT_NE(w.Pen(), nullptr);
    EXPECT_EQ(w.Fixed(), "fixed");
}

TEST_F(PropertiesByName, PathsSetNestedPropertiesThroughIdentifiersAndTrimmedNames) {
    TTestWidget& w = *widget_;
    SetPropByPath(&w, "Pen.Color", "clRed");
    EXPECT_EQ(w.Pen()->Color(), platform::clRed);
    // TColor keeps red in the lowest byte, so 255 << 8 is full green, which is clLime.
    SetPropByPath(&w, "Pen.Color", 255 << 8);
    EXPECT_EQ(w.Pen()->Color(), platform::clLime);
    SetPropByPath(&w, "Shape", "  tsCircle ");
    EXPECT_EQ(w.Shape(), tsCircle);
    SetPropByPath(&w, "Count", "12");
    EXPECT_EQ(w.Count(), 12);
    // A last part that names nothing does nothing; a null object neither.
    SetPropByPath(&w, "Pen.Width", 3);
    SetPropByPath(nullptr, "Count", 1);

    // A middle part that is not an object throws, unlike an unknown last part, and so does a text
    // that is no number.
    EXPECT_THROW(SetPropByPath(&w, "Caption.Color", "clRed"), platform::EPropertyError);
    EXPECT_THROW(SetPropByPath(&w, "Count", "many"), platform::EConvertError);
    EXPECT_FALSE(TrySetPropByPath(&w, "Caption.Color", "clRed"));
    EXPECT_FALSE(TrySetPropByPath(&w, "Shape", "tsTriangle"));
    // The plain call ignores a null object silently, whereas the Try form reports it as false.
    EXPECT_FALSE(TrySetPropByPath(nullptr, "Count", 1));
    EXPECT_TRUE(TrySetPropByPath(&w, "Pen.Color", "clBlue"));
    EXPECT_EQ(w.Pen()->Color(), platform::clBlue);
    // Still 12: the failed conversion of "many" left the old value.
    EXPECT_EQ(w.Count(), 12);
}

TEST(PropertiesOfControls, FontColourByPathTakesTheColourIdentifier) {
    const std::unique_ptr<platform::TEdit> edit(platform::NewComponent<platform::TEdit>(nullptr));
    SetPropByPath(edit.get(), "Font.Color", "clRed");
    EXPECT_EQ(edit->Font()->Color(), platform::clRed);
    // The text "False" is converted to the Boolean value, as enumeration names are.
    EXPECT_TRUE(TrySetPropByPath(edit.get(), "Enabled", "False"));
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(TrySetPropByPath(edit.get(), "Hint.Color", "clRed"));
}

TEST_F(PropertiesByName, EventsAreReadAndSetByName) {
    TTestWidget& w = *widget_;
    EXPECT_FALSE(GetEventByName(&w, "OnChange"));
    // A handler pairs an object with one of its methods; ToMethod gives the untyped form that the
    // by-name functions exchange.
    const platform::TNotifyEvent handler(&w, &TTestWidget::Changed);
    SetEventByName(&w, "onchange", handler.ToMethod());
    EXPECT_EQ(w.OnChange, handler);
    EXPECT_EQ(GetEventByName(&w, "OnChange"), handler.ToMethod());
    // Names that are no event: nothing read, nothing set.
    EXPECT_FALSE(GetEventByName(&w, "Caption"));
    EXPECT_FALSE(GetEventByName(nullptr, "OnChange"));
    SetEventByName(&w, "Missing", handler.ToMethod());
    // Setting an empty method removes the handler.
    SetEventByName(&w, "OnChange", platform::TMethod());
    EXPECT_FALSE(w.OnChange);
}

} // namespace
