/*
 * Helpers that work on data sets, fields and the controls of a form through pointers to members
 * and published properties looked up by name. The event routines come in pairs: a save moves
 * handlers into a caller-held record and leaves the object silent, and the matching restore puts
 * them back, so the caller must keep that record in between. The colour and enabling routines
 * share one walk that matches a delimited field list against each component's DataField. The rest
 * writes text into a field, finds the last control of each page and computes grid column widths
 * without touching a grid.
 */
#include "foundation/LibVCLs.h"

#include "foundation/LibRTTI.h"
#include "foundation/LibStrs.h"
#include "platform/core/StringUtils.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <utility>

namespace kovi {

namespace {

using platform::TDataSetNotifyEvent;

// The position in this table is also the slot in the saved record. Save and restore both index by
// it, so the order may change only while no saved record is outstanding.
constexpr std::array<TDataSetNotifyEvent TDataSet::*, 10> SuspendedEvents = {
    &TDataSet::AfterEdit,    &TDataSet::AfterInsert,  &TDataSet::AfterOpen,  &TDataSet::AfterPost,
    &TDataSet::BeforeEdit,   &TDataSet::BeforeInsert, &TDataSet::BeforeOpen, &TDataSet::BeforePost,
    &TDataSet::BeforeScroll, &TDataSet::AfterScroll};

// Calls Apply for every component owned by Container whose DataField is one of the entries of
// FieldList; EntryName turns a trimmed entry into the field name. The walk ends at the first empty
// entry.
template <class EntryName, class Apply>
void ForEachBoundComponent(TComponent* container, const String& fieldList, const String& sep,
                           EntryName entryName, Apply apply) {
    if (!container)
        return;
    // A copy, because SplitFirst consumes the text it reads.
    String rest = fieldList;
    // Once the list is used up, SplitFirst yields an empty text, which ends the loop. A gap ends
    // it too: with "," as separator, "A,,B" handles A and never reaches B. A name listed twice is
    // applied twice.
    for (;;) {
        const String field = entryName(platform::Trim(SplitFirst(rest, sep)));
        if (field.empty())
            return;
        for (int i = 0; i < container->ComponentCount(); ++i) {
            TComponent* component = container->Components(i);
            if (platform::SameText(GetStrPropByName(component, "DataField"), field))
                apply(component);
        }
    }
}

// Climbs from the component's own class through its parents, so a descendant of the named class
// matches as well. Comparing names avoids needing the class declarations here.
bool InheritsFromClassNamed(const TComponent& component, std::string_view name) {
    for (const platform::TClass* cls = component.ClassType(); cls; cls = cls->Parent())
        if (platform::SameText(cls->Name(), name))
            return true;
    return false;
}

// Controls that keep their own look and take only the colour of required fields.
bool TakesRequiredColorOnly(const TComponent& component) {
    return InheritsFromClassNamed(component, "TwwDBComboBox") ||
           InheritsFromClassNamed(component, "TDBRadioGroup") ||
           InheritsFromClassNamed(component, "TFDbCheckBox");
}

bool TakesEditText(platform::TFieldType type) {
    using platform::TFieldType;
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
           type == TFieldType::ftFloat;
}

// Only the fields whose size counts bytes of the database code page are cut here.
bool IsByteSizedText(platform::TFieldType type) {
    return type == platform::TFieldType::ftString || type == platform::TFieldType::ftFixedChar;
}

constexpr int MaxPages = 16;

// The visible, enabled windowed control owned by Owner that lies directly on Page and comes last
// in its tab order.
TWinControl* LastControlOnPage(const TWinControl* page, const TComponent& owner) {
    TWinControl* last = nullptr;
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(owner.Components(i));
        // Parent must be the page itself, so a control inside a panel on the page is passed over.
        if (!control || control->Parent() != page || !control->Visible() || !control->Enabled())
            continue;
        // The strict comparison lets the earlier component in the owner's list win when tab orders
        // are equal.
        if (!last || control->TabOrder() > last->TabOrder())
            last = control;
    }
    return last;
}

} // namespace

// Calling this twice on one record without a restore between loses the handlers, since the second
// call stores the nulls left by the first.
void SaveAndClearDataSetEvents(TDataSet* dataSet, TSavedDataSetEvents& saved) {
    saved = {};
    if (!dataSet)
        return;
    for (std::size_t i = 0; i < SuspendedEvents.size(); ++i)
        saved[i] = std::exchange(dataSet->*SuspendedEvents[i], nullptr);
}

void RestoreDataSetEvents(TDataSet* dataSet, const TSavedDataSetEvents& saved) {
    if (!dataSet)
        return;
    for (std::size_t i = 0; i < SuspendedEvents.size(); ++i)
        dataSet->*SuspendedEvents[i] = saved[i];
}

void SaveAndClearSourceEvents(TDataSource* dataSource, TSavedSourceEvents& saved) {
    saved = {};
    if (!dataSource)
        return;
    SaveAndClearDataSetEvents(dataSource->DataSet(), saved.DataSetEvents);
    saved.OnDataChange = std::exchange(dataSource->OnDataChange, nullptr);
    saved.OnStateChange = std::exchange(dataSource->OnStateChange, nullptr);
}

// The handlers go to whatever data set the source is attached to now, so the attachment must be
// the same as at the save.
void RestoreSourceEvents(TDataSource* dataSource, const TSavedSourceEvents& saved) {
    if (!dataSource)
        return;
    RestoreDataSetEvents(dataSource->DataSet(), saved.DataSetEvents);
    dataSource->OnDataChange = saved.OnDataChange;
    dataSource->OnStateChange = saved.OnStateChange;
}

