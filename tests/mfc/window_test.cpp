/*
 * Drives the window layer with real windows and messages: message cracking and default handling,
 * permanent and temporary wrapper objects, painting on several threads, dialogs, UI threads and
 * the picker dialogs. Most tests create a SpyWnd or a type derived from it, send or post messages,
 * and read what its handlers recorded. Sent messages are handled before the call returns, while
 * posted ones need a pump or a modal loop. Hooks, the main window and the picker service are
 * settings that outlive a test, so each test that changes one puts it back or clears it.
 */
#include "mfc/app_shell.h"
#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "mfc/pickers.h"
#include "mfc/win_thread.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Must match a dialog template in the program's resources; the tests expect it to hold control
// 1001 with the text "label".
constexpr UINT kTestDialog = 300;

// A top-level window that records what its handlers saw.
struct SpyWnd : CWnd {
    std::vector<std::wstring> seen;
    short lastDelta = 0;
    CPoint lastPoint;
    // Works as a switch: when nonzero, PreTranslateMessage swallows key presses, and OnKeyDown
    // never sees them.
    int eatKeys = 0;

    BOOL Make(CWnd* parent = nullptr, DWORD style = WS_POPUP) {
        return CreateEx(0, nullptr, L"spy", style, CRect(10, 10, 210, 110), parent, 5);
    }
    void OnSize(UINT, int cx, int cy) override {
        seen.push_back(L"size " + std::to_wstring(cx) + L"x" + std::to_wstring(cy));
        Default();
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint point) override {
        lastDelta = delta;
        lastPoint = point;
        return TRUE;
    }
    void OnKeyDown(UINT ch, UINT, UINT) override { keys.push_back(L"key " + std::to_wstring(ch)); }
    std::vector<std::wstring> keys;
    // TRUE means the message is used up and is not dispatched. FALSE lets the walk go on to the
    // parent and, in the end, to the target's own handler.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (eatKeys && msg->message == WM_KEYDOWN) {
            keys.push_back(L"eaten");
            return TRUE;
        }
        return FALSE;
    }
};

TEST(CWnd, CracksMessagesAndDefaultAnswersTheRest) {
    SpyWnd w;
    ASSERT_TRUE(w.Make());
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);

    // The message is sent by hand with made-up numbers, so the check covers only the cracking of
    // lParam. Creating the window may have recorded sizes before, hence back().
    w.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 45));
    EXPECT_EQ(w.seen.back(), L"size 120x45");

    // Wheel deltas are signed: a backward notch is -120, never 65416.
    w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(static_cast<WORD>(-5), 7));
    EXPECT_EQ(w.lastDelta, -120);
    // The x of -5 travels as 65531 in the low word and must get its sign back in the same way.
    EXPECT_EQ(w.lastPoint, CPoint(-5, 7));

    // Unhandled messages reach the class procedure through Default().
    w.SetWindowText(L"renamed");
    EXPECT_EQ(w.GetWindowText(), CString(L"renamed"));

    // DestroyWindow clears m_hWnd, so the handle is kept to show that its map entry is gone too.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(CWnd, ForeignWindowsGetATemporaryObjectThatNeverDestroysThem) {
    HWND foreign = CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    // FromHandle makes a wrapper where FromHandlePermanent finds none. The wrapper does not own
    // the window, so the test destroys it itself.
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, foreign);
    EXPECT_TRUE(IsWindow(foreign));
    DestroyWindow(foreign);
}

// Runs this thread's loop until a timer message arrives; the queue runs empty before it does.
void RunLoopUntilIdleOnce() {
    // The timer callback captures nothing and can only reach a static. Being thread_local, the
    // flag belongs to the thread whose loop runs.
    static thread_local bool ticked;
    ticked = false;
    // With a null window the system picks the timer's number, so the returned value is the one to
    // give to KillTimer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ticked = true; });
    AfxRunMessageLoop([] { return ticked; });
    KillTimer(nullptr, timer);
}

