/*
 * Throws exceptions and catches them by reference to the base class, to show that the concrete
 * class name and the message are still there.
 */
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Exceptions, ClassNamesAndMessagesSurviveCatchingByBase) {
    try {
        throw EConvertError("'x' is not a valid integer value");
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        EXPECT_EQ(e.Message, "'x' is not a valid integer value");
        EXPECT_STREQ(e.what(), e.Message.c_str());
    }
    EXPECT_THROW(Abort(), EAbort);
    try {
        Abort();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EAbort");
    }
}
