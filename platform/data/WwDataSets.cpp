/*
 * Reads the control lists line by line on each lookup, so changes to the list count at once.
 */
#include "platform/data/WwDataSets.h"

namespace platform {

KOVI_REGISTER_CLASS(TwwClientDataSet);
KOVI_REGISTER_CLASS(TwwDataSource);

// Only the first two semicolons split: "TF005;CheckBox;True;False" leaves "True;False" as
// Parameters.
bool ParseControlType(const String& line, TwwControlType& entry) {
    const auto first = line.find(';');
    if (first == String::npos || first == 0) {
        return false;
    }
    const auto second = line.find(';', first + 1);
    entry.FieldName = line.substr(0, first);
    entry.Kind = line.substr(first + 1, second == String::npos ? String::npos : second - first - 1);
    entry.Parameters = second == String::npos ? String() : line.substr(second + 1);
    return !entry.Kind.empty();
}

// The first matching line wins. Lines that do not parse are skipped, and entry stays untouched
// when nothing matches.
bool TwwControlTypeList::FindControlType(const String& fieldName, TwwControlType& entry) const {
    for (int i = 0; i < lines_.Count(); ++i) {
        TwwControlType candidate;
        if (ParseControlType(lines_[i], candidate) &&
            SameFieldName(candidate.FieldName, fieldName)) {
            entry = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace platform
