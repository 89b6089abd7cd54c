// The code converter of every form: it knows the machine's code pages and converts texts between
// simplified Chinese (GB) and traditional Chinese (BIG5): single texts, variants and nested
// variant arrays, and once, when a form is made, every caption, hint, list, font and grid text of
// the form's components. It also shows the framework's message dialogs with the form's caption
// and a Chinese font.
//
// Texts are UTF-8 throughout, so converting changes characters (国 to 國 and back), never bytes.
//
// Components are reached by what they publish (see PublishedLists.h): Caption, Hint, ButtonHint
// and Text texts, Font and TitleFont fonts, Items and Lines string lists, a combo or list box's
// Style, a status bar's Panels, and by kind: list views (Columns and Items collections whose
// items publish Caption, list items also SubItems), tab bars (Tabs and TabIndex), menus
// (OwnerDraw), data-set navigators (Hints), tree views (Items, every node in order, publishing
// Text) and the condition panel (Items, BeginWords, FinalWords, HintWord and its list view).
// Grids keep their cells outside published properties and take part through IConvertibleCells.
#pragma once

#include "foundation/DesignType.h"
#include "foundation/Prelude.h"
#include "foundation/TarvixIni.h"
#include "platform/core/Component.h"
#include "platform/core/IndexedItems.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"

#include <functional>
#include <memory>

namespace platform {
class TCustomForm;
}

namespace kovi {

// The conversion of single texts: simplified to traditional and back.
class TTranslator : public platform::TObject {
    KOVI_CLASS(TTranslator, platform::TObject)
public:
    String BIG5toGB(const String& text) const;
    String GBtoBIG5(const String& text) const;
};

// A grid converts its cells with the form: each cell text, cell hint and item text through
// ConvertText, each cell, column and row font through ConvertFont.
class IConvertibleCells {
public:
    virtual ~IConvertibleCells() = default;
    virtual void ConvertCells(const std::function<String(const String&)>& convertText,
                              const std::function<void(platform::TFont&)>& convertFont) = 0;
};

class TCodeConverter : public TComponent {
    KOVI_CLASS(TCodeConverter, TComponent)
public:
    // Reads the client configuration.
    explicit TCodeConverter(TComponent* owner);
    ~TCodeConverter() override;

    const String& SystemCodePage() const { return systemCodePage_; }
    const String& UICodePage() const { return uiCodePage_; }
    const String& DBCodePage() const { return dbCodePage_; }
    TConvertMode UIConvertMode() const { return uiConvertMode_; }
    TConvertMode DBConvertMode() const { return dbConvertMode_; }

    TDesignType DesignType() const { return designType_; }
    // Reads the configuration of that side again.
    void SetDesignType(TDesignType designType);
    // Copies the code pages and modes from a snapshot of the design type's side.
    void LoadCodePages();
    void LoadCodePages(const TTarvixIniBase& configuration);

    // Texts converted by Mode (1 BIG5 to GB, 2 GB to BIG5, anything else unchanged); arrays
    // element by element. Unassigned and null stay as they are.
    Variant ConvertValue(TConvertMode mode, const Variant& value) const;
    Variant ConvertToUI(const Variant& value) const;
    // The reverse of ConvertToUI; a failure gives the value unchanged.
    Variant ConvertFromUI(const Variant& value) const;
    Variant ConvertFromDB(const Variant& value) const;
    // The reverse of ConvertFromDB; a failure gives the value unchanged.
    Variant ConvertToDB(const Variant& value) const;
    String BIG5ToGBText(const String& text) const;
    String GBToBIG5Text(const String& text) const;

    // Modes 0, 1 and 4: SimSun with the GB2312 character set; 2 and 3: SimSun with BIG5.
    static void SetChineseFont(TConvertMode mode, platform::TFont* font);

    // The modal result; 0 and no dialog for an empty message.
    int ShowMessageDlg(const String& message, platform::TMsgDlgType dialogType,
                       platform::TMsgDlgButtons buttons);

    // Converts a whole form for the interface's mode; nothing when the interface needs no
    // conversion. With Deep also tree views and grids.
    void ConvertForm(platform::TCustomForm* form, bool useExclusions, bool deep);
    // The same, leaving alone what Exclusions names: a variant array whose elements are component
    // names (the component keeps its texts and fonts) or arrays of a component name and the
    // properties it keeps (the others are converted). An empty text means no exclusions.
    void ConvertFormExcept(platform::TCustomForm* form, const Variant& exclusions, bool deep);
    // On a BIG5 system the form's caption is turned into BIG5, whatever the modes.
    void ConvertFormCaption(platform::TCustomForm* form);

    // Property converters: each acts when the component publishes the property with the
    // expected type.
    void ConvertCaption(TComponent* component, TConvertMode mode) const;
    void ConvertHint(TComponent* component, TConvertMode mode) const;
    void ConvertFont(TComponent* component, TConvertMode mode) const;
    void ConvertTitleFont(TComponent* component, TConvertMode mode) const;
    void ConvertItems(TComponent* component, TConvertMode mode) const;
    void ConvertLines(TComponent* component, TConvertMode mode) const;
    void ConvertTextProp(TComponent* component, TConvertMode mode) const;
    void ConvertStyle(TComponent* component, TConvertMode mode) const;
    void ConvertPanels(TComponent* component, TConvertMode mode) const;

    // The exclusion entries: a component name, then the names of the properties it keeps, with
    // the character code 3 between them.
    const platform::TStrings& Exclusions() const { return exclusions_; }

    static void DescribeClass(platform::TClassBuilder<TCodeConverter>& c);

private:
    bool InterfaceNeedsConversion() const { return uiConvertMode_ != cvmNone; }
    String ConvertText(TConvertMode mode, const String& text) const;
    void ConvertStrProp(platform::TObject* object, std::string_view name, TConvertMode mode) const;
    void ConvertLineList(platform::TStrings& lines, TConvertMode mode) const;
    Variant ConvertArray(TConvertMode mode, const Variant& value) const;
    Variant ReverseConvert(TConvertMode mode, const Variant& value) const;
    void CollectExclusions(const Variant& exclusions);
    void ConvertFormComponents(platform::TCustomForm& form, bool useExclusions, bool deep);
    bool ConvertExcluded(TComponent& component, TConvertMode mode) const;
    void ConvertByKind(TComponent& component, TConvertMode mode, bool deep) const;
    void ConvertListView(TComponent& listView, TConvertMode mode) const;
    // Every text of the items (nothing for no list).
    void ConvertItemTexts(platform::IIndexedItems* items, TConvertMode mode) const;
    void UpdateTranslator();

    String systemCodePage_ = "936";
    String uiCodePage_ = "936";
    String dbCodePage_ = "936";
    TConvertMode uiConvertMode_ = cvmNone;
    TConvertMode dbConvertMode_ = cvmNone;
    TDesignType designType_ = dtClient;
    std::unique_ptr<TTranslator> translator_;
    platform::TStringList exclusions_;
};

} // namespace kovi
