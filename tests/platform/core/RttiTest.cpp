/*
 * Exercises access to properties, events and methods by name on two small component classes and a
 * font object. Each class publishes its members in DescribeClass, and the tests then reach them
 * through names, dotted paths, text, variants or typed accessors. Names are matched without regard
 * to case, and a derived class also offers what its parent publishes. Most tests create a fresh
 * box for each row, so no setting carries over into the next. Conversion errors, path or property
 * errors and wrong classes or signatures are kept apart by exception type.
 */
#include "platform/core/Rtti.h"

#include "platform/core/Component.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace demo {

using namespace platform;

// The order fixes the ordinals that the tests count on: fsUnderline is 2, so it is the bit worth 4
// in a TFontStyles set.
KOVI_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
KOVI_SET(TFontStyles, TFontStyle)
KOVI_ENUM(TBorderStyle, bsNone, bsSingle)
KOVI_ENUM_CLASS(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog)
KOVI_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
          csOwnerDrawVariable)

class TFont : public TPersistent {
    // Names the class and its parent, the link by which a lookup reaches inherited properties.
    KOVI_CLASS(TFont, TPersistent)

public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset) { charset_ = charset; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }

    // Each default given here repeats the initial value of its field below, so the two must be
    // changed together. Height is published without a default.
    static void DescribeClass(TClassBuilder<TFont>& c) {
        c.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText);
        c.Property("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
        c.Property("Height", &TFont::Height, &TFont::SetHeight);
        c.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
    }

private:
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontStyles style_;
    int height_ = -12;
};

// The box carries properties of many kinds, so that the tests can take kind, type name and
// conversions from one object.
class TBox : public TComponent {
    KOVI_CLASS(TBox, TComponent)

public:
    using TComponent::TComponent;

    // The box keeps ownership of the font and the list; callers get a plain pointer that is valid
    // as long as the box lives.
    TFont* Font() const { return font_.get(); }
    // The getter's return type decides what is published: the property is a TStrings, although the
    // field holds a TStringList.
    TStrings* Items() const { return items_.get(); }
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption) { caption_ = caption; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    double Ratio() const { return ratio_; }
    void SetRatio(double ratio) { ratio_ = ratio; }
    Int64 Big() const { return big_; }
    void SetBig(Int64 big) { big_ = big; }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style) { style_ = style; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    // A reference without ownership. It is null until set, which the path tests use for
    // "Buddy.Color".
    TBox* Buddy() const { return buddy_; }
    void SetBuddy(TBox* buddy) { buddy_ = buddy; }
    // Published with a getter alone, so that setting it by name must fail.
    int Count() const { return 3; }
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value) { value_ = value; }
    TDateTime Stamp() const { return stamp_; }
    void SetStamp(TDateTime stamp) { stamp_ = stamp; }

    TNotifyEvent OnClick;
    // Two event types of one signature, each published under its own name.
    TEvent<void(TObject*, int&), "TKeyEvent"> OnKeyDown;
    TEvent<void(TObject*, int&), "TSpinEvent"> OnSpin;

    // Records the sender as well as the call, so a test can see which object the event passed on
    // and which box received it.
    void ViewIconExecute(TObject* sender) {
        lastCall = "ViewIconExecute";
        lastSender = sender;
    }
    // Leaves lastSender alone, unlike ViewIconExecute.
    void ViewListExecute(TObject*) { lastCall = "ViewListExecute"; }
    int Twice(int value) { return 2 * value; }
    String Describe() const { return "box " + Name(); }

    // A property with a getter alone cannot be replaced, but the object it returns can still be
    // changed through a path such as "Font.Color". TypeName replaces the name taken from the
    // getter's type: Caption returns a String yet reports TCaption. Events are passed as data
    // members, with no getter or setter.
    static void DescribeClass(TClassBuilder<TBox>& c) {
        c.Property("Font", &TBox::Font);
        c.Property("Items", &TBox::Items);
        c.Property("Caption", &TBox::Caption, &TBox::SetCaption).TypeName("TCaption");
        c.Property("Enabled", &TBox::Enabled, &TBox::SetEnabled).Default(true);
        c.Property("Cursor", &TBox::Cursor, &TBox::SetCursor).Default(crDefault);
        c.Property("Color", &TBox::Color, &TBox::SetColor).Default(clBtnFace);
        c.Property("Ratio", &TBox::Ratio, &TBox::SetRatio);
        c.Property("Big", &TBox::Big, &TBox::SetBig);
        c.Property("Style", &TBox::Style, &TBox::SetStyle).Default(csDropDown);
        c.Property("BorderStyle", &TBox::BorderStyle, &TBox::SetBorderStyle)
            .Default(TFormBorderStyle::bsSizeable);
        c.Property("Buddy", &TBox::Buddy, &TBox::SetBuddy);
        c.Property("Count", &TBox::Count);
        c.Property("Value", &TBox::Value, &TBox::SetValue);
        c.Property("Stamp", &TBox::Stamp, &TBox::SetStamp).TypeName("TDateTime");
        c.Property("OnClick", &TBox::OnClick);
        c.Property("OnKeyDown", &TBox::OnKeyDown);
        c.Property("OnSpin", &TBox::OnSpin);
        // Methods are registered with their signatures, which a later lookup by name has to match.
        c.Method("ViewIconExecute", &TBox::ViewIconExecute)
            .Method("ViewListExecute", &TBox::ViewListExecute)
            .Method("Twice", &TBox::Twice)
            .Method("Describe", &TBox::Describe);
    }

    std::string lastCall;
    TObject* lastSender = nullptr;

