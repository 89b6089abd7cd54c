// The module's start: the controller opens the report-format form.
#include "forms/DLLMTCtrller.h"
#include "program/Kovi27CF.h"

namespace {

[[maybe_unused]] const bool formClassSet =
    (kovi::frmRadicalClass = kovi::TfrmKovi27::StaticClass(), true);

} // namespace
