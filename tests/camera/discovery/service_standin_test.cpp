// The start-up check of the DNS-SD service must pass in the project's Wine prefix, where scripts/wine-run has
// registered the stand-in service, and fail for a service that does not exist.
#include "app/foundation/my_helper.h"

#include <gtest/gtest.h>

TEST(BonjourServiceStandIn, RunsInTheProjectPrefix) {
    EXPECT_EQ(MyHelper::CheckServiceStatus(L"Bonjour Service"), 0);
    EXPECT_EQ(MyHelper::CheckServiceStatus(L"Halvex Absent Service"), -11);
}
