// Helpers over data sets and controls: suspending a data set's events while the framework moves
// through it, writing a field's text past its read-only flag, and finding controls by the data
// field they are bound to or by their place on the pages of a page control.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Component.h"
#include "platform/core/Identifiers.h"
#include "platform/core/Strings.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Controls.h"

#include <array>
#include <concepts>
#include <type_traits>
#include <vector>

namespace kovi {

// ---- Data-set events -------------------------------------------------------------------------

// The events suspended together, in this order: AfterEdit, AfterInsert, AfterOpen, AfterPost,
// BeforeEdit, BeforeInsert, BeforeOpen, BeforePost, BeforeScroll, AfterScroll.
using TSavedDataSetEvents = std::array<platform::TDataSetNotifyEvent, 10>;
// The same of the source's data set, then the source's OnDataChange and OnStateChange.
struct TSavedSourceEvents {
    TSavedDataSetEvents DataSetEvents;
    platform::TDataChangeEvent OnDataChange;
    platform::TDataSourceNotifyEvent OnStateChange;
};

// Saves the ten events and clears them; a null DataSet saves nothing.
void SaveAndClearDataSetEvents(TDataSet* dataSet, TSavedDataSetEvents& saved);
void RestoreDataSetEvents(TDataSet* dataSet, const TSavedDataSetEvents& saved);
// The same for the source's data set (when it has one) and the source's two events.
void SaveAndClearSourceEvents(TDataSource* dataSource, TSavedSourceEvents& saved);
void RestoreSourceEvents(TDataSource* dataSource, const TSavedSourceEvents& saved);

// Keeps a data set's ten events suspended for its lifetime and puts them back however the scope
// ends.
class TDataSetEventsSuspension {
public:
    explicit TDataSetEventsSuspension(TDataSet* dataSet) : dataSet_(dataSet) {
        SaveAndClearDataSetEvents(dataSet_, saved_);
    }
    ~TDataSetEventsSuspension() { RestoreDataSetEvents(dataSet_, saved_); }
    TDataSetEventsSuspension(const TDataSetEventsSuspension&) = delete;
    TDataSetEventsSuspension& operator=(const TDataSetEventsSuspension&) = delete;

private:
    TDataSet* dataSet_;
    TSavedDataSetEvents saved_;
};

// Keeps a source's events suspended for its lifetime and puts them back however the scope ends.
class TSourceEventsSuspension {
public:
    explicit TSourceEventsSuspension(TDataSource* dataSource) : dataSource_(dataSource) {
        SaveAndClearSourceEvents(dataSource_, saved_);
    }
    ~TSourceEventsSuspension() { RestoreSourceEvents(dataSource_, saved_); }
    TSourceEventsSuspension(const TSourceEventsSuspension&) = delete;
    TSourceEventsSuspension& operator=(const TSourceEventsSuspension&) = delete;

private:
    TDataSource* dataSource_;
    TSavedSourceEvents saved_;
};

// An event by name and its handler; both empty for a name the data set has no event of.
struct TMyMethod {
    String Name;
    platform::TMethod Method;
};
using TMethodList = std::vector<TMyMethod>;

// One entry per name (ignoring case): for a name of one of the data set's published events the
// entry holds the event's name and handler, and the event is cleared; other entries stay empty.
TMethodList SaveAndClearEvents(TDataSet* dataSet, const std::vector<String>& names);
// Puts every named entry back.
void RestoreEvents(TDataSet* dataSet, const TMethodList& list);

// ---- Data ------------------------------------------------------------------------------------

// The data set exists, is open and browsing, and holds a record (it is not at both its beginning
// and its end). A failure while asking counts as closed.
bool IsBrowsingWithData(const TDataSet* dataSet);

// Assigns Text to Field even when the field is read-only (the flag is put back afterwards, also
// when the assignment raises). Small-integer, integer and float fields take the text through
// their edit-text conversion when AsEditText is set. A string field's text longer than its size
// is cut at a whole character; every other field takes the text as it is. False only for a null
// Field; conversion errors raise.
bool SetFieldText(TField* field, const String& text, bool asEditText = false);

// ---- Controls by data field ------------------------------------------------------------------

// The colour that marks controls of required fields: only it colours combo boxes, radio groups
// and check boxes.
inline constexpr TColor RequiredFieldColor = platform::RGB(0, 200, 200);

// The entries of FieldList, split at Sep and trimmed, are taken in order up to the first empty
// entry ("A;;B" names A only). Every component owned by Container whose DataField is an entry
// (ignoring case) gets Color; the grid pack's combo boxes, data-aware radio groups and the
// framework's data-aware check boxes only when Color is RequiredFieldColor.
void SetColorByDataFields(TComponent* container, const String& fieldList, const String& sep,
                          TColor color);
// The same walk, each entry cut at its first blank ("FIELD alias" names FIELD): the bound
// components get Enabled.
void SetEnabledByDataFields(TComponent* container, const String& fieldList, const String& sep,
                            bool enabled);

// ---- Pages and lists -------------------------------------------------------------------------

// The pages of a page control, in page order.
template <class T>
concept PagedControl = requires(const T& control, int index) {
    { control.PageCount() } -> std::convertible_to<int>;
    { control.Pages(index) } -> std::convertible_to<const TWinControl*>;
    { control.Owner() } -> std::convertible_to<const TComponent*>;
};

// The core of GetPagesLastControls over the pages themselves.
void GetLastControlsOfPages(const std::vector<const TWinControl*>& pages, const TComponent* owner,
                            TStrings& names, TWinControl*& lastControl);

// For each page, the visible, enabled windowed control owned by the page control's owner that
// lies directly on the page and has the highest tab order (the first one found on equal orders).
// A trailing page "TbsBrowse" and then a trailing page "TbsUDF" (ignoring case) are left out, and
// of the pages left only the first 16 count. The names of the controls found go to Names in page
// order; LastControl ends as the control of the last page that has one (null when none has).
template <PagedControl PageControl>
void GetPagesLastControls(const PageControl& pageControl, TStrings& names,
                          TWinControl*& lastControl) {
    std::vector<const TWinControl*> pages;
    for (int i = 0; i < pageControl.PageCount(); ++i)
        pages.push_back(pageControl.Pages(i));
    GetLastControlsOfPages(pages, pageControl.Owner(), names, lastControl);
}

namespace detail {
template <class T> TStrings& ItemsOf(T& list) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(list.Items())>>)
        return *list.Items();
    else
        return list.Items();
}
} // namespace detail

