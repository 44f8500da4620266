// Line formats, length limits and the formatting exports, observed in the log file.
#include "logtrace/logtrace.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace lttest;

namespace {

// A file-mode object whose file starts empty for each test.
class LineOutput : public ::testing::Test {
protected:
    // The old file is deleted before the object is created, while this fixture does not yet have
    // it in use. Format 7 adds neither time nor name, so tests see bare text unless they change
    // the format.
    void SetUp() override {
        ::DeleteFileW(path_.c_str());
        h_ = LGAPI_CreateObject(L"lines", LG_MODE_FILE, 7, L"lt_lines");
        ASSERT_NE(h_, 0u);
    }
    // Googletest runs this even when the assertion in SetUp failed, and h_ is then still 0.
    void TearDown() override { LGAPI_DeleteObject(h_); }
    // Reads the whole file while the object is still open, so the tests rely on a line being in
    // the file by the time the write call returns.
    std::string Written() const { return ReadLogText(path_); }

    // The name here must match the file name passed to LGAPI_CreateObject in SetUp, or Written
    // would look at a different file.
    const std::wstring path_ = TodayLogPath(L"lt_lines");
    LGHANDLE h_ = 0;
};

TEST_F(LineOutput, EachFormatLaysOutTheLine) {
    const std::string date = R"(\d{4}/\d{2}/\d{2})", time = R"(\d{2}:\d{2}:\d{2}\.\d{3})";
    // Formats 0 to 2 are date with time, date alone and time alone. Formats 3 to 5 repeat them
    // with the object's name added, 6 has the name alone and 7 just the text.
    const struct {
        int format;
        std::string pattern;
    } cases[] = {
        {0, "\\[" + date + " " + time + "\\] hello\r\n"},
        {1, "\\[" + date + "\\] hello\r\n"},
        {2, "\\[" + time + "\\] hello\r\n"},
        {3, "\\[" + date + " " + time + "\\] <lines> hello\r\n"},
        {4, "\\[" + date + "\\] <lines> hello\r\n"},
        {5, "\\[" + time + "\\] <lines> hello\r\n"},
        {6, "<lines> hello\r\n"},
        {7, "hello\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const size_t before = Written().size();
        ASSERT_EQ(LGAPI_SetOutputFormat(h_, c.format), 1);
        EXPECT_EQ(LGAPI_DebugOutputMessage(h_, 1, L"hello"), 1);
        const std::string line = Written().substr(before);
        EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
    }
    // The patterns accept any digits, so the year is compared with the local clock to show that a
    // real date was written.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    EXPECT_NE(Written().find("[" + std::to_string(now.wYear) + "/"), std::string::npos);
}

TEST_F(LineOutput, LengthLimits) {
    // Two limits are probed from both sides: 512 characters for a message or format string, and
    // 1023 for the finished line with its CR LF. The 512-character format is 510 letters plus
    // "%d"; with 7 it gives 511 characters, and 513 with the line end.
    const std::wstring text512(512, L't'), text513(513, L't');
    const std::wstring format512 = std::wstring(510, L'f') + L"%d", format513 = std::wstring(511, L'f') + L"%d";
    const std::wstring fits(1021, L'x'), tooLong(1022, L'x'), beyondBuffer(1100, L'x');
    const struct {
        const char* name;
        std::function<int()> write;
        // Also decides the expected result of the call: a nonzero length means 1, and 0 means the
        // call must fail.
        size_t lineChars;  // 0: nothing may be written
    } cases[] = {
        {"text of 512", [&] { return LGAPI_DebugOutputMessage(h_, 1, text512.c_str()); }, 514},
        {"text of 513", [&] { return LGAPI_DebugOutputMessage(h_, 1, text513.c_str()); }, 0},
        {"format of 512", [&] { return LGAPI_DebugOutputFormat(h_, 1, format512.c_str(), 7); }, 513},
        {"format of 513", [&] { return LGAPI_DebugOutputFormat(h_, 1, format513.c_str(), 7); }, 0},
        {"trace format of 513", [&] { return LGAPI_DebugOutputTraceInfo(h_, 1, L"C", L"F", 1, format513.c_str(), 7); },
         0},
        {"line of 1023", [&] { return LGAPI_DebugOutputFormat(h_, 1, L"%s", fits.c_str()); }, 1023},
        {"line of 1024", [&] { return LGAPI_DebugOutputFormat(h_, 1, L"%s", tooLong.c_str()); }, 0},
        {"formatted text past the buffer", [&] { return LGAPI_DebugOutputFormat(h_, 1, L"%s", beyondBuffer.c_str()); },
         0},
        {"trace text past the buffer",
         [&] { return LGAPI_DebugOutputTraceInfo(h_, 1, L"C", L"F", 1, L"%s", beyondBuffer.c_str()); }, 0},
        {"trace line past 1023", [&] { return LGAPI_DebugOutputTraceInfo(h_, 1, L"C", L"F", 1, L"%s", fits.c_str()); },
         0},
        {"null text", [&] { return LGAPI_DebugOutputMessage(h_, 1, nullptr); }, 0},
        {"null format", [&] { return LGAPI_DebugOutputFormat(h_, 1, nullptr); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Written().size();
        EXPECT_EQ(c.write(), c.lineChars ? 1 : 0);
        // Checking the growth of the file shows that a refused line is dropped whole, not cut to
        // fit. The text is plain ASCII, so characters and bytes count the same.
        EXPECT_EQ(Written().size() - before, c.lineChars);
    }
}

TEST_F(LineOutput, TimeStampedLineMustFitToo) {
    ASSERT_EQ(LGAPI_SetOutputFormat(h_, 0), 1);
    // In format 7 the same text makes 1002 characters and fits, so the refusal in format 0 is due
    // to the timestamp alone.
    const std::wstring text(1000, L'x');
    EXPECT_EQ(LGAPI_DebugOutputFormat(h_, 1, L"%s", text.c_str()), 0);  // 26 + 1000 + 2 > 1023
    ASSERT_EQ(LGAPI_SetOutputFormat(h_, 7), 1);
    EXPECT_EQ(LGAPI_DebugOutputFormat(h_, 1, L"%s", text.c_str()), 1);
    // The whole file is compared, so the refused line must have left nothing behind.
    EXPECT_EQ(Written(), std::string(1000, 'x') + "\r\n");
}

TEST_F(LineOutput, ClientFormatsFollowTheMicrosoftRuntime) {
    // In Microsoft's wide formatting functions "%s" takes a wide string and "%hs" a narrow one.
    // Under the standard C rules "%s" would expect a narrow string even here.
    EXPECT_EQ(LGAPI_DebugOutputFormat(h_, 1, L"%s=%d %hs %08X", L"wide", -7, "narrow", 0xBEEFu), 1);
    EXPECT_EQ(Written(), "wide=-7 narrow 0000BEEF\r\n");
}

TEST_F(LineOutput, TraceInfoCarriesClassFunctionAndLine) {
    // The format and its argument are expanded first, "te%s" with "xt" giving "text", and the
    // class, function and line number go in front of the result.
    EXPECT_EQ(LGAPI_DebugOutputTraceInfo(h_, 2, L"Cls", L"Fn", 12, L"te%s", L"xt"), 1);
    // The traced text ends with its own CR LF, and the line adds another.
    EXPECT_EQ(Written(), "(Cls::Fn::12) text\r\n\r\n");
}

}  // namespace
