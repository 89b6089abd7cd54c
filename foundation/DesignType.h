// Which side's configuration a component reads: the client snapshot or the server snapshot.
#pragma once

#include "platform/core/ClassBuilder.h"

namespace kovi {

KOVI_ENUM(TDesignType, dtClient, dtServer)

} // namespace kovi
