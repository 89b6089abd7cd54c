#include "foundation/TarvixIni.h"
#include <gtest/gtest.h>
