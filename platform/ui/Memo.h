// The multi-line editor over Qt's plain-text editor. Lines and Text are two views of one text:
// Text joins the lines with CR LF, and writing either updates the other and the widget.
#pragma once

#include "platform/core/Strings.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

class QPlainTextEdit;

namespace platform {

KOVI_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

class TCustomMemo : public TWinControl {
    KOVI_CLASS(TCustomMemo, TWinControl)

public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    TStrings* Lines() const;
    void SetLines(TStrings* lines);
    void SetText(const String& text) override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    // Characters; 0: no limit. Longer text typed by the user is cut.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = std::max(0, v); }
    // Enter makes a new line (otherwise it goes to the form: the default button).
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    // Tab types a tab (otherwise it moves the focus).
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v);
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    void Clear() { SetText({}); }
    void SelectAll();

    TNotifyEvent OnChange;

    static void DescribeClass(TClassBuilder<TCustomMemo>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    bool ColorsTextBackground() const override { return true; }
    void TextChanged() override;
    bool WantsKey(Word key, TShiftState shift) const override;
    virtual void Change() { OnChange(this); }
    QPlainTextEdit* Editor() const;

private:
    void TextFromWidget();
    void LinesChanged();

    std::unique_ptr<TStringList> lines_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    int maxLength_ = 0;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool modified_ = false;
    bool linesSyncing_ = false;
};

class TMemo : public TCustomMemo {
    KOVI_CLASS(TMemo, TCustomMemo)

public:
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

} // namespace platform
