/*
 * Converts field values between the text users type, the form records store and the types callers
 * read, and keeps a data set's list of fields. A write goes through SetStoredValue, which passes a
 * value that is not null through the field's Coerce before the data set stores it. A read takes
 * StoredValue and then ValueToString or one of the As methods. Typed fields override these
 * conversions, and their ValueToString counts on the kind that their Coerce produces. A field
 * keeps no value itself, so reading or writing one without a data set throws.
 */
#include "platform/data/Fields.h"

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"
#include "platform/data/DataSet.h"
#include "platform/data/RecordTable.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// One setting for the whole program. TStringField::Coerce reads it when it cuts a text to size, so
// a change affects later writes and leaves stored values as they are.
int DatabaseCodePageSetting = 936;

String Trimmed(const String& text) {
    return String(TrimSpacesAndTabs(text));
}

bool ParseInteger(const String& text, Int64& value) {
    return TryStrToInt64(text, value);
}

// A number as typed, thousands separators allowed ("1,234.5").
bool ParseFloat(const String& text, double& value) {
    // Commas are dropped wherever they stand and are no decimal sign here: "1,23" reads as 123.
    // ParseInteger does no such stripping.
    String plain;
    for (char c : text) {
        if (c != ',') {
            plain += c;
        }
    }
    return TryStrToFloat(plain, value);
}

bool ParseDateTime(const String& text, TDateTime& value) {
    return TryStrToDateTime(text, value);
}

} // namespace

int DatabaseCodePage() {
    return DatabaseCodePageSetting;
}
void SetDatabaseCodePage(int codePage) {
    DatabaseCodePageSetting = codePage;
}

bool SameFieldName(const String& a, const String& b) {
    return SameText(a, b);
}

