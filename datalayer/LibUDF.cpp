/*
 * Turns rule rows from the application server into rule lists and keeps the fields those rules
 * fill up to date. LoadUDFRules builds the SQL text, sends it through the brokers and hands the
 * answer to ReadUDFRules; HookUDFTriggers can then point the related fields' change events at one
 * handler. In TUDFCalculator, FieldChanged, AssignDefaults and AssignUDFValues each open a pass
 * and send rules through Compute, which asks QueryUDFValue for a text and writes it. Since a write
 * can fire a handler that re-enters FieldChanged, nested calls share a pass depth and a stack of
 * running rules.
 */
#include "datalayer/LibUDF.h"

#include "datalayer/Brokers.h"
#include "datalayer/HostArrays.h"
#include "foundation/LibVCLs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

#include <algorithm>
#include <map>

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TField;
using platform::TStrings;
using platform::Variant;

KOVI_REGISTER_CLASS(TUDFRelatedField);
KOVI_REGISTER_CLASS(TUDFRelatedFields);
KOVI_REGISTER_CLASS(TUDFField);
KOVI_REGISTER_CLASS(TUDFFields);

// Compares field objects, not names. Unresolved items hold a null Field, so without the guard a
// null argument would match the first of them.
TUDFRelatedField* TUDFRelatedFields::FindByField(const TField* field) const {
    if (!field)
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->Field == field)
            return GetItem(i);
    }
    return nullptr;
}

// ---- Reading the rules ----------------------------------------------------------------------

String UDFRulesQuery(const String& programID, const String& setCode, const String& kind) {
    // The comparison is case-sensitive: "y" selects every rule, just as "ALL" does. The neutral
    // 1=1 keeps the AND that follows it valid.
    const String filter = kind == UDFRulesWithRelated      ? " TL012 <> '' "
                          : kind == UDFRulesWithoutRelated ? " TL012 = '' "
                                                           : " 1=1 ";
    // The column order matters: ReadUDFRules takes target, definition and related names from
    // positions 0, 1 and 2.
    return " SELECT " + String(UDFRuleColumns) +
           " FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON TK001 = TL001 AND TL010 = 'Y'  WHERE " +
           filter + " AND TK003 = 'Y' AND TL005 = " + platform::QuotedStr(setCode) +
           " AND TL003 = " + platform::QuotedStr(programID) + " ORDER BY TL011 ";
}

std::unique_ptr<TUDFFields> ReadUDFRules(const Variant& rows, const TUDFFieldResolver& resolve) {
    auto rules = std::make_unique<TUDFFields>();
    // No answer means no rules, which callers get as an empty list, never as null; any other value
    // that is not a list is an error.
    if (rows.IsEmpty() || rows.IsNull())
        return rules;
    if (!IsElementArray(rows) || platform::VarArrayDimCount(rows) != 1)
        throw platform::EConvertError("The user-defined field rules are not a list of rows");
    const int low = platform::VarArrayLowBound(rows, 1);
    for (int i = 0; i < ItemCount(rows); ++i) {
        const Variant& row = rows[low + i];
        // Checked before the rule is added. Extra columns are accepted, and a throw discards the
        // rules read so far. The number in the message counts from 1.
        if (!IsElementArray(row) || platform::VarArrayDimCount(row) != 1 || ItemCount(row) < 3)
            throw platform::EConvertError("User-defined field rule " + std::to_string(i + 1) +
                                          " does not hold a target, a definition and its "
                                          "related fields");
        TUDFField* rule = rules->Add();
        rule->FieldName = ItemText(row, 0);
        rule->DefineID = ItemText(row, 1);
        const String relatedNames = ItemText(row, 2);
        // The rule stays in the list without related fields: FieldChanged can never select it,
        // while AssignDefaults and AssignUDFValues still compute it.
        if (relatedNames.empty())
            continue;
        // "A;B" gives two items in that order, which is also the order in which QueryUDFValue
        // sends their values.
        for (const String& name : platform::SplitText(relatedNames, ';')) {
            TUDFRelatedField* related = rule->RelatedFields().Add();
            related->FieldName = name;
            related->Field = resolve ? resolve(name) : nullptr;
        }
    }
    return rules;
}

std::unique_ptr<TUDFFields> LoadUDFRules(TBrokers& brokers, const String& programID,
                                         const String& setCode, const String& kind,
                                         const TUDFFieldResolver& resolve) {
    Variant rows;
    brokers.CallCounter("SimpleSql",
                        platform::VarArrayOf({UDFRulesQuery(programID, setCode, kind),
                                              UDFRuleColumns, brokers.DataBase, "N"}),
                        rows);
    return ReadUDFRules(rows, resolve);
}

void HookUDFTriggers(TUDFFields& rules, const platform::TFieldNotifyEvent& handler) {
    // A field several rules depend on keeps, in each of them, the handler it had before the
    // first one took it over, never the rules' own handler.
    std::map<const TField*, platform::TFieldNotifyEvent> previous;
    for (int i = 0; i < rules.Count(); ++i) {
        const TUDFRelatedFields& related = rules.GetItem(i)->RelatedFields();
        for (int j = 0; j < related.Count(); ++j) {
            TUDFRelatedField* item = related.GetItem(j);
            if (!item->Field)
                continue;
            // try_emplace stores a handler only at the first sight of a field. If rules 1 and 2
            // both list field F with handler H, rule 2 finds F already taken over but still
            // receives H from the map. The map lives for one call, so hooking the same rules a
            // second time would record the handler of the first call as the old one.
            item->OldChange =
                previous.try_emplace(item->Field, item->Field->OnChange).first->second;
            item->Field->OnChange = handler;
        }
    }
}

