// What the master-detail data module asks of its form beyond ISingleDocumentOwner: the body
// grid, the status bar that shows the record counts, which pages the user sees, whether a click
// on a body column title sorts the body, and the form's body summary and user-defined values.
//
// The master-detail form implements this interface; the data module finds it on its owner. The
// defaults stand for a form without a body grid, status bar or pages, so the module also works
// under an owner that is not such a form.
#pragma once

namespace platform {
class TStatusBar;
class TwwDBGrid;
} // namespace platform

namespace kovi {

class IDoubleDocumentOwner {
public:
    virtual ~IDoubleDocumentOwner() = default;

    // The grid that shows the body (gdBody1); none when the form has no body grid.
    virtual platform::TwwDBGrid* BodyGrid() const { return nullptr; }
    // The status bar (Status); the record counts go to its panels 2 and 3 when it has four.
    virtual platform::TStatusBar* StatusBar() const { return nullptr; }
    // Whether the head's pages show the browse page (tbsBrowse).
    virtual bool HeadBrowsePageShown() const { return false; }
    // Whether the body's pages (pgBody) are visible.
    virtual bool BodyPageVisible() const { return false; }
    // Whether a click on a column title of the body grid sorts the body.
    virtual bool BodyTitleSortEnabled() const { return false; }
    // Shows the summary of the body rows of the current head.
    virtual void ShowBodySummary() {}
    // Renews the user-defined values of the body rows after the head was posted.
    virtual void RefreshBodyUDFValues() {}
};

} // namespace kovi
