// The audit-field services of the root data module.
#include "datalayer/AuditFields.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/RadicalCD.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/Rtti.h"

#include <utility>

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TDataSetState;
using platform::TField;
using platform::TFieldType;

namespace {

// Each row ties an audit column to the key and default text that LabelAuditFields hands to
// GetLangText.
struct TAuditLabel {
    const char* FieldName;
    const char* Key;
    const char* DefaultText;
};

constexpr TAuditLabel AuditLabels[] = {
    {"COMPANY", "sCompany", "公司编号"}, {"CREATOR", "sCreator", "录入者"},
    {"USR_GROUP", "sGroup", "组编号"},   {"CREATE_DATE", "sCreateDate", "录入日期"},
    {"MODIFIER", "sModifier", "更改者"}, {"MODI_DATE", "sModiDate", "更改日期"},
    {"FLAG", "sFlag", "标识"},
};

// Memos are not counted here, so FillNullFields leaves a null memo null.
bool IsTextField(const TField& field) {
    return field.DataType() == TFieldType::ftString ||
           field.DataType() == TFieldType::ftWideString ||
           field.DataType() == TFieldType::ftFixedChar;
}

// Field types outside these three, such as dates, are not given a zero.
bool IsZeroFilledField(const TField& field) {
    return field.DataType() == TFieldType::ftSmallint ||
           field.DataType() == TFieldType::ftInteger || field.DataType() == TFieldType::ftFloat;
}

} // namespace

// Acts in insert or edit state: an insert writes the creator's side of the audit fields, an edit
// the modifier's side. A null data set or another state returns before the brokers are asked for.
void TdmRadical::StampAuditFields(TDataSet* dataSet) {
    if (!dataSet)
        return;
    const bool inserting = dataSet->State() == TDataSetState::dsInsert;
    if (!inserting && dataSet->State() != TDataSetState::dsEdit)
        return;
    // Without this return a second call for the same pending change would put FLAG through
    // EditedFlag twice.
    if (IsStampedForPendingChange(*dataSet))
        return;
    if (!brokers_)
        throw platform::EInvalidOperation("Audit fields are stamped with the form's brokers");
    TField* flag = dataSet->FindField("FLAG");
    if (inserting) {
        // FindField gives null for a column the data set lacks, and that null goes straight to
        // SetFieldText.
        SetFieldText(dataSet->FindField("COMPANY"), brokers_->CompanyID);
        SetFieldText(dataSet->FindField("CREATOR"), brokers_->UserID);
        SetFieldText(dataSet->FindField("CREATE_DATE"), Today);
        SetFieldText(dataSet->FindField("USR_GROUP"), brokers_->UserGroup);
        SetFieldText(flag, "-1");
    } else {
        SetFieldText(dataSet->FindField("MODIFIER"), brokers_->UserID);
        SetFieldText(dataSet->FindField("MODI_DATE"), Today);
        // A data set without FLAG counts as 0 here, which keeps FlagValue from being handed a null
        // field.
        SetFieldText(flag, std::to_string(EditedFlag(flag ? FlagValue(*flag) : 0)));
    }
}

// One switch drives both properties: fields that are shown become read-only, and hiding them makes
// them writable again.
void TdmRadical::ShowAuditFields(TDataSet* dataSet, bool show) {
    if (!dataSet)
        return;
    const TControlsDisabled disabled(*dataSet);
    for (const char* name : AuditFieldNames) {
        if (TField* field = dataSet->FindField(name)) {
            field->SetVisible(show);
            field->SetReadOnly(show);
        }
    }
}

void TdmRadical::LabelAuditFields(TDataSet* dataSet) {
    if (!dataSet)
        return;
    // Looked up by its published name, so that a descendant's handler of that name takes over.
    const auto dateText =
        platform::MethodAddress<void(TField*, String&, bool)>(*this, "DateTimeFieldGetText");
    const TControlsDisabled disabled(*dataSet);
    for (const TAuditLabel& label : AuditLabels) {
        TField* field = dataSet->FindField(label.FieldName);
        if (!field)
            continue;
        field->SetDisplayLabel(OwnerForm().GetLangText("TdmRadical", label.Key, label.DefaultText));
        const String name = label.FieldName;
        // The handler may be empty when the name is not published; the fields then keep the
        // OnGetText they had.
        if (dateText && (name == "CREATE_DATE" || name == "MODI_DATE"))
            field->OnGetText = dateText;
    }
}

// Serves date fields and text fields alike. A date field holding 0 is still formatted, while a
// text that converts to 0 is shown raw.
void TdmRadical::DateTimeFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    if (!sender || sender->IsNull()) {
        text.clear();
        return;
    }
    const TFieldType type = sender->DataType();
    const bool holdsDate = type == TFieldType::ftDate || type == TFieldType::ftDateTime;
    const String stored = sender->AsString();
    // A date field is read as a value, so the text form of AsString plays no part in its result.
    const platform::TDateTime value = holdsDate ? sender->AsDateTime() : YMDHMSToDateTime(stored);
    // A text that reads as no date-time is shown as it is stored rather than hidden.
    text =
        value == 0 && !holdsDate ? stored : DateTimeToStrByKind(DateLayout, DateSeparator, value);
}

void TdmRadical::FillNullFields(TDataSet* dataSet) {
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields()[i];
        // Calculated and lookup fields are passed over, as are fields that already hold a value.
        if (field->FieldKind() != platform::TFieldKind::fkData || !field->IsNull())
            continue;
        // The null pointer marks a type with no filler; such a field stays null.
        const char* text = IsTextField(*field) ? "" : IsZeroFilledField(*field) ? "0" : nullptr;
        if (!text)
            continue;
        // The filler is no user entry, so it must not meet the entry checks: with
        // MonthFieldValidate attached, a "0" would be refused as below 1. The handler is put back
        // on both ways out.
        const platform::TFieldNotifyEvent onValidate = std::exchange(field->OnValidate, nullptr);
        try {
            SetFieldText(field, text);
        } catch (...) {
            field->OnValidate = onValidate;
            throw;
        }
        field->OnValidate = onValidate;
    }
}

} // namespace kovi
