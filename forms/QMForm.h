// The root of every form and dialog of the module. Each form carries a code converter and a
// language controller: its texts convert between GB and BIG5 by the interface's mode, and the
// language file of each class of its class chain replaces them, the root class's first. It also
// handles the English interface (code page "437"), gives every one-glyph button a greyed second
// glyph for its disabled state, and offers the data layer the code pages and language texts.
#pragma once

#include "foundation/CodeConverter.h"
#include "foundation/LanguageController.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Forms.h"

#include <memory>

namespace kovi {

class TQMForm : public platform::TForm {
    KOVI_CLASS(TQMForm, platform::TForm)
public:
    explicit TQMForm(TComponent* owner);

    TCodeConverter* QmConverter = nullptr;
    TQmLangController* LangController = nullptr;

    // The form's OnCreate and OnShow handlers; a derived form that installs handlers of its own
    // calls these first, as a derived form's handler calls the inherited one.
    //
    // OnCreate: clears the input-method names, gives the English interface its font, and adds
    // the disabled glyphs.
    void FormCreate(platform::TObject* sender);
    // OnShow: translates the form when it is to be translated on show.
    void FormShow(platform::TObject* sender);

    // Converts every text of the form for the interface, once.
    void ConvertFormTexts();
    bool Converted() const { return converted_; }
    bool TranslateOnShow() const { return translateOnShow_; }
    void SetTranslateOnShow(bool translate) { translateOnShow_ = translate; }

    // The converter's message dialog; the modal result.
    int ShowFormMessage(const String& text, platform::TMsgDlgType dialogType,
                        platform::TMsgDlgButtons buttons);

    const String& GetSystemCodePage() const { return QmConverter->SystemCodePage(); }
    const String& GetUICodePage() const { return QmConverter->UICodePage(); }
    const String& GetDBCodePage() const { return QmConverter->DBCodePage(); }
    TConvertMode GetUIConvertMode() const { return QmConverter->UIConvertMode(); }
    TConvertMode GetDataConvertMode() const { return QmConverter->DBConvertMode(); }

    // Applies the language file of every class of Instance's chain below the platform's form
    // class, the root's first (AllLevels false: the instance's class only). A missing file is
    // skipped; an unreadable one raises LanguageControllerError.
    virtual void TranslateForm(TComponent* instance, bool allLevels);
    // The same for data modules: the walk also stops before TQMForm.
    virtual void TranslateComponent(TComponent* instance, bool allLevels);
    void Translate(bool allLevels) { TranslateForm(this, allLevels); }

    // The language text of ClassName and Key; Default (converted for display first when Convert
    // is set) when the language files have none.
    void GetLangText(const String& className, const String& key, String& text, bool convert,
                     const String& defaultText) const;

    // The greyed picture of a glyph: an embossed outline of its shape in the button colours.
    static std::unique_ptr<platform::TBitmap> MakeDisabledGlyph(platform::TBitmap& bitmap);
    // Doubles the glyph's width: the glyph at the left, its disabled picture at the right.
    static void AddDisabledGlyph(platform::TBitmap& bitmap);

    static void DescribeClass(platform::TClassBuilder<TQMForm>& c);

private:
    void TranslateChain(TComponent* instance, bool allLevels, const platform::TClass* stop);
    void PrepareComponent(TComponent& component);

    bool converted_ = false;
    bool translateOnShow_ = false;
};

} // namespace kovi
