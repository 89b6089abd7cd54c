/*
 * Runs the editor of one grid cell and turns keys and button presses into cell text, list choices,
 * check toggles or button events. SetUpForCell comes first: it reads the current cell's control
 * and fixes the style, cell and flags that the key and mouse handlers then branch on. A choice in
 * the open list reaches the grid through CloseUp, while typing with the list closed writes to the
 * grid at once through SearchList. The editor and its list each keep a search of their own, so
 * clearing one leaves the other's text alone.
 */
#include "controls/StrAlignGridEdit.h"

#include "controls/StrAlignGrid.h"
#include "platform/core/StringUtils.h"

#include <cmath>

namespace kovi {

using namespace platform;

namespace {

// TDateTime differences are in days, so this factor turns them into milliseconds: 0.00003 days is
// 2592 ms, which is past SearchResetMs.
constexpr double MillisecondsPerDay = 86400000.0;
constexpr double SearchResetMs = 2000.0;
constexpr std::size_t SearchTextMax = 32;

bool IsPrintable(char ch) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative and
    // accented letters would be refused.
    return static_cast<unsigned char>(ch) >= 0x20;
}

int FindItemStartingWith(const TStrings& items, const String& start) {
    // Any string starts with an empty one, so without this check an empty search would select item
    // 0.
    if (start.empty())
        return -1;
    const String wanted = UpperCase(start);
    for (int i = 0; i < items.Count(); ++i)
        if (UpperCase(items.Get(i)).starts_with(wanted))
            return i;
    return -1;
}

} // namespace

// --- IncrementalSearch -------------------------------------------------------------------------

int IncrementalSearch::Type(char ch, const TStrings& items) {
    const TDateTime now = Now();
    // The pause is measured from the last call of Type, as Backspace and Clear leave lastKey_
    // alone. The absolute value makes a clock set back by more than two seconds start a new text
    // too.
    if (lastKey_ && std::abs(now - *lastKey_) * MillisecondsPerDay > SearchResetMs)
        text_.clear();
    lastKey_ = now;
    if (text_.size() < SearchTextMax)
        text_ += ch;
    int found = FindItemStartingWith(items, text_);
    // With the items "Alpha" and "Beta", typing 'a' finds 0; 'b' makes "ab", which finds nothing,
    // so the text becomes "b" and finds 1. When the single character fails as well, it stays as
    // the text and the result is -1.
    if (found < 0) {
        text_ = String(1, ch);
        found = FindItemStartingWith(items, text_);
    }
    return found;
}

void IncrementalSearch::Backspace() {
    if (!text_.empty())
        text_.pop_back();
}

// --- TPopupListbox ------------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TPopupListbox);

TPopupListbox::TPopupListbox(TComponent* owner) : TDropDownList(owner) {
}

void TPopupListbox::LoadItems(const TGridStrings& items) {
    TStrings& lines = *Items();
    lines.BeginUpdate();
    lines.Clear();
    for (int i = 0; i < items.Count(); ++i)
        lines.Add(items.DisplayText(i));
    lines.EndUpdate();
}

bool TPopupListbox::SearchKey(char key) {
    if (key == '\b' || key == '\x1b') {
        search_.Clear();
        return true;
    }
    if (!IsPrintable(key))
        return false;
    // A printable character with no match still counts as handled: the selection stays and the
    // result is true, so KeyPress does not go on to SearchList.
    const int found = search_.Type(key, *Items());
    if (found >= 0)
        SetItemIndex(found);
    return true;
}

// --- TNewInplaceEdit ----------------------------------------------------------------------------

KOVI_REGISTER_CLASS(TNewInplaceEdit);

TNewInplaceEdit::TNewInplaceEdit(TComponent* owner) : TInplaceEdit(owner) {
}

// Null when the editor sits in another kind of grid; the key and mouse handlers then fall back to
// TInplaceEdit.
TStringAlignGrid* TNewInplaceEdit::AlignGrid() const {
    return dynamic_cast<TStringAlignGrid*>(Grid());
}

bool TNewInplaceEdit::CanFocus() const {
    // A check-box cell is toggled through the grid, which keeps the focus.
    return !checkBoxCell_ && TInplaceEdit::CanFocus();
}

