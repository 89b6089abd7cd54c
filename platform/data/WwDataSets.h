// The grid pack's client data set and data source: the platform's classes with the pack's
// per-field control list.
#pragma once

#include "platform/core/Strings.h"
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
    TStrings& ControlType() { return lines_; }
    const TStrings& ControlType() const { return lines_; }
    void SetControlType(const TStrings& lines) { lines_.Assign(&lines); }
    // The entry for a field (names ignore case); false when there is none.
    bool FindControlType(const String& fieldName, TwwControlType& entry) const;

private:
    TStringList lines_;
};

class TwwClientDataSet : public TClientDataSet, public TwwControlTypeList {
    KOVI_CLASS(TwwClientDataSet, TClientDataSet)

public:
    explicit TwwClientDataSet(TComponent* owner = nullptr) : TClientDataSet(owner) {}
};

class TwwDataSource : public TDataSource, public TwwControlTypeList {
    KOVI_CLASS(TwwDataSource, TDataSource)

public:
    explicit TwwDataSource(TComponent* owner = nullptr) : TDataSource(owner) {}
};

} // namespace platform
