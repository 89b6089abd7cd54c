// The simplest standard controls: a label painted on its parent and a one-line edit.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

class QLineEdit;
class QPushButton;

namespace platform {

KOVI_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
KOVI_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
KOVI_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

class TLabel : public TGraphicControl {
    KOVI_CLASS(TLabel, TGraphicControl)

public:
    explicit TLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Invalidate();
    }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v) {
        layout_ = v;
        Invalidate();
    }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) {
        transparent_ = v;
        Invalidate();
    }
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    // The control that an accelerator of the caption focuses.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);

    static void DescribeClass(TClassBuilder<TLabel>& c);

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    unsigned DrawTextFlags() const;
    void AdjustBounds();

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TCustomEdit : public TWinControl {
    KOVI_CLASS(TCustomEdit, TWinControl)

public:
    explicit TCustomEdit(TComponent* owner);

    // The text; a change, by the user or by code, raises OnChange.
    String Text() const override { return TControl::Text(); }
    int MaxLength() const { return maxLength_; }
    // Characters; 0: no limit.
    void SetMaxLength(int v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);
    // The user changed the text since Modified was last cleared.
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }

    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    String SelText() const;
    void SelectAll();
    void Clear() { SetText({}); }

    TNotifyEvent OnChange;

    static void DescribeClass(TClassBuilder<TCustomEdit>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    bool ColorsTextBackground() const override { return true; }
    void TextChanged() override;
    virtual void Change() { OnChange(this); }
    // The user changed the widget's text (an edit over its own kind of line edit calls it).
    void TextFromWidget(const String& text);

private:
    QLineEdit* Edit() const;
    String WithCharCase(const String& text) const;

    int maxLength_ = 0;
    bool readOnly_ = false;
    char passwordChar_ = 0;
    TEditCharCase charCase_ = ecNormal;
    bool modified_ = false;
};

class TEdit : public TCustomEdit {
    KOVI_CLASS(TEdit, TCustomEdit)

public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// A push button. On a form, Enter clicks the default button (unless the focus is on another
// button) and Escape the cancel button; a click sets the form's ModalResult to the button's.
class TButton : public TWinControl {
    KOVI_CLASS(TButton, TWinControl)

public:
    explicit TButton(TComponent* owner);

    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }

    void Click() override;
    bool DialogKey(Word key, TShiftState shift) override;

    static void DescribeClass(TClassBuilder<TButton>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void TextChanged() override;
    // Enter and Space on a focused button click it.
    void KeyDown(Word& key, TShiftState shift) override;

private:
    QPushButton* Button() const;

    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

} // namespace platform