// A wrapper for a foreign window lives until the loop that made it next runs out of messages, not as long as the
// thread; one taken inside a handler outlives a modal loop the handler runs.
TEST(CWnd, TemporaryObjectsGoWhenTheLoopIsIdle) {
    std::vector<HWND> foreign;
    for (int i = 0; i < 3; ++i)
        foreign.push_back(
            CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    // Clears out wrappers that earlier tests left on this thread, so that the counts below start
    // from zero.
    RunLoopUntilIdleOnce();
    ASSERT_EQ(AfxTemporaryWindowCount(), 0u);
    for (HWND h : foreign) ASSERT_EQ(CWnd::FromHandle(h)->m_hWnd, h);
    EXPECT_EQ(AfxTemporaryWindowCount(), 3u);
    RunLoopUntilIdleOnce();
    EXPECT_EQ(AfxTemporaryWindowCount(), 0u);

    struct Handler : SpyWnd {
        HWND foreignWindow = nullptr;
        size_t heldAfterNestedLoop = 0;
        HWND wrappedAfterNestedLoop = nullptr;
        // Returning false leaves a message to the normal handling. Only WM_APP is answered here.
        bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
            if (message != WM_APP) return false;
            CWnd* temp = CWnd::FromHandle(foreignWindow);
            // This inner loop runs out of messages while temp is still in use. Freeing wrappers
            // made outside it would leave temp dangling on the lines that follow.
            RunLoopUntilIdleOnce();
            heldAfterNestedLoop = AfxTemporaryWindowCount();
            wrappedAfterNestedLoop = temp->m_hWnd;
            result = 0;
            return true;
        }
    } handler;
    ASSERT_TRUE(handler.Make());
    handler.foreignWindow = foreign[0];
    // SendMessage calls the handler directly, with no loop of this thread around it. The wrapper
    // it made therefore stays until the next loop goes idle.
    handler.SendMessage(WM_APP, 0, 0);
    EXPECT_EQ(handler.heldAfterNestedLoop, 1u);
    EXPECT_EQ(handler.wrappedAfterNestedLoop, foreign[0]);
    RunLoopUntilIdleOnce();
    EXPECT_EQ(AfxTemporaryWindowCount(), 0u);
    for (HWND h : foreign) DestroyWindow(h);
}

// Every UI thread makes wrappers for windows it does not own (a parent on another thread, the desktop); they
// go with the thread, and taking them down must touch no freed memory. The loader swallows a fault at thread
// exit; a first-chance handler still sees it.
TEST(CWnd, TemporaryObjectsGoWithTheirThread) {
    struct Shared {
        std::vector<HWND> windows;
        int wrapped = 0;
    } shared;
    for (int i = 0; i < 20; ++i)
        shared.windows.push_back(
            CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    // Static because the exception handler captures nothing. It only counts access violations and
    // passes them on, so normal exception handling is unchanged.
    static LONG faults = 0;
    PVOID watch = AddVectoredExceptionHandler(1, [](EXCEPTION_POINTERS* e) -> LONG {
        if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&faults);
        return EXCEPTION_CONTINUE_SEARCH;
    });
    for (int round = 0; round < 50; ++round) {
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](void* param) -> DWORD {
                auto* s = static_cast<Shared*>(param);
                for (HWND h : s->windows)
                    if (CWnd* temp = CWnd::FromHandle(h); temp && temp->m_hWnd == h) ++s->wrapped;
                return 0;
            },
            &shared, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // Waiting here keeps the rounds one after another, so wrapped needs no lock, and the
        // thread's exit clean-up has ended before the next round.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    RemoveVectoredExceptionHandler(watch);
    // 20 windows wrapped in each of 50 rounds.
    EXPECT_EQ(shared.wrapped, 1000);
    EXPECT_EQ(faults, 0);
    // Looks over the C runtime's heap for damage that raised no access violation.
    EXPECT_TRUE(HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, nullptr));
    for (HWND h : shared.windows) DestroyWindow(h);
}

// The same in a copy of this program on Wine's checking heap, which fills freed blocks: a destructor that runs
// on freed storage faults there at once instead of quietly damaging the heap.
TEST(CWnd, TemporaryObjectsGoWithTheirThreadOnACheckingHeap) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The filter has no wildcard and names only the test above. The copy therefore does not run
    // this test again and start further copies.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=CWnd.TemporaryObjectsGoWithTheirThread";
    // CreateProcessW may write into its command line, so it gets a mutable buffer with its own
    // terminating zero.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    wchar_t saved[256] = {};
    const DWORD hadDebug = GetEnvironmentVariableW(L"WINEDEBUG", saved, 256);
    // The child inherits the environment at its start, so the variable is set just before and put
    // back just after, ahead of an assertion that could leave the test.
    SetEnvironmentVariableW(L"WINEDEBUG", L"warn+heap,-all");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    // A length of 0 means that the variable was not set; passing null then removes it again.
    SetEnvironmentVariableW(L"WINEDEBUG", hadDebug && hadDebug < 256 ? saved : nullptr);
    ASSERT_TRUE(started);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
    // A copy that hangs is ended with 99, so the exit code check fails too instead of the test run
    // standing still.
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(code, 0u);
}

