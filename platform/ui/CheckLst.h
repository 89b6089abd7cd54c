// The check list box: a list box whose items each have a check box.
#pragma once

#include "platform/ui/CheckCtrls.h"
#include "platform/ui/ListCtrls.h"

#include <vector>

namespace platform {

class TCheckListBox : public TCustomListBox {
    KOVI_CLASS(TCheckListBox, TCustomListBox)

public:
    explicit TCheckListBox(TComponent* owner);

    // Index errors raise EListError.
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    // The user's toggle of an item: the next state, then OnClickCheck.
    void ToggleItem(int index);

    // The user changed an item's check.
    TNotifyEvent OnClickCheck;

    static void DescribeClass(TClassBuilder<TCheckListBox>& c);

protected:
    QWidget* CreateWidget() override;
    virtual void ClickCheck() { OnClickCheck(this); }
    void WidgetInsert(int index, const String& text) override;
    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemsCleared() override;
    void ItemsReset() override;

private:
    struct TCheck {
        TCheckBoxState State = cbUnchecked;
        bool Enabled = true;
    };
    const TCheck& At(int index) const;
    void ShowCheck(int index);
    void CheckFromWidget(int index);

    std::vector<TCheck> checks_;
    bool allowGrayed_ = false;
};

} // namespace platform
