// The shipped program worked through real input against cameras that misbehave, one simulator each: frames
// with a bad magic, a short frame, a connection closed in the middle of a frame, a camera that streams and
// then falls silent with the connection open, a camera whose set-up is refused and one that accepts the
// connection and never answers. The operator connects, disconnects and finally closes the program during a
// connect; all the while, the close included, a thread of the test asks the main window's message loop for an
// answer and keeps the longest answer time. And the program is closed while threads of its own do not answer,
// and still ends.
#include <windows.h>

#include <tlhelp32.h>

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

// A thread of the program, suspended by the test: it runs no further until Resume (or the end of the test).
class HeldThread {
public:
    explicit HeldThread(DWORD id) : handle_(id ? OpenThread(THREAD_SUSPEND_RESUME, FALSE, id) : nullptr) {
        held_ = handle_ && SuspendThread(handle_) != static_cast<DWORD>(-1);
    }
    ~HeldThread() {
        Resume();
        if (handle_) CloseHandle(handle_);
    }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;
    explicit operator bool() const { return held_; }
    void Resume() {
        if (held_) ResumeThread(handle_);
        held_ = false;
    }

private:
    HANDLE handle_;
    bool held_ = false;
};

// The thread of the process with that name (the program names its workers), or 0.
DWORD NamedThread(DWORD pid, const wchar_t* name) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (!describe || snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more && !found; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        PWSTR text = nullptr;
        if (thread && SUCCEEDED(describe(thread, &text)) && text) {
            if (wcscmp(text, name) == 0) found = entry.th32ThreadID;
            LocalFree(text);
        }
        if (thread) CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return found;
}

// The thread of a docked chart: the window's children that another thread of the program made.
DWORD DockedChartThread(HWND main) {
    struct Search {
        DWORD mainThread;
        DWORD found;
    } search{GetWindowThreadProcessId(main, nullptr), 0};
    EnumChildWindows(
        main,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            const DWORD thread = GetWindowThreadProcessId(child, nullptr);
            if (thread == s->mainThread) return TRUE;
            s->found = thread;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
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
    Sleep(500);
    const double gone = ScreenLook(corner);
    std::printf("connect button on the screen %.1f, there after the end %.1f\n", shown, gone);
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

// The operator closes the program while the camera's receive thread and a docked chart's thread do not run (the
// test holds them: the receive thread before the close, the chart once the close has begun, so that the click
// itself is not what waits for it). The program gives up on them, and they wake late, while the program ends: it
// ends within ten seconds of the close by its own decision (not by the close's time limit), with the exit code
// of an end that left threads, and nothing faults.
TEST_F(MisbehavingCamera, TheProgramEndsSoonAfterItsCloseWhileAChartAndACameraThreadAreHeld) {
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
    const DWORD chartThread = DockedChartThread(main);
    ASSERT_NE(chartThread, 0u) << "no docked chart";
    std::unique_ptr<HeldThread> chart;
    bool chartHeld = false;

    Click(main, kClose);
    const ULONGLONG closed = GetTickCount64();
    auto traced = [&](const wchar_t* text) {
        for (const std::wstring& line : run->DebugLines())
            if (line.find(text) != std::wstring::npos) return true;
        return false;
    };
    // A thread the program gave up on is let go at once: it wakes while the program ends.
    while (WaitForSingleObject(run->Process(), 20) == WAIT_TIMEOUT && GetTickCount64() - closed < 10000) {
        if (!chart && traced(L"< ThermalCamera > thermal release.")) {
            chart = std::make_unique<HeldThread>(chartThread);
            chartHeld = static_cast<bool>(*chart);
        }
        if (traced(L"receive thread did not end")) receive.Resume();
        if (chart && traced(L"did not end; left running.")) chart->Resume();
    }
    if (WaitForSingleObject(run->Process(), 0) != WAIT_OBJECT_0) {
        std::string trace;
        const std::vector<std::wstring> lines = run->DebugLines();
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
            trace += std::string(lines[i].begin(), lines[i].end()) + "\n";
        FAIL() << "still running 10 s after the close; its last trace lines:\n" << trace;
    }
    ASSERT_TRUE(chartHeld) << "the chart's thread was not held";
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
}

}  // namespace
