/*
 * Exercises a worker thread class, a pool that collects its finished workers, and waits that keep
 * a thread's messages moving. Each test hands a worker an owner object and a member function, then
 * judges the run by timestamps, counters or captured debug lines. Data without a lock is read only
 * after Stop, a done event or a successful wait shows that the worker is finished with it; while a
 * worker runs, tests poll atomics instead. Owners are declared before a directly held worker, so
 * they outlive it. Timing checks use loose bounds, and polling loops have a limit where a failure
 * could otherwise hang.
 */
#include "app/foundation/thread_ex.h"
#include "app/foundation/thread_pool.h"
#include "debug_sink.h"

#include "common/pumping_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Timings are asserted with wide margins: Wine on a shared machine is noisy.
struct LoopOwner {
    // Serves as the body of a looping worker: 1 asks for another call, 0 ends the loop.
    int Member(void*) {
        calls.push_back(GetTickCount64());
        ++count;
        // Holding the call open for 150 ms gives a test time to call Stop while the member is
        // certainly running.
        if (inCall) {
            inCall->store(true);
            Sleep(150);
            inCall->store(false);
        }
        // The current call is already counted. With stopAfter at 2, the first call gives 1 < 2 and
        // returns 1; the second gives 2 < 2 and returns 0.
        return static_cast<int>(calls.size()) < stopAfter ? 1 : 0;
    }
    // Has no lock, so read it only once the worker has stopped or signalled its done event.
    std::vector<ULONGLONG> calls;
    std::atomic<int> count{0};  // for polling while the worker runs
    int stopAfter = 1000000;
    // Belongs to the test and must outlive the worker; null makes each call return without the
    // sleep.
    std::atomic<bool>* inCall = nullptr;
};

// Records the start and end callbacks with the thread each ran on. They arrive on different
// threads, hence the mutex.
struct LifeObserver : IThreadObsvr {
    void OnThreadStart(IThreadEx*, unsigned id) override {
        std::lock_guard<std::mutex> g(m);
        events.push_back("start");
        startId = id;
        startThread = GetCurrentThreadId();
    }
    void OnThreadEnd(IThreadEx* t) override {
        std::lock_guard<std::mutex> g(m);
        // Taking IsRunning inside the callback fixes the order: "running=1" means the end is
        // reported before the worker counts as stopped.
        events.push_back(std::string("end running=") + std::to_string(t->IsRunning()));
        endThread = GetCurrentThreadId();
    }
    std::mutex m;
    std::vector<std::string> events;
    unsigned startId = 0;
    DWORD startThread = 0, endThread = 0;
};

TEST(CThreadEx, LoopCallsAtOnceThenEveryPeriod) {
    // Period 400 ms: calls near 0, 400 and 800 ms.
    LoopOwner owner;
    CThreadEx<LoopOwner> worker(L"loop");
    worker.SetPeriod(400);
    // Read before Run, so no call time can be smaller and the unsigned subtractions below cannot
    // wrap.
    ULONGLONG started = GetTickCount64();
    ASSERT_NE(worker.Run(&owner, &LoopOwner::Member, CString(), 1), 0u);
    Sleep(1000);
    worker.Stop(INFINITE);
    ULONGLONG stopped = GetTickCount64();
    ASSERT_GE(owner.calls.size(), 2u);
    EXPECT_LT(owner.calls[0] - started, 300u) << "the first call waits for no period";
    size_t inFirstSecond = 0;
    for (auto t : owner.calls) inFirstSecond += t - started < 1000;
    EXPECT_GE(inFirstSecond, 2u);
    EXPECT_LE(inFirstSecond, 4u);
    // Scales with the real elapsed time, so a slow machine does not fail it: 1000 ms gives 1000 /
    // 400 + 2 = 4 calls at most.
    EXPECT_LE(owner.calls.size(), static_cast<size_t>((stopped - started) / 400 + 2));
    EXPECT_EQ(worker.IsRunning(), 0);
}

