/*
 * Prepares a form once at creation and applies its language texts when it is shown. The
 * constructor builds the converter and language controller first, because the later steps read
 * code pages and language files through them. The creation handler then walks the form's
 * components, adjusting fonts and input-method names and widening one-picture glyphs with a greyed
 * copy. Translation turns a class chain into a list of language packages and reads each existing
 * one into the instance. The glyph work is static pixel code that needs no form state.
 */
#include "forms/QMForm.h"

#include "foundation/LibRTTI.h"
#include "foundation/PublishedLists.h"
#include "platform/core/Rtti.h"
#include "platform/ui/Colors.h"

#include <cstring>
#include <deque>
#include <utility>

namespace kovi {

using namespace platform;

namespace {

// A button that publishes its glyph and the number of pictures in it.
struct TGlyphButton {
    // Both pointers are borrowed from the component; nothing here frees them.
    TObject* Button = nullptr;
    TBitmap* Glyph = nullptr;
};

// Yields a value only for an object with both a bitmap in Glyph and a readable NumGlyphs, so a
// null object or a property of some other class drops out here and callers need no checks of their
// own.
std::optional<TGlyphButton> AsGlyphButton(TObject* object) {
    if (object == nullptr)
        return std::nullopt;
    auto* glyph = dynamic_cast<TBitmap*>(GetObjectPropByName(object, "Glyph"));
    int count = 0;
    if (glyph == nullptr || !TryGetIntProp(*object, "NumGlyphs", count))
        return std::nullopt;
    return TGlyphButton{object, glyph};
}

// The buttons of a component that get a disabled glyph: speed buttons and bitmap buttons
// themselves, the lookup buttons of the labelled edits and combos and the condition panel's
// buttons, which they publish.
std::vector<TGlyphButton> GlyphButtonsOf(TComponent& component) {
    std::vector<TGlyphButton> buttons;
    // Classes are matched by name along the chain, so descendants qualify too.
    if (ClassChainHas(component, "TSpeedButton") || ClassChainHas(component, "TBitBtn")) {
        if (auto button = AsGlyphButton(&component))
            buttons.push_back(*button);
    } else if (ClassChainHas(component, "TQmBtnDBEdit") ||
               ClassChainHas(component, "TQmBtnDBCombo") ||
               ClassChainHas(component, "TSelectPanel")) {
        for (const TPropInfo* property : GetPropInfos(component))
            if (property->Kind() == tkClass)
                if (auto button = AsGlyphButton(property->GetObject(component)))
                    buttons.push_back(*button);
    }
    return buttons;
}

// The channel sum runs from 0 to 765. A grey of 128, 128, 128 gives 384 and is not dark; 127, 128,
// 128 gives 383 and is.
bool IsDark(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) < 384;
}

// Pixels of a pf24bit scan line: blue, green, red. Colours are plain RGB ones.
TColor PixelOf(const Byte* line, int x) {
    const Byte* const pixel = line + 3 * x;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void SetPixelOf(Byte* line, int x, TColor rgb) {
    Byte* const pixel = line + 3 * x;
    pixel[0] = GetBValue(rgb);
    pixel[1] = GetGValue(rgb);
    pixel[2] = GetRValue(rgb);
}

} // namespace

TQMForm::TQMForm(TComponent* owner) : TForm(owner) {
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(clBtnFace);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);
    QmConverter = NewComponent<TCodeConverter>(this);
    QmConverter->SetName("QmConverter");
    LangController = NewComponent<TQmLangController>(this);
    LangController->SetName("LangController");
    OnCreate = TNotifyEvent(this, &TQMForm::FormCreate);
    OnShow = TNotifyEvent(this, &TQMForm::FormShow);
}

// Sets both flags afresh, so a call to SetTranslateOnShow made before this handler runs is lost.
void TQMForm::FormCreate(TObject*) {
    converted_ = false;
    translateOnShow_ = true;
    for (int i = 0; i < ComponentCount(); ++i)
        PrepareComponent(*Components(i));
}

void TQMForm::PrepareComponent(TComponent& component) {
    if (GetPropKind(&component, "ImeName") == tkLString)
        SetStrPropByName(&component, "ImeName", String());
    if (GetUICodePage() == "437" && HasPropByName(&component, "Font")) {
        TrySetPropByPath(&component, "Font.Charset", Variant(134));
        TrySetPropByPath(&component, "Font.Name", Variant("Tahoma"));
    }
    // Only a non-empty glyph with a count of exactly 1 is widened. Raising the count to 2
    // afterwards matches the doubled bitmap and also keeps a second pass from doubling it again.
    for (const TGlyphButton& button : GlyphButtonsOf(component)) {
        int count = 0;
        if (!TryGetIntProp(*button.Button, "NumGlyphs", count) || count != 1 ||
            button.Glyph->Empty())
            continue;
        AddDisabledGlyph(*button.Glyph);
        TrySetIntProp(*button.Button, "NumGlyphs", 2);
    }
}

// Runs at every show while the flag is set, not just the first. Translate goes through the virtual
// TranslateForm, so an override takes part.
void TQMForm::FormShow(TObject*) {
    if (translateOnShow_)
        Translate(true);
}

void TQMForm::ConvertFormTexts() {
    if (converted_)
        return;
    QmConverter->ConvertForm(this, false, true);
    // Set after the conversion, so if that throws, a later call tries again.
    converted_ = true;
}

