#include "datalayer/DoubleCD.h"
#include "forms/DoubleCF.h"

namespace kovi {} // namespace kovi