// Dates and Booleans are not counted as numeric, although dates are stored as doubles.
bool IsNumericField(const TField& field) {
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

// Both paths throw, so a caller such as FieldByName needs no return after it. The data set's name
// goes in front of the message when there is one.
void DatabaseError(const String& message, const TDataSet* dataSet) {
    if (dataSet && !dataSet->Name().empty()) {
        throw EDatabaseError(dataSet->Name() + ": " + message);
    }
    throw EDatabaseError(message);
}

// ---------------------------------------------------------------------------------------------
// TField

KOVI_REGISTER_CLASS(TStringField);
KOVI_REGISTER_CLASS(TWideStringField);
KOVI_REGISTER_CLASS(TIntegerField);
KOVI_REGISTER_CLASS(TSmallintField);
KOVI_REGISTER_CLASS(TWordField);
KOVI_REGISTER_CLASS(TLargeintField);
KOVI_REGISTER_CLASS(TAutoIncField);
KOVI_REGISTER_CLASS(TBooleanField);
KOVI_REGISTER_CLASS(TFloatField);
KOVI_REGISTER_CLASS(TCurrencyField);
KOVI_REGISTER_CLASS(TBCDField);
KOVI_REGISTER_CLASS(TDateTimeField);
KOVI_REGISTER_CLASS(TDateField);
KOVI_REGISTER_CLASS(TTimeField);
KOVI_REGISTER_CLASS(TBlobField);
KOVI_REGISTER_CLASS(TMemoField);
KOVI_REGISTER_CLASS(TBytesField);
KOVI_REGISTER_CLASS(TVariantField);
KOVI_REGISTER_CLASS(TDataSetField);

void TField::DescribeClass(TClassBuilder<TField>& c) {
    c.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
    c.Property("Size", &TField::Size, &TField::SetSize);
    c.Property("Index", &TField::Index, &TField::SetIndex);
    c.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
    c.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
    c.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
    c.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    c.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
    c.Property("EditMask", &TField::EditMask, &TField::SetEditMask);
    c.Property("DisplayFormat", &TField::DisplayFormat, &TField::SetDisplayFormat);
    c.Property("EditFormat", &TField::EditFormat, &TField::SetEditFormat);
    c.Property("OnChange", &TField::OnChange);
    c.Property("OnGetText", &TField::OnGetText);
    c.Property("OnSetText", &TField::OnSetText);
    c.Property("OnValidate", &TField::OnValidate);
}

// The component owner is null because TFields holds the field by unique_ptr and frees it.
TField::TField(TFieldType dataType, int size)
    : TComponent(nullptr), dataType_(dataType), size_(size) {
}

TField::~TField() = default;

namespace {
// Guards the name, kind and size of a field while its data set is open. A field without a data set
// passes, so it can be set up before it is added.
void CheckClosed(const TField& field) {
    if (field.DataSet() && field.DataSet()->Active()) {
        DatabaseError("Cannot perform this operation on an open dataset", field.DataSet());
    }
}
} // namespace

void TField::SetFieldName(String name) {
    CheckClosed(*this);
    fieldName_ = std::move(name);
}

void TField::SetFieldKind(TFieldKind kind) {
    CheckClosed(*this);
    fieldKind_ = kind;
}

void TField::SetSize(int size) {
    CheckClosed(*this);
    size_ = size;
}

int TField::Index() const {
    // Searched for at each call rather than stored, so the answer stays right after another field
    // moves.
    return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1;
}

void TField::SetIndex(int index) {
    if (!dataSet_) {
        return;
    }
    TFields& fields = dataSet_->Fields();
    // An index out of range goes to the nearer end: with 3 fields, 5 becomes 2 and -1 becomes 0.
    // TFields::Move does no such check on its target.
    index = std::clamp(index, 0, fields.Count() - 1);
    fields.Move(Index(), index);
    dataSet_->DataEvent(TDataEventKind::deLayoutChange);
}

bool TField::IsBlob() const {
    // ftBytes is not counted here, although it also keeps raw bytes.
    return dataType_ == TFieldType::ftMemo || dataType_ == TFieldType::ftBlob;
}

bool TField::IsNull() const {
    return IsNullValue(StoredValue());
}

void TField::Clear() {
    SetStoredValue(FieldValue{});
}

Variant TField::Value() const {
    // The field's type goes along because the stored kind alone is not enough: a date, a currency
    // amount and a plain float are all doubles.
    return FieldValueToVariant(StoredValue(), dataType_);
}

void TField::SetValue(const Variant& value) {
    SetStoredValue(VariantToFieldValue(value));
}

FieldValue TField::StoredValue() const {
    if (!dataSet_) {
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    }
    // The data set chooses the record, so the same field can answer differently while a grid moves
    // through its window.
    return dataSet_->GetFieldValue(*this);
}

void TField::SetStoredValue(const FieldValue& value) {
    if (!dataSet_) {
        DatabaseError("Field '" + fieldName_ + "' has no dataset");
    }
    // Null skips Coerce, so the overrides need not handle it on this path. Coerce may still return
    // null, for instance for a text of spaces in an integer field.
    FieldValue stored = IsNullValue(value) ? value : Coerce(value);
    dataSet_->SetFieldValue(*this, std::move(stored));
}

String TField::AsString() const {
    return ValueToString(StoredValue(), false);
}

void TField::SetAsString(const String& value) {
    SetStoredValue(TextToValue(value));
}

// Null reads as 0, so callers that must tell the two apart need IsNull. A text has to be a valid
// integer once trimmed, or the call throws.
Int64 TField::AsInteger() const {
    const FieldValue v = StoredValue();
    if (IsNullValue(v)) {
        return 0;
    }
    if (const auto* i = std::get_if<Int64>(&v)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        // Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5
        // gives -3.
        return static_cast<Int64>(std::llround(*d));
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1 : 0;
    }
    if (const auto* s = std::get_if<String>(&v)) {
        Int64 result = 0;
        if (ParseInteger(Trimmed(*s), result)) {
            return result;
        }
        throw EConvertError("'" + *s + "' is not a valid integer value");
    }
    // Only a nested table gets this far. ConversionError always throws, so no return follows.
    ConversionError("Integer");
}

void TField::SetAsInteger(Int64 value) {
    SetStoredValue(value);
}

double TField::AsFloat() const {
    const FieldValue v = StoredValue();
    if (IsNullValue(v)) {
        return 0;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* i = std::get_if<Int64>(&v)) {
        return static_cast<double>(*i);
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1 : 0;
    }
    if (const auto* s = std::get_if<String>(&v)) {
        double result = 0;
        // Thousands separators are accepted here, so a stored text "1,234.5" reads as 1234.5.
        if (ParseFloat(Trimmed(*s), result)) {
            return result;
        }
        throw EConvertError("'" + *s + "' is not a valid floating point value");
    }
    ConversionError("Float");
}

void TField::SetAsFloat(double value) {
    SetStoredValue(value);
}

bool TField::AsBoolean() const {
    const FieldValue v = StoredValue();
    if (IsNullValue(v)) {
        return false;
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b;
    }
    if (std::holds_alternative<Int64>(v) || std::holds_alternative<double>(v)) {
        // Any number other than zero is true, while a text must be one of the words below: the
        // integer 2 is true, but the text "2" throws.
        return AsFloat() != 0;
    }
    if (const auto* s = std::get_if<String>(&v)) {
        // Trimming and upper case come first, so " yes " counts as true. These words are fixed;
        // the display values of a Boolean field play no part here.
        const String upper = UpperCase(Trimmed(*s));
        if (upper == "TRUE" || upper == "T" || upper == "Y" || upper == "YES" || upper == "1") {
            return true;
        }
        if (upper == "FALSE" || upper == "F" || upper == "N" || upper == "NO" || upper == "0") {
            return false;
        }
        throw EConvertError("'" + *s + "' is not a valid boolean value");
    }
    ConversionError("Boolean");
}

void TField::SetAsBoolean(bool value) {
    SetStoredValue(value);
}

TDateTime TField::AsDateTime() const {
    const FieldValue v = StoredValue();
    if (const auto* s = std::get_if<String>(&v)) {
        TDateTime result = 0;
        if (ParseDateTime(Trimmed(*s), result)) {
            return result;
        }
        throw EConvertError("'" + *s + "' is not a valid date and time");
    }
    // Dates are stored as doubles, so the number is the result as it stands, and null gives 0.
    return AsFloat();
}

void TField::SetAsDateTime(TDateTime value) {
    SetStoredValue(value);
}

String TField::Text() const {
    String text = ValueToString(StoredValue(), false);
    if (OnGetText) {
        // The handler gets the finished text and may replace it. The last argument tells it
        // whether the text is for editing (false) or for display (true).
        OnGetText(const_cast<TField*>(this), text, false);
    }
    return text;
}

String TField::DisplayText() const {
    String text = ValueToString(StoredValue(), true);
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, true);
    }
    return text;
}

