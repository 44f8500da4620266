// The shipped program worked through real input against cameras that misbehave, one simulator each: frames
// with a bad magic, a short frame, a connection closed in the middle of a frame, a camera that streams and
// then falls silent with the connection open, a camera whose set-up is refused and one that accepts the
// connection and never answers. The operator connects, disconnects and finally closes the program during a
// connect; all the while, the close included, a thread of the test asks the main window's message loop for an
// answer and keeps the longest answer time. And the program is closed while threads of its own do not answer,
// and still ends.
#include <windows.h>

#include "operator_input.h"

#include "app/foundation/process_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window that takes longer than this to answer is frozen; the aim is half a second, the margin is for a loaded
// machine, and a freeze of seconds still fails.
constexpr ULONGLONG kFrozenMs = 1500;

// Every 50 ms, posts the camera list's edit box a message that only the main window's message loop takes (it sets
// the box's text limit, to one of two values far above any text the box holds; typing does not change it) and
// watches the limit until it has changed, while the window is there; keeps the longest answer time of each of the
// operator's steps. A wait that serves only sent messages (a ping with SendMessageTimeout is answered there)
// takes no posted message, no paint and no input: only the message loop answers this.
class AnswerSampler {
public:
    AnswerSampler(HWND window, HWND box) : window_(window), box_(box), thread_([this] { Run(); }) {}
    ~AnswerSampler() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Step(const char* step) { step_ = step; }
    ULONGLONG Longest() const { return longest_; }
    std::string LongestStep() const {
        const char* step = longestStep_.load();
        return step ? step : "";
    }
    // When the longest wait began, as the program's log writes the time (read after Stop).
    std::string LongestFrom() const {
        char text[16];
        std::snprintf(text, sizeof(text), "%02u:%02u:%02u.%03u", longestFrom_.wHour, longestFrom_.wMinute,
                      longestFrom_.wSecond, longestFrom_.wMilliseconds);
        return text;
    }
    int Pings() const { return pings_; }
    // The longest answer of each step, in the order of the steps (read after Stop).
    std::string Figures() const {
        std::string text;
        for (const auto& [step, ms] : steps_) text += "  " + std::string(step) + ": " + std::to_string(ms) + " ms\n";
        return text;
    }

private:
    static constexpr UINT kLimits[2] = {0x7FFFFFF0, 0x7FFFFFF1};

    // The box's text limit, read with a message that a wait serving sent messages answers too; 0 when the box is
    // gone.
    UINT Limit() const {
        DWORD_PTR limit = 1;
        if (!SendMessageTimeoutW(box_, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 100, &limit)) return IsWindow(box_) ? 1 : 0;
        return static_cast<UINT>(limit);
    }

    void Run() {
        int next = 0;
        while (!stop_ && IsWindow(window_)) {
            const char* step = step_.load();
            const UINT want = kLimits[next];
            const ULONGLONG start = GetTickCount64();
            SYSTEMTIME from;
            GetLocalTime(&from);
            if (!PostMessageW(box_, EM_SETLIMITTEXT, want, 0)) break;
            UINT limit = Limit();
            while (!stop_ && limit != want && limit != 0) {
                Sleep(10);
                limit = Limit();
            }
            // A window destroyed before it answered left the screen then: the close ended the wait.
            Record(step, GetTickCount64() - start, from);
            if (limit != want) break;
            next = 1 - next;
            Sleep(50);
        }
    }

    void Record(const char* step, ULONGLONG took, const SYSTEMTIME& from) {
        ++pings_;
        if (steps_.empty() || steps_.back().first != step) steps_.emplace_back(step, 0);
        steps_.back().second = std::max(steps_.back().second, took);
        if (took > longest_) {
            longest_ = took;
            longestFrom_ = from;
            longestStep_ = step;
        }
    }

