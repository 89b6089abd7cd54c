// The standard dialog service: Qt's message box and input dialog.
#pragma once

#include "platform/ui/Dialogs.h"

namespace platform {

TDialogService& StandardDialogService();

} // namespace platform