void TField::SetText(const String& text) {
    // A handler takes the place of the assignment, so the field keeps its value unless the handler
    // stores a new one.
    if (OnSetText) {
        OnSetText(this, text);
    } else {
        SetAsString(text);
    }
}

void TField::SetDisplayLabel(String label) {
    displayLabel_ = std::move(label);
    if (dataSet_) {
        dataSet_->DataEvent(TDataEventKind::deLayoutChange);
    }
}

int TField::DisplayWidth() const {
    // A negative width means that none is set and the type decides. Setting -1 therefore brings
    // the default back.
    if (displayWidth_ >= 0) {
        return displayWidth_;
    }
    switch (dataType_) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
        // Text fields are as wide as their Size, so a Size of 0 gives a width of 0.
        return size_;
    case TFieldType::ftBoolean:
        return 5;
    case TFieldType::ftDateTime:
        return 18;
    default:
        return 10;
    }
}

void TField::SetDisplayWidth(int width) {
    displayWidth_ = width;
    if (dataSet_) {
        dataSet_->DataEvent(TDataEventKind::deLayoutChange);
    }
}

void TField::SetVisible(bool visible) {
    visible_ = visible;
    if (dataSet_) {
        dataSet_->DataEvent(TDataEventKind::deLayoutChange);
    }
}

void TField::SetDisplayFormat(String format) {
    displayFormat_ = std::move(format);
    if (dataSet_) {
        dataSet_->DataEvent(TDataEventKind::deLayoutChange);
    }
}

bool TField::CanModify() const {
    // All four conditions must hold. TFieldDataLink::CanModify builds on this answer, so a field
    // that fails here also keeps its control from starting an edit.
    return !readOnly_ && fieldKind_ == TFieldKind::fkData && dataSet_ && dataSet_->CanModify();
}

void TField::FocusControl() {
    if (dataSet_) {
        // The pointer travels as const void* and the link casts it back to TField*, so it must be
        // passed as a TField*, as it is here, and not as a pointer to a derived class.
        dataSet_->DataEvent(TDataEventKind::deFocusControl, this);
    }
}

