// What the single-table data module asks of its form beyond IDataModuleOwner: the settings
// document, the user-defined field rules, the key values of the current record, the head grid,
// the colour management of the head and the host condition that waits for the next show.
//
// The single-table form implements this interface; the data module finds it on its owner. The
// defaults stand for a form without settings, rules, grid or colour management, so the module
// also works under an owner that is not such a form.
#pragma once

#include "datalayer/LibUDF.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace platform {
class TwwDBGrid;
}

namespace kovi {

class TMT_Doc;

class ISingleDocumentOwner {
public:
    virtual ~ISingleDocumentOwner() = default;

    // The form settings document; none before the form fetched it.
    virtual TMT_Doc* FetchedSettingsDocument() const { return nullptr; }
    // The user-defined field rules of the program for a table code and scope, in rule order;
    // none when the program has no rules.
    virtual std::unique_ptr<TUDFFields> LoadUDFRules(const platform::String& /*programID*/,
                                                     const platform::String& /*tableCode*/,
                                                     const platform::String& /*scope*/) {
        return nullptr;
    }
    // The key values of the current head record (one per key field, in order) as the colour
    // rows are located by.
    virtual platform::Variant KeyValueArray() const { return {}; }
    // The grid that shows the head; none when the form has no head grid.
    virtual platform::TwwDBGrid* HeadGrid() const { return nullptr; }
    // The interface code page ("936", "950", "437").
    virtual platform::String InterfaceCodePage() const { return "936"; }
    // Whether a click on a column title sorts the head.
    virtual bool TitleSortEnabled() const { return false; }
    // Whether the host set a condition that the form has not applied yet.
    virtual bool HostConditionPending() const { return false; }

    // --- Colour management of the head ---------------------------------------------------------
    virtual bool ColorManagementOn() const { return false; }
    // Gives every control of the head rules its saved colours back.
    virtual void RestoreHeadControlColors() {}
    // Colours the controls of the head rules from the current row of ColorRows.
    virtual void ApplyHeadControlColors(platform::TDataSet* /*colorRows*/) {}
    // Reopens the colour rows with the WHERE and ORDER BY texts of the last head query.
    virtual void OpenHeadColorSet() {}
    // Fetches the colour row of the record just inserted.
    virtual void RequeryHeadColorForCurrent() {}
};

} // namespace kovi
