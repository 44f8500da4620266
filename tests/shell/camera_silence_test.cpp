// The shipped program while its camera stops sending and sends again, as the operator sees it: the simulator's
// threads are held (a camera that hangs with its connection open) and let go. Within 3 s of the stop the source
// information's frame-rate row reads 0 and the history says once that no frames come; within 1 s of the resume
// the rate row reads the camera's rate again (counted from the resume, never one averaged over the silence) and
// the history says the frames came back. Both are read from the lists themselves (their window text), not from
// the log.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kSourceInfoPane = 1004;
constexpr int kHistoryPane = 1006;

// The rows a list of the program holds, a row a line; empty when the list did not answer.
std::vector<std::wstring> ListRows(HWND list) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(list, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 2000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(list, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 2000,
                             &copied))
        return {};
    text.resize(copied);
    std::vector<std::wstring> rows;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find(L"\r\n", at), text.size());
        rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return rows;
}

struct Rates {
    bool shown = false;
    float received = 0.0f, processed = 0.0f;
};

// The frame-rate row of the source information ("N: 29.97,   D: 29.97").
Rates RateRow(HWND sourceInfo) {
    Rates rates;
    for (const std::wstring& row : ListRows(sourceInfo)) {
        const size_t at = row.find(L"N: ");
        if (at == std::wstring::npos) continue;
        rates.shown = swscanf(row.c_str() + at, L"N: %f, D: %f", &rates.received, &rates.processed) == 2;
    }
    return rates;
}

size_t RowsSaying(HWND list, const std::wstring& text) {
    size_t n = 0;
    for (const std::wstring& row : ListRows(list)) n += row.find(text) != std::wstring::npos ? 1 : 0;
    return n;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class CameraSilence : public ShippedProgramTest {};

TEST_F(CameraSilence, TheRateRowAndTheHistorySayTheStopAndTheResume) {
    const std::string settings = StartSettings(L"silence");
    ASSERT_NO_FATAL_FAILURE(Launch(L"silence", settings.c_str()));
    HWND sourceInfo = GetDlgItem(main, kSourceInfoPane), history = GetDlgItem(main, kHistoryPane);
    ASSERT_TRUE(sourceInfo && history);
    const std::wstring noFrames = ProgramText(folder, 20253), framesAgain = ProgramText(folder, 20254);
    ASSERT_FALSE(noFrames.empty() || framesAgain.empty());

    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    // As the other tests of the shipped program: the list is still being filled right after the find.
    Sleep(3000);
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
    Rates live;
    ASSERT_TRUE(WaitUntil(
        [&] {
            live = RateRow(sourceInfo);
            return live.received > 20.0f && live.processed > 20.0f;
        },
        20000))
        << "the rate row never read the camera's rate: N " << live.received << ", D " << live.processed;
    ASSERT_EQ(RowsSaying(history, noFrames), 0u);

    // The camera stops.
    ASSERT_TRUE(simulator->Hold()) << "the simulator's threads could not be held";
    const ULONGLONG stopped = GetTickCount64();
    ULONGLONG zeroAt = 0, saidAt = 0;
    Rates rates;
    while (GetTickCount64() - stopped < 10000 && !(zeroAt && saidAt)) {
        rates = RateRow(sourceInfo);
        const ULONGLONG now = GetTickCount64();
        if (!zeroAt && rates.shown && rates.received == 0.0f && rates.processed == 0.0f) zeroAt = now;
        if (!saidAt && RowsSaying(history, noFrames) > 0) saidAt = now;
        Sleep(50);
    }
    std::printf("after the stop: the rate row read 0 at %lld ms, the history said so at %lld ms\n",
                zeroAt ? static_cast<long long>(zeroAt - stopped) : -1LL,
                saidAt ? static_cast<long long>(saidAt - stopped) : -1LL);
    EXPECT_NE(zeroAt, 0u) << "the rate row still reads N " << rates.received << ", D " << rates.processed;
    EXPECT_LE(zeroAt - stopped, 3000u);
    EXPECT_NE(saidAt, 0u) << "no history row \"" << Narrow(noFrames) << "\"";
    EXPECT_LE(saidAt - stopped, 3000u);
    // Six seconds of silence in all.
    Sleep(std::max<ULONGLONG>(1500, 6000 - std::min<ULONGLONG>(6000, GetTickCount64() - stopped)));
    EXPECT_EQ(RowsSaying(history, noFrames), 1u) << "the silence was said more than once";
    EXPECT_EQ(RateRow(sourceInfo).received, 0.0f);

    // It sends again.
    simulator->LetGo();
    const ULONGLONG resumed = GetTickCount64();
    ULONGLONG rateAt = 0, againAt = 0;
    Rates first;
    while (GetTickCount64() - resumed < 10000 && !(rateAt && againAt)) {
        rates = RateRow(sourceInfo);
        const ULONGLONG now = GetTickCount64();
        if (!first.shown && rates.received > 0.0f) first = rates;
        if (!rateAt && rates.received > 0.0f && rates.processed > 0.0f) rateAt = now;
        if (!againAt && RowsSaying(history, framesAgain) > 0) againAt = now;
        Sleep(50);
    }
    std::printf("after the resume: the rate row read N %.2f first and both rates at %lld ms, the history said so at "
                "%lld ms\n",
                first.received, rateAt ? static_cast<long long>(rateAt - resumed) : -1LL,
                againAt ? static_cast<long long>(againAt - resumed) : -1LL);
    EXPECT_NE(rateAt, 0u) << "the rate row still reads N " << rates.received << ", D " << rates.processed;
    EXPECT_LE(rateAt - resumed, 1000u);
    EXPECT_NE(againAt, 0u) << "no history row \"" << Narrow(framesAgain) << "\"";
    EXPECT_LE(againAt - resumed, 1000u);
    // The camera sends at 30 fps, a little slower in its first moments again: a window over the six seconds of
    // silence would read at most 31 frames in them, about 5 a second.
    EXPECT_GT(first.received, 8.0f) << "the first rate after the resume";
    EXPECT_LT(first.received, 45.0f) << "the first rate after the resume";
    EXPECT_EQ(RowsSaying(history, noFrames), 1u);

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 20000), DWORD(WAIT_OBJECT_0)) << "still running 20 s after the close";
}

}  // namespace
