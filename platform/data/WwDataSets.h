// The grid pack's client data set and data source: the platform's classes with the pack's
// per-field control list.
#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

namespace platform {

// One entry of a control list: "Field;Kind;ComponentName", for example
// "TF005;CheckBox;True;False" or "TF003;CustomEdit;cbUnit" (the rest after the kind).
struct TwwControlType {
    String FieldName;
    String Kind;
    String Parameters;
};

// Parses one control-list line; false when it has no field or kind.
bool ParseControlType(const String& line, TwwControlType& entry);

// The control list shared by the pack's data set and data source.
class TwwControlTypeList {
public:
    std::vector<String>& ControlType() { return Lines_; }
    const std::vector<String>& ControlType() const { return Lines_; }
    // The entry for a field (names ignore case); false when there is none.
    bool FindControlType(const String& fieldName, TwwControlType& entry) const;

private:
    std::vector<String> Lines_;
};

class TwwClientDataSet : public TClientDataSet, public TwwControlTypeList {};

class TwwDataSource : public TDataSource, public TwwControlTypeList {};

} // namespace platform
