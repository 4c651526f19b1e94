/*
 * Table-driven checks of CompareVersion and IsDigits. Dotted parts compare by numeric value of any
 * length, missing parts count as zero, and leading zeros and empty parts between dots are ignored,
 * giving 1, 0 or -1. A malformed first argument gives -21 and is checked first, so "x" against "y"
 * gives -21; -22 means only the second argument is malformed. IsDigits accepts the empty string
 * and ASCII 0-9 only.
 */
#include "app/registry/versioncompare.h"

#include <gtest/gtest.h>

TEST(CompareVersion, OrdersNumericallyPartByPartAndReportsMalformedSide)
{
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.10", "1.9", 1},
        {"2", "1.9.9", 1},
        {"1.2", "1.2.0", 0},
        {"007", "7", 0},
        {"1.2", "1.3", -1},
        {"2.0.051209", "2.0.051208", 1},
        {"..1..2.", "1.2", 0},
        {"0", "0.0.0", 0},
        // Parts beyond a 32-bit integer still compare by value.
        {"99999999999999999999", "99999999999999999998", 1},
        {"1.000000000000000000002", "1.2", 0},
        {"1.2.3.4", "1", -21},
        {"", "1", -21},
        {"...", "1", -21},
        {"-1", "1", -21},
        {"+1", "1", -21},
        {"1.a", "1", -21},
        {"1 .2", "1", -21},
        {"1", "", -22},
        {"1", "1.2 ", -22},
        {"1", "1.2.3.4", -22},
        {"x", "y", -21},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.result) << '"' << c.a << "\" vs \"" << c.b << '"';
}

TEST(CompareVersion, IsDigitsAcceptsOnlyDecimalDigits)
{
    EXPECT_TRUE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0123456789"));
    for (const char* s : {" 1", "1 ", "-1", "1a", "١"}) EXPECT_FALSE(IsDigits(s)) << s;
}