// ---- Computing the values -------------------------------------------------------------------

// One change, with every recomputation its writes set off: the outermost pass clears the
// message flag when it ends, so that the next change may show its own message.
class TUDFCalculator::TPass {
public:
    explicit TPass(TUDFCalculator& calculator) : calculator_(calculator) {
        ++calculator_.passDepth_;
    }
    // Runs on exceptions too, so an abort that leaves Compute still lowers the depth and the flag
    // cannot stay set for the next change.
    ~TPass() {
        if (--calculator_.passDepth_ == 0)
            calculator_.failureShown_ = false;
    }
    // A copy would lower the depth a second time without having raised it.
    TPass(const TPass&) = delete;
    TPass& operator=(const TPass&) = delete;

private:
    TUDFCalculator& calculator_;
};

TUDFCalculator::TUDFCalculator(TBrokers& brokers, String errorText)
    : brokers_(brokers), errorText_(std::move(errorText)) {
}

bool TUDFCalculator::QueryUDFValue(const TUDFField& rule, const TStrings* values,
                                   String& text) const {
    text.clear();
    const TUDFRelatedFields& related = rule.RelatedFields();
    std::vector<Variant> params;
    params.reserve(static_cast<std::size_t>(related.Count()));
    // Parameters are positional: each related field adds exactly one, an empty text if nothing
    // supplies a value, so the later ones keep their places.
    for (int i = 0; i < related.Count(); ++i) {
        const TUDFRelatedField* item = related.GetItem(i);
        if (item->Field)
            params.emplace_back(item->Field->AsString());
        else
            params.emplace_back(values ? values->Values(item->FieldName) : String());
    }
    Variant answer;
    brokers_.CallCounter("QueryUDFData",
                         platform::VarArrayOf({rule.DefineID, String(), brokers_.DataBase, "N",
                                               platform::VarArrayOf(std::move(params))}),
                         answer);
    // The answer is read as a list of rows, of which only the first element of the first row
    // counts: a single row holding "12" gives "12". A null element still counts as an answer with
    // empty text, so Compute writes it even under OnlyAnswered.
    if (!HasElements(answer) || platform::VarArrayDimCount(answer) != 1)
        return false;
    const Variant& first = answer[platform::VarArrayLowBound(answer, 1)];
    if (!HasElements(first))
        return false;
    text = ItemText(first, 0);
    return true;
}

void TUDFCalculator::FieldChanged(const TUDFFields& rules, const TField* field, TDataSet& dataSet,
                                  const TStrings* values) {
    if (!field)
        return;
    const TPass pass(*this);
    for (int i = 0; i < rules.Count(); ++i) {
        const TUDFField& rule = *rules.GetItem(i);
        // A rule that lists the changed field twice is still computed once.
        if (rule.RelatedFields().FindByField(field))
            Compute(rule, dataSet, values, TWrite::Always);
    }
}

void TUDFCalculator::AssignDefaults(const TUDFFields& rules, TDataSet& dataSet,
                                    const TStrings* values) {
    const TPass pass(*this);
    for (int i = 0; i < rules.Count(); ++i)
        Compute(*rules.GetItem(i), dataSet, values, TWrite::Always);
}

void TUDFCalculator::AssignUDFValues(TDataSet& dataSet, const TUDFFields& rules) {
    const TPass pass(*this);
    // No name=value list is available here, so a related field without a data-set field is sent as
    // empty text.
    for (int i = 0; i < rules.Count(); ++i)
        Compute(*rules.GetItem(i), dataSet, nullptr, TWrite::OnlyAnswered);
}

void TUDFCalculator::Compute(const TUDFField& rule, TDataSet& dataSet, const TStrings* values,
                             TWrite write) {
    // A write below that changes a field this very rule (or one that led to it) depends on
    // comes back here: that rule's value is being computed already, so the loop ends.
    if (std::find(computing_.begin(), computing_.end(), &rule) != computing_.end())
        return;
    // Looked up before the server is asked, so a rule whose target is not in the data set costs no
    // call.
    TField* target = dataSet.FindField(rule.FieldName);
    if (!target)
        return;
    computing_.push_back(&rule);
    // Takes the rule off the stack on every way out, including a rethrown abort; a rule left
    // behind would be skipped in all later changes.
    struct TPop {
        std::vector<const TUDFField*>& Stack;
        ~TPop() { Stack.pop_back(); }
    } pop{computing_};

    String text;
    // The query has to stand first in the condition because it fills the text. Under Always a
    // missing answer goes on with the empty text and so clears the field.
    if (!QueryUDFValue(rule, values, text) && write == TWrite::OnlyAnswered)
        return;
    try {
        // An abort passes through to the caller, and its handler must come before the general one,
        // which would otherwise swallow it. Other platform exceptions end only this rule, and the
        // caller's loop goes on to the next.
        SetFieldText(target, text);
    } catch (const platform::EAbort&) {
        throw;
    } catch (const platform::Exception&) {
        if (failureShown_)
            return;
        // Set before the message goes out, so that a failure reaching this point while it is being
        // shown stays silent.
        failureShown_ = true;
        brokers_.ShowMsg("E", "000032", {platform::Format(errorText_, {target->DisplayLabel()})});
    }
}

} // namespace kovi
