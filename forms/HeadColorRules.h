// What the single-table form asks of the colour rules of its head: the colours of the head's
// controls and of the browse grid's cells from the colour rows the server delivers, the
// conditions of the browse grid for the colour menu and the colour filter, and the colour
// filter dialog over them. The form holds the rules through this interface; without rules it
// colours nothing and offers no colour conditions.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

namespace platform {
class TBrush;
class TDataSet;
class TField;
class TFont;
class TwwDBGrid;
} // namespace platform

namespace kovi {

// One colour condition of the browse grid.
struct TGridColorCondition {
    // The description shown in the colour menu.
    platform::String Message;
    // The condition as a WHERE fragment.
    platform::String Condition;
    // Font and background colours as decimal numbers; empty when not set.
    platform::String FontColor;
    platform::String BackColor;
    bool Selected = false;
};

class IHeadColorRules {
public:
    virtual ~IHeadColorRules() = default;

    // Remember the colours of the coloured controls, and give them back.
    virtual void SaveControlColors() = 0;
    virtual void RestoreControlColors() = 0;
    // Colours the coloured controls from the current row of ColorRows.
    virtual void ApplyControlColors(platform::TDataSet& colorRows) = 0;
    // Colours the cell of Field in Grid from the colour row whose key fields (names separated
    // by ",") hold KeyValues; false when a rule could not be applied.
    virtual bool ApplyCellColors(platform::TwwDBGrid& grid, platform::TField* field,
                                 platform::TBrush* brush, platform::TFont* font,
                                 platform::TDataSet& colorRows, const platform::Variant& keyValues,
                                 const platform::String& keyFields) = 0;

    // The conditions of the browse grid, in rule order; none when the rules do not colour it.
    virtual int GridConditionCount() const = 0;
    virtual TGridColorCondition GridCondition(int index) const = 0;
    virtual void SelectGridCondition(int index, bool selected) = 0;
    // Runs the colour filter dialog over the grid's conditions; true when the user ended it
    // with OK. ColorManagement comes back off when the user switched colour management off.
    virtual bool RunColorFilter(bool& colorManagement) = 0;
};

} // namespace kovi