// Under Wine the paints of all threads take turns. A paint whose drawing waits for another UI thread (here a
// message it sends there) while that thread waits for its own paint turn must not stall both: the waiting
// thread handles the message meanwhile, and both windows paint. The sender gives up after a while, so that a
// deadlock shows as a failure rather than a hang.
TEST(CWnd, APaintWaitingForItsTurnStillAnswersTheThreadThatHoldsIt) {
    struct Answering : SpyWnd {
        int answered = 0;
        int painted = 0;
        bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
            if (message != WM_APP) return false;
            ++answered;
            result = 42;
            return true;
        }
        void OnPaint() override {
            CPaintDC dc(m_hWnd);
            ++painted;
        }
    } answering;
    ASSERT_TRUE(answering.Make());
    answering.SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    answering.UpdateWindow();
    // The first paint is done and not counted, so painted later covers only paints made after the
    // other thread took its turn.
    answering.painted = 0;

    struct Shared {
        HWND answering = nullptr;
        // A manual-reset event that starts unset. The holder sets it from inside its paint.
        HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        LRESULT reply = 0;
        bool sent = false;
        int painted = 0;
    } shared;
    shared.answering = answering.m_hWnd;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            struct Holder : SpyWnd {
                Shared* s = nullptr;
                void OnPaint() override {
                    CPaintDC dc(m_hWnd);
                    ++s->painted;
                    // Set only once the CPaintDC exists, so the main thread starts its own paint
                    // while this one still holds the turn.
                    SetEvent(s->holding);
                    DWORD_PTR reply = 0;
                    // The 8 s limit is shorter than the 20 s the main thread waits for this
                    // thread, so in a deadlock the sender gives up first and the result can still
                    // be read.
                    s->sent = SendMessageTimeoutW(s->answering, WM_APP, 0, 0, SMTO_NORMAL, 8000, &reply) != 0;
                    s->reply = static_cast<LRESULT>(reply);
                }
            } holder;
            holder.s = s;
            if (!holder.Make()) return 1;
            holder.SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            holder.UpdateWindow();
            holder.DestroyWindow();
            return 0;
        },
        &shared, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(shared.holding, 10000), WAIT_OBJECT_0);
    // The other thread is inside its paint now, waiting for this one.
    answering.Invalidate(FALSE);
    // UpdateWindow sends WM_PAINT straight away. The WM_APP message has to be answered inside this
    // call, because the wait after it does not handle messages.
    answering.UpdateWindow();
    EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(shared.holding);
    EXPECT_EQ(shared.painted, 1);
    EXPECT_TRUE(shared.sent) << "the sender gave up: the paints were deadlocked";
    EXPECT_EQ(shared.reply, 42);
    EXPECT_EQ(answering.answered, 1);
    RunLoopUntilIdleOnce();
    // At least one, because the loop just run may bring further paints.
    EXPECT_GE(answering.painted, 1);
}

TEST(CWnd, PreTranslateWalkGoesFromTheTargetUpToItsTopLevelWindow) {
    SpyWnd top, child;
    ASSERT_TRUE(top.Make());
    ASSERT_TRUE(child.Make(&top, WS_CHILD));

    // The key goes to the child, whose own PreTranslateMessage lets it pass. The walk then reaches
    // the top window, which eats it before the child's OnKeyDown.
    top.eatKeys = 1;
    child.PostMessage(WM_KEYDOWN, 'A', 0);
    // Posted messages move only while a loop runs, so the test pumps for 50 ms before looking.
    AfxPumpFor(50);
    EXPECT_EQ(top.keys, std::vector<std::wstring>{L"eaten"});
    EXPECT_TRUE(child.keys.empty());

    top.eatKeys = 0;
    child.PostMessage(WM_KEYDOWN, 'B', 0);
    AfxPumpFor(50);
    EXPECT_EQ(child.keys, std::vector<std::wstring>{L"key 66"});
}