private:
    // Created together with the box, so paths through Font and Items have an object to work on
    // from the start.
    std::unique_ptr<TFont> font_ = MakeObject<TFont>();
    std::unique_ptr<TStringList> items_ = MakeObject<TStringList>();
    String caption_;
    bool enabled_ = true;
    TCursor cursor_ = crDefault;
    TColor color_ = clBtnFace;
    double ratio_ = 0;
    Int64 big_ = 0;
    TComboBoxStyle style_ = csDropDown;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBox* buddy_ = nullptr;
    Variant value_;
    TDateTime stamp_ = 0;
};

// Redeclares Caption and adds one of its own.
class TFancyBox : public TBox {
    KOVI_CLASS(TFancyBox, TBox)

public:
    using TBox::TBox;
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint) { hint_ = hint; }

    // Caption is published again through the inherited accessors, but without a type name, so here
    // it reports String instead of TCaption.
    static void DescribeClass(TClassBuilder<TFancyBox>& c) {
        c.Property("Hint", &TFancyBox::Hint, &TFancyBox::SetHint);
        c.Property("Caption", &TFancyBox::Caption, &TFancyBox::SetCaption);
    }

private:
    String hint_;
};

} // namespace demo

namespace {

using namespace platform;
using namespace demo;

TEST(Rtti, KindsAndTypeNamesFollowThePlatformsNumbering) {
    TBox box(nullptr);
    struct Case {
        const char* name;
        TTypeKind kind;
        // The numeric value is checked beside the enumerator, so a renumbered TTypeKind fails here
        // even if the names still match.
        int number;
        const char* typeName;
    };
    // "items" is in lower case on purpose, to show that lookup ignores case. "Missing" must report
    // tkUnknown instead of raising.
    const Case cases[] = {
        {"Font", tkClass, 7, "TFont"},
        {"items", tkClass, 7, "TStrings"},
        {"Caption", tkLString, 10, "TCaption"},
        {"Name", tkLString, 10, "String"},
        {"Enabled", tkEnumeration, 3, "Boolean"},
        {"Cursor", tkInteger, 1, "TCursor"},
        {"Color", tkInteger, 1, "TColor"},
        {"Ratio", tkFloat, 4, "Double"},
        {"Big", tkInt64, 15, "Int64"},
        {"Style", tkEnumeration, 3, "TComboBoxStyle"},
        {"Buddy", tkClass, 7, "TBox"},
        {"OnClick", tkMethod, 8, "TNotifyEvent"},
        {"OnKeyDown", tkMethod, 8, "TKeyEvent"},
        {"OnSpin", tkMethod, 8, "TSpinEvent"},
        {"Value", tkVariant, 11, "Variant"},
        {"Stamp", tkFloat, 4, "TDateTime"},
        {"Missing", tkUnknown, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropType(&box, c.name), c.kind);
        EXPECT_EQ(static_cast<int>(PropType(&box, c.name)), c.number);
        // An unknown property has no type name to compare.
        if (c.kind != tkUnknown) {
            EXPECT_TRUE(PropIsOfType(&box, c.name, c.typeName));
            // For the font the type name is given in lower case, which must match as well; the
            // other rows repeat the check above.
            EXPECT_TRUE(
                PropIsOfType(&box, c.name, String(c.typeName) == "TFont" ? "tfont" : c.typeName));
        }
    }
    // A null object counts as having no properties, so the answer is tkUnknown.
    EXPECT_EQ(PropType(nullptr, "Font"), tkUnknown);
    EXPECT_EQ(GetPropInfo(box.Font(), "Style")->TypeName(), "TFontStyles");
    EXPECT_EQ(GetPropInfo(box.Font(), "Style")->Kind(), tkSet);
    EXPECT_EQ(GetPropInfo(box.Font(), "Charset")->TypeName(), "TFontCharset");
    // Defaults come back as Int64 whatever the property's own type, here the negative number of a
    // system colour.
    EXPECT_EQ(GetPropInfo(&box, "Color")->Default(), static_cast<Int64>(clBtnFace));
    EXPECT_EQ(GetPropInfo(&box, "Style")->PropType().EnumNames().size(), 5U);
    // No default was declared for Ratio, which is different from a default of 0.
    EXPECT_FALSE(GetPropInfo(&box, "Ratio")->Default());
}

TEST(Rtti, PropertiesSetFromTextByPathAndReadBack) {
    struct Case {
        const char* path;
        const char* text;
        const char* readBack;
    };
    // Colours read back as signed 32-bit numbers: $8000000F is 2147483663 unsigned and becomes
    // -2147483633. A set is written in the order of its enumeration, so "fsStrikeOut,fsBold"
    // returns as [fsBold,fsStrikeOut]. Text given to Items is split at any of the three line
    // endings shown and comes back with "\r\n" after every line.
    const Case cases[] = {
        {"Font.Color", "clRed", "255"},
        {"font.color", " clYellow ", "65535"},
        {"Color", "clBtnFace", "-2147483633"},
        {"Color", "$8000000F", "-2147483633"},
        {"Color", "0x00FF00", "65280"},
        {"Color", "-5", "-5"},
        {"Cursor", "crHourGlass", "-11"},
        {"Font.Charset", "GB2312_CHARSET", "134"},
        {"Font.Charset", "136", "136"},
        {"Enabled", "False", "False"},
        {"Enabled", "true", "True"},
        {"Enabled", "0", "False"},
        {"Style", "csDropDownList", "csDropDownList"},
        {"Style", "CSSIMPLE", "csSimple"},
        {"BorderStyle", "bsDialog", "bsDialog"},
        {"Font.Style", "[fsBold, fsItalic]", "[fsBold,fsItalic]"},
        {"Font.Style", "fsStrikeOut,fsBold", "[fsBold,fsStrikeOut]"},
        {"Font.Style", "[]", "[]"},
        {"Font.Height", " -13 ", "-13"},
        {"Ratio", "12.5", "12.5"},
        {"Ratio", "0.1", "0.1"},
        {"Big", "9000000000", "9000000000"},
        {"Caption", "名称(&N)", "名称(&N)"},
        {"Items", "a\r\nb\nc", "a\r\nb\r\nc\r\n"},
        {"Items.Text", "x\ry", "x\r\ny\r\n"},
        {"Items.CommaText", "\"a b\",c", "a b\r\nc\r\n"},
        {"Name", "Box1", "Box1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.text);
        TBox box(nullptr);
        SetPropByPath(box, c.path, c.text);
        // CommaText is only the way in. The result is read from Items itself, so the expected text
        // shows the separate lines.
        const TPropTarget target =
            FindPropByPath(box, std::string(c.path) == "Items.CommaText" ? "Items" : c.path);
        // The next line dereferences both pointers of the target, so the row must stop here if
        // nothing was found.
        ASSERT_TRUE(target.Property);
        EXPECT_EQ(GetPropText(*target.Object, *target.Property), c.readBack);
    }
}

TEST(Rtti, BadTextRaisesAndTheTryFormSaysFalse) {
    struct Case {
        const char* path;
        const char* text;
        bool converts; // a conversion error rather than a path error
    };
    // The flag separates two failures: the property was found but the text does not fit it, or the
    // path cannot be followed or its end cannot be set from text. "99999999999" is a proper number
    // but too large for an int. Digits are refused for Style, although Enabled takes "0" as text.
    const Case cases[] = {
        {"Tag", "abc", true},
        {"Font.Height", "12px", true},
        {"Font.Height", "99999999999", true},
        {"Color", "clNoSuchColour", true},
        {"Style", "csNope", true},
        {"Style", "7", true},
        {"Font.Style", "[fsBold,fsHeavy]", true},
        {"Enabled", "yes", true},
        {"Ratio", "1,5", true},
        {"Enabled.Value", "1", false},
        {"NoSuch.Color", "clRed", false},
        {"Buddy.Color", "clRed", false}, // holds no object
        {"Font", "x", false},
        {"OnClick", "ViewIconExecute", false},
        {"Count", "4", false}, // read-only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " = " + c.text);
        TBox box(nullptr);
        if (c.converts)
            EXPECT_THROW(SetPropByPath(box, c.path, c.text), EConvertError);
        else
            EXPECT_THROW(SetPropByPath(box, c.path, c.text), EPropertyError);
        // The Try form returns false for both sorts of failure.
        EXPECT_FALSE(TrySetPropByPath(box, c.path, c.text));
    }
    // A last part that names nothing is no error: the setting simply does not apply.
    TBox box(nullptr);
    EXPECT_NO_THROW(SetPropByPath(box, "Font.NoSuch", "1"));
    EXPECT_TRUE(TrySetPropByPath(box, "NoSuch", "1"));
    // The five styles have the ordinals 0 to 4, so 5 is the first value out of range.
    EXPECT_THROW(SetOrdProp(box, "Style", 5), EPropertyError);
    // Unlike the path form above, access by name raises when the property does not exist.
    EXPECT_THROW(GetOrdProp(box, "Missing"), EPropertyError);
    // The typed getters do not convert between kinds: a colour is not handed out as text.
    EXPECT_THROW(GetStrProp(box, "Color"), EPropertyError);
}

TEST(Rtti, VariantsSetPropertiesByTheClassicConversions) {
    struct Case {
        const char* path;
        Variant value;
        const char* readBack;
    };
    // A number sets an enumeration by ordinal and a set by its bits: 5 is 1 + 4, fsBold and
    // fsUnderline. Text goes by names or digits, as in the text form. Null becomes an empty string
    // for a text property.
    const Case cases[] = {
        {"Enabled", Variant(false), "False"},
        {"Enabled", Variant(true), "True"}, // a Boolean is -1 as a number, yet sets True
        {"Enabled", Variant(1), "True"},
        {"Enabled", Variant("FALSE"), "False"},
        {"Style", Variant(2), "csDropDownList"},
        {"Style", Variant(" csSimple "), "csSimple"},
        {"Color", Variant("clRed"), "255"},
        {"Color", Variant(65280), "65280"},
        {"Font.Style", Variant(5), "[fsBold,fsUnderline]"},
        {"Font.Style", Variant("[fsItalic]"), "[fsItalic]"},
        {"Font.Height", Variant("-15"), "-15"},
        {"Ratio", Variant("1.5"), "1.5"},
        {"Ratio", Variant(3), "3"},
        {"Caption", Variant(12), "12"},
        {"Caption", Null(), ""},
        {"Items", Variant("p\r\nq"), "p\r\nq\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TBox box(nullptr);
        SetPropByPath(box, c.path, c.value);
        const TPropTarget target = FindPropByPath(box, c.path);
        EXPECT_EQ(GetPropText(*target.Object, *target.Property), c.readBack);
    }
    TBox box(nullptr);
    // Null has a meaning for text but none for an integer, so here it raises.
    EXPECT_THROW(SetPropValue(box, "Tag", Null()), EVariantError);
    // As a plain number -1 is outside the Boolean ordinals 0 and 1, although Variant(true), which
    // also counts as -1, is accepted.
    EXPECT_THROW(SetPropValue(box, "Enabled", Variant(-1)), EPropertyError);
    // An object property cannot be set from a number.
    EXPECT_THROW(SetPropValue(box, "Font", Variant(1)), EPropertyError);
    EXPECT_FALSE(TrySetPropByPath(box, "Ratio", Variant("x")));

    // What comes back keeps its kind.
    SetPropValue(box, "Value", VarArrayOf({Variant(1), Variant("two")}));
    EXPECT_TRUE(VarIsArray(box.Value()));
    EXPECT_EQ(box.Value()[1].AsString(), "two");
    SetPropValue(box, "Stamp", Variant::FromDateTime(45000.5));
    struct Back {
        const char* name;
        TVarType type;
    };
    // An enumeration comes back as its name, so Style is a string, while Color is an integer.
    // Stamp is a varDate and Ratio a varDouble, although both are of kind tkFloat.
    for (const Back& b :
         {Back{"Enabled", varBoolean}, Back{"Color", varInteger}, Back{"Big", varInt64},
          Back{"Style", varString}, Back{"Ratio", varDouble}, Back{"Stamp", varDate},
          Back{"Caption", varString}, Back{"Value", varArray | varVariant}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(VarType(GetPropValue(box, b.name)), b.type);
    }
    EXPECT_DOUBLE_EQ(GetPropValue(box, "Stamp").AsDateTime(), 45000.5);
}

TEST(Rtti, TypedAccessByName) {
    TBox box(nullptr);
    TBox buddy(nullptr);
    SetOrdProp(box, "Color", clRed);
    EXPECT_EQ(box.Color(), clRed);
    SetEnumProp(box, "Style", "csSimple");
    EXPECT_EQ(GetEnumProp(box, "Style"), "csSimple");
    EXPECT_EQ(GetOrdProp(box, "Style"), csSimple);
    SetSetProp(*box.Font(), "Style", "fsUnderline");
    // The last argument leaves out the brackets.
    EXPECT_EQ(GetSetProp(*box.Font(), "Style", false), "fsUnderline");
    // The ordinal of a set is its bit mask, here 1 << 2, which is 4.
    EXPECT_EQ(GetOrdProp(*box.Font(), "Style"), 1 << fsUnderline);
    SetFloatProp(box, "Ratio", 0.25);
    EXPECT_DOUBLE_EQ(GetFloatProp(box, "Ratio"), 0.25);
    SetStrProp(box, "Caption", "OK");
    EXPECT_EQ(GetStrProp(box, "caption"), "OK");
    EXPECT_EQ(GetObjectProp(box, "Font"), box.Font());
    SetObjectProp(box, "Buddy", &buddy);
    EXPECT_EQ(box.Buddy(), &buddy);
    // Read as an ordinal, an object property gives its pointer as a number, so the comparison
    // needs a pointer-sized integer.
    EXPECT_EQ(GetOrdProp(box, "Buddy"), reinterpret_cast<std::intptr_t>(&buddy));
    // The object's class is checked against the property's: a TFont is not a TBox, and it is
    // refused before it could be stored as one.
    EXPECT_THROW(SetObjectProp(box, "Buddy", box.Font()), EInvalidCast);
    // Null needs no class check and clears the reference.
    SetObjectProp(box, "Buddy", nullptr);
    EXPECT_EQ(box.Buddy(), nullptr);
}

TEST(Rtti, DerivedClassesPublishTheirParentsPropertiesOnce) {
    TFancyBox box(nullptr);
    const auto properties = GetPropInfos(box);
    ASSERT_FALSE(properties.empty());
    EXPECT_EQ(properties.front()->Name(), "Name"); // the root class's first
    int captions = 0;
    // Both TBox and TFancyBox publish Caption, so a list that merely joined the two would count 2.
    for (const TPropInfo* property : properties)
        captions += property->Name() == "Caption";
    EXPECT_EQ(captions, 1);
    // The redeclared property belongs to the derived class, while Font, two lines down, still
    // belongs to TBox.
    EXPECT_EQ(GetPropInfo(&box, "Caption")->Owner(), TFancyBox::StaticClass());
    EXPECT_EQ(GetPropInfo(&box, "Caption")->TypeName(), "String");
    EXPECT_EQ(GetPropInfo(&box, "Font")->Owner(), TBox::StaticClass());
    SetPropByPath(box, "Hint", "tip");
    // The path starts at a property inherited from TBox and goes on into the font.
    SetPropByPath(box, "Font.Color", "clBlue");
    EXPECT_EQ(box.Hint(), "tip");
    EXPECT_EQ(box.Font()->Color(), clBlue);
    // A property of another class is refused, not misread.
    TBox plain(nullptr);
    EXPECT_THROW(GetPropInfo(&box, "Hint")->GetStr(plain), EPropertyError);
}

TEST(Rtti, EventsByNameKeepTheirIdentity) {
    TBox box(nullptr);
    TBox handlerOwner(nullptr);
    // The handler belongs to a second box, so the object found in the event can be told from the
    // box that holds it.
    const TNotifyEvent handler(&handlerOwner, &TBox::ViewIconExecute);
    SetEventProp(box, "OnClick", handler);
    EXPECT_EQ(box.OnClick, handler);
    EXPECT_EQ(GetMethodProp(box, "OnClick").Object(), &handlerOwner);
    EXPECT_EQ(GetEventProp<void(TObject*)>(box, "onclick"), handler);

    // Saved, cleared and put back through the untyped form.
    const TMethod saved = GetMethodProp(box, "OnClick");
    // An empty TMethod clears the event; no signature has to match for that.
    SetMethodProp(box, "OnClick", TMethod());
    EXPECT_FALSE(box.OnClick);
    SetMethodProp(box, "OnClick", saved);
    // The call runs on handlerOwner and passes box as the sender, so the restored event still has
    // its own object.
    box.OnClick(&box);
    EXPECT_EQ(handlerOwner.lastSender, &box);

    // A handler of another signature does not fit.
    const TEvent<void(TObject*, int&)> keyHandler([](TObject*, int& key) { key = 0; });
    // The signature is checked when the handler is set, so a mismatch appears here and not when
    // the event fires.
    EXPECT_THROW(SetMethodProp(box, "OnClick", keyHandler.ToMethod()), EInvalidCast);
    SetMethodProp(box, "OnKeyDown", keyHandler.ToMethod());
    int key = 13;
    box.OnKeyDown(&box, key);
    // The handler changed the caller's variable from 13 to 0, so the reference parameter survived
    // the trip through the untyped form.
    EXPECT_EQ(key, 0);
    // Another event type of the same signature takes the same handler, identity and all.
    SetMethodProp(box, "OnSpin", GetMethodProp(box, "OnKeyDown"));
    EXPECT_EQ(box.OnSpin, box.OnKeyDown);
    // Plain assignment also works between the two event types, since they share a signature and
    // differ only in name.
    box.OnSpin = box.OnKeyDown;
    EXPECT_EQ(box.OnSpin, keyHandler);
}

TEST(Rtti, PublishedMethodsAreFoundAndCalledByName) {
    TBox box(nullptr);
    // The method names are put together at run time from these and "Execute", so no compiler
    // checks them; they must match the registered names.
    const char* views[] = {"ViewIcon", "ViewList"};
    for (const char* view : views) {
        CallMethod<void(TObject*)>(box, std::string(view) + "Execute", &box);
        EXPECT_EQ(box.lastCall, std::string(view) + "Execute");
    }
    // ViewListExecute, called last, does not record a sender, so this is still the one from the
    // first call.
    EXPECT_EQ(box.lastSender, &box);
    // The signature in the template argument has to agree with the registered one; the argument
    // and the result then keep their types.
    EXPECT_EQ(CallMethod<int(int)>(box, "TWICE", 21), 42);
    box.SetName("B1");
    EXPECT_EQ(CallMethod<String()>(box, "Describe"), "box B1");

    const TMethod method = MethodByName(box, "viewiconexecute");
    ASSERT_TRUE(method);
    // A method found by name equals an event bound by hand to the same object and method.
    EXPECT_EQ(method, TNotifyEvent(&box, &TBox::ViewIconExecute).ToMethod());
    // Asking for an unknown method gives an empty result, while calling one, as below, raises.
    EXPECT_FALSE(MethodByName(box, "ViewReportExecute"));
    EXPECT_THROW(CallMethod<void(TObject*)>(box, "ViewReportExecute", &box), EInvalidOperation);
    // The name exists but Twice is int(int), so the error concerns the type and not the lookup.
    EXPECT_THROW(MethodAddress<void(TObject*)>(box, "Twice"), EInvalidCast);
}

TEST(Rtti, IdentifierTablesConvertBothWays) {
    struct ColorCase {
        const char* text;
        TColor color;
        const char* written;
    };
    // Several names may share one colour, but only one is written back: clLtGray returns as
    // clSilver. A colour without a name is written as '$' and eight hexadecimal digits.
    for (const ColorCase& c :
         {ColorCase{"clRed", clRed, "clRed"}, ColorCase{"CLBTNFACE", clBtnFace, "clBtnFace"},
          ColorCase{"clLtGray", clSilver, "clSilver"},
          ColorCase{"clWindow", TColor(0x80000005), "clWindow"},
          ColorCase{"$00123456", TColor(0x123456), "$00123456"},
          ColorCase{"clNone", TColor(0x1FFFFFFF), "clNone"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToColor(c.text), c.color);
        EXPECT_EQ(ColorToString(c.color), c.written);
    }
    // Red takes the lowest byte: with red 0 and green and blue at 200, or C8, the number is
    // C8C800.
    EXPECT_EQ(RGB(0, 200, 200), TColor(0xC8C800));
    EXPECT_TRUE(IsSystemColor(clHighlightText));
    EXPECT_FALSE(IsSystemColor(clWhite));
    // Unknown colour text raises, whereas the charset lookup at the end of this test reports it
    // with an empty result.
    EXPECT_THROW(StringToColor("reddish"), EConvertError);
    EXPECT_EQ(StringToCursor("crHandPoint"), crHandPoint);
    // A cursor without a name is written as its plain number.
    EXPECT_EQ(CursorToString(TCursor(5)), "5");
    EXPECT_EQ(IdentToCharset("chinesebig5_charset"), CHINESEBIG5_CHARSET);
    EXPECT_EQ(CharsetToIdent(ANSI_CHARSET), "ANSI_CHARSET");
    EXPECT_FALSE(IdentToCharset("KLINGON_CHARSET"));
}

} // namespace