    HWND window_;
    HWND box_;
    std::atomic<bool> stop_{false};
    std::atomic<const char*> step_{"start"};
    std::atomic<ULONGLONG> longest_{0};
    std::atomic<const char*> longestStep_{nullptr};
    SYSTEMTIME longestFrom_{};
    std::atomic<int> pings_{0};
    std::vector<std::pair<const char*, ULONGLONG>> steps_;
    std::thread thread_;
};

// The mean colour of the 24 x 24 screen pixels around that point, as red + green + blue.
double ScreenLook(POINT at) {
    HDC screen = GetDC(nullptr);
    double sum = 0.0;
    for (int y = -12; y < 12; ++y)
        for (int x = -12; x < 12; ++x) {
            const COLORREF c = GetPixel(screen, at.x + x, at.y + y);
            sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
        }
    ReleaseDC(nullptr, screen);
    return sum / (24.0 * 24.0);
}

// The image pane's spread once it shows its idle picture again, or after ten seconds: the window lets the source
// go once the camera's close, which runs beside it, is over.
double SpreadOnceBack(HWND image, double idle) {
    double spread = ScreenSpread(image);
    for (int i = 0; i < 100 && std::abs(spread - idle) >= 0.5; ++i) {
        Sleep(100);
        spread = ScreenSpread(image);
    }
    return spread;
}

// How a source-bar button looks (its centre in window coordinates), taken with the pointer away from it.
double ButtonLook(HWND main, POINT at) {
    MoveTo(main, POINT{400, 500});
    Sleep(700);
    RECT w;
    GetWindowRect(main, &w);
    return ScreenLook(POINT{w.left + at.x, w.top + at.y});
}

// The time of day of the first log line that holds text, in ms ("[hh:mm:ss.mmm] ..."); -1 when there is none.
long long LogTimeMs(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) return -1;
    const size_t end = log.rfind('\n', at);
    const size_t line = end == std::string::npos ? 0 : end + 1;
    unsigned h = 0, m = 0, sec = 0, ms = 0;
    if (std::sscanf(log.c_str() + line, "[%u:%u:%u.%u]", &h, &m, &sec, &ms) != 4) return -1;
    return ((h * 60LL + m) * 60 + sec) * 1000 + ms;
}

class MisbehavingCamera : public ShippedProgramTest {
protected:
    // A simulator of its own with those options; its port.
    int StartCamera(const wchar_t* name, const std::wstring& options) {
        cameras_.push_back(
            std::make_unique<Simulator>(CurrentFolder() + L"\\camsim-misbehaving-" + name + L".scenario", options));
        const int at = cameras_.back()->WaitForPort(60000);
        EXPECT_GT(at, 0) << "no port from the simulator " << std::string(name, name + wcslen(name));
        return at;
    }
    std::wstring At(int cameraPort) { return L"127.0.0.1:" + std::to_wstring(cameraPort); }
    size_t LogCount(const std::string& line) { return Count(ReadLog(folder), line); }
    // Waits until the camera's close has finished that many times in all.
    bool WaitForCloses(size_t times) {
        return WaitForLog(folder, "< ThermalCmaera > thermal camera close Finsih!", 15000, times);
    }

    std::vector<std::unique_ptr<Simulator>> cameras_;
};

