#include "app/dialogs/dataexchange.h"
#include <gtest/gtest.h>
TEST(DataExchange, Placeholder) { EXPECT_TRUE(ParseFloat("1.").has_value()); }
