// Event types of the data layer.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Exceptions.h"

namespace platform {

class TDataSet;
class TField;

// A handler slot: empty, or a handler that can be compared, saved, cleared and put back.
template <class Signature> using TDataEvent = TEvent<Signature, "TDataEvent">;

enum class TDataAction { daFail, daAbort, daRetry };

using TDataSetNotifyEvent = TDataEvent<void(TDataSet* DataSet)>;
using TDataSetErrorEvent =
    TDataEvent<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TDataEvent<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = TDataEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TDataEvent<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = TDataEvent<void(TField* Sender, const String& Text)>;

// Raises an EDatabaseError, prefixed with the data set's name when it has one.
[[noreturn]] void DatabaseError(const String& message, const TDataSet* dataSet = nullptr);

} // namespace platform
