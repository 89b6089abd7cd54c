/*
 * Keeps the item lists, controls, fonts and brushes of grid cells and copies them from one record
 * to another. A record owns its objects and gives each new one its own callback, so a later change
 * to the object reaches the grid that owns the record. In a control the kind decides what can be
 * stored: it has to be set before the values, because setters for other kinds do nothing.
 */
#include "controls/StrAlignGridCells.h"

namespace kovi {

using platform::Byte;
using platform::TObject;

// --- TGridStrings ------------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TGridStrings);

// "Red", TAB, "R" gives "Red"; a line that starts with a TAB gives an empty text.
String TGridStrings::DisplayText(int index) const {
    const String line = Get(index);
    const auto tab = line.find('\t');
    return tab == String::npos ? line : line.substr(0, tab);
}

void TGridStrings::Assign(const platform::TPersistent* source) {
    platform::TStringList::Assign(source);
    if (const auto* items = dynamic_cast<const TGridStrings*>(source)) {
        listOnly_ = items->listOnly_;
        dropDownCount_ = items->dropDownCount_;
    } else {
        listOnly_ = false;
        dropDownCount_ = 8;
    }
}

// --- TControlInfo ------------------------------------------------------------------------------

void TControlInfo::Assign(const TControlInfo* source) {
    // SetKind clears every value, and notifies only if the kind was not none already.
    if (!source) {
        SetKind(ckNone);
        return;
    }
    // The kind goes first, since the setters below test it. Each of them may notify: going from
    // none to a check box with two new texts calls Change three times.
    SetKind(source->Kind());
    SetText(source->Text());
    SetCheckedValue(source->CheckedValue());
    SetUncheckedValue(source->UncheckedValue());
    if (source->Items())
        SetItems(source->Items());
}

void TControlInfo::SetKind(Byte kind) {
    // Setting the same kind again keeps the stored values.
    if (kind == kind_)
        return;
    kind_ = kind;
    if (kind != ckText)
        text_.clear();
    if (kind != ckCheckBox) {
        checkedValue_.clear();
        uncheckedValue_.clear();
    }
    // Items exist exactly while the kind is combo box, so Items() is null for other kinds.
    if (kind == ckComboBox) {
        if (!items_)
            items_ = std::make_unique<TGridStrings>();
    } else {
        items_.reset();
    }
    Change();
}

bool TControlInfo::SetValue(String& field, const String& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

void TControlInfo::SetText(const String& text) {
    if (kind_ == ckText && SetValue(text_, text))
        Change();
}

void TControlInfo::SetCheckedValue(const String& value) {
    if (kind_ == ckCheckBox && SetValue(checkedValue_, value))
        Change();
}

void TControlInfo::SetUncheckedValue(const String& value) {
    if (kind_ == ckCheckBox && SetValue(uncheckedValue_, value))
        Change();
}

void TControlInfo::SetItems(const platform::TStrings* items) {
    if (kind_ != ckComboBox)
        return;
    if (!items_)
        items_ = std::make_unique<TGridStrings>();
    // The virtual Assign also takes over the list settings when the source is a TGridStrings.
    items_->Assign(items);
    Change();
}

// --- Fonts and brushes -------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TMyFont);
KOVI_REGISTER_CLASS(TMyBrush);

// An empty callback is accepted: the handler tests it, as calling an empty std::function throws.
TMyFont::TMyFont(std::function<void()> changed) {
    OnChange = [changed = std::move(changed)](TObject*) {
        if (changed)
            changed();
    };
}

TMyBrush::TMyBrush(std::function<void()> changed) {
    OnChange = [changed = std::move(changed)](TObject*) {
        if (changed)
            changed();
    };
}

// --- TCellProperties ---------------------------------------------------------------------------

std::unique_ptr<TMyFont> TCellProperties::NewFont(const platform::TFont* source) const {
    auto font = std::make_unique<TMyFont>(changed_);
    if (source)
        font->Assign(source);
    return font;
}

std::unique_ptr<TMyBrush> TCellProperties::NewBrush(const platform::TBrush* source) const {
    auto brush = std::make_unique<TMyBrush>(changed_);
    if (source)
        brush->Assign(source);
    return brush;
}

std::unique_ptr<TControlInfo> TCellProperties::NewControlInfo(const TControlInfo* source) const {
    auto info = std::make_unique<TControlInfo>();
    info->Assign(source);
    // Connected only after the copy, so the setters in Assign do not notify the grid of a
    // half-filled control.
    info->OnChange = changed_;
    return info;
}

void TCellProperties::Assign(const TCellProperties* source) {
    Align = source ? source->Align : alDefault;
    Wordwrap = source ? source->Wordwrap : ww_default;
    Editable = source ? source->Editable : 0;
    EditMask = source ? source->EditMask : String();
    // Copies are new objects that use this record's callback, not the source's. The old objects
    // are destroyed, so pointers to them become invalid.
    Brush = source && source->Brush ? NewBrush(source->Brush.get()) : nullptr;
    SelectedBrush =
        source && source->SelectedBrush ? NewBrush(source->SelectedBrush.get()) : nullptr;
    Font = source && source->Font ? NewFont(source->Font.get()) : nullptr;
    SelectedFont = source && source->SelectedFont ? NewFont(source->SelectedFont.get()) : nullptr;
    ControlInfo =
        source && source->ControlInfo ? NewControlInfo(source->ControlInfo.get()) : nullptr;
}

// A font or brush counts as a value even if it looks like the default; a control of kind none does
// not.
bool TCellProperties::IsEmpty() const {
    return Align == alDefault && Wordwrap == ww_default && Editable == 0 && EditMask.empty() &&
           !Brush && !SelectedBrush && !Font && !SelectedFont &&
           (!ControlInfo || ControlInfo->Kind() == TControlInfo::ckNone);
}

std::unique_ptr<TCellProperties> TCellProperties::Clone() const {
    auto copy = std::make_unique<TCellProperties>(changed_);
    copy->Assign(this);
    return copy;
}

} // namespace kovi