struct ReflectingEdit : CEdit {
    CBrush brush{RGB(1, 2, 3)};
    int changes = 0;
    HBRUSH CtlColor(CDC*, UINT) override { return brush; }
    // TRUE claims the notification, so the parent's OnCommand is not called for it. Other codes
    // answer FALSE and stay open to the parent.
    BOOL OnReflectedCommand(UINT code) override {
        if (code != EN_CHANGE) return FALSE;
        ++changes;
        return TRUE;
    }
};

struct CommandSpy : SpyWnd {
    int changes = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // Would count an EN_CHANGE that the child had not claimed; the test expects it to stay at
        // 0.
        if (HIWORD(wParam) == EN_CHANGE) ++changes;
        return TRUE;
    }
};

TEST(CWnd, NotificationsAreReflectedToTheChildFirst) {
    CommandSpy parent;
    ASSERT_TRUE(parent.Make());
    ReflectingEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 77));
    EXPECT_EQ(edit.GetDlgCtrlID(), 77);

    // An edit control asks its parent for colours with this message. Sending it by hand shows that
    // the parent hands the question to the child object and returns the child's brush.
    HDC dc = GetDC(edit.m_hWnd);
    LRESULT brush =
        parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    ReleaseDC(edit.m_hWnd, dc);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(edit.brush));

    // Typing through the subclassed system EDIT: EN_CHANGE goes to the edit's object, not the parent.
    edit.ReplaceSel(L"12");
    EXPECT_EQ(edit.GetWindowText(), CString(L"12"));
    EXPECT_GE(edit.changes, 1);
    EXPECT_EQ(parent.changes, 0);
    edit.SetSel(0, 1);
    // Both start at -1, so a GetSel that wrote nothing would not pass for a selection from 0 to 1.
    int s = -1, e = -1;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
}

// Must be created with new, because it deletes itself in PostNcDestroy. The flag lives outside the
// object so that it can be read afterwards.
struct SelfDeleting : SpyWnd {
    bool* deleted;
    explicit SelfDeleting(bool* flag) : deleted(flag) {}
    ~SelfDeleting() override { *deleted = true; }
    void PostNcDestroy() override { delete this; }
};

TEST(CWnd, SelfDeletingWindowIsFreedAfterItsLastMessage) {
    bool deleted = false;
    auto* w = new SelfDeleting(&deleted);
    ASSERT_TRUE(w->Make());
    HWND h = w->m_hWnd;
    // Goes through the window handle, as the system would. After this call w is gone, so only the
    // saved handle and the flag may be used.
    DestroyWindow(h);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(CWnd, ChildDestroyedWithItsParentLeavesAnEmptyObject) {
    SpyWnd parent;
    ASSERT_TRUE(parent.Make());
    {
        SpyWnd child;
        ASSERT_TRUE(child.Make(&parent, WS_CHILD));
        // Destroying a parent destroys its child windows with it. The child object must notice and
        // empty its handle, or its destructor would act on a dead window.
        parent.DestroyWindow();
        EXPECT_EQ(child.m_hWnd, nullptr);
    }  // the child's destructor has nothing left to destroy
    SUCCEED();
}

TEST(CStatic, ViewClassTakesMouseMessagesAndDoubleClicks) {
    SpyWnd parent;
    ASSERT_TRUE(parent.Make());
    CStatic view;
    ASSERT_TRUE(view.Create(L"", WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 9));
    // The system Static answers HTTRANSPARENT; the layer's view class must not.
    CPoint centre(25, 25);
    // WM_NCHITTEST carries screen coordinates, so the client point is converted before it is sent.
    view.ClientToScreen(&centre);
    EXPECT_EQ(view.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLIENT);
    WNDCLASSEXW wc{sizeof(wc)};
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), AfxViewWindowClass(), &wc));
    // Without this class style Windows sends no double-click messages. The null background brush
    // means that default erasing fills nothing behind the view.
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    EXPECT_EQ(wc.hbrBackground, nullptr);
}

struct TestDialog : CDialogEx {
    CStatic label;
    int inits = 0;
    TestDialog(CWnd* parent) : CDialogEx(kTestDialog, parent) {}
    // Ties label to control 1001 of the template, so the label object gets a window while the
    // dialog exists.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1001, label); }
    BOOL OnInitDialog() override {
        ++inits;
        return CDialogEx::OnInitDialog();
    }
};

