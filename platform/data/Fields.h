// Fields: typed access to one column of a data set's active record.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Variant.h"
#include "platform/data/DataEvents.h"
#include "platform/data/FieldValue.h"

#include <memory>
#include <vector>

namespace platform {

enum class TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
    ftBytes,
    ftVariant,
    ftDataSet,
};

enum class TFieldKind { fkData, fkCalculated, fkInternalCalc, fkLookup, fkAggregate };

// The code page in which string field sizes are counted (the database's; 936 unless set).
int DatabaseCodePage();
void SetDatabaseCodePage(int codePage);

// A field is a component without owner: its data set holds it. Its published properties are
// what settings documents and language files set by name.
class TField : public TComponent {
    KOVI_CLASS(TField, TComponent)

public:
    TField(TFieldType dataType, int size);
    ~TField() override;

    const String& FieldName() const { return fieldName_; }
    void SetFieldName(String name);
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind);
    TFieldType DataType() const { return dataType_; }
    // Bytes in the database code page for string fields, characters for wide strings.
    int Size() const { return size_; }
    void SetSize(int size);
    // Position among the data set's fields; moving a field shifts the others.
    int Index() const;
    void SetIndex(int index);
    TDataSet* DataSet() const { return dataSet_; }
    // Calculated and looked-up fields have no column in the stored records.
    bool Calculated() const { return fieldKind_ != TFieldKind::fkData; }
    bool IsBlob() const;

    bool IsNull() const;
    void Clear();
    // The value as a Variant: Null for a null field, the kind that fits the type (dates as
    // dates, currency as currency, wide strings as OLE text, blobs as byte arrays); a
    // data-set field reads as empty. Assigning a value runs OnValidate, then stores it, then
    // runs OnChange.
    Variant Value() const;
    void SetValue(const Variant& value);
    // The value in the form the records keep it.
    FieldValue StoredValue() const;
    void SetStoredValue(const FieldValue& value);
    String AsString() const;
    void SetAsString(const String& value);
    Int64 AsInteger() const;
    void SetAsInteger(Int64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    // Text in edit form and display form; OnGetText may supply either. Assigning Text goes
    // through OnSetText when it is set, else through AsString.
    String Text() const;
    void SetText(const String& text);
    String DisplayText() const;

    String DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(String label);
    int DisplayWidth() const;
    void SetDisplayWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    const String& EditMask() const { return editMask_; }
    void SetEditMask(String mask) { editMask_ = std::move(mask); }
    const String& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(String format);
    const String& EditFormat() const { return editFormat_; }
    void SetEditFormat(String format) { editFormat_ = std::move(format); }
    bool CanModify() const;
    // Asks the controls bound to this field to take the focus.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;

    static void DescribeClass(TClassBuilder<TField>& c);

protected:
    // The stored form of a text assigned through AsString; raises EConvertError.
    virtual FieldValue TextToValue(const String& text) const;
    // The text of a stored value: display form, or edit form.
    virtual String ValueToString(const FieldValue& value, bool display) const;
    // Brings any assigned value into the field's stored form (cut, range check, rounding).
    virtual FieldValue Coerce(const FieldValue& value) const;
    [[noreturn]] void ConversionError(const char* typeName) const;

private:
    friend class TDataSet;
    friend class TFields;
    friend class TDataSetField;

    TFieldType dataType_;
    TFieldKind fieldKind_ = TFieldKind::fkData;
    int size_;
    TDataSet* dataSet_ = nullptr;
    String fieldName_;
    String displayLabel_;
    int displayWidth_ = -1;
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    String editMask_;
    String displayFormat_;
    String editFormat_;
    // Where the active record keeps the value: a stored column, or a slot of calculated values.
    int column_ = -1;
    int calcSlot_ = -1;
};

// Fixed and variable texts; the size counts bytes in the database code page, and longer texts
// are cut at a character boundary.
class TStringField : public TField {
    KOVI_CLASS(TStringField, TField)

public:
    explicit TStringField(int size = 20, TFieldType type = TFieldType::ftString)
        : TField(type, size) {}

protected:
    FieldValue TextToValue(const String& text) const override;
    FieldValue Coerce(const FieldValue& value) const override;
};

class TWideStringField : public TStringField {
    KOVI_CLASS(TWideStringField, TStringField)

public:
    explicit TWideStringField(int size = 20) : TStringField(size, TFieldType::ftWideString) {}

protected:
    FieldValue Coerce(const FieldValue& value) const override;
};

class TIntegerField : public TField {
    KOVI_CLASS(TIntegerField, TField)

public:
    explicit TIntegerField(TFieldType type = TFieldType::ftInteger) : TField(type, 0) {}

protected:
    FieldValue TextToValue(const String& text) const override;
    String ValueToString(const FieldValue& value, bool display) const override;
    FieldValue Coerce(const FieldValue& value) const override;
};

class TSmallintField : public TIntegerField {
    KOVI_CLASS(TSmallintField, TIntegerField)

public:
    TSmallintField() : TIntegerField(TFieldType::ftSmallint) {}
};
class TWordField : public TIntegerField {
    KOVI_CLASS(TWordField, TIntegerField)

public:
    TWordField() : TIntegerField(TFieldType::ftWord) {}
};
class TLargeintField : public TIntegerField {
    KOVI_CLASS(TLargeintField, TIntegerField)

public:
    TLargeintField() : TIntegerField(TFieldType::ftLargeint) {}
};
class TAutoIncField : public TIntegerField {
    KOVI_CLASS(TAutoIncField, TIntegerField)

public:
    TAutoIncField() : TIntegerField(TFieldType::ftAutoInc) {}
};

