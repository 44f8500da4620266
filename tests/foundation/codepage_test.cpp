// Tests whose bytes depend on the ANSI code page, which Wine takes from the
// locale it runs under. The program runs the tests of one code page, named on
// its command line, and fails instead of skipping when it runs under another:
// a run that tested nothing must not look like a pass.
#include "app/foundation/logger.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_readers.h"
#include "app/foundation/settings_writers.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The "[12:34:56.789] " stamp takes 15 bytes, so 1008 of the 2000 letters fit within 1023 bytes,
// and CR LF then brings the line to 1025.
TEST(CodePage1252, LongLogLinesAreCutAt1023BytesAndTextIsAnsi) {
    CString folder = FreshFolder(L"cp1252_log");
    SYSTEMTIME now{2024, 5, 3, 10, 12, 34, 56, 789};
    Logger logger(
        folder, [now] { return now; }, [] { return 7; });
    logger.Write(L"caf\u00e9");
    logger.Write(CString(std::wstring(2000, L'a')));
    // Run on the test's own thread, so it has returned before the file is read.
    logger.WriterThreadProc(nullptr);
    std::string bytes = ReadBytes(logger.GetFilePath());
    std::string first = "[12:34:56.789] caf\xE9\r\n";
    ASSERT_EQ(bytes.substr(0, first.size()), first);
    std::string second = bytes.substr(first.size());
    ASSERT_EQ(second.size(), 1025u);
    EXPECT_EQ(second.substr(1023), "\r\n");
    EXPECT_EQ(second.substr(0, 15), "[12:34:56.789] ");
}

// Writes a name and reads it back through the file text: é must be the single byte E9 there, and
// parsing must turn that byte into the same wide character.
TEST(CodePage1252, NonAsciiSettingsTextIsStoredAsAnsiBytes) {
    ROISlot roi;
    roi.record.config.enabled = 1;
    roi.record.name = L"caf\u00e9";
    Json::Value camera;
    settings_writers::WriteROI(camera, 1, roi);
    std::string bytes = settings_json::ToFileText(camera);
    EXPECT_NE(bytes.find("\"NAME\" : \"caf\xE9\""), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("\\u"), std::string::npos);

    Json::Value parsed;
    std::string errors;
    ASSERT_TRUE(settings_json::ParseText(bytes, parsed, errors)) << errors;
    ROISlot back;
    settings_readers::ReadROI(parsed, 1, back);
    EXPECT_EQ(back.record.name, CString(L"caf\u00e9"));
}

TEST(CodePage949, DoubleByteLogLineIsCutOnACharacterBoundary) {
    // 15 stamp bytes + 1 + 2 x 600: byte 1023 would split a character.
    CString text = L"a" + CString(std::wstring(600, L'\uD55C'));
    // After 16 single bytes, 503 two-byte characters reach 1022. A 504th would need 1024, so the
    // line ends one byte short of the limit.
    std::string line = Logger::ToAnsiLine(FormatString(L"[12:34:56.789] %s", text.GetString()));
    EXPECT_EQ(line.size(), 1022u);
    // D1 is the second byte of U+D55C in code page 949, so the last character is whole. The cast
    // keeps a signed char from comparing as negative.
    EXPECT_EQ(static_cast<unsigned char>(line.back()), 0xD1);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    unsigned codePage = 0;
    // The prefix is 11 characters long. A value that is not a number gives 0 and ends in the usage
    // message.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--codepage=", 11) == 0) codePage = static_cast<unsigned>(std::atoi(argv[i] + 11));
    if (codePage == 0) {
        std::fprintf(stderr, "usage: %s --codepage=1252|949\n", argv[0]);
        return 2;
    }
    if (GetACP() != codePage) {
        std::fprintf(stderr,
                     "FAILED: the ANSI code page is %u, not %u. Run under the matching locale "
                     "(1252: LANG=en_US.UTF-8, 949: LANG=ko_KR.UTF-8); scripts/setup generates both.\n",
                     GetACP(), codePage);
        return 1;
    }
    std::string filter = "CodePage" + std::to_string(codePage) + ".*";
    // Set after InitGoogleTest, so it replaces a filter given on the command line.
    GTEST_FLAG_SET(filter, filter.c_str());
    int result = RUN_ALL_TESTS();
    // RUN_ALL_TESTS also returns 0 when the filter matches nothing, so the count decides whether
    // the run proved anything.
    int ran = testing::UnitTest::GetInstance()->test_to_run_count();
    std::printf("code page %u: %d tests ran\n", codePage, ran);
    if (ran == 0) {
        std::fprintf(stderr, "FAILED: no test of code page %u exists\n", codePage);
        return 1;
    }
    return result;
}