FieldValue TField::TextToValue(const String& text) const {
    // An empty text is stored as null, so these fields do not tell the two apart.
    if (text.empty()) {
        return {};
    }
    return text;
}

String TField::ValueToString(const FieldValue& value, bool /*display*/) const {
    return ValueToText(value);
}

FieldValue TField::Coerce(const FieldValue& value) const {
    // The base keeps any kind of value unchanged; typed fields that need one fixed kind override
    // this.
    return value;
}

void TField::ConversionError(const char* typeName) const {
    throw EConvertError("Cannot access field '" + fieldName_ + "' as type " + typeName);
}

// ---------------------------------------------------------------------------------------------
// Typed fields

FieldValue TStringField::TextToValue(const String& text) const {
    return TField::TextToValue(text);
}

FieldValue TStringField::Coerce(const FieldValue& value) const {
    String text = ValueToText(value);
    // A character never takes more bytes in a code page than in UTF-8, so short texts fit.
    if (Size() > 0 && text.size() > static_cast<size_t>(Size())) {
        text =
            AnsiCut(text, static_cast<size_t>(Size()), static_cast<CodePage>(DatabaseCodePage()));
    }
    // Tested after the cut, so that a text with nothing left also becomes null.
    if (text.empty()) {
        return {};
    }
    return text;
}

FieldValue TWideStringField::Coerce(const FieldValue& value) const {
    String text = ValueToText(value);
    if (text.empty()) {
        return {};
    }
    // Size counts characters here, not bytes as in TStringField. Both branches are wrapped in
    // FieldValue because a conditional needs one common type.
    return Size() > 0 ? FieldValue(String(FirstCharacters(text, static_cast<size_t>(Size()))))
                      : FieldValue(std::move(text));
}

FieldValue TIntegerField::TextToValue(const String& text) const {
    const String trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    Int64 value = 0;
    // The range of the field's type is not tested here. On the way from SetAsString,
    // SetStoredValue hands the number to Coerce, which does that.
    if (!ParseInteger(trimmed, value)) {
        throw EConvertError("'" + text + "' is not a valid integer value");
    }
    return value;
}

String TIntegerField::ValueToString(const FieldValue& value, bool display) const {
    if (IsNullValue(value)) {
        return {};
    }
    // DisplayText uses DisplayFormat, while Text and AsString use EditFormat. Without a format the
    // plain digits are shown.
    const String& format = display ? DisplayFormat() : EditFormat();
    if (!format.empty()) {
        // std::get throws for any kind but Int64, so this depends on Coerce having stored one.
        return FormatFloat(format, static_cast<double>(std::get<Int64>(value)));
    }
    return ValueToText(value);
}

FieldValue TIntegerField::Coerce(const FieldValue& value) const {
    Int64 number = 0;
    if (const auto* i = std::get_if<Int64>(&value)) {
        number = *i;
    } else if (const auto* d = std::get_if<double>(&value)) {
        // Tested before rounding, because llround has no defined result outside the range of
        // Int64. The limit lies just below 2^63, about 9.223e18; infinities and NaN are refused
        // too.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) {
            throw EDatabaseError("Value out of range for field '" + FieldName() + "'");
        }
        number = static_cast<Int64>(std::llround(*d));
    } else if (const auto* b = std::get_if<bool>(&value)) {
        number = *b ? 1 : 0;
    } else {
        return TextToValue(ValueToText(value));
    }
    // The full Int64 range stays in force for types without a case below, such as ftLargeint.
    Int64 low = std::numeric_limits<Int64>::min();
    Int64 high = std::numeric_limits<Int64>::max();
    switch (DataType()) {
    case TFieldType::ftSmallint:
        low = -32768;
        high = 32767;
        break;
    case TFieldType::ftWord:
        low = 0;
        high = 65535;
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        break;
    default:
        break;
    }
    // The field's type sets the limits: 40000 is refused for ftSmallint, whose highest value is
    // 32767, but accepted for ftWord. The value is refused, not cut to the limit.
    if (number < low || number > high) {
        throw EDatabaseError(std::to_string(number) + " is not a valid value for field '" +
                             FieldName() + "'. The allowed range is " + std::to_string(low) +
                             " to " + std::to_string(high));
    }
    return number;
}

