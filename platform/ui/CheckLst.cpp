/*
 * Gives each list item a check state and an enabled flag, held in checks_ at the same index as the
 * item. The item hooks keep the two in step, and ShowCheck copies an entry to its Qt row. A user's
 * change arrives by itemChanged, goes through CheckFromWidget to ToggleItem and ends in
 * ClickCheck, whereas SetState called from code raises no event.
 */
#include "platform/ui/CheckLst.h"

#include "platform/ui/detail/Guarded.h"

#include <QListWidget>

namespace platform {

KOVI_REGISTER_CLASS(TCheckListBox);

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {
}

void TCheckListBox::DescribeClass(TClassBuilder<TCheckListBox>& c) {
    c.Property("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed)
        .Default(false);
    c.Property("OnClickCheck", &TCheckListBox::OnClickCheck);
}

QWidget* TCheckListBox::CreateWidget() {
    QWidget* widget = inherited::CreateWidget();
    auto* list = static_cast<QListWidget*>(widget);
    ui_detail::ConnectGuarded(list, &QListWidget::itemChanged, this,
                              [this, list](QListWidgetItem* item) {
                                  if (!WidgetSyncing())
                                      CheckFromWidget(list->row(item));
                              });
    return widget;
}

const TCheckListBox::TCheck& TCheckListBox::At(int index) const {
    Items()->Get(index); // raises for an index out of range
    return checks_.at(static_cast<std::size_t>(index));
}

TCheckBoxState TCheckListBox::State(int index) const {
    return At(index).State;
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
    // Called for its range check alone, since the indexing below has none.
    At(index);
    checks_[static_cast<std::size_t>(index)].State = state;
    ShowCheck(index);
}

bool TCheckListBox::ItemEnabled(int index) const {
    return At(index).Enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool enabled) {
    At(index);
    checks_[static_cast<std::size_t>(index)].Enabled = enabled;
    ShowCheck(index);
}

void TCheckListBox::ToggleItem(int index) {
    const TCheckBoxState state = State(index);
    SetState(index, state == cbUnchecked ? (allowGrayed_ ? cbGrayed : cbChecked)
                    : state == cbChecked ? cbUnchecked
                                         : cbChecked);
    ClickCheck();
}

void TCheckListBox::ShowCheck(int index) {
    QListWidgetItem* item = List() ? List()->item(index) : nullptr;
    if (!item)
        return;
    // Changing flags or check state makes Qt emit itemChanged; the guard keeps the handler from
    // taking that for a user's toggle.
    TSyncGuard guard(*this);
    const TCheck& check = checks_[static_cast<std::size_t>(index)];
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
    flags.setFlag(Qt::ItemIsEnabled, check.Enabled);
    item->setFlags(flags);
    item->setCheckState(check.State == cbChecked  ? Qt::Checked
                        : check.State == cbGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
}

void TCheckListBox::CheckFromWidget(int index) {
    if (index < 0 || index >= static_cast<int>(checks_.size()))
        return;
    const QListWidgetItem* item = List()->item(index);
    const TCheckBoxState shown = item->checkState() == Qt::Checked            ? cbChecked
                                 : item->checkState() == Qt::PartiallyChecked ? cbGrayed
                                                                              : cbUnchecked;
    // itemChanged also fires for changes other than the check, such as new text; those leave the
    // shown state equal to the stored one. When they differ, the shown state only signals a
    // toggle: with allowGrayed_, an unchecked item that Qt now shows as checked becomes grayed.
    if (shown == checks_[static_cast<std::size_t>(index)].State)
        return;
    ToggleItem(index); // the widget's own cycle is not ours
}

void TCheckListBox::WidgetInsert(int index, const String& text) {
    inherited::WidgetInsert(index, text);
    // A row may have no entry in checks_ yet, and ShowCheck would then read past the end.
    if (index < static_cast<int>(checks_.size()))
        ShowCheck(index);
}

void TCheckListBox::ItemInserted(int index) {
    // Inserting at the item's own index moves the later checks along with their items; the new one
    // starts unchecked and enabled.
    checks_.insert(checks_.begin() + index, TCheck{});
    inherited::ItemInserted(index);
    ShowCheck(index);
}

void TCheckListBox::ItemDeleted(int index) {
    // Without this, every later item would take over the check of the one before it.
    checks_.erase(checks_.begin() + index);
    inherited::ItemDeleted(index);
}

void TCheckListBox::ItemsCleared() {
    checks_.clear();
    inherited::ItemsCleared();
}

void TCheckListBox::ItemsReset() {
    // A batch may have changed everything: the checks start over.
    checks_.assign(static_cast<std::size_t>(Items()->Count()), TCheck{});
    inherited::ItemsReset();
    for (int i = 0; i < Items()->Count(); ++i)
        ShowCheck(i);
}

} // namespace platform
