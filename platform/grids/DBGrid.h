// The grid pack's data grid: one row per record of a data source's data set, one column per
// field. The columns come from the Selected list ("Field;Width;Title" lines) or, when it is
// empty, from the data set's visible fields. The grid shows a window of records around the
// current one (its data link's buffer); while it draws a row the link's active record is that
// row, so that the fields and RecNo of the data set answer for the row being drawn.
//
// Cells are coloured through DoCalcCellColors (OnCalcCellColors has the last word), drawn by
// DrawDataCell, check-box cells by DrawCheckBox. A field's control type ("Field;CheckBox;Y;N",
// "Field;CustomEdit;ComponentName") comes from the data source's or data set's control list;
// a custom editor is a control that implements TwwGridEditor.
#pragma once

#include "platform/data/WwDataSets.h"
#include "platform/grids/Grids.h"

#include <map>
#include <memory>

namespace platform {

class TImageList;

KOVI_ENUM(TwwDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize,
          dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete,
          dgCancelOnExit, dgWordWrap, dgMultiSelect)
KOVI_SET(TwwDBGridOptions, TwwDBGridOption)
// In this order: the inserting option is the third.
KOVI_ENUM(TwwDBGridKeyOption, dgEnterToTab, dgAllowDelete, dgAllowInsert)
KOVI_SET(TwwDBGridKeyOptions, TwwDBGridKeyOption)

class TwwDBGrid;

// A control that can edit a grid cell in place of the grid's editor.
class TwwGridEditor {
public:
    virtual ~TwwGridEditor() = default;
    // The grid puts the editor over a cell of the field: it shows the field's value.
    virtual void BeginGridEdit(TwwDBGrid& grid, TField& field) = 0;
    // The editor leaves the cell; with commit, a changed value goes into the field.
    virtual void EndGridEdit(bool commit) = 0;
};

struct TwwColumn {
    String FieldName;
    int DisplayWidth = 10; // characters
    String Title;
    TField* Field = nullptr;
};

using TCalcCellColorsEvent = TEvent<void(TObject* Sender, TField* Field, TGridDrawState State,
                                         bool Highlight, TFont* AFont, TBrush* ABrush),
                                    "TCalcCellColorsEvent">;
using TCalcTitleAttributesEvent =
    TEvent<void(TObject* Sender, const String& FieldName, TFont* AFont, TBrush* ABrush,
                TAlignment& FTitleAlignment),
           "TCalcTitleAttributesEvent">;
using TTitleButtonClickEvent =
    TEvent<void(TObject* Sender, const String& AFieldName), "TTitleButtonClickEvent">;
// The image a column title shows beside its text: one of the grid's TitleImageList, on the
// title's left or right edge.
struct TTitleImageAttributes {
    int ImageIndex = -1;
    TAlignment Alignment = taRightJustify;
    int Margin = 2;
};
using TCalcTitleImageEvent =
    TEvent<void(TObject* Sender, TField* Field, TTitleImageAttributes& Attributes),
           "TCalcTitleImageEvent">;
using TDrawDataCellEvent =
    TEvent<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State),
           "TDrawDataCellEvent">;

class TwwDBGrid : public TCustomGrid {
    KOVI_CLASS(TwwDBGrid, TCustomGrid)

public:
    explicit TwwDBGrid(TComponent* owner);
    ~TwwDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataLink& DataLink();
    const TDataLink& DataLink() const;
    TDataSet* DataSet() const;