void TNewInplaceEdit::SetUpForCell() {
    TStringAlignGrid* grid = AlignGrid();
    if (!grid)
        return;
    const int col = grid->Col();
    const int row = grid->Row();
    const TControlInfo& control = grid->CellControl(col, row);
    checkBoxCell_ = control.Kind() == TControlInfo::ckCheckBox;
    if (control.Kind() == TControlInfo::ckEllipsis)
        editStyle_ = esEllipsis;
    else if (control.Kind() == TControlInfo::ckComboBox && control.HasItems() &&
             grid->EditCell(col, row))
        editStyle_ = esPickList;
    else
        editStyle_ = esSimple;
    // The list is made for the first combo cell and reused for later ones. It outlives a change of
    // style, so a non-null list_ alone does not mean that the current cell has a list.
    if (editStyle_ == esPickList && !list_) {
        list_ = NewComponent<TPopupListbox>(this);
        list_->OnCloseUp = [this](TObject*, bool accept) {
            CloseUp(accept);
        };
    }
    // A list left open by the previous cell is dismissed without a choice, before editCol_ and
    // editRow_ move on to the new cell.
    if (ListVisible() && editStyle_ != esPickList)
        list_->CloseUp(false);
    search_.Clear();
    editCol_ = col;
    editRow_ = row;
    SetFont(const_cast<TFont*>(&grid->EffectiveFont(col, row)));
    SetColor(grid->EffectiveBrush(col, row).Color());
    multiline_ = grid->EditMultiline();
    const bool listOnly = editStyle_ == esPickList && grid->IsListOnlyCell(col, row);
    SetCursor(checkBoxCell_ || listOnly ? crArrow : crIBeam);
    Invalidate();
}

void TNewInplaceEdit::DropDown() {
    TStringAlignGrid* grid = AlignGrid();
    if (!grid || !list_ || editStyle_ != esPickList || list_->DroppedDown())
        return;
    const TControlInfo& control = grid->CellControl(editCol_, editRow_);
    if (!control.Items())
        return;
    list_->SetColor(Color());
    list_->SetFont(Font());
    list_->SetDropDownCount(control.Items()->DropDownCount());
    list_->LoadItems(*control.Items());
    const TRect cell = grid->CellRect(editCol_, editRow_);
    const TPoint topLeft = grid->ClientToScreen({cell.Left, cell.Top});
    list_->DropDown(Bounds(topLeft.X, topLeft.Y, cell.Width(), cell.Height()), Text());
    Invalidate();
}

// Runs twice for an open list: the first pass only closes it, and OnCloseUp calls back in with the
// list closed to do the rest. Returning after the first pass keeps the choice from being written
// twice.
void TNewInplaceEdit::CloseUp(bool accept) {
    if (!list_)
        return;
    if (list_->DroppedDown()) {
        // Closing the list reports back here with the same choice.
        list_->CloseUp(accept);
        return;
    }
    // Done before the accept test, so the button drawn as pressed by ButtonDown is released on a
    // cancelled choice as well.
    StopTracking();
    Invalidate();
    TStringAlignGrid* grid = AlignGrid();
    // An empty list or no selected item gives no text: the cell keeps its value.
    if (!accept || !grid || list_->ItemIndex() < 0)
        return;
    if (!grid->CanEditModify() && ReadOnly())
        return;
    const String text = list_->SelectedText();
    SetText(text);
    // The grid gets the text before OnComboBoxClick is raised, so a handler that reads the cell
    // finds the new value.
    grid->SetEditText(grid->Col(), grid->Row(), text);
    grid->OnComboBoxClick(grid);
    SetModified(true);
}

// True means the key is used up and KeyDown zeroes it. Enter and Escape with the list closed
// return false, so they keep their usual meaning in the grid.
bool TNewInplaceEdit::ListKeyDown(Word key, TShiftState shift) {
    const bool alt = shift.Contains(ssAlt);
    if ((key == VK_RETURN || key == VK_ESCAPE) && !alt) {
        if (!ListVisible())
            return false;
        CloseUp(key == VK_RETURN);
        return true;
    }
    if ((key == VK_UP || key == VK_DOWN) && alt) {
        if (ListVisible())
            CloseUp(true);
        else
            DropDown();
        return true;
    }
    return ListVisible() && list_->HandleListKey(key, shift);
}

void TNewInplaceEdit::KeyDown(Word& key, TShiftState shift) {
    TStringAlignGrid* grid = AlignGrid();
    if (!grid) {
        TInplaceEdit::KeyDown(key, shift);
        return;
    }
    if (editStyle_ == esPickList && ListKeyDown(key, shift)) {
        key = 0;
        return;
    }
    if (key == VK_RETURN && shift == TShiftState{ssAlt} && editStyle_ == esEllipsis &&
        !multiline_) {
        // Consuming the key keeps its Enter character from reaching the editor.
        grid->OnEditButtonClick(grid);
        key = 0;
        return;
    }
    // The text of these cells comes from the list or the check state, so Delete must not erase it.
    // Ctrl+Delete is let through.
    if (key == VK_DELETE && !shift.Contains(ssCtrl) &&
        (checkBoxCell_ || grid->IsListOnlyCell(editCol_, editRow_))) {
        key = 0;
        return;
    }
    if (multiline_) {
        switch (key) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // The lines of the text, not the grid's cells.
            return;
        default:
            break;
        }
    }
    TInplaceEdit::KeyDown(key, shift);
}

