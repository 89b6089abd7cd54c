// Routines on the body rows of a master-detail document, read through a clone cursor of the
// body so that the body keeps its position: the next line number and the duplicate-key test.
#pragma once

#include "foundation/Prelude.h"
#include "platform/data/ClientDataSet.h"

namespace kovi {

// Number := the highest value of FieldName among the rows of DataSet plus one (a text that
// reads as no integer counts as 0), zero-padded to the field's size for a text field; empty
// when DataSet has no such field. Walks DataSet from its first row. False, with Number empty,
// when the next number does not fit the field: cut to the field's size it would be a number
// that may exist already.
bool NextSequenceNumber(platform::TDataSet* dataSet, const String& fieldName, String& number);

// Whether a row of Clone other than the current row of Field's data set holds the same key as
// that row: the texts of the fields named by Keys ("A+B"; empty: Field alone), each followed by
// a tab. Rows are told apart by bookmark, so a clone ordered differently and a row being
// inserted (which has no bookmark yet) cannot confuse the test. Clone must share the rows of
// Field's data set (be its clone cursor or its source).
bool HasDuplicateKey(platform::TDataSet* clone, platform::TField* field, const String& keys);

// Clone becomes a clone cursor of Source, with Source's order and filter and a position of its
// own; false when that fails.
bool CloneBody(platform::TClientDataSet* source, platform::TClientDataSet* clone);

} // namespace kovi