    // The shown fields, one "Field;Width;Title" line each; empty: the visible fields.
    TStrings* Selected() const { return selected_.get(); }
    void SetSelected(TStrings* lines) { selected_->Assign(lines); }
    TwwDBGridOptions Options() const { return options_; }
    void SetOptions(TwwDBGridOptions options);
    TwwDBGridKeyOptions KeyOptions() const { return keyOptions_; }
    void SetKeyOptions(TwwDBGridKeyOptions options) { keyOptions_ = options; }
    // Data columns that stay in place (the indicator comes on top).
    int FixedCols() const { return fixedDataCols_; }
    void SetFixedCols(int count);
    TColor TitleColor() const { return titleColor_; }
    void SetTitleColor(TColor color) {
        titleColor_ = color;
        Invalidate();
    }
    int FooterHeight() const { return footerHeight_; }
    void SetFooterHeight(int height);
    bool TitleButtons() const { return titleButtons_; }
    void SetTitleButtons(bool v) { titleButtons_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // The images OnCalcTitleImage picks from (not owned); none: titles show no image.
    TImageList* TitleImageList() const { return titleImageList_; }
    void SetTitleImageList(TImageList* images) {
        titleImageList_ = images;
        Invalidate();
    }

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TwwColumn& Columns(int index) const { return columns_.at(static_cast<size_t>(index)); }
    // The grid column of a data column and back (the indicator comes first).
    int IndicatorOffset() const { return options_.Contains(dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return options_.Contains(dgTitles) ? 1 : 0; }

    // The current data column; -1 when there is none.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField* SelectedField() const;
    void SetSelectedField(TField* field);

    // Multi-selection: the bookmarks of the selected records, in the order they were selected.
    const std::vector<TBookmark>& SelectedList() const { return selectedList_; }
    void SelectRecord();
    void UnselectRecord();
    bool IsSelectedRecord() const;
    void SelectAll();
    void UnselectAll();

    // A custom in-place editor for a field (the control must implement TwwGridEditor).
    void RegisterCustomEditor(const String& fieldName, TWinControl* editor);
    // The custom editor over the current cell, while one is shown.
    TWinControl* ActiveCustomEditor() const { return activeCustom_; }
    // The cell's editor holds a text not yet written into the field.
    bool HasUnpostedEdit() const;
    // Shows the field's custom editor when it has one, else the grid's editor.
    void ShowEditor() override;
    // Hides the in-place editor and any custom editor, committing their values.
    void HideEditor() override;
    // The field and the shown text of the data cell at a client point, for the record of that
    // row; false off the data cells.
    bool DataCellAt(int x, int y, TField*& field, String& displayText);
    // The control type of a field from the control list; false when it has none.
    bool FieldControlType(const TField& field, TwwControlType& type) const;

    TCalcCellColorsEvent OnCalcCellColors;
    TCalcTitleAttributesEvent OnCalcTitleAttributes;
    TTitleButtonClickEvent OnTitleButtonClick;
    TCalcTitleImageEvent OnCalcTitleImage;
    TDrawDataCellEvent OnDrawDataCell;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    static void DescribeClass(TClassBuilder<TwwDBGrid>& c);

protected:
    class TGridLink;
    friend class TGridLink;

    // --- Hooks of derived grids. ---
    virtual void DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font,
                                  TBrush* brush);
    virtual void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
    virtual void DrawCheckBox(const TRect& rect, bool checked);
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The record of a data row being drawn or clicked is the data set's active one.
    void PrepareCanvas(int col, int row, TGridDrawState state) override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool IsCellSelected(int col, int row) const override;
    bool CanEditShow() const override;
    bool CanEditModify() const override;
    String GetEditText(int col, int row) override;
    String GetEditMask(int col, int row) override;
    void SetEditText(int col, int row, const String& value) override;
    void EditorShown() override;
    // Typing puts the record in edit state, as the data source allows.
    void EditorTextChanged() override;
    void CancelEdit() override;
    void FocusCell(int col, int row, bool moveAnchor) override;
    void MoveByKey(Word key, TShiftState shift) override;
    void GridKeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    void BoundsChanged(int oldWidth, int oldHeight) override;
    void UpdateScrollBars() override;
    void VerticalScrolled(int position) override;
    void MouseWheel(int steps) override;
    void ColumnMoved(int from, int to) override;
    void ColWidthsChanged() override;
    // A custom editor that goes away is forgotten.
    void Notification(TComponent* component, TOperation operation) override;

    // The data set changed shape or content: columns and rows are rebuilt.
    void LinkActive();
    void LayoutChanged();
    void DataChanged();
    // The current record's row, from the link.
    void SyncCurrentRow();
    // Whether the record on a data row is shown; the field of a grid column.
    TField* FieldOfCol(int col) const;
    int DataRowCount() const;
    // Toggles a check-box cell of the current record.
    void ToggleCheckBox(TField& field, const TwwControlType& type);
    bool IsChecked(const TField& field, const TwwControlType& type) const;
    void EditOrAppend(bool append);

private:
    struct TActiveRecordGuard;
    void BuildColumns();
    // The title image of Column, drawn in Rect; Text loses the room it takes.
    void DrawTitleImage(const TwwColumn& column, const TRect& rect, TRect& text);
    void UpdateRowCount();
    void MoveToColumn(int col, bool forward);
    // Next column for Tab and Enter; at the end the next record.
    void Advance(bool forward);
    TWinControl* CustomEditorFor(const TField& field) const;
    void HideCustomEditor(bool commit);
    bool CanModifyField(const TField* field) const;
    void SelectRecordRange(const TBookmark& from, const TBookmark& to);

    std::unique_ptr<TGridLink> link_;
    std::unique_ptr<TStringList> selected_;
    std::vector<TwwColumn> columns_;
    TwwDBGridOptions options_;
    TwwDBGridKeyOptions keyOptions_;
    int fixedDataCols_ = 0;
    TColor titleColor_ = clBtnFace;
    int footerHeight_ = 0;
    bool titleButtons_ = false;
    bool readOnly_ = false;
    TImageList* titleImageList_ = nullptr;
    bool syncing_ = false;
    int pressedTitle_ = -1;
    std::vector<TBookmark> selectedList_;
    TBookmark rangeAnchor_;
    std::map<String, TWinControl*> customEditors_; // by upper-cased field name
    TWinControl* activeCustom_ = nullptr;
};

} // namespace platform
