/*
 * Finds the ini file that holds a user's grid layout and moves field order, width and number
 * format between it and data sets. Loading looks for the user's own file and falls back to the
 * shared one, while saving goes straight to the user's folder, so a first save leaves the shared
 * layout alone. Both directions meet in one line format, written by SaveFieldLayout and read by
 * ApplyFieldLayout, and must be changed together. The data set's component name is the section
 * name, so renaming the component loses its saved layout.
 */
#include "datalayer/GridLayouts.h"

#include "foundation/LibStrs.h"
#include "foundation/TarvixIni.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"
#include "platform/data/Fields.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Paths.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace kovi {

using platform::TDataSet;
using platform::TField;

namespace {

// Used for both saving and loading, so that the format part is written and applied for the same
// field classes, including those derived from these two.
bool IsNumberField(const TField& field) {
    return dynamic_cast<const platform::TIntegerField*>(&field) ||
           dynamic_cast<const platform::TFloatField*>(&field);
}

// The user's sub-folder name, refused when it could lead out of the layout folder.
const String& CheckedUserFolder(const String& userID) {
    if (userID.find_first_of("/\\") != String::npos || userID.find("..") != String::npos)
        throw platform::EInOutError("The user identifier \"" + userID +
                                    "\" cannot name a folder of grid layouts");
    return userID;
}

String UserFolder(const String& layoutFolder, const String& userID) {
    // An empty identifier stands for the shared folder itself. The names are simply joined, so
    // layoutFolder must end with a delimiter, as GridLayoutFolder provides.
    return userID.empty()
               ? layoutFolder
               : platform::ResolveStoredPath(layoutFolder + CheckedUserFolder(userID) + "/");
}

bool ReadInteger(const String& text, int& value) {
    const String trimmed = platform::Trim(text);
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer is compared to
    // refuse "12x". Value may be changed even then; use it only after true. A minus sign is
    // accepted, hence the caller's test for negative positions.
    return result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() &&
           !trimmed.empty();
}

// Applies the lines of the data set's section (LoadFieldLayout).
void ApplyFieldLayout(const platform::TCustomIniFile& ini, TDataSet* dataSet) {
    for (const String& line : ini.ReadSectionValues(dataSet->Name())) {
        String value = line;
        const String name = SplitFirst(value, "=");
        // A saved field that the data set does not have is passed over.
        TField* field = dataSet->FindField(name);
        if (!field || value.empty())
            continue;
        String rest = value;
        int position = 0;
        int width = 0;
        // Both numbers are read before anything is applied, so a bad line changes nothing.
        if (!ReadInteger(SplitFirst(rest, ";"), position) ||
            !ReadInteger(SplitFirst(rest, ";"), width) || position < 0 ||
            position >= dataSet->FieldCount())
            continue;
        field->SetDisplayWidth(width);
        // Rest is everything after the second ";", so a format with its own semicolons stays
        // whole. A blank format leaves the field's present one in place.
        if (IsNumberField(*field) && !platform::Trim(rest).empty())
            field->SetDisplayFormat(rest);
        // Moving a field shifts others. The saved lines run in ascending position, so each move
        // fills the next place from the left and leaves the earlier ones settled.
        field->SetIndex(position);
    }
}

} // namespace

String GridLayoutFolder() {
    const TTarvixIniC ini;
    const String configured = ini.GridViewDataPath;
    const String folder = configured.empty() ? ini.ClientPath + "c_Data" : configured;
    return platform::IncludeTrailingPathDelimiter(platform::ResolveStoredPath(folder));
}

String GridLayoutFileToRead(const String& userID, const String& fileBase) {
    // One reading of the configuration serves both places.
    const String layoutFolder = GridLayoutFolder();
    // With an empty identifier this is already the shared file, and both returns name the same
    // path.
    const String own =
        platform::ResolveStoredPath(UserFolder(layoutFolder, userID) + fileBase + ".ugs");
    if (platform::FileExists(own))
        return own;
    return platform::ResolveStoredPath(layoutFolder + fileBase + ".ugs");
}

String GridLayoutFileToWrite(const String& userID, const String& fileBase) {
    return platform::ResolveStoredPath(UserFolder(GridLayoutFolder(), userID) + fileBase + ".ugs");
}

void LoadGridLayout(const String& userID, const String& fileBase, TDataSet* dataSet) {
    LoadGridLayouts(userID, fileBase, {dataSet});
}

void LoadGridLayouts(const String& userID, const String& fileBase,
                     const std::vector<TDataSet*>& dataSets) {
    std::vector<TDataSet*> named;
    // Null and unnamed data sets are dropped before the configuration or any file is read.
    std::copy_if(dataSets.begin(), dataSets.end(), std::back_inserter(named),
                 [](const TDataSet* dataSet) { return dataSet && !dataSet->Name().empty(); });
    if (named.empty())
        return;
    const String fileName = GridLayoutFileToRead(userID, fileBase);
    if (!platform::FileExists(fileName))
        return;
    const platform::TMemIniFile ini(fileName);
    for (TDataSet* dataSet : named)
        ApplyFieldLayout(ini, dataSet);
}

void SaveGridLayout(const String& userID, const String& fileBase, TDataSet* dataSet) {
    if (!dataSet || dataSet->Name().empty())
        return;
    const String fileName = GridLayoutFileToWrite(userID, fileBase);
    // The user's folder may not exist before the first save, and the ini file needs it when it is
    // written.
    platform::ForceDirectories(platform::ExtractFileDir(fileName));
    SaveFieldLayout(fileName, dataSet);
}

void LoadFieldLayout(const String& fileName, TDataSet* dataSet) {
    if (!dataSet || !platform::FileExists(fileName))
        return;
    ApplyFieldLayout(platform::TMemIniFile(fileName), dataSet);
}

void SaveFieldLayout(const String& fileName, const TDataSet* dataSet) {
    if (!dataSet)
        return;
    // The existing file is loaded first, so the sections of other data sets survive the rewrite.
    platform::TMemIniFile ini(fileName);
    // Erasing drops fields that are gone and makes the new lines follow the present field order; a
    // key that was kept would hold its old place, and loading depends on that order.
    ini.EraseSection(dataSet->Name());
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Fields()[i];
        String value = std::to_string(field->Index()) + ";" + std::to_string(field->DisplayWidth());
        if (IsNumberField(*field))
            value += ";" + field->DisplayFormat();
        ini.WriteString(dataSet->Name(), field->FieldName(), value);
    }
    // The changes are only in memory until this call writes them to disk.
    ini.UpdateFile();
}

} // namespace kovi