// A list box with items and a selection.
template <class T>
concept SelectableList = requires(T& list, int index) {
    { detail::ItemsOf(list) } -> std::same_as<TStrings&>;
    { list.Selected(index) } -> std::convertible_to<bool>;
};

// Adds every selected item of Source whose text Target does not hold yet to Target, in Source's
// order.
template <SelectableList Source, class Target>
requires requires(Target& target) {
    { detail::ItemsOf(target) } -> std::same_as<TStrings&>;
}
void CopySelectedItems(Source& source, Target& target) {
    TStrings& from = detail::ItemsOf(source);
    TStrings& to = detail::ItemsOf(target);
    for (int i = 0; i < from.Count(); ++i)
        if (source.Selected(i) && to.IndexOf(from.Strings(i)) < 0)
            to.Add(from.Strings(i));
}

// ---- Grid columns ----------------------------------------------------------------------------

// A data grid: columns from 0 (the indicator) and the control it sits on.
template <class T>
concept FittableGrid = requires(T& grid, const T& constGrid, int index, int width, bool enabled) {
    { constGrid.DataSource() } -> std::convertible_to<const TDataSource*>;
    { constGrid.ColCount() } -> std::convertible_to<int>;
    { constGrid.ColWidths(index) } -> std::convertible_to<int>;
    grid.SetColWidths(index, width);
    { constGrid.ClientWidth() } -> std::convertible_to<int>;
    { constGrid.Enabled() } -> std::convertible_to<bool>;
    grid.SetEnabled(enabled);
    { constGrid.Parent() } -> std::convertible_to<platform::TControl*>;
};

// The width a vertical scroll bar takes beside the columns.
inline constexpr int GridScrollBarWidth = 17;

// The widths FitGridColumns gives the columns: Widths[0] is the indicator column, then one per
// field column; nothing changes when the columns already fill ClientWidth. NewParentClientWidth
// is set when the columns are wider than the grid.
struct TGridFit {
    std::vector<int> Widths;
    int NewParentClientWidth = -1;
};
TGridFit FitColumnWidths(const std::vector<int>& widths, int fieldCount, int clientWidth);

// Spreads the room left in the grid over its field columns, or widens the grid's parent when the
// columns do not fit. Nothing happens unless the grid's data set is open and has fields. The grid
// is disabled while it is resized; its Enabled state is put back however the call ends.
template <FittableGrid Grid> void FitGridColumns(Grid& grid) {
    const TDataSource* source = grid.DataSource();
    const TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return;
    struct EnabledGuard {
        Grid& grid;
        bool enabled;
        ~EnabledGuard() { grid.SetEnabled(enabled); }
    } guard{grid, grid.Enabled()};
    grid.SetEnabled(false);

    std::vector<int> widths;
    for (int i = 0; i < grid.ColCount(); ++i)
        widths.push_back(grid.ColWidths(i));
    const TGridFit fit = FitColumnWidths(widths, dataSet->FieldCount(), grid.ClientWidth());
    for (std::size_t i = 0; i < fit.Widths.size(); ++i)
        if (fit.Widths[i] != widths[i])
            grid.SetColWidths(static_cast<int>(i), fit.Widths[i]);
    if (fit.NewParentClientWidth >= 0)
        if (platform::TControl* parent = grid.Parent())
            parent->SetWidth(parent->Width() - parent->ClientWidth() + fit.NewParentClientWidth);
}

} // namespace kovi
