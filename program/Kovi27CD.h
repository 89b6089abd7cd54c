// TdmKovi27: the data module of the financial report format program. A report format is a head
// in table ACTTE (cdsMain) with its numbered lines in table ACTTF (cdsBody1, nested in the head
// through qryBody); lines name accounts (ACTMA) and departments (CMSME). The module declares the
// fields of both tables, gives new heads and lines their defaults, numbers lines by tens when the
// form asks for it, and checks the report number, the line number, the account, the department
// range and the report's nature against each line's amount source. Opening, saving, the audit
// fields and the line numbering itself come from the data-module chain.
//
// The nature the lines were last checked against follows the current head: it is taken from the
// record opened or scrolled to (and a cancelled edit), and from every accepted change of TE003,
// so changing a period report to point in time always checks its lines.
#pragma once

#include "datalayer/DoubleCD.h"
#include "program/ReportFormatOwner.h"

namespace kovi {

// The natures of a report (TE003).
inline constexpr const char* PointInTimeNature = "1";
inline constexpr const char* PeriodNature = "2";

class TdmKovi27 : public TdmDouble {
    KOVI_CLASS(TdmKovi27, TdmDouble)

public:
    explicit TdmKovi27(platform::TComponent* owner);
    ~TdmKovi27() override;

    // The nature the lines were last checked against; empty before a head was opened.
    const platform::String& RememberedNature() const { return rememberedNature_; }
    // The owner's report-format call-backs; the interface's defaults when the owner is no such
    // form.
    IReportFormatOwner& ReportOwner() const { return *reportOwner_; }

    // --- Overrides ----------------------------------------------------------------------------
    // The inherited defaults, then a point-in-time report.
    void NewRecordDefaults() override;
    // The inherited defaults (keys, number), then a normally printed line without an amount.
    void InitNewBodyRow() override;

    // --- Published handlers ------------------------------------------------------------------
    // A report number that exists already is refused.
    void cdsMainTE001Validate(platform::TField* sender);
    // A change to point in time is refused while a line takes a period amount.
    void cdsMainTE003Validate(platform::TField* sender);
    // The inherited handler, then the nature of the record scrolled to is remembered.
    void cdsMainAfterScroll(platform::TDataSet* dataSet);
    void cdsMainAfterCancel(platform::TDataSet* dataSet);
    // The inherited handler numbers the new line; numbered by tens, it takes the next multiple
    // of ten. A line past the highest number the field holds is refused with a message.
    void cdsBody1NewRecord(platform::TDataSet* dataSet);
    // A line number another line of the report has is refused.
    void cdsBody1TF002Validate(platform::TField* sender);
    // A typed account goes through the host's account lookup.
    void cdsBody1TF007SetText(platform::TField* sender, const platform::String& text);
    // The account must exist; its name, alias and department management fill the line. An
    // empty account clears them and the department range.
    void cdsBody1TF007Validate(platform::TField* sender);
    // The department range is open only for an account kept by department.
    void cdsBody1TF007CValidate(platform::TField* sender);
    // The name is the alias too while the line has none.
    void cdsBody1TF008Validate(platform::TField* sender);
    // A point-in-time report takes no period or opening-balance amount.
    void cdsBody1TF010Validate(platform::TField* sender);
    // Both ends of the department range must exist, the start not after the end.
    void cdsBody1TF021Validate(platform::TField* sender);
    void cdsBody1TF022Validate(platform::TField* sender);
    // The inherited handler, then the department range controls follow the account of the line
    // scrolled to.
    void cdsBody1AfterScroll(platform::TDataSet* dataSet);

    static void DescribeClass(platform::TClassBuilder<TdmKovi27>& c);

private:
    void DeclareHeadFields();
    void DeclareLineFields();
    // Gives the new line the next multiple of ten after the number the chain gave it.
    void NumberLineByTens();
    // Whether a line of the current report takes one of Sources as its amount.
    bool AnyLineUses(std::initializer_list<const char*> sources);
    // E "100082" when the range starts after it ends; the entry is refused.
    void CheckDepartmentOrder();
    // Opens or closes the department range of the current line by its account; Clear empties
    // a closed range with its names.
    void FollowDepartmentManagement(bool clear);
    // The form's department range controls become read-only or editable.
    void SetDepartmentRangeReadOnly(bool readOnly) const;
    // The text of the form's amount source entry that stores Code; the code itself without one.
    platform::String SourceEntryText(const platform::String& code) const;

    IReportFormatOwner defaultReportOwner_;
    IReportFormatOwner* reportOwner_;
    platform::String rememberedNature_;
};

} // namespace kovi
