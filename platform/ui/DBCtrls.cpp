/*
 * Connects edit, label, memo, check box, combo box and radio group controls to one field of a data
 * source. Each constructor hangs handlers on the binding's link: OnDataChange copies the field
 * into the control, and OnUpdateData, where set, writes the control's value back. A user change
 * starts editing, is marked as modified on the link and is written by UpdateRecord when the focus
 * leaves. Controls that accept input are filled inside binding_.Show, and the Change and Click
 * handlers test Showing so that such updates are not taken for the user's.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/core/StringUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/ui/detail/QtText.h"

#include <QWidget>

namespace platform {

KOVI_REGISTER_CLASS(TDBEdit);
KOVI_REGISTER_CLASS(TDBText);
KOVI_REGISTER_CLASS(TDBMemo);
KOVI_REGISTER_CLASS(TDBCheckBox);
KOVI_REGISTER_CLASS(TDBComboBox);
KOVI_REGISTER_CLASS(TDBRadioGroup);

// ---------------------------------------------------------------------------------------------
// TFieldBinding

void TFieldBinding::SetDataSource(TDataSource* source) {
    // The old source stops notifying this control before the link lets go of it. Setting the same
    // source again removes the notification and then adds it back, and null just detaches.
    if (TDataSource* old = link_.DataSource())
        old->RemoveFreeNotification(&control_);
    link_.SetDataSource(source);
    if (source)
        source->FreeNotification(&control_);
}

void TFieldBinding::SourceRemoved(TComponent* component) {
    // Called for any removed component, so only the linked source counts. The link is cleared
    // directly, because SetDataSource would call back into the component that is going away.
    if (component && component == link_.DataSource())
        link_.SetDataSource(nullptr);
}

namespace {

// With no field bound only the control's own setting counts, so an unbound control stays editable
// unless it was set read-only.
bool ReadOnlyFor(bool own, const TFieldBinding& binding) {
    return own || (binding.Field() && !binding.CanModify());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(TComponent* owner) : TDataAware(owner) {
    TFieldDataLink& link = binding_.Link();
    link.OnDataChange = [this] {
        ShowField();
    };
    link.OnEditingChange = [this] {
        ApplyReadOnly();
    };
    link.OnActiveChange = [this] {
        ApplyReadOnly();
    };
    // Validation comes first, so if it throws, the field keeps its old text.
    link.OnUpdateData = [this] {
        ValidateEdit();
        Field()->SetText(Text());
    };
    link.OnFocusControl = [this] {
        if (CanFocus())
            SetFocus();
    };
}

void TDBEdit::DescribeClass(TClassBuilder<TDBEdit>& c) {
    DescribeBinding(c);
    c.Property("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly).Default(false);
}

// The user's setting is kept in readOnly_, apart from the inherited flag, which holds the combined
// result. Otherwise a field that cannot be modified would overwrite the setting for good.
void TDBEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    binding_.Link().SetReadOnly(v);
    ApplyReadOnly();
}

void TDBEdit::ApplyReadOnly() {
    // The qualified call reaches the base setter; the class's own SetReadOnly would call
    // ApplyReadOnly again without end.
    TCustomEdit::SetReadOnly(ReadOnlyFor(readOnly_, binding_));
}

void TDBEdit::ShowField() {
    binding_.Show([this] {
        TField* field = Field();
        if (!field) {
            SetEditMask({});
            SetText({});
        } else {
            // The mask goes in before the text, so that the text is set under the new field's mask
            // and not the previous one's.
            SetEditMask(field->EditMask());
            if (field->DataType() == TFieldType::ftString ||
                field->DataType() == TFieldType::ftWideString)
                SetMaxLength(field->Size());
            // The edit form while it is being edited, the display form otherwise.
            SetText(Focused() && binding_.CanModify() ? field->Text() : field->DisplayText());
        }
        // Puts the caret at the end. The position is counted in QString units, which can differ
        // from the size of a String holding non-ASCII text.
        SetSelStart(static_cast<int>(ui_detail::ToQString(EditText()).size()));
        SetModified(false);
        ApplyReadOnly();
    });
}

void TDBEdit::Change() {
    // UserChanged saves the edited text, starts editing and restores the text if the refresh
    // replaced it. When editing is refused it has already reset the link, so the inherited
    // notification is skipped: nothing changed in the end. Updates made under Show, and edits
    // without a field, go straight to the inherited call.
    if (!binding_.Showing() && Field() &&
        !binding_.UserChanged([this] { return EditText(); },
                              [this](const String& t) { SetEditText(t); }))
        return;
    inherited::Change();
}

void TDBEdit::DoEnter() {
    // Swaps the display form for the edit form on entry. A pending change is left alone, since
    // reloading the field's text would discard what the user typed.
    if (Field() && binding_.CanModify() && !binding_.Link().IsModified())
        binding_.Show([this] {
            SetText(Field()->Text());
            SetModified(false);
            SetSelStart(static_cast<int>(ui_detail::ToQString(EditText()).size()));
        });
    inherited::DoEnter();
}

void TDBEdit::DoExit() {
    try {
        // The pending text is written before the inherited exit runs. If validation or the field
        // rejects it, the text is selected for correction and the exception goes on, so neither
        // inherited::DoExit nor the switch to the display form happens.
        binding_.UpdateRecord();
    } catch (...) {
        SelectAll();
        throw; // the focus stays
    }
    inherited::DoExit();
    if (Field() && !binding_.Link().IsModified())
        binding_.Show([this] {
            SetText(Field()->DisplayText());
            SetModified(false);
        });
}

void TDBEdit::KeyDown(Word& key, TShiftState shift) {
    inherited::KeyDown(key, shift);
    // Escape drops a pending change and is consumed by zeroing key. With nothing pending the key
    // is left as it is for whoever handles it next.
    if (key == VK_ESCAPE && binding_.Link().IsModified()) {
        binding_.Link().Reset();
        SelectAll();
        key = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// TDBText

TDBText::TDBText(TComponent* owner) : TDataAware(owner) {
    SetAutoSize(false);
    // No Show guard and no OnUpdateData are needed, as the label only displays and has no change
    // handler that could mistake the new caption for input.
    binding_.Link().OnDataChange = [this] {
        SetCaption(Field() ? Field()->DisplayText() : String());
    };
}

void TDBText::DescribeClass(TClassBuilder<TDBText>& c) {
    DescribeBinding(c);
}

// ---------------------------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(TComponent* owner) : TDataAware(owner) {
    TFieldDataLink& link = binding_.Link();
    link.OnDataChange = [this] {
        binding_.Show([this] {
            // The memo reads AsString and writes SetAsString, so it has one form of the text and,
            // unlike the edit, nothing to swap on entering or leaving.
            SetText(Field() ? Field()->AsString() : String());
            SetModified(false);
            ApplyReadOnly();
        });
    };
    link.OnEditingChange = [this] {
        ApplyReadOnly();
    };
    link.OnActiveChange = [this] {
        ApplyReadOnly();
    };
    link.OnUpdateData = [this] {
        Field()->SetAsString(Text());
    };
}

void TDBMemo::DescribeClass(TClassBuilder<TDBMemo>& c) {
    DescribeBinding(c);
    c.Property("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly).Default(false);
}

void TDBMemo::SetReadOnly(bool v) {
    readOnly_ = v;
    binding_.Link().SetReadOnly(v);
    ApplyReadOnly();
}

void TDBMemo::ApplyReadOnly() {
    TCustomMemo::SetReadOnly(ReadOnlyFor(readOnly_, binding_));
}

void TDBMemo::Change() {
    // Same protocol as TDBEdit::Change, with the plain text as the value to save and restore.
    if (!binding_.Showing() && Field() &&
        !binding_.UserChanged([this] { return Text(); }, [this](const String& t) { SetText(t); }))
        return;
    inherited::Change();
}

void TDBMemo::DoExit() {
    // If the write throws, inherited::DoExit is not reached and the change is not reported as left
    // behind.
    binding_.UpdateRecord();
    inherited::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBCheckBox

namespace {

// Whether Text is one of the ";"-separated values.
bool IsOneOf(const String& text, const String& values) {
    std::size_t start = 0;
    // The comparison is <= so that an empty list or a trailing ";" still yields one empty value.
    // For "Y;1" the first pass compares "Y" (0 to 1), the second "1" (2 to 3, the size standing in
    // for "not found"), and start then becomes 4, which ends the loop.
    while (start <= values.size()) {
        const std::size_t end = std::min(values.find(';', start), values.size());
        if (SameText(Trim(values.substr(start, end - start)), Trim(text)))
            return true;
        start = end + 1;
    }
    return false;
}

String FirstOf(const String& values) {
    // Without a ";" find returns npos and substr takes the whole string. "Yes;Y" gives "Yes";
    // blanks around the value are kept, whereas IsOneOf trims them.
    return values.substr(0, values.find(';'));
}

} // namespace

TDBCheckBox::TDBCheckBox(TComponent* owner) : TDataAware(owner) {
    TFieldDataLink& link = binding_.Link();
    link.OnDataChange = [this] {
        ShowField();
    };
    link.OnUpdateData = [this] {
        TField* field = Field();
        // Grayed is written as null, the counterpart of StateOfField, which reads null as grayed.
        // Boolean fields bypass the value lists in both directions.
        if (State() == cbGrayed)
            field->Clear();
        else if (field->DataType() == TFieldType::ftBoolean)
            field->SetAsBoolean(Checked());
        else
            field->SetText(FirstOf(Checked() ? valueChecked_ : valueUnchecked_));
    };
}

void TDBCheckBox::DescribeClass(TClassBuilder<TDBCheckBox>& c) {
    DescribeBinding(c);
    c.Property("ReadOnly", &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly).Default(false);
    c.Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
    c.Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
}

TCheckBoxState TDBCheckBox::StateOfField() const {
    const TField* field = Field();
    if (!field || field->IsNull())
        return cbGrayed;
    if (field->DataType() == TFieldType::ftBoolean)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    const String text = field->Text();
    // The checked list is tried first, so a text found in both lists counts as checked; one found
    // in neither shows as grayed.
    if (IsOneOf(text, valueChecked_))
        return cbChecked;
    if (IsOneOf(text, valueUnchecked_))
        return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::ShowField() {
    binding_.Show([this] { SetState(Field() ? StateOfField() : cbUnchecked); });
}

void TDBCheckBox::WidgetToggled() {
    // readOnly_ is tested first, so a read-only box never puts the data set in edit state. The
    // setting is enforced here, at the toggle, rather than on the widget.
    if (readOnly_ || !Field() || !binding_.BeginUserChange()) {
        ShowField(); // the widget moved on its own: put it back
        return;
    }
    inherited::WidgetToggled();
    binding_.Link().Modified();
}

void TDBCheckBox::DoExit() {
    binding_.UpdateRecord();
    inherited::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(TComponent* owner) : TDataAware(owner) {
    TFieldDataLink& link = binding_.Link();
    link.OnDataChange = [this] {
        ShowField();
    };
    link.OnEditingChange = [this] {
        ApplyReadOnly();
    };
    link.OnActiveChange = [this] {
        ApplyReadOnly();
    };
    link.OnUpdateData = [this] {
        Field()->SetText(Text());
    };
}

void TDBComboBox::DescribeClass(TClassBuilder<TDBComboBox>& c) {
    DescribeBinding(c);
    c.Property("ReadOnly", &TDBComboBox::ReadOnly, &TDBComboBox::SetReadOnly).Default(false);
}

void TDBComboBox::SetReadOnly(bool v) {
    readOnly_ = v;
    binding_.Link().SetReadOnly(v);
    ApplyReadOnly();
}

void TDBComboBox::ApplyReadOnly() {
    // Read-only is shown by disabling the widget. Enabled() is part of the condition so that a
    // modifiable field does not re-enable a combo box that the program has disabled.
    if (QWidget* w = Widget())
        w->setEnabled(Enabled() && !ReadOnlyFor(readOnly_, binding_));
}

void TDBComboBox::ShowField() {
    binding_.Show([this] {
        const String text = Field() ? Field()->Text() : String();
        if (HasEdit()) {
            SetText(text);
        } else {
            // A value that is not among the items shows nothing.
            const int found = Items()->IndexOf(text);
            SetItemIndex(found);
        }
        ApplyReadOnly();
    });
}

void TDBComboBox::Change() {
    if (!binding_.Showing() && Field() &&
        !binding_.UserChanged([this] { return std::make_pair(ItemIndex(), Text()); },
                              [this](const std::pair<int, String>& v) {
                                  if (HasEdit())
                                      SetText(v.second);
                                  else
                                      SetItemIndex(v.first);
                              }))
        return;
    inherited::Change();
}

void TDBComboBox::DoExit() {
    binding_.UpdateRecord();
    inherited::DoExit();
}

// ---------------------------------------------------------------------------------------------
// TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent* owner)
    : TDataAware(owner), values_(MakeObject<TStringList>()) {
    TFieldDataLink& link = binding_.Link();
    link.OnDataChange = [this] {
        ShowField();
    };
    link.OnUpdateData = [this] {
        Field()->SetText(Value());
    };
}

TDBRadioGroup::~TDBRadioGroup() = default;

void TDBRadioGroup::DescribeClass(TClassBuilder<TDBRadioGroup>& c) {
    DescribeBinding(c);
    c.Property("ReadOnly", &TDBRadioGroup::ReadOnly, &TDBRadioGroup::SetReadOnly).Default(false);
    c.Property("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues);
}

String TDBRadioGroup::ValueOf(int index) const {
    // No selection gives an empty text. With items A, B, C and the single value "x", index 0 gives
    // "x" and index 1 falls back to the caption "B".
    if (index < 0)
        return {};
    return index < values_->Count() ? values_->Get(index) : Items()->Get(index);
}

String TDBRadioGroup::Value() const {
    return ValueOf(ItemIndex());
}

void TDBRadioGroup::ShowField() {
    binding_.Show([this] {
        int index = -1;
        if (TField* field = Field()) {
            const String text = field->Text();
            // The loop stops at the first match, so of two items with the same value the earlier
            // is checked. With no field or no match the index stays -1 and nothing is checked.
            for (int i = 0; i < Items()->Count() && index < 0; ++i)
                if (SameText(ValueOf(i), text))
                    index = i;
        }
        SetItemIndex(index);
    });
}

bool TDBRadioGroup::CanModify() {
    // This does more than answer: when the control is not read-only and has a field, it puts the
    // data set in edit state.
    return !readOnly_ && Field() && binding_.BeginUserChange();
}

void TDBRadioGroup::Click() {
    // Only marks the change as pending; starting the edit is left to CanModify. The Showing test
    // keeps an index set by ShowField from counting as a change.
    if (!binding_.Showing() && Field())
        binding_.Link().Modified();
    inherited::Click();
}

void TDBRadioGroup::DoExit() {
    binding_.UpdateRecord();
    inherited::DoExit();
}

} // namespace platform