// The list keeps one entry per name. A name that is no event property leaves its entry blank, and
// RestoreEvents skips blank entries.
TMethodList SaveAndClearEvents(TDataSet* dataSet, const std::vector<String>& names) {
    TMethodList list(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const platform::TPropInfo* property = platform::GetPropInfo(dataSet, names[i]);
        if (!property || property->Kind() != platform::tkMethod)
            continue;
        list[i] = {property->Name(), GetEventByName(dataSet, names[i])};
        SetEventByName(dataSet, names[i], platform::TMethod());
    }
    return list;
}

void RestoreEvents(TDataSet* dataSet, const TMethodList& list) {
    // Last entry first: when a name was given twice, its first entry holds the real handler.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!it->Name.empty())
            SetEventByName(dataSet, it->Name, it->Method);
}

bool IsBrowsingWithData(const TDataSet* dataSet) {
    if (!dataSet)
        return false;
    try {
        // Bof and Eof together mean there are no rows; either one alone can hold on a filled data
        // set. Active is tested first so that a closed one goes no further.
        return dataSet->Active() && dataSet->State() == platform::TDataSetState::dsBrowse &&
               !(dataSet->Bof() && dataSet->Eof());
    } catch (const platform::Exception&) {
        return false;
    }
}

bool SetFieldText(TField* field, const String& text, bool asEditText) {
    if (!field)
        return false;
    // The destructor puts the read-only flag back on every way out, including when an assignment
    // or a code page conversion raises.
    struct ReadOnlyGuard {
        TField& field;
        bool readOnly;
        ~ReadOnlyGuard() { field.SetReadOnly(readOnly); }
    } guard{*field, field->ReadOnly()};
    field->SetReadOnly(false);

    if (asEditText && TakesEditText(field->DataType())) {
        field->SetText(text);
        return true;
    }
    const auto codePage = static_cast<platform::CodePage>(platform::DatabaseCodePage());
    // A negative size counts as 0, since the cast to unsigned would otherwise turn it into a huge
    // limit and disable the cut.
    const auto size = static_cast<std::size_t>(std::max(field->Size(), 0));
    if (IsByteSizedText(field->DataType()) && platform::AnsiLength(text, codePage) > size)
        field->SetAsString(platform::AnsiCut(text, size, codePage));
    else
        field->SetAsString(text);
    return true;
}

void SetColorByDataFields(TComponent* container, const String& fieldList, const String& sep,
                          TColor color) {
    ForEachBoundComponent(
        container, fieldList, sep, [](String entry) { return entry; },
        [color](TComponent* component) {
            // Any colour other than the required one leaves those controls as they are.
            if (color == RequiredFieldColor || !TakesRequiredColorOnly(*component))
                SetOrdPropByName(component, "Color", color);
        });
}

void SetEnabledByDataFields(TComponent* container, const String& fieldList, const String& sep,
                            bool enabled) {
    // An entry counts up to its first blank, so "QTY 1" means the field QTY; without a blank, find
    // gives npos and the whole entry is used.
    ForEachBoundComponent(
        container, fieldList, sep,
        [](const String& entry) { return entry.substr(0, entry.find(' ')); },
        [enabled](TComponent* component) { SetOrdPropByName(component, "Enabled", enabled); });
}

// Names are appended to what the list already holds, while lastControl is reset first and stays
// null when no page has a suitable control.
void GetLastControlsOfPages(const std::vector<const TWinControl*>& pages, const TComponent* owner,
                            TStrings& names, TWinControl*& lastControl) {
    lastControl = nullptr;
    std::size_t count = pages.size();
    const auto lastPageIs = [&](const char* name) {
        return count > 0 && pages[count - 1] && platform::SameText(pages[count - 1]->Name(), name);
    };
    // The order matters: TbsUDF is recognised only as the last page left after TbsBrowse is
    // dropped. Pages A, TbsUDF, TbsBrowse shrink to A, but A, TbsBrowse, TbsUDF keep the first
    // two.
    if (lastPageIs("TbsBrowse"))
        --count;
    if (lastPageIs("TbsUDF"))
        --count;
    count = std::min<std::size_t>(count, MaxPages);
    if (!owner)
        return;
    for (std::size_t i = 0; i < count; ++i)
        if (TWinControl* control = pages[i] ? LastControlOnPage(pages[i], *owner) : nullptr) {
            names.Add(control->Name());
            lastControl = control;
        }
}

TGridFit FitColumnWidths(const std::vector<int>& widths, int fieldCount, int clientWidth) {
    TGridFit fit{widths};
    if (widths.empty())
        return fit;
    // Column 0 is the indicator; a grid may show fewer columns than the data set has fields.
    const int fieldColumns = std::min(fieldCount, static_cast<int>(widths.size()) - 1);
    int sum = 0;
    for (int i = 0; i <= fieldColumns; ++i)
        sum += widths[static_cast<std::size_t>(i)] + 1;
    sum += GridScrollBarWidth + 2;
    if (sum < clientWidth) {
        if (fieldColumns > 0) {
            // Whole pixels only: a sum of 190 in a client width of 201 with two field columns adds
            // 11 / 2 = 5 to each and leaves one pixel over. The indicator column keeps its width.
            const int extra = (clientWidth - sum) / fieldColumns;
            for (int i = 1; i <= fieldColumns; ++i)
                fit.Widths[static_cast<std::size_t>(i)] += extra;
        }
    } else {
        // An exact fit also lands here and reports a width equal to clientWidth; the columns stay
        // unchanged.
        fit.NewParentClientWidth = sum;
    }
    return fit;
}

} // namespace kovi