// Carries what the hook must post into the dialog, and brings back whether the owner was disabled
// at that moment.
struct ModalScript {
    HWND owner;
    bool ownerDisabled = false;
    UINT post;
    WPARAM wParam;
};

// Runs once the dialog window exists. The owner's state has to be read here, because it is enabled
// again by the time DoModal returns. Posting, not sending, leaves the message for the modal loop
// to handle.
void PostFromHook(HWND dialog, void* context) {
    auto* script = static_cast<ModalScript*>(context);
    script->ownerDisabled = script->owner && !IsWindowEnabled(script->owner);
    PostMessageW(dialog, script->post, script->wParam, 0);
}

TEST(CDialog, ModalLoopEndsWithTheResultAndGivesTheOwnerBack) {
    SpyWnd owner;
    ASSERT_TRUE(owner.Make());
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        INT_PTR expect;
    };
    const Case cases[] = {
        {"close is cancel", WM_CLOSE, 0, IDCANCEL},
        {"ok button", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script{owner.m_hWnd, false, c.message, c.wParam};
        AfxSetModalCreatedHook(&PostFromHook, &script);
        TestDialog dialog(&owner);
        EXPECT_EQ(dialog.DoModal(), c.expect);
        // The hook holds a pointer to script, which ends with this pass of the loop, so it is
        // cleared first.
        AfxSetModalCreatedHook(nullptr, nullptr);
        EXPECT_EQ(dialog.inits, 1);
        EXPECT_TRUE(script.ownerDisabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        // Both the dialog and the control object bound to it must be empty again, although the C++
        // objects live on.
        EXPECT_EQ(dialog.label.m_hWnd, nullptr);
    }
}

// A box raised while the program is in the background: its thread has no active window, and the main window
// must still be disabled behind it. Run on a thread of its own, which has never activated a window.
TEST(CDialog, WithoutParentOrActiveWindowTheMainWindowOwnsTheModalDialog) {
    // Filled in on the other thread and read only after that thread has ended. If the main window
    // cannot be made, main stays null and the test stops at the check for it.
    struct Seen {
        HWND main = nullptr;
        HWND activeBefore = nullptr;
        HWND dialogOwner = nullptr;
        bool mainDisabled = false;
        bool mainEnabledAfter = false;
        INT_PTR result = 0;
    } seen;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* param) -> DWORD {
            auto* s = static_cast<Seen*>(param);
            SpyWnd main;
            if (!main.Make()) return 1;
            main.SetWindowPos(nullptr, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            s->main = main.m_hWnd;
            // The window was shown without being activated, so this should be null. It is checked
            // later, because the test means nothing if the thread did have an active window.
            s->activeBefore = ::GetActiveWindow();
            CWnd* previousMain = AfxGetMainWnd();
            // Points to a local of this thread, so the earlier main window is put back before main
            // goes out of scope.
            AfxSetMainWnd(&main);
            AfxSetModalCreatedHook(
                [](HWND dialog, void* context) {
                    auto* s = static_cast<Seen*>(context);
                    // The dialog got no parent, so an owner found here was chosen by the dialog
                    // code and must be the main window.
                    s->dialogOwner = ::GetWindow(dialog, GW_OWNER);
                    s->mainDisabled = !::IsWindowEnabled(s->main);
                    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                },
                s);
            TestDialog dialog(nullptr);
            s->result = dialog.DoModal();
            AfxSetModalCreatedHook(nullptr, nullptr);
            AfxSetMainWnd(previousMain);
            s->mainEnabledAfter = main.IsWindowEnabled() != FALSE;
            return 0;
        },
        &seen, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_NE(seen.main, nullptr);
    EXPECT_EQ(seen.activeBefore, nullptr);
    EXPECT_EQ(seen.result, IDOK);
    EXPECT_EQ(seen.dialogOwner, seen.main);
    EXPECT_TRUE(seen.mainDisabled);
    EXPECT_TRUE(seen.mainEnabledAfter);
}

TEST(CDialog, ModelessCreateSubclassesTheTemplateControls) {
    TestDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Create(kTestDialog));
    // Create makes the dialog without showing it, yet its controls are already bound to their
    // objects.
    EXPECT_FALSE(dialog.IsWindowVisible());
    ASSERT_NE(dialog.label.m_hWnd, nullptr);
    EXPECT_EQ(dialog.label.GetDlgCtrlID(), 1001);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.label.m_hWnd), &dialog.label);
    EXPECT_EQ(dialog.label.GetWindowText(), CString(L"label"));
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.label.m_hWnd, nullptr);
}