TEST_F(MisbehavingCamera, TheWindowKeepsAnsweringThroughBadFramesSilenceRefusalsAndAConnectThatHangs) {
    ASSERT_NO_FATAL_FAILURE(Launch(L"misbehaving"));
    HWND image = GetDlgItem(main, 1000);
    ASSERT_NE(image, nullptr);
    struct Faulty {
        const wchar_t* name;
        const wchar_t* options;
        int port = 0;
    };
    Faulty frames[] = {{L"bad-magic", L"--fault frame:bad-magic --fault-frame 45"},
                       {L"short", L"--fault frame:short --fault-frame 45"},
                       {L"close-mid", L"--fault frame:close-mid --fault-frame 45"}};
    for (Faulty& f : frames) f.port = StartCamera(f.name, f.options);
    const int stops = StartCamera(L"stops", L"--silent-after 90");
    const int refused = StartCamera(L"refused", L"--level 32");
    const int mute = StartCamera(L"mute", L"--silent");
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    // The idle picture (the logo on its ground), once a loaded machine has painted it.
    double idle = ScreenSpread(image);
    for (int i = 0; i < 100 && idle < 1.0; ++i) {
        Sleep(200);
        idle = ScreenSpread(image);
    }
    const double connectIdle = ButtonLook(main, kConnect), disconnectIdle = ButtonLook(main, kDisconnect);
    HWND box = GetDlgItem(main, kCameraListEdit);
    ASSERT_NE(box, nullptr);
    AnswerSampler sampler(main, box);
    size_t connects = 0, closes = LogCount("< ThermalCmaera > thermal camera close Finsih!");

    // Frames first, then a broken one: the program ends the session by itself (or the operator does when the
    // SDK took the frame), and the image pane goes back to its idle picture.
    for (const Faulty& f : frames) {
        sampler.Step("connect to a camera with a frame fault");
        ConnectTo(main, At(f.port));
        ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000, ++connects))
            << ReadLog(folder);
        sampler.Step("frame fault");
        if (!WaitForCloses(closes + 1)) Click(main, kDisconnect);
        ASSERT_TRUE(WaitForCloses(++closes)) << ReadLog(folder);
        const double after = SpreadOnceBack(image, idle);
        std::printf("%ls: image pane spread after the end %.2f (idle %.2f)\n", f.name, after, idle);
        EXPECT_NEAR(after, idle, 0.5) << "the image pane does not show its idle picture after " << f.options;
    }

    // A camera that stops sending keeps its connection (the protocol has no receive time limit); the
    // operator's disconnect ends it at once.
    sampler.Step("silent camera");
    ConnectTo(main, At(stops));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000, ++connects)) << ReadLog(folder);
    // Its last frame stays in the image pane.
    double live = idle;
    for (int i = 0; i < 60 && std::abs(live - idle) < 1.0; ++i) {
        Sleep(100);
        live = ScreenSpread(image);
    }
    std::printf("silent camera: image pane spread %.2f (idle %.2f)\n", live, idle);
    EXPECT_GT(std::abs(live - idle), 1.0) << "no picture of the camera in the image pane";
    Sleep(4000);
    EXPECT_EQ(LogCount("< ThermalCmaera > thermal camera Close."), closes) << "the silent camera was dropped";
    sampler.Step("disconnect from the silent camera");
    Click(main, kDisconnect);
    ASSERT_TRUE(WaitForCloses(++closes)) << ReadLog(folder);
    EXPECT_NEAR(SpreadOnceBack(image, idle), idle, 0.5)
        << "the image pane still shows the silent camera's last picture";

    // A refused set-up: the failure row, and the program closes the camera's session itself.
    sampler.Step("refused set-up");
    ConnectTo(main, At(refused));
    ASSERT_TRUE(WaitForLog(folder, ">> [E] < ThermalCamera > camera connect fail.", 30000)) << ReadLog(folder);
    ASSERT_TRUE(WaitForCloses(++closes)) << ReadLog(folder);
    {
        const std::string log = ReadLog(folder);
        const size_t failed = log.find(">> [E] < ThermalCamera > camera connect fail.");
        EXPECT_NE(InOrder(log.substr(failed), {"< ThermalCmaera > thermal camera Close.",
                                               "< ThermalCamera > camera connect disconnect."}),
                  std::string::npos)
            << log;
    }

    // A camera that accepts the connection and never answers: the disconnect ends the connect in progress.
    // While it runs, connect is off and disconnect on; afterwards both look as they did before.
    sampler.Step("connect to a mute camera");
    ConnectTo(main, At(mute));
    const double connectBusy = ButtonLook(main, kConnect), disconnectBusy = ButtonLook(main, kDisconnect);
    std::printf("buttons idle %.1f / %.1f, during a connect %.1f / %.1f\n", connectIdle, disconnectIdle, connectBusy,
                disconnectBusy);
    EXPECT_GT(std::abs(connectBusy - connectIdle), 10.0) << "the connect button looks the same during a connect";
    EXPECT_GT(std::abs(disconnectBusy - disconnectIdle), 10.0) << "the disconnect button is still off";
    sampler.Step("disconnect during a connect");
    Click(main, kDisconnect);
    ASSERT_TRUE(WaitForCloses(++closes)) << ReadLog(folder);
    EXPECT_NEAR(ButtonLook(main, kConnect), connectIdle, 3.0);
    EXPECT_NEAR(ButtonLook(main, kDisconnect), disconnectIdle, 3.0);
    EXPECT_TRUE(WaitForLog(folder, "< ThermalCamera > connect ended by close, dropped.", 10000)) << ReadLog(folder);

    // Then the program is closed in the middle of such a connect, and ends.
    sampler.Step("connect to a mute camera again");
    ConnectTo(main, At(mute));
    Sleep(1500);
    // The window keeps answering until it is gone, and then it is gone from the screen too.
    RECT onScreen;
    GetWindowRect(main, &onScreen);
    const POINT corner{onScreen.left + kConnect.x, onScreen.top + kConnect.y};
    const double shown = ScreenLook(corner);
    sampler.Step("close during a connect");
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
    sampler.Stop();
    // The display takes the window away once it learns that the program's connection closed: on a loaded
    // machine that may be a while after the process's end.
    const ULONGLONG ended = GetTickCount64();
    double gone = ScreenLook(corner);
    while (std::abs(gone - shown) <= 10.0 && GetTickCount64() - ended < 5000) {
        Sleep(100);
        gone = ScreenLook(corner);
    }
    std::printf("connect button on the screen %.1f, there after the end %.1f (%llu ms after it)\n", shown, gone,
                GetTickCount64() - ended);
    EXPECT_GT(std::abs(gone - shown), 10.0) << "the closed window is still on the screen";

    std::printf("window answers: %d, longest %llu ms (during: %s); by step:\n%s", sampler.Pings(),
                sampler.Longest(), sampler.LongestStep().c_str(), sampler.Figures().c_str());
    const std::string log = ReadLog(folder);
    // The log tells what the program was doing meanwhile.
    EXPECT_LT(sampler.Longest(), kFrozenMs) << "the window did not answer for " << sampler.Longest()
                                            << " ms from " << sampler.LongestFrom()
                                            << " during: " << sampler.LongestStep() << "\n"
                                            << log;
    EXPECT_EQ(Count(log, "did not answer"), 0u) << log;
    EXPECT_EQ(Count(log, "did not end"), 0u) << log;
    EXPECT_NE(InOrder(log, {"< ThermalCamera > thermal release.", "< ThermalCamera > thermal release finish!."}),
              std::string::npos)
        << log;
}

