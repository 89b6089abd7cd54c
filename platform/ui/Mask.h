// The masked edit: a one-line edit whose text follows an edit mask (see platform/core/EditMask.h).
//
// The widget shows the edit text: literals in place, typed characters in the input positions
// and the mask's blank elsewhere. Typing overwrites the next input position that accepts the
// character (a character no position accepts is refused); Backspace and Delete blank input
// positions, never literals. Text is the field's text (TEditMask::TextFromEditText); EditText
// is what shows. Leaving the edit with a required position unfilled raises EDBEditError and
// keeps the focus there.
#pragma once

#include "platform/core/EditMask.h"
#include "platform/ui/StdCtrls.h"

namespace platform {

KOVI_DECLARE_EXCEPTION(EDBEditError, Exception);

class TCustomMaskEdit : public TCustomEdit {
    KOVI_CLASS(TCustomMaskEdit, TCustomEdit)

public:
    explicit TCustomMaskEdit(TComponent* owner);

    const String& EditMask() const { return maskText_; }
    // Keeps the field's text, shown through the new mask.
    void SetEditMask(const String& mask);
    bool IsMasked() const { return !mask_.IsEmpty(); }

    String Text() const override;
    void SetText(const String& text) override;
    String EditText() const { return TControl::Text(); }
    void SetEditText(const String& text);

    // Raises EDBEditError when a required position is blank or holds what it does not accept,
    // with the cursor moved there.
    virtual void ValidateEdit();

    // Edits as the user does, at the cursor; used by the widget's key handling.
    void TypeText(const String& text);
    void DeleteBackward();
    void DeleteForward();

    static void DescribeClass(TClassBuilder<TCustomMaskEdit>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void TextChanged() override;
    void DoExit() override;

private:
    int CursorPosition() const;
    void SetCursorPosition(int position);
    // The edit text's characters, one per position.
    std::vector<String> Positions() const;
    void StorePositions(const std::vector<String>& positions, int cursor);
    // Blanks the selected input positions; true when there was a selection.
    bool ClearSelection(std::vector<String>& positions, int& cursor);

    String maskText_;
    TEditMask mask_;
};

class TMaskEdit : public TCustomMaskEdit {
    KOVI_CLASS(TMaskEdit, TCustomMaskEdit)

public:
    explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

} // namespace platform