FieldValue TBooleanField::TextToValue(const String& text) const {
    const String upper = UpperCase(Trimmed(text));
    if (upper.empty()) {
        return {};
    }
    // The part before the semicolon stands for true and the part after it for false. With
    // "Yes;No", "yes" gives true and "NO" gives false, while "true" and "false" are accepted
    // whatever the display values are.
    const auto separator = displayValues_.find(';');
    const String trueText = UpperCase(displayValues_.substr(0, separator));
    // Without a semicolon the false text is empty. It cannot match by accident, since an empty
    // input has already returned null.
    const String falseText =
        separator == String::npos ? String() : UpperCase(displayValues_.substr(separator + 1));
    if (upper == trueText || upper == "TRUE") {
        return true;
    }
    if (upper == falseText || upper == "FALSE") {
        return false;
    }
    throw EConvertError("'" + text + "' is not a valid boolean value for field '" + FieldName() +
                        "'");
}

String TBooleanField::ValueToString(const FieldValue& value, bool /*display*/) const {
    const auto* b = std::get_if<bool>(&value);
    // Null has no display value and gives an empty text, as does any kind other than bool.
    if (!b) {
        return {};
    }
    const auto separator = displayValues_.find(';');
    return *b ? displayValues_.substr(0, separator)
              : (separator == String::npos ? String() : displayValues_.substr(separator + 1));
}

FieldValue TBooleanField::Coerce(const FieldValue& value) const {
    if (std::holds_alternative<bool>(value)) {
        return value;
    }
    if (const auto* s = std::get_if<String>(&value)) {
        return TextToValue(*s);
    }
    // For numbers this means that zero is false and the rest true: 0.0 gives false and -2 gives
    // true.
    return CompareValues(value, Int64{0}) != 0;
}

FieldValue TFloatField::TextToValue(const String& text) const {
    const String trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    double value = 0;
    if (!ParseFloat(trimmed, value)) {
        throw EConvertError("'" + text + "' is not a valid floating point value");
    }
    // Applies the rounding for currency and BCD. The two methods call each other without looping,
    // because a double takes the first branch of Coerce and does not return to TextToValue.
    return Coerce(value);
}

String TFloatField::ValueToString(const FieldValue& value, bool display) const {
    if (IsNullValue(value)) {
        return {};
    }
    const String& format = display ? DisplayFormat() : EditFormat();
    // Relies on Coerce, which turns integers and Booleans into doubles before they are stored;
    // std::get throws for another kind.
    const double number = std::get<double>(value);
    if (!format.empty()) {
        return FormatFloat(format, number);
    }
    return FloatToStr(number);
}

FieldValue TFloatField::Coerce(const FieldValue& value) const {
    double number = 0;
    if (const auto* d = std::get_if<double>(&value)) {
        number = *d;
    } else if (const auto* i = std::get_if<Int64>(&value)) {
        number = static_cast<double>(*i);
    } else if (const auto* b = std::get_if<bool>(&value)) {
        number = *b ? 1 : 0;
    } else {
        return TextToValue(ValueToText(value));
    }
    if (DataType() == TFieldType::ftCurrency || DataType() == TFieldType::ftBCD) {
        // These types keep four decimals: 1.23456 becomes 12345.6, rounds to 12346 and is stored
        // as 1.2346. Rounding twice changes nothing, so a typed text may pass through here again
        // in SetStoredValue.
        number = std::round(number * 10000.0) / 10000.0;
    }
    return number;
}

FieldValue TDateTimeField::TextToValue(const String& text) const {
    const String trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    TDateTime value = 0;
    if (!ParseDateTime(trimmed, value)) {
        throw EConvertError("'" + text + "' is not a valid date and time");
    }
    return Coerce(value);
}

String TDateTimeField::ValueToString(const FieldValue& value, bool display) const {
    const auto* d = std::get_if<double>(&value);
    if (!d) {
        return {};
    }
    // Only the display text follows a format. The edit text has the standard form for the type,
    // and EditFormat is not used for dates.
    if (display && !DisplayFormat().empty()) {
        return FormatDateTime(DisplayFormat(), *d);
    }
    switch (DataType()) {
    case TFieldType::ftDate:
        return DateToStr(*d);
    case TFieldType::ftTime:
        return TimeToStr(*d);
    default:
        return DateTimeToStr(*d);
    }
}