// The program is closed while the camera's receive thread and a docked chart's thread do not run (the test holds
// them before the close). The program gives up on them, and they wake late, while the program ends: it ends soon
// after the close by its own decision (not by the close's time limit), with the exit code of an end that left
// threads, and nothing faults. Its waits for threads that do not depend on each other run side by side: all of
// them are over within half the close's 7 s limit. The close is the system's (WM_CLOSE, as from the task bar):
// under Wine, a click is input, which the held chart's thread shares with the window (a child window of another
// thread joins their input), and may wait behind it.
TEST_F(MisbehavingCamera, TheProgramEndsSoonAfterItsCloseWhileAChartAndACameraThreadAreHeld) {
    constexpr long long kCloseWaitsMs = 4000;
    ASSERT_NO_FATAL_FAILURE(Launch(L"held"));
    const int silent = StartCamera(L"held", L"--silent-after 60");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ConnectTo(main, At(silent));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
    // Once the camera has fallen silent, the receive thread waits in the network.
    Sleep(5000);
    HeldThread receive(NamedThread(GetProcessId(run->Process()), L"*** ThermalCameraRecvThread ***"));
    ASSERT_TRUE(receive) << "no receive thread to hold";
    HeldThread chart(DockedChartThread(main));
    ASSERT_TRUE(chart) << "no docked chart's thread to hold";

    const ULONGLONG closed = GetTickCount64();
    PostMessageW(main, WM_CLOSE, 0, 0);
    auto traced = [&](const wchar_t* text) {
        for (const std::wstring& line : run->DebugLines())
            if (line.find(text) != std::wstring::npos) return true;
        return false;
    };
    // A thread the program gave up on is let go at once: it wakes while the program ends.
    ULONGLONG gaveUpOnChart = 0;
    while (WaitForSingleObject(run->Process(), 20) == WAIT_TIMEOUT && GetTickCount64() - closed < 10000) {
        if (traced(L"receive thread did not end")) receive.Resume();
        if (!gaveUpOnChart && traced(L"did not end; left running.")) {
            gaveUpOnChart = GetTickCount64();
            chart.Resume();
        }
    }
    // The giving up on the chart is the close's last wait: the program may trace it and end between two looks.
    if (!gaveUpOnChart && traced(L"did not end; left running.")) gaveUpOnChart = GetTickCount64();
    if (WaitForSingleObject(run->Process(), 0) != WAIT_OBJECT_0) {
        std::string trace;
        const std::vector<std::wstring> lines = run->DebugLines();
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
            trace += std::string(lines[i].begin(), lines[i].end()) + "\n";
        FAIL() << "still running 10 s after the close; its last trace lines:\n" << trace;
    }
    ASSERT_NE(gaveUpOnChart, 0u) << "the program did not give up on the held chart; its log:\n" << ReadLog(folder);
    EXPECT_TRUE(run->UnhandledExceptions().empty()) << std::hex << "a fault: 0x" << run->UnhandledExceptions().front();
    const std::string log = ReadLog(folder);
    EXPECT_NE(InOrder(log, {"< ThermalCamera > thermal release.", "receive thread did not end"}), std::string::npos)
        << log;
    // The program gave up on the threads itself and said so; the close's time limit, which ends a program that
    // hangs, had nothing to do.
    DWORD code = 0;
    GetExitCodeProcess(run->Process(), &code);
    EXPECT_EQ(code, kExitLeavingThreads) << "exit code " << code << "; its log:\n" << log;
    EXPECT_EQ(log.find(">> [E] < Halvex > the program did not end in time after its close"), std::string::npos)
        << "the close hung until its time limit ended the program; its log:\n" << log;
    EXPECT_TRUE(log.find(">> [E] < Halvex > a docked chart did not end: the program ends without it.") !=
                    std::string::npos ||
                log.find(">> [E] < Halvex > a thread did not end: the program ends without it.") != std::string::npos)
        << log;
    EXPECT_NE(log.find(">> [E] < Halvex > threads left running: "), std::string::npos) << log;
    // The close's waits, by the program's own clock: from the camera's release (its threads' answers, then their
    // ends: 3 s at most here) to the giving up on the docked chart, the last of them. The chart's share (2 s) runs
    // beside the camera's; one after the other they took 5 s.
    const long long released = LogTimeMs(log, "< ThermalCamera > thermal release."),
                    gaveUp = LogTimeMs(log, "did not end; left running.");
    const long long waits = released >= 0 && gaveUp >= 0 ? gaveUp - released : -1;
    std::printf("the close's waits took %lld ms (%llu ms from the close to the last)\n", waits, gaveUpOnChart - closed);
    EXPECT_GE(waits, 0) << log;
    EXPECT_LT(waits, kCloseWaitsMs) << "the close's waits ran one after the other; its log:\n" << log;
}

}  // namespace