// Search for a list that is not dropped down. Unlike TPopupListbox::SearchKey, a match is written
// to the grid and reported at once, as no CloseUp will follow to commit it.
void TNewInplaceEdit::SearchList(char key) {
    TStringAlignGrid* grid = AlignGrid();
    const TControlInfo& control = grid->CellControl(editCol_, editRow_);
    if (!control.Items())
        return;
    // Reloaded for each key while closed, because the one list is shared by all combo cells and
    // may still hold another cell's items.
    if (!ListVisible() && list_)
        list_->LoadItems(*control.Items());
    if (key == '\b') {
        search_.Backspace();
        return;
    }
    if (!IsPrintable(key))
        return;
    const int found = search_.Type(key, *list_->Items());
    if (found < 0)
        return;
    if (ListVisible())
        list_->SetItemIndex(found);
    const String text = list_->Items()->Get(found);
    SetText(text);
    grid->SetEditText(grid->Col(), grid->Row(), text);
    grid->OnComboBoxClick(grid);
    SelectAll();
}

// The order of the tests matters: a read-only editor leaves before the check-box and list
// branches, so neither can change the cell. Setting key to 0 swallows the character.
void TNewInplaceEdit::KeyPress(char& key) {
    TStringAlignGrid* grid = AlignGrid();
    if (!grid) {
        TInplaceEdit::KeyPress(key);
        return;
    }
    if (!HasEditCell()) {
        key = 0;
        return;
    }
    if (ReadOnly()) {
        TInplaceEdit::KeyPress(key);
        return;
    }
    if (key == '\r' && multiline_ && !grid->CanEditModify()) {
        key = 0;
        return;
    }
    if (key == '\t') {
        key = 0;
        return;
    }
    if (checkBoxCell_) {
        if (key == ' ')
            grid->ToggleCheckCell(editCol_, editRow_);
        key = 0;
        return;
    }
    if (editStyle_ == esPickList && grid->IsListOnlyCell(editCol_, editRow_)) {
        if (ListVisible() && list_->SearchKey(key)) {
            const String text = list_->SelectedText();
            if (IsPrintable(key) && !text.empty()) {
                // With the list open just the editor's text follows the selection; the grid's
                // value waits for CloseUp(true).
                SetText(text);
                SelectAll();
            }
        } else {
            SearchList(key);
        }
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TNewInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TStringAlignGrid* grid = AlignGrid();
    if (grid && button == mbLeft && editStyle_ == esPickList &&
        grid->IsListOnlyCell(editCol_, editRow_)) {
        // A press anywhere on a list-only cell opens its list.
        ButtonDown(true);
        return;
    }
    TInplaceEdit::MouseDown(button, shift, x, y);
}

void TNewInplaceEdit::ButtonDown(bool overButton) {
    if (!overButton || editStyle_ == esSimple)
        return;
    if (editStyle_ == esPickList) {
        if (ListVisible()) {
            CloseUp(false);
            return;
        }
        // Set before DropDown so that the button is already down when the list appears; CloseUp
        // resets both flags through StopTracking.
        tracking_ = true;
        pressed_ = true;
        DropDown();
        return;
    }
    if (!pressed_) {
        tracking_ = true;
        pressed_ = true;
        Invalidate();
    }
}

void TNewInplaceEdit::ButtonMove(bool overButton) {
    if (!tracking_ || pressed_ == overButton)
        return;
    pressed_ = overButton;
    if (TStringAlignGrid* grid = AlignGrid())
        grid->Invalidate();
}

void TNewInplaceEdit::ButtonUp(TMouseButton button) {
    // Read before StopTracking clears it. Dragging off the button makes ButtonMove set pressed_ to
    // false, so a release there raises no click.
    const bool wasPressed = pressed_;
    StopTracking();
    if (button == mbLeft && wasPressed && editStyle_ == esEllipsis)
        if (TStringAlignGrid* grid = AlignGrid())
            grid->OnEditButtonClick(grid);
}

void TNewInplaceEdit::StopTracking() {
    const bool changed = tracking_ || pressed_;
    tracking_ = false;
    pressed_ = false;
    // The button lies in the grid's cell beside the editor, so it is the grid that has to repaint,
    // and just when a flag really changed.
    if (changed)
        if (TStringAlignGrid* grid = AlignGrid())
            grid->Invalidate();
}

void TNewInplaceEdit::DoExit() {
    if (ListVisible())
        CloseUp(false);
    search_.Clear();
    TInplaceEdit::DoExit();
}

} // namespace kovi