FieldValue TDateTimeField::Coerce(const FieldValue& value) const {
    double number = 0;
    if (const auto* d = std::get_if<double>(&value)) {
        number = *d;
    } else if (const auto* i = std::get_if<Int64>(&value)) {
        number = static_cast<double>(*i);
    } else {
        return TextToValue(ValueToText(value));
    }
    // The whole part of the number is the day and the fraction is the time. From 45000.75, ftDate
    // keeps 45000 and ftTime keeps 0.75, while ftDateTime keeps both.
    if (DataType() == TFieldType::ftDate) {
        number = std::trunc(number);
    } else if (DataType() == TFieldType::ftTime) {
        number = number - std::trunc(number);
    }
    return number;
}

String TBlobField::ValueToString(const FieldValue& value, bool display) const {
    // A grid gets a marker in place of the content: lower case for null, upper case when there is
    // data. Text and AsString return the stored bytes themselves.
    if (display && DataType() != TFieldType::ftMemo) {
        return IsNullValue(value) ? "(blob)" : "(BLOB)";
    }
    if (display && DataType() == TFieldType::ftMemo) {
        return IsNullValue(value) ? "(memo)" : "(MEMO)";
    }
    return ValueToText(value);
}

TDataSetField::~TDataSetField() {
    // The nested data set may be bound to another field by now, so its pointer back is cleared
    // only if it still names this one.
    if (nestedDataSet_ && nestedDataSet_->dataSetField_ == this) {
        nestedDataSet_->dataSetField_ = nullptr;
    }
}

TNestedTable TDataSetField::NestedTable() const {
    if (!DataSet() || !DataSet()->Active()) {
        return nullptr;
    }
    const TRow* row = DataSet()->ActiveRow();
    // There may be no current row, the column may not be assigned yet, or the row may be shorter
    // than the column number. All three give null, which callers treat as no detail rows.
    if (!row || column_ < 0 || static_cast<size_t>(column_) >= row->size()) {
        return nullptr;
    }
    const auto* table = std::get_if<TNestedTable>(&(*row)[static_cast<size_t>(column_)]);
    // The caller gets a share in the same table, not a copy, so changes to it appear in the master
    // row. The stored pointer itself may be null.
    return table ? *table : nullptr;
}

TNestedTable TDataSetField::MakeNestedTable() {
    // An existing table is returned as it is, since other holders may share it. The data set makes
    // a new one only when the row has none, and a closed data set gives null.
    if (TNestedTable table = NestedTable()) {
        return table;
    }
    return DataSet() && DataSet()->Active() ? DataSet()->MakeActiveNestedTable(column_) : nullptr;
}

FieldValue TDataSetField::TextToValue(const String& /*text*/) const {
    throw EDatabaseError("Field '" + FieldName() + "' cannot be assigned a text");
}

String TDataSetField::ValueToString(const FieldValue& /*value*/, bool /*display*/) const {
    return "(DataSet)";
}

// ---------------------------------------------------------------------------------------------
// Variants

