// The recording time text of the playback bar, in the three date orders, and times the runtime refuses.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "app/camera/playback/ir_file_loader.h"
#include "app/camera/playback/frame_time.h"

namespace {

TEST(FrameTime, FormatsLocalTimeByTheTimestampSetting) {
    // Local time is UTC here, so that the texts do not depend on the machine's zone.
    ASSERT_EQ(_putenv("TZ=UTC0"), 0);
    _tzset();
    struct Case {
        int64_t seconds;
        int format;
        const wchar_t* expect;
    };
    const Case cases[] = {
        {1700000000, 0, L"2023/11/14 22:13:20"},
        {1700000000, 1, L"14/11/2023 22:13:20"},
        {1700000000, 2, L"11/14/2023 22:13:20"},
        {0, 0, L"1970/01/01 00:00:00"},
        {1700000000, 3, L""},
        {1700000000, -1, L""},
        {-1, 0, L""},  // from a damaged file: no local time exists for these
        {INT64_MAX, 0, L""},
        {int64_t(1) << 40, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " format " << c.format);
        EXPECT_STREQ(FormatRecordingTime(c.seconds, c.format), c.expect);
    }
    EXPECT_STREQ(FormatFrameTime(IRFileLoader(), 0), L"1970/01/01 00:00:00");
}

}  // namespace
