// The layout of each data set's fields (order, display width, number format) kept per user in
// grid layout files: ini files named program identifier + "C" + ".ugs", one section per data set
// named after its component, one line "position;width[;format]" per field.
//
// The files lie in the folder GridViewDataPath of section "Client Components" of the client
// configuration (default: the client folder's "c_Data"); each user writes into a sub-folder of
// the user's identifier and reads from it once the user's file exists, else the shared file of
// the folder itself.
#pragma once

#include "foundation/Prelude.h"
#include "platform/data/DataSet.h"

#include <vector>

namespace kovi {

// The layout folder of the client configuration, with a trailing delimiter; an existing folder
// spelt in another case is found.
String GridLayoutFolder();
// The user's file when it exists, else the shared one. Raises for a user identifier that could
// leave the folder (a path delimiter or "..").
String GridLayoutFileToRead(const String& userID, const String& fileBase);
// The file SaveGridLayout writes.
String GridLayoutFileToWrite(const String& userID, const String& fileBase);

// Nothing for a data set without a name.
void LoadGridLayout(const String& userID, const String& fileBase, platform::TDataSet* dataSet);
// LoadGridLayout for the data sets of one program: the file is found and read once.
void LoadGridLayouts(const String& userID, const String& fileBase,
                     const std::vector<platform::TDataSet*>& dataSets);
// Creates the user's folder with every missing parent.
void SaveGridLayout(const String& userID, const String& fileBase, platform::TDataSet* dataSet);

// Applies the lines of the data set's section in file order. A line that cannot be applied (a
// value that is no number, an impossible position) leaves its field as it was; the others are
// applied.
void LoadFieldLayout(const String& fileName, platform::TDataSet* dataSet);
// Writes the data set's section anew, one line per field in field order.
void SaveFieldLayout(const String& fileName, const platform::TDataSet* dataSet);

} // namespace kovi
