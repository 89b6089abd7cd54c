// The module's one export.
#pragma once

#include "forms/DLLBaseCtrller.h"

// A new controller of the class in DLLControllerClass; the caller owns it. Raises when the
// module set no controller class.
extern "C" __attribute__((visibility("default"))) kovi::TDLLBaseController* GetController();