TEST(CThreadEx, WakeCallsAtOnceInsteadOfAfterThePeriod) {
    // A period of a minute: a second call within the test can only come from
    // the wake, so the bound can be generous for a busy machine.
    LoopOwner owner;
    CThreadEx<LoopOwner> worker(L"wake");
    worker.SetPeriod(60000);
    ASSERT_NE(worker.Run(&owner, &LoopOwner::Member, CString(), 1), 0u);
    ULONGLONG start = GetTickCount64();
    while (owner.count == 0 && GetTickCount64() - start < 10000) Sleep(5);
    ASSERT_EQ(owner.count.load(), 1);
    // The count rises inside the member, so the worker may not have begun its wait yet. The second
    // call is expected even then, so an early wake must not be lost.
    worker.Wake();
    start = GetTickCount64();
    while (owner.count < 2 && GetTickCount64() - start < 10000) Sleep(5);
    EXPECT_EQ(owner.count.load(), 2);
    worker.Stop(INFINITE);
    EXPECT_EQ(owner.count.load(), 2) << "the stop ends the wait without a call";
}

TEST(CThreadEx, MemberReturningZeroEndsTheLoopAndTellsTheObserver) {
    LoopOwner owner;
    // Two calls let the loop end by its own return value; Stop is not called in this test.
    owner.stopAfter = 2;
    LifeObserver observer;
    CThreadEx<LoopOwner> worker(L"ends", &observer);
    worker.SetPeriod(10);
    unsigned id = worker.Run(&owner, &LoopOwner::Member, CString(), 1);
    ASSERT_EQ(WaitForSingleObject(worker.GetDoneEvent(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_EQ(owner.calls.size(), 2u);
    // Reading without the mutex relies on the done event being signalled after OnThreadEnd has
    // finished.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "end running=1"}));
    EXPECT_EQ(observer.startId, id);
    // The start is reported on the thread that calls Run, the end on the worker itself, whose id
    // is what Run returned.
    EXPECT_EQ(observer.startThread, GetCurrentThreadId());
    EXPECT_EQ(observer.endThread, id);
}

TEST(CThreadEx, StopWaitsForTheCurrentCallAndNoCallFollows) {
    std::atomic<bool> inCall{false};
    LoopOwner owner;
    owner.inCall = &inCall;
    CThreadEx<LoopOwner> worker(L"stop");
    worker.Run(&owner, &LoopOwner::Member, CString(), 1);
    while (!inCall) Sleep(1);
    worker.Stop(INFINITE);
    EXPECT_FALSE(inCall.load()) << "Stop returned while the member still ran";
    size_t calls = owner.calls.size();
    // Longer than one 150 ms call, so a call begun after Stop would show up in the count.
    Sleep(250);
    EXPECT_EQ(owner.calls.size(), calls);
}

// A fourth argument of 0 runs the member once, and the fifth is the pointer it receives. Stop has
// to wait out the 200 ms call, or done would still be false.
TEST(CThreadEx, OneShotStopWaitsAndSignalsNothing) {
    struct Owner {
        int Member(void* p) {
            param = p;
            Sleep(200);
            done = true;
            return 0;
        }
        void* param = nullptr;
        std::atomic<bool> done{false};
    } owner;
    CThreadEx<Owner> worker(L"one");
    int token = 0;
    worker.Run(&owner, &Owner::Member, CString(), 0, &token);
    worker.Wake();  // one-shot workers have no wake event: nothing happens
    worker.Stop(INFINITE);
    EXPECT_TRUE(owner.done.load());
    EXPECT_EQ(owner.param, &token);
    // Waiting on a worker that has run and stopped still succeeds, unlike one that was never
    // started.
    EXPECT_EQ(worker.Wait(5000), WAIT_OBJECT_0);
}

TEST(CThreadEx, DebugLinesAndEmptyRunNameKeepsTheConstructorName) {
    DebugCapture capture;
    struct Owner {
        int Member(void*) { return 0; }
    } owner;
    {
        // The inner scope destroys the worker before the checks, so its destructor line is already
        // captured.
        CThreadEx<Owner> worker(L"*** Named ***");
        worker.Run(&owner, &Owner::Member);
        worker.Stop(INFINITE);
        EXPECT_EQ(worker.m_name, CString(L"*** Named ***"));
        worker.Run(&owner, &Owner::Member, L"renamed");
        worker.Stop(INFINITE);
        EXPECT_EQ(worker.m_name, CString(L"renamed"));
    }
    EXPECT_TRUE(DebugCapture::Contains(L"[*** Named ***] - CThreadEx Constructor.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[*** Named ***] - CThreadEx Run!!\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[renamed] - CThreadEx Run!!\r\n"));
    // The destructor reports the name given to the last Run, not the one from the constructor.
    EXPECT_TRUE(DebugCapture::Contains(L"[renamed] - CThreadEx Destructor.\r\n"));
}

TEST(CThreadEx, TheThreadCarriesTheWorkersName) {
    using Describe = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up at run time because not every Windows version exports GetThreadDescription; the
    // test is skipped where it is absent.
    const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!describe) GTEST_SKIP() << "the system keeps no thread names";
    struct Owner {
        Describe describe;
        std::wstring name;
        int Member(void*) {
            PWSTR text = nullptr;
            if (SUCCEEDED(describe(GetCurrentThread(), &text)) && text) {
                name = text;
                // GetThreadDescription allocates the text, and the caller must release it with
                // LocalFree.
                LocalFree(text);
            }
            return 0;
        }
    } owner{describe, {}};
    CThreadEx<Owner> worker(L"*** Named ***");
    worker.Run(&owner, &Owner::Member);
    worker.Stop(INFINITE);
    EXPECT_EQ(owner.name, L"*** Named ***");
    worker.Run(&owner, &Owner::Member, L"renamed");
    worker.Stop(INFINITE);
    EXPECT_EQ(owner.name, L"renamed");
}

TEST(CThreadEx, NeverStartedWorkerFailsWaitAtOnceAndRunsAgainAfterStop) {
    struct Owner {
        // The incremented count is never below zero here, so the result is 0 and even a looping
        // run ends after one call. Three runs therefore give runs == 3.
        int Member(void*) { return ++runs < 0; }
        int runs = 0;
    } owner;
    CThreadEx<Owner> worker(L"idle");
    // With no thread to wait for, even an infinite wait must return at once instead of blocking.
    EXPECT_EQ(worker.Wait(INFINITE), static_cast<DWORD>(WAIT_FAILED));
    worker.Stop(INFINITE);
    for (int i = 0; i < 3; ++i) {
        worker.Run(&owner, &Owner::Member, CString(), 1);
        ASSERT_EQ(WaitForSingleObject(worker.GetDoneEvent(), 5000), WAIT_OBJECT_0);
        // Stop is also called on a worker that already ended by itself, and the next Run must
        // still be accepted.
        worker.Stop(INFINITE);
    }
    EXPECT_EQ(owner.runs, 3);
}

TEST(CThreadEx, FiniteStopThatRunsOutLeavesTheWorkerSound) {
    std::atomic<bool> inCall{false};
    LoopOwner owner;
    owner.inCall = &inCall;
    CThreadEx<LoopOwner> worker(L"finite");
    worker.Run(&owner, &LoopOwner::Member, CString(), 1);
    while (!inCall) Sleep(1);
    // The member is inside its 150 ms sleep, so a 10 ms limit expires first.
    worker.Stop(10);  // runs out: events stay open, the worker still sees the stop
    ASSERT_EQ(WaitForSingleObject(worker.GetDoneEvent(), 5000), WAIT_OBJECT_0);
    size_t calls = owner.calls.size();
    Sleep(200);
    EXPECT_EQ(owner.calls.size(), calls) << "no busy loop after the stop";
    // A worker whose Stop ran out can be started again once its done event is set, with no second
    // Stop between.
    EXPECT_EQ(worker.Run(&owner, &LoopOwner::Member, CString(), 1) != 0, true);
}

TEST(CThreadEx, RunWhileRunningIsRefused) {
    LoopOwner owner;
    CThreadEx<LoopOwner> worker(L"busy");
    worker.Run(&owner, &LoopOwner::Member, CString(), 1);
    // Run returns 0 when refused, where a successful start returns the thread id.
    EXPECT_EQ(worker.Run(&owner, &LoopOwner::Member, CString(), 1), 0u);
    worker.Stop(INFINITE);
}

struct Pooled {
    // A null parameter makes the member return at once; otherwise it polls the flag every 5 ms
    // until a test sets it.
    int Member(void* p) {
        auto* gate = static_cast<std::atomic<bool>*>(p);
        while (gate && !*gate) Sleep(5);
        return 0;
    }
};

TEST(CThreadPoolEx, FinishedWorkersAreCollectedRunningOnesKept) {
    CThreadPoolEx pool(1000);
    Pooled owner;
    std::atomic<bool> gate{false};
    auto* quick = pool.CreateThread<Pooled>(L"quick");
    auto* slow = pool.CreateThread<Pooled>(L"slow");
    quick->Run(&owner, &Pooled::Member);
    slow->Run(&owner, &Pooled::Member, CString(), 0, &gate);
    ULONGLONG start = GetTickCount64();
    while (pool.GetCount() > 1 && GetTickCount64() - start < 5000) Sleep(20);
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_LT(GetTickCount64() - start, 2500u);
    // Outlasts the 1000 the pool was built with, so collection gets another chance to take the
    // slow worker wrongly.
    Sleep(1200);
    EXPECT_EQ(pool.GetCount(), 1u) << "a running worker is never collected";
    EXPECT_TRUE(slow->IsRunning());
    // From here the pool may collect the slow worker at any moment, so its pointer must not be
    // used again.
    gate = true;
    start = GetTickCount64();
    while (pool.GetCount() > 0 && GetTickCount64() - start < 5000) Sleep(20);
    EXPECT_EQ(pool.GetCount(), 0u);
}

TEST(CThreadPoolEx, DestructionJoinsRunningAndSkipsNeverStartedWorkers) {
    DebugCapture capture;
    std::atomic<bool> finished{false};
    struct Slow {
        int Member(void* p) {
            Sleep(300);
            static_cast<std::atomic<bool>*>(p)->store(true);
            return 0;
        }
    } owner;
    {
        CThreadPoolEx pool(1000);
        pool.CreateThread<Slow>(L"never run");
        pool.CreateThread<Slow>(L"slow")->Run(&owner, &Slow::Member, CString(), 0, &finished);
    }
    // True only if the pool's destructor waited for the 300 ms member; the worker that never ran
    // must not block it.
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::CThreadPoolEx ] Start.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::stopAll ] Start.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::stopAll ] \"slow\" thread close.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::stopAll ] \"never run\" thread close.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::stopAll ] End.\r\n"));
    EXPECT_TRUE(DebugCapture::Contains(L"[ CThreadPoolEx::~CThreadPoolEx ] End.\r\n"));
}

