// User-defined field rules: extra fields of a document whose values the application server
// computes from other fields of the same record.
//
// TUDFFields holds the rules of one program and table in rule order. Each TUDFField names the
// field it fills, the server-side definition that computes it and, in its TUDFRelatedFields,
// the fields whose values the computation takes. The lists are read once and not changed
// afterwards; the forms and data modules recompute the rules through TUDFCalculator.
#pragma once

#include "platform/core/Collection.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "platform/data/DataEvents.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TDataSet;
class TField;
} // namespace platform

namespace kovi {

class TBrokers;

class TUDFRelatedField : public platform::TCollectionItem {
    KOVI_CLASS(TUDFRelatedField, platform::TCollectionItem)

public:
    explicit TUDFRelatedField(platform::TCollection* collection = nullptr)
        : platform::TCollectionItem(collection) {}

    // The change handler the data-set field had before the form took it over.
    platform::TFieldNotifyEvent OldChange;
    // The data-set field of that name (referenced); null when the form has no such field.
    platform::TField* Field = nullptr;
    platform::String FieldName;
};

class TUDFRelatedFields : public platform::TCollection {
    KOVI_CLASS(TUDFRelatedFields, platform::TCollection)

public:
    TUDFRelatedFields() : platform::TCollection(TUDFRelatedField::StaticClass()) {}

    TUDFRelatedField* Add() { return AddItem<TUDFRelatedField>(); }
    TUDFRelatedField* GetItem(int index) const { return ItemAs<TUDFRelatedField>(index); }
    // The first item that references that very field object; null for none (and for null).
    TUDFRelatedField* FindByField(const platform::TField* field) const;
};

class TUDFField : public platform::TCollectionItem {
    KOVI_CLASS(TUDFField, platform::TCollectionItem)

public:
    explicit TUDFField(platform::TCollection* collection = nullptr)
        : platform::TCollectionItem(collection),
          relatedFields_(std::make_unique<TUDFRelatedFields>()) {}

    // The target field the rule fills.
    platform::String FieldName;
    // The server-side definition that computes the value.
    platform::String DefineID;
    TUDFRelatedFields& RelatedFields() const { return *relatedFields_; }

private:
    std::unique_ptr<TUDFRelatedFields> relatedFields_;
};

class TUDFFields : public platform::TCollection {
    KOVI_CLASS(TUDFFields, platform::TCollection)

public:
    TUDFFields() : platform::TCollection(TUDFField::StaticClass()) {}

    TUDFField* Add() { return AddItem<TUDFField>(); }
    TUDFField* GetItem(int index) const { return ItemAs<TUDFField>(index); }
};

// ---- Reading the rules ----------------------------------------------------------------------

// Which rules a query selects: "Y" only rules with related fields, "N" only rules without,
// any other text every rule.
inline constexpr const char* UDFRulesWithRelated = "Y";
inline constexpr const char* UDFRulesWithoutRelated = "N";
inline constexpr const char* UDFRulesAll = "ALL";

// The columns of a rule row: target field, definition, related field names (";"-separated).
inline constexpr const char* UDFRuleColumns = "TL006,TL013,TL012";

// The query of the active rules of Program and SetCode ("Z01" head, "Z01D" body) in rule
// order; both values are quoted as literals.
platform::String UDFRulesQuery(const platform::String& programID, const platform::String& setCode,
                               const platform::String& kind);

// The data-set field a related field's name stands for; null when there is none.
using TUDFFieldResolver = std::function<platform::TField*(const platform::String& name)>;

// Rules from the rows of that query (an array of rows, each an array of the three columns; an
// empty answer holds no rules). Every ";"-separated entry of the related names becomes a
// related field, in order, resolved through Resolve. EConvertError for a row of another shape.
std::unique_ptr<TUDFFields> ReadUDFRules(const platform::Variant& rows,
                                         const TUDFFieldResolver& resolve);

// Runs the query through the brokers' "SimpleSql" and reads its rows.
std::unique_ptr<TUDFFields> LoadUDFRules(TBrokers& brokers, const platform::String& programID,
                                         const platform::String& setCode,
                                         const platform::String& kind,
                                         const TUDFFieldResolver& resolve);

// Makes Handler the change handler of every resolved related field of Rules; each related field
// keeps the handler its field had before.
void HookUDFTriggers(TUDFFields& rules, const platform::TFieldNotifyEvent& handler);

// ---- Computing the values -------------------------------------------------------------------

// The text of the message shown when a computed value does not fit its field; "%s" stands for
// the field's display label. Forms pass their language text of it.
inline constexpr const char* UDFErrorDefaultText = "自定义栏位(%s)赋值错误，可能是类型不匹配！！";

// Asks the server for the values of rules and writes them into their target fields, read-only
// fields included. A value that does not fit its field shows one message per change (message E
// "000032"); the remaining rules are still computed.
//
// Writing a target field runs its change handler, which may recompute rules that depend on it.
// A rule being computed is not computed again inside its own computation: a rule that
// re-triggers itself, or rules that trigger each other in a loop, stop after one pass. One
// calculator serves one form, whose handlers all go through it.
class TUDFCalculator {
public:
    explicit TUDFCalculator(TBrokers& brokers, platform::String errorText = UDFErrorDefaultText);
    TUDFCalculator(const TUDFCalculator&) = delete;
    TUDFCalculator& operator=(const TUDFCalculator&) = delete;

    // The value the server computes for Rule from the current texts of its related fields; a
    // related field without a data-set field takes its value from the name=value list Values
    // (none: the empty text). False, with Text empty, when the server answers no value.
    bool QueryUDFValue(const TUDFField& rule, const platform::TStrings* values,
                       platform::String& text) const;

    // Field changed: every rule of Rules that lists it is recomputed in rule order and its
    // value (empty without an answer) written into the target field of DataSet.
    void FieldChanged(const TUDFFields& rules, const platform::TField* field,
                      platform::TDataSet& dataSet, const platform::TStrings* values = nullptr);
    // Every rule of Rules whose target DataSet has, its value (empty without an answer)
    // written; for the defaults of a new record.
    void AssignDefaults(const TUDFFields& rules, platform::TDataSet& dataSet,
                        const platform::TStrings* values);
    // Every rule of Rules whose target DataSet has and for which the server answers a value;
    // a rule without an answer leaves its field as it is. For filling a data set's record.
    void AssignUDFValues(platform::TDataSet& dataSet, const TUDFFields& rules);

private:
    class TPass;
    enum class TWrite { Always, OnlyAnswered };
    void Compute(const TUDFField& rule, platform::TDataSet& dataSet,
                 const platform::TStrings* values, TWrite write);

    TBrokers& brokers_;
    const platform::String errorText_;
    // The rules whose computation is running, outermost first.
    std::vector<const TUDFField*> computing_;
    // Passes running, nested ones included; whether the message of the change was shown.
    int passDepth_ = 0;
    bool failureShown_ = false;
};

} // namespace kovi