class TBooleanField : public TField {
    KOVI_CLASS(TBooleanField, TField)

public:
    TBooleanField() : TField(TFieldType::ftBoolean, 0) {}
    // "True text;False text".
    const String& DisplayValues() const { return displayValues_; }
    void SetDisplayValues(String values) { displayValues_ = std::move(values); }

protected:
    FieldValue TextToValue(const String& text) const override;
    String ValueToString(const FieldValue& value, bool display) const override;
    FieldValue Coerce(const FieldValue& value) const override;

private:
    String displayValues_ = "True;False";
};

class TFloatField : public TField {
    KOVI_CLASS(TFloatField, TField)

public:
    explicit TFloatField(TFieldType type = TFieldType::ftFloat) : TField(type, 0) {}

protected:
    FieldValue TextToValue(const String& text) const override;
    String ValueToString(const FieldValue& value, bool display) const override;
    FieldValue Coerce(const FieldValue& value) const override;
};

// Currency and BCD keep four decimals.
class TCurrencyField : public TFloatField {
    KOVI_CLASS(TCurrencyField, TFloatField)

public:
    TCurrencyField() : TFloatField(TFieldType::ftCurrency) {}
};
class TBCDField : public TFloatField {
    KOVI_CLASS(TBCDField, TFloatField)

public:
    explicit TBCDField(int size = 4) : TFloatField(TFieldType::ftBCD) { SetSize(size); }
};

class TDateTimeField : public TField {
    KOVI_CLASS(TDateTimeField, TField)

public:
    explicit TDateTimeField(TFieldType type = TFieldType::ftDateTime) : TField(type, 0) {}

protected:
    FieldValue TextToValue(const String& text) const override;
    String ValueToString(const FieldValue& value, bool display) const override;
    FieldValue Coerce(const FieldValue& value) const override;
};
class TDateField : public TDateTimeField {
    KOVI_CLASS(TDateField, TDateTimeField)

public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}
};
class TTimeField : public TDateTimeField {
    KOVI_CLASS(TTimeField, TDateTimeField)

public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}
};

// Memo, blob and bytes keep raw bytes; a memo's bytes are its text.
class TBlobField : public TField {
    KOVI_CLASS(TBlobField, TField)

public:
    explicit TBlobField(TFieldType type = TFieldType::ftBlob, int size = 0) : TField(type, size) {}

protected:
    String ValueToString(const FieldValue& value, bool display) const override;
};
class TMemoField : public TBlobField {
    KOVI_CLASS(TMemoField, TBlobField)

public:
    TMemoField() : TBlobField(TFieldType::ftMemo) {}
};
class TBytesField : public TBlobField {
    KOVI_CLASS(TBytesField, TBlobField)

public:
    explicit TBytesField(int size = 16) : TBlobField(TFieldType::ftBytes, size) {}
};

class TVariantField : public TField {
    KOVI_CLASS(TVariantField, TField)

public:
    TVariantField() : TField(TFieldType::ftVariant, 0) {}

protected:
    FieldValue TextToValue(const String& text) const override { return text; }
};

// The rows nested in the active master record. Its detail set follows the master; its value
// reads as null, so code that copies field values skips the details.
class TDataSetField : public TField {
    KOVI_CLASS(TDataSetField, TField)

public:
    TDataSetField() : TField(TFieldType::ftDataSet, 0) {}
    ~TDataSetField() override;
    // The detail set bound to this field (the one whose DataSetField is this field).
    TDataSet* NestedDataSet() const { return nestedDataSet_; }
    // The nested rows of the active master record (null when the master is closed or empty).
    TNestedTable NestedTable() const;
    // The same, made first when the active master record has none yet (decoded records leave
    // empty nested tables unmade); for a detail that adds rows.
    TNestedTable MakeNestedTable();

protected:
    FieldValue TextToValue(const String& text) const override;
    String ValueToString(const FieldValue& value, bool display) const override;

private:
    friend class TDataSet;
    TDataSet* nestedDataSet_ = nullptr;
};

// The fields of a data set in their order; it owns them.
class TFields {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TField* operator[](int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TField* FindField(const String& name) const;
    TField* FieldByName(const String& name) const;
    int IndexOf(const TField* field) const;

private:
    friend class TDataSet;
    friend class TField;
    TField* Add(std::unique_ptr<TField> field);
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    std::vector<std::unique_ptr<TField>> items_;
    TDataSet* owner_ = nullptr;
};

// Makes the field class that fits a column's type.
std::unique_ptr<TField> CreateFieldForType(TFieldType type, int size);

// The stored form of a Variant (EVariantError for automation objects and arrays other than
// byte arrays), and the Variant of a stored value of a field type.
FieldValue VariantToFieldValue(const Variant& value);
Variant FieldValueToVariant(const FieldValue& value, TFieldType type);

// Field names compare without letter case.
bool SameFieldName(const String& a, const String& b);

// Whether the field holds a number (integers, floats, currency, BCD).
bool IsNumericField(const TField& field);

} // namespace platform