FieldValue VariantToFieldValue(const Variant& value) {
    if (value.IsEmpty() || value.IsNull()) {
        return {};
    }
    // Tested before the switch, which has no case for arrays. The bytes go into the string with
    // their length, so zero bytes inside the data are kept.
    if (value.IsByteArray()) {
        const auto bytes = value.Bytes();
        return String(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    switch (value.Type()) {
    case varBoolean:
        return value.AsBoolean();
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        // Dates and currency lose their own kind here and become plain doubles.
        // FieldValueToVariant restores it from the field's type.
        return value.AsDouble();
    case varOleStr:
    case varString:
        return value.AsString();
    default:
        if (value.IsInteger()) {
            return value.AsInt64();
        }
        throw EVariantError("Invalid variant type for a field value");
    }
}

Variant FieldValueToVariant(const FieldValue& value, TFieldType type) {
    // A nested table has no Variant form, so the result is an empty Variant, which differs from
    // the Null given for a missing value.
    if (type == TFieldType::ftDataSet) {
        return {};
    }
    if (IsNullValue(value)) {
        return Variant::Null();
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        return Variant(*b);
    }
    if (const auto* i = std::get_if<Int64>(&value)) {
        // The Variant is 32 bits wide when the number fits: 5 from an ftInteger field becomes an
        // int32_t, while 3000000000 stays 64 bits wide. ftLargeint stays 64 bits wide for any
        // value, so its callers see one type.
        if (type == TFieldType::ftLargeint || *i < INT32_MIN || *i > INT32_MAX) {
            return Variant(*i);
        }
        return Variant(static_cast<int32_t>(*i));
    }
    if (const auto* d = std::get_if<double>(&value)) {
        switch (type) {
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
            return Variant::FromDateTime(*d);
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            return Variant(Currency::FromDouble(*d));
        default:
            return Variant(*d);
        }
    }
    if (const auto* s = std::get_if<String>(&value)) {
        switch (type) {
        case TFieldType::ftWideString:
            return Variant::FromOleStr(*s);
        // The stored string holds raw bytes for these types, so they leave as a byte array and not
        // as text.
        case TFieldType::ftBlob:
        case TFieldType::ftBytes:
            return Variant::FromBytes(
                std::span(reinterpret_cast<const Byte*>(s->data()), s->size()));
        default:
            return Variant(*s);
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// TFields

TField* TFields::FindField(const String& name) const {
    for (const auto& field : items_) {
        // The first match wins, so a second field with the same name is not found this way.
        if (SameFieldName(field->FieldName(), name)) {
            return field.get();
        }
    }
    return nullptr;
}

TField* TFields::FieldByName(const String& name) const {
    if (TField* field = FindField(name)) {
        return field;
    }
    DatabaseError("Field '" + name + "' not found", owner_);
}

int TFields::IndexOf(const TField* field) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TField* TFields::Add(std::unique_ptr<TField> field) {
    // The list owns the field by pointer, so its address stays the same when the vector grows or
    // Move reorders it. The raw pointers that callers and links hold depend on this.
    items_.push_back(std::move(field));
    return items_.back().get();
}

void TFields::Move(int from, int to) {
    // IndexOf answers -1 for a field that is not in the list, and such a move is ignored.
    if (from < 0 || from == to) {
        return;
    }
    auto field = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    // The target counts positions after the removal. Moving from 0 to 2 in A, B, C leaves B, C and
    // then gives B, C, A. The target must lie between 0 and Count - 1.
    items_.insert(items_.begin() + to, std::move(field));
}

// Size is passed on for the text, BCD and bytes types and ignored for the others. The caller
// receives ownership, usually to hand it to TFields::Add.
std::unique_ptr<TField> CreateFieldForType(TFieldType type, int size) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        // Both types share one class, so the type is passed along to keep ftFixedChar distinct in
        // DataType().
        return MakeObject<TStringField>(size, type);
    case TFieldType::ftWideString:
        return MakeObject<TWideStringField>(size);
    case TFieldType::ftSmallint:
        return MakeObject<TSmallintField>();
    case TFieldType::ftInteger:
        return MakeObject<TIntegerField>();
    case TFieldType::ftWord:
        return MakeObject<TWordField>();
    case TFieldType::ftLargeint:
        return MakeObject<TLargeintField>();
    case TFieldType::ftAutoInc:
        return MakeObject<TAutoIncField>();
    case TFieldType::ftBoolean:
        return MakeObject<TBooleanField>();
    case TFieldType::ftFloat:
        return MakeObject<TFloatField>();
    case TFieldType::ftCurrency:
        return MakeObject<TCurrencyField>();
    case TFieldType::ftBCD:
        return MakeObject<TBCDField>(size);
    case TFieldType::ftDate:
        return MakeObject<TDateField>();
    case TFieldType::ftTime:
        return MakeObject<TTimeField>();
    case TFieldType::ftDateTime:
        return MakeObject<TDateTimeField>();
    case TFieldType::ftMemo:
        return MakeObject<TMemoField>();
    case TFieldType::ftBlob:
        return MakeObject<TBlobField>();
    case TFieldType::ftBytes:
        return MakeObject<TBytesField>(size);
    case TFieldType::ftVariant:
        return MakeObject<TVariantField>();
    case TFieldType::ftDataSet:
        return MakeObject<TDataSetField>();
    // Named in place of a default, so that a compiler can warn when a new field type has no case
    // here.
    case TFieldType::ftUnknown:
        break;
    }
    throw EDatabaseError("Unknown field type");
}

} // namespace platform