TEST(CThreadPoolEx, WorkerEndingAtOnceIsRecordedBeforeCollection) {
    CThreadPoolEx pool(10);
    Pooled owner;
    // The member gets no gate and returns immediately, so a worker may be finished before its Run
    // call has returned. One that the pool failed to notice would keep the count above 0.
    for (int i = 0; i < 50; ++i) pool.CreateThread<Pooled>(L"burst")->Run(&owner, &Pooled::Member);
    ULONGLONG start = GetTickCount64();
    while (pool.GetCount() > 0 && GetTickCount64() - start < 5000) Sleep(10);
    EXPECT_EQ(pool.GetCount(), 0u);
}

// A message-only window of a class registered with the procedure of wc.
HWND MessageWindow(const wchar_t* className, WNDCLASSW& wc) {
    wc.lpszClassName = className;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The result is not checked: if the class already exists, as when a test is repeated in one
    // process, registration fails and the window is created from the existing class.
    RegisterClassW(&wc);
    return CreateWindowW(className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

TEST(WaitThreadPumpingMessages, DispatchesWhileWaitingAndReturnsAtTheEnd) {
    struct Owner {
        int Member(void*) {
            Sleep(300);
            return 0;
        }
    } owner;
    // Static because a lambda converted to a window procedure cannot capture locals; it is cleared
    // since the contents survive a repeated run.
    static std::vector<ULONGLONG> dispatched;
    dispatched.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_APP + 9) {
            dispatched.push_back(GetTickCount64());
            // Reposting keeps the queue busy during the wait, and the limit of 1000 lets it drain
            // afterwards.
            if (dispatched.size() < 1000) PostMessageW(h, WM_APP + 9, 0, 0);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    };
    HWND window = MessageWindow(L"PumpTestWindow", wc);
    ASSERT_NE(window, nullptr);
    CThreadEx<Owner> worker(L"pumped");
    worker.Run(&owner, &Owner::Member);
    PostMessageW(window, WM_APP + 9, 0, 0);
    // Puts a quit request in front of the wait, which must neither end early on it nor swallow it.
    PostQuitMessage(4);
    ULONGLONG start = GetTickCount64();
    WaitThreadPumpingMessages(&worker);
    ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(worker.IsRunning(), 0);
    EXPECT_LT(took, 3000u);
    ASSERT_GE(dispatched.size(), 5u);
    // A wait that blocked for the worker's whole 300 ms sleep between messages would leave a gap
    // above this bound.
    for (size_t i = 1; i < dispatched.size(); ++i) EXPECT_LT(dispatched[i] - dispatched[i - 1], 200u);
    MSG msg;
    // The exit code 4 identifies the quit posted above. The loop also empties the queue for the
    // tests that follow.
    bool quitAgain = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quitAgain |= msg.message == WM_QUIT && msg.wParam == 4;
    EXPECT_TRUE(quitAgain) << "a WM_QUIT seen while waiting is posted again";
    DestroyWindow(window);
}

// A queue that never empties (a window that reposts to itself, like a view invalidated faster than it paints)
// must not keep the wait from seeing the thread end; the waiting runs on a thread of its own so that a wait
// that never returns fails the test instead of hanging it.
TEST(WaitPumpingMessages, SeesTheHandleWhileTheQueueNeverEmpties) {
    // Shared by the window procedure on the waiter thread and the test thread that ends the flood,
    // hence atomic.
    static std::atomic<bool> flood{true};
    flood = true;
    struct Waiter {
        static DWORD WINAPI Run(void*) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m == WM_APP + 10) {
                    if (flood) PostMessageW(h, WM_APP + 10, 0, 0);
                    return 0;
                }
                return DefWindowProcW(h, m, w, l);
            };
            wc.lpszClassName = L"FloodTestWindow";
            wc.hInstance = GetModuleHandleW(nullptr);
            RegisterClassW(&wc);
            // Messages go to the thread that created the window, so it must be created on the
            // thread that will pump them.
            HWND window =
                CreateWindowW(L"FloodTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
            // A thread handle becomes signalled when its thread ends, here after about 300 ms.
            HANDLE sleeper = CreateThread(
                nullptr, 0,
                [](void*) -> DWORD {
                    Sleep(300);
                    return 0;
                },
                nullptr, 0, nullptr);
            PostMessageW(window, WM_APP + 10, 0, 0);
            const bool ended = halvex::WaitPumpingMessages(sleeper);
            // An event that is never set: the wait gives up at its time-out, the flood still going.
            HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            const bool timedOut = !halvex::WaitPumpingMessages(never, 200);
            CloseHandle(never);
            CloseHandle(sleeper);
            DestroyWindow(window);
            // The exit code carries the verdict to the test thread: 0 only if the first wait saw
            // the handle and the second timed out.
            return ended && timedOut ? 0 : 1;
        }
    };
    HANDLE waiter = CreateThread(nullptr, 0, &Waiter::Run, nullptr, 0, nullptr);
    ASSERT_NE(waiter, nullptr);
    const DWORD state = WaitForSingleObject(waiter, 20000);
    // Ending the reposts lets the queue drain, so a wait held up only by the flood can return
    // before the unbounded join below.
    flood = false;
    EXPECT_EQ(state, WAIT_OBJECT_0) << "the wait did not come back while the queue was busy";
    WaitForSingleObject(waiter, INFINITE);
    // Starts at a value the waiter never returns, so a failed GetExitCodeThread cannot pass for
    // success.
    DWORD code = 2;
    GetExitCodeThread(waiter, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(waiter);
}

