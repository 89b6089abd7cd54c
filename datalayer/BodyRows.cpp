/*
 * Computes the next line number for a set of rows and finds rows that repeat a key, both by
 * walking a data set from its first row to its last. The walks move the position of the data set
 * they are given, so CloneBody supplies a cursor that can be spent on them. No state is kept
 * between calls.
 */
#include "datalayer/BodyRows.h"

#include "foundation/LibStrs.h"
#include "platform/core/StringUtils.h"

#include <limits>
#include <vector>

namespace kovi {

using platform::TFieldType;

namespace {

// The text of N as Field stores it: zero-padded to its size for a text field; empty when N does
// not fit the field.
String SequenceText(const TField& field, Int64 n) {
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar: {
        String text = ZeroPadInt(field.Size(), n);
        // A size of 0 or less sets no limit. With size 4, 9999 + 1 gives "10000", five characters,
        // so the answer is empty.
        return field.Size() > 0 && text.size() > static_cast<std::size_t>(field.Size()) ? String()
                                                                                        : text;
    }
    case TFieldType::ftSmallint:
        // Only the upper bound needs a test, since the caller passes at least 1.
        return n <= std::numeric_limits<std::int16_t>::max() ? std::to_string(n) : String();
    case TFieldType::ftWord:
        return n <= std::numeric_limits<std::uint16_t>::max() ? std::to_string(n) : String();
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return n <= std::numeric_limits<std::int32_t>::max() ? std::to_string(n) : String();
    default:
        return std::to_string(n);
    }
}

// The key text of the current row of DataSet: each field's text followed by a tab.
String KeyText(const TDataSet& dataSet, const std::vector<String>& names) {
    String text;
    // The tab keeps field borders apart: "1" and "23" give another key than "12" and "3".
    for (const String& name : names)
        text += dataSet.FieldByName(name)->AsString() + '\t';
    return text;
}

} // namespace

bool NextSequenceNumber(TDataSet* dataSet, const String& fieldName, String& number) {
    number.clear();
    const TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    if (!field)
        return true;
    // Starting at 0 means negative numbers never count and a data set without rows yields 1.
    Int64 highest = 0;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        Int64 value = 0;
        if (platform::TryStrToInt64(field->AsString(), value) && value > highest)
            highest = value;
    }
    // Adding one to the largest Int64 would overflow, which is undefined for a signed type.
    if (highest == std::numeric_limits<Int64>::max())
        return false;
    number = SequenceText(*field, highest + 1);
    return !number.empty();
}

bool HasDuplicateKey(TDataSet* clone, TField* field, const String& keys) {
    if (!clone || !field || !field->DataSet())
        return false;
    const TDataSet& rows = *field->DataSet();
    std::vector<String> names;
    for (const String& name : platform::SplitAndTrim(keys, '+')) {
        if (!name.empty())
            names.push_back(name);
    }
    if (names.empty())
        names.push_back(field->FieldName());
    const String key = KeyText(rows, names);
    const platform::TBookmark self = rows.GetBookmark();
    for (clone->First(); !clone->Eof(); clone->Next()) {
        // The current row matches its own key when the walk reaches it; the bookmark test lets it
        // pass.
        if (KeyText(*clone, names) == key && clone->GetBookmark() != self)
            return true;
    }
    return false;
}

bool CloneBody(platform::TClientDataSet* source, platform::TClientDataSet* clone) {
    if (!source || !clone)
        return false;
    try {
        clone->CloneCursor(source, false, false);
        return true;
    } catch (const platform::Exception&) {
        return false;
    }
}

} // namespace kovi