int TQMForm::ShowFormMessage(const String& text, TMsgDlgType dialogType, TMsgDlgButtons buttons) {
    return QmConverter->ShowMessageDlg(text, dialogType, buttons);
}

// Collects class names from the instance upwards, excluding TForm and the stop class, then applies
// them in reverse. For a form class B derived from A derived from TQMForm, the order is TQMForm,
// A, B, so the most derived class has the last word on a text set in several files.
void TQMForm::TranslateChain(TComponent* instance, bool allLevels, const TClass* stop) {
    if (instance == nullptr)
        return;
    std::deque<String> names;
    for (const TClass* cls = instance->ClassType(); cls != nullptr && cls != stop;
         cls = cls->Parent()) {
        if (cls == TForm::StaticClass())
            break;
        names.push_front(cls->Name());
        if (!allLevels)
            break;
    }
    for (const String& name : names) {
        // The package name must be set before FileName is asked for, since the check is meant for
        // this class's file.
        LangController->SetLangPackageName(name);
        if (!LanguageFileExists(LangController->FileName()))
            continue;
        LangController->SetActive(true);
        LangController->GetReader().ReadComponent(instance);
    }
}

void TQMForm::TranslateForm(TComponent* instance, bool allLevels) {
    TranslateChain(instance, allLevels, nullptr);
}

void TQMForm::TranslateComponent(TComponent* instance, bool allLevels) {
    TranslateChain(instance, allLevels, TQMForm::StaticClass());
}

void TQMForm::GetLangText(const String& className, const String& key, String& text, bool convert,
                          const String& defaultText) const {
    // Only the default text is converted here; a text found in the language files is returned as
    // LangMessage gives it.
    const String fallback =
        convert ? QmConverter->ConvertToUI(defaultText).AsString() : defaultText;
    text = LangController->LangMessage(className, key, fallback);
}

// Both work on scan lines: a pixel at a time through the bitmap would announce every pixel.
std::unique_ptr<TBitmap> TQMForm::MakeDisabledGlyph(TBitmap& bitmap) {
    // Changes the caller's bitmap to three bytes per pixel, which PixelOf relies on. Pass a copy
    // if the original format matters.
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const TColor transparent = bitmap.TransparentColor();
    auto isTransparent = [&](int x, int y) {
        return PixelOf(std::as_const(bitmap).ScanLine(y), x) == transparent;
    };

    // The outline and the dark parts of the shape; at the borders a pixel stands in for its
    // missing neighbour.
    std::vector<bool> marked(static_cast<std::size_t>(width) * height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (isTransparent(x, y))
                continue;
            // An opaque pixel counts as edge when one of its four direct neighbours is
            // transparent. At x = 0 the left neighbour is the pixel itself, which is opaque, so
            // touching the border alone does not make an edge.
            const bool edge = isTransparent(x, y > 0 ? y - 1 : y) ||
                              isTransparent(x, y + 1 < height ? y + 1 : y) ||
                              isTransparent(x > 0 ? x - 1 : x, y) ||
                              isTransparent(x + 1 < width ? x + 1 : x, y);
            marked[static_cast<std::size_t>(y) * width + x] =
                edge || IsDark(PixelOf(std::as_const(bitmap).ScanLine(y), x));
        }

    auto result = std::make_unique<TBitmap>(width, height);
    const TColor face = ColorToRGB(clBtnFace);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixelOf(result->ScanLine(y), x, face);
    // The highlight one pixel down and right, the shadow over it: the embossed look.
    const TColor highlight = ColorToRGB(clBtnHighlight);
    const TColor shadow = ColorToRGB(clBtnShadow);
    // Both loops stop one short, because the highlight is written at x + 1 and y + 1 and would
    // otherwise leave the bitmap.
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x)
            if (marked[static_cast<std::size_t>(y) * width + x])
                SetPixelOf(result->ScanLine(y + 1), x + 1, highlight);
    // Must follow the highlight pass: where two marked pixels lie diagonally, the lower one is
    // first painted as highlight and has to end up as shadow.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (marked[static_cast<std::size_t>(y) * width + x])
                SetPixelOf(result->ScanLine(y), x, shadow);
    result->SetModified(true);
    return result;
}

void TQMForm::AddDisabledGlyph(TBitmap& bitmap) {
    TBitmap source;
    // The copy keeps the original pixels while the target is resized, and takes the format change
    // made by MakeDisabledGlyph.
    source.Assign(bitmap);
    const std::unique_ptr<TBitmap> disabled = MakeDisabledGlyph(source);
    // Row bytes without any padding. A glyph 16 pixels wide has 48, so in the 32-pixel result the
    // disabled half starts at byte 48.
    const auto rowBytes = static_cast<std::size_t>(source.Width()) * 3;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(source.Width() * 2, source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        Byte* const line = bitmap.ScanLine(y);
        std::memcpy(line, std::as_const(source).ScanLine(y), rowBytes);
        std::memcpy(line + rowBytes, std::as_const(*disabled).ScanLine(y), rowBytes);
    }
    bitmap.SetModified(true);
}

void TQMForm::DescribeClass(TClassBuilder<TQMForm>& c) {
    c.Property("QmConverter", &TQMForm::QmConverter);
    c.Property("LangController", &TQMForm::LangController);
    c.Method("FormCreate", &TQMForm::FormCreate);
    c.Method("FormShow", &TQMForm::FormShow);
}

KOVI_REGISTER_CLASS(TQMForm);

} // namespace kovi