// The quit message is posted before the loop starts, so the loop ends at once with 11.
// ExitInstance sees that in exitCode_ and returns 12, the thread's exit code. The window is made
// and destroyed on the thread itself, as Windows requires.
struct QuitThread : CWinThread {
    BOOL InitInstance() override {
        window = new SpyWnd;
        window->Make();
        PostQuitMessage(11);
        return TRUE;
    }
    int ExitInstance() override {
        window->DestroyWindow();
        delete window;
        return exitCode_ + 1;
    }
    SpyWnd* window = nullptr;
};

TEST(CWinThread, SuspendedUiThreadRunsItsOwnLoopAfterResume) {
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(QuitThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Starting suspended leaves time for this. Otherwise the object could delete itself when the
    // thread ends, while m_hThread is still being used below; now the test must delete it.
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, 12u);
    delete thread;
}

TEST(AppShell, StartUpCallsAreAccepted) {
    EXPECT_TRUE(AfxEnableControlContainer());
    [[maybe_unused]] CShellManager shell;
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    // The run-time class makes the object on the heap and the caller owns it.
    CObject* made = RUNTIME_CLASS(CMFCVisualManagerWindows)->CreateObject();
    EXPECT_NE(dynamic_cast<CMFCVisualManager*>(made), nullptr);
    delete made;
}

TEST(Pickers, FilterTextBecomesZeroSeparatedPairs) {
    struct Case {
        const wchar_t* in;
        std::wstring out;
    };
    // Each bar becomes a zero, and the result ends in two zeros even when the input has one bar at
    // its end, as in the JSON row. The lengths 20 and 13 are needed because a plain literal would
    // stop at its first zero. Empty and null input give an empty string.
    const Case cases[] = {
        {L"Text|*.txt|All|*.*||", std::wstring(L"Text\0*.txt\0All\0*.*\0\0", 20)},
        {L"JSON|*.json|", std::wstring(L"JSON\0*.json\0\0", 13)},
        {L"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(AfxConvertFilter(c.in), c.out);
}

// Answers in place of the system dialogs, so nothing waits for a user. An empty answer stands for
// a cancelled dialog, and last keeps the file request for checking.
struct FakePickers : IPickerService {
    CString answer;
    FilePickRequest last;
    bool PickFile(const FilePickRequest& r, CString& path) override {
        last = r;
        if (answer.IsEmpty()) return false;
        path = answer;
        return true;
    }
    bool PickFolder(const CString&, HWND, CString& path) override {
        path = answer;
        return !answer.IsEmpty();
    }
    bool PickColor(COLORREF initial, HWND, COLORREF& chosen) override {
        // Flipping every colour bit makes the result differ from the initial colour, so the test
        // can tell that the service's answer was used.
        chosen = initial ^ 0xFFFFFF;
        return true;
    }
};

TEST(Pickers, InjectedServiceAnswersTheDialogs) {
    FakePickers fake;
    // The service is a pointer to a local, so the previous one is kept and put back at the end of
    // the test.
    IPickerService* previous = AfxSetPickerService(&fake);

    fake.answer = L"C:\\data\\set.roi.json";
    CFileDialog save(FALSE, L"json", L"set", OFN_OVERWRITEPROMPT, L"JSON|*.json||");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_FALSE(fake.last.open);
    EXPECT_EQ(fake.last.filter, std::wstring(L"JSON\0*.json\0\0", 13));
    EXPECT_EQ(save.GetPathName(), CString(L"C:\\data\\set.roi.json"));
    EXPECT_EQ(save.GetFileName(), CString(L"set.roi.json"));
    EXPECT_EQ(save.GetFileExt(), CString(L"json"));
    // Only the last extension is removed, so "set.roi.json" has the title "set.roi".
    EXPECT_EQ(save.GetFileTitle(), CString(L"set.roi"));
    EXPECT_EQ(save.GetFolderPath(), CString(L"C:\\data"));

    fake.answer = L"";
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(open.GetPathName().IsEmpty());

    CColorDialog colour(RGB(1, 2, 3));
    ASSERT_EQ(colour.DoModal(), IDOK);
    // (1, 2, 3) with its bits flipped is (254, 253, 252).
    EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3) ^ 0xFFFFFF);

    AfxSetPickerService(previous);
}

}  // namespace
