// The in-place editor of the string grid with cell properties and its drop-down list. The
// editor belongs to one cell at a time (its editing column and row), remembers the cell's value
// when editing began (restored by Escape) and runs the cell's control: a list-only combo cell
// takes its text from the list by incremental search, an ellipsis cell reports its button, a
// check-box cell toggles. The buttons lie in the rightmost 16 pixels of the cell, beside the
// editor; the grid passes presses on them to the editor.
#pragma once

#include "controls/StrAlignGridCells.h"
#include "platform/core/DateTime.h"
#include "platform/grids/DropDownList.h"
#include "platform/grids/Grids.h"

namespace kovi {

class TStringAlignGrid;

// Typing that finds the first item starting with the typed text (ignoring case); the text
// starts afresh after two seconds without a printable character and holds at most 32.
class IncrementalSearch {
public:
    // The item found for a typed character, -1 when none; the character alone is tried when
    // the whole text finds nothing.
    int Type(char ch, const platform::TStrings& items);
    void Backspace();
    void Clear() { text_.clear(); }
    const String& Text() const { return text_; }

private:
    String text_;
    std::optional<platform::TDateTime> lastKey_;
};

// The drop-down list of a combo cell: it floats above the form and never takes the focus.
class TPopupListbox : public platform::TDropDownList {
    KOVI_CLASS(TPopupListbox, platform::TDropDownList)

public:
    explicit TPopupListbox(platform::TComponent* owner);

    // Display texts of the items, never their codes.
    void LoadItems(const TGridStrings& items);
    // Backspace and Escape clear the search, printable characters search; true when the
    // character was the list's.
    bool SearchKey(char key);

    static void DescribeClass(platform::TClassBuilder<TPopupListbox>&) {}

private:
    IncrementalSearch search_;
};

class TNewInplaceEdit : public platform::TInplaceEdit {
    KOVI_CLASS(TNewInplaceEdit, platform::TInplaceEdit)

public:
    enum EditStyleKind : platform::Byte { esSimple = 0, esEllipsis = 1, esPickList = 2 };
    static constexpr int ButtonWidth = 16;

    explicit TNewInplaceEdit(platform::TComponent* owner);

    EditStyleKind EditStyle() const { return editStyle_; }
    // The cell the editor belongs to; -1 when none.
    int EditCol() const { return editCol_; }
    int EditRow() const { return editRow_; }
    void SetEditCell(int col, int row) {
        editCol_ = col;
        editRow_ = row;
    }
    bool HasEditCell() const { return editCol_ >= 0 && editRow_ >= 0; }
    // The before-edit step ran for the editing cell.
    bool BeforeEditDone() const { return beforeEdit_; }
    void SetBeforeEditDone(bool v) { beforeEdit_ = v; }
    // The cell's value when editing began.
    const String& OriginalText() const { return originalText_; }
    void SetOriginalText(const String& text) { originalText_ = text; }
    bool Multiline() const { return multiline_; }

    // The drop-down list, once a combo cell was edited.
    TPopupListbox* ActiveList() const { return editStyle_ == esPickList ? list_ : nullptr; }
    bool ListVisible() const { return list_ && list_->DroppedDown(); }
    void DropDown();
    void CloseUp(bool accept);

    // Presses on the button beside the editor, as the grid passes them on (client
    // coordinates of the grid).
    void ButtonDown(bool overButton);
    void ButtonMove(bool overButton);
    void ButtonUp(platform::TMouseButton button);
    bool Pressed() const { return pressed_; }

    // Sets the editor up for the grid's current cell.
    void SetUpForCell();

    bool CanFocus() const override;

    static void DescribeClass(platform::TClassBuilder<TNewInplaceEdit>&) {}

protected:
    void KeyDown(platform::Word& key, platform::TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void DoExit() override;

private:
    TStringAlignGrid* AlignGrid() const;
    bool ListKeyDown(platform::Word key, platform::TShiftState shift);
    void SearchList(char key);
    void StopTracking();

    EditStyleKind editStyle_ = esSimple;
    TPopupListbox* list_ = nullptr; // owned as a component
    bool tracking_ = false;
    bool pressed_ = false;
    bool multiline_ = false;
    bool checkBoxCell_ = false;
    IncrementalSearch search_;
    int editCol_ = -1;
    int editRow_ = -1;
    bool beforeEdit_ = false;
    String originalText_;
};

} // namespace kovi