// A thread that does not end is given up on at the limit, and said so; it is still waited for afterwards.
TEST(WaitThreadPumpingMessages, GivesUpAtItsLimit) {
    struct Owner {
        int Member(void*) {
            // The 10 second bound lets the worker end even if the event is never set.
            WaitForSingleObject(release.get(), 10000);
            return 0;
        }
        halvex::HandleOwner release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    } owner;
    CThreadEx<Owner> worker(L"stuck");
    worker.Run(&owner, &Owner::Member);
    EXPECT_FALSE(WaitThreadPumpingMessages(&worker, 200));
    // Giving up leaves the thread alone: it still runs, and a later wait can see it finish.
    EXPECT_EQ(worker.IsRunning(), 1);
    SetEvent(owner.release.get());
    EXPECT_TRUE(WaitThreadPumpingMessages(&worker, 10000));
    EXPECT_EQ(worker.IsRunning(), 0);
}

// The wait inside an operation that must not be re-entered answers what other threads send to this thread's
// windows, and leaves what is posted for later.
TEST(WaitServingSentMessages, AnswersSentMessagesOnlyAndEndsAtTheHandle) {
    static int sent = 0, posted = 0;
    sent = posted = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The reply is the running count, so the sender's third answer must be 3. Messages sent
        // from another thread run on the window's own thread, so the counter needs no lock.
        if (m == WM_APP + 11) return ++sent;
        if (m == WM_APP + 12) return ++posted;
        return DefWindowProcW(h, m, w, l);
    };
    HWND window = MessageWindow(L"SentOnlyTestWindow", wc);
    ASSERT_NE(window, nullptr);
    halvex::HandleOwner done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Queued before the wait begins, so it is pending throughout and would be counted if the wait
    // dispatched posted messages.
    PostMessageW(window, WM_APP + 12, 0, 0);
    struct Sender {
        HWND window;
        HANDLE done;
        DWORD_PTR answers[3] = {};
        int Member(void*) {
            // Each send blocks the worker until the window's thread answers or 5 seconds pass, so
            // three answers need the waiting thread to keep serving them.
            for (DWORD_PTR& answer : answers)
                SendMessageTimeoutW(window, WM_APP + 11, 0, 0, SMTO_BLOCK, 5000, &answer);
            // Set only after the last send, so the answers are complete when the wait sees the
            // event.
            SetEvent(done);
            return 0;
        }
    } sender{window, done.get()};
    CThreadEx<Sender> worker(L"sender");
    worker.Run(&sender, &Sender::Member);
    EXPECT_TRUE(halvex::WaitServingSentMessages(done.get(), 10000));
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(sender.answers[2], 3u);
    EXPECT_EQ(posted, 0) << "a posted message ran inside the wait";
    halvex::HandleOwner never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_FALSE(halvex::WaitServingSentMessages(never.get(), 100));
    worker.Wait(5000);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // The ordinary message loop delivers the posted message, showing that the wait left it in the
    // queue rather than dropping it.
    EXPECT_EQ(posted, 1);
    DestroyWindow(window);
}

}  // namespace
