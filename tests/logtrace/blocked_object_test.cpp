// An object whose call is stuck on its viewer holds up that object only: other objects' lines,
// creations and deletions go on meanwhile. Needs the fake viewer, hence logtrace_pipe_tests.
#include "logtrace/logtrace.h"
#include "test_support.h"
#include "viewer_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace lttest;

namespace {

// Repeats a call on its own thread until it returns false; tells which call is running and since when.
class CallLoop {
public:
    explicit CallLoop(std::function<bool()> call)
        : thread_([this, call = std::move(call)] {
              for (;;) {
                  startedAt_ = ::GetTickCount64();
                  const bool again = call();
                  startedAt_ = 0;
                  ++finished_;
                  if (!again) return;
              }
          }) {}
    ~CallLoop() { thread_.join(); }

    // The number of the call that has been running for at least `ms`, once there is one.
    bool WaitForCallRunningFor(ULONGLONG ms, int& call) {
        const bool stuck = WaitUntil([&] {
            const ULONGLONG started = startedAt_;
            return started != 0 && ::GetTickCount64() - started >= ms;
        });
        call = finished_;
        return stuck;
    }
    bool StillIn(int call) const { return startedAt_ != 0 && finished_ == call; }

private:
    std::atomic<ULONGLONG> startedAt_{0};
    std::atomic<int> finished_{0};
    std::thread thread_;
};

struct BlockCase {
    const char* name;
    const wchar_t* objectName;  // the fake viewer's title: how it misbehaves
    int initialMode;
    std::function<bool(LGHANDLE)> blockingCall;  // true: call again
};

TEST(LogtraceBlockedObject, AnObjectWaitingForItsViewerHoldsUpNoOtherObject) {
    const std::wstring longText(1000, L'd');  // two records fill the pipe
    const BlockCase cases[] = {
        {"a write to a viewer that stopped reading", L"deaf", LG_MODE_OWN_PIPE,
         [&](LGHANDLE h) { return LGAPI_DebugOutputFormat(h, 1, L"%s", longText.c_str()) == 1; }},
        {"a switch to a viewer that never connects", L"stall", LG_MODE_DEBUGGER,
         [](LGHANDLE h) { return LGAPI_SetOutputMode(h, LG_MODE_OWN_PIPE) == 1; }},
    };
    const LGHANDLE bystander = LGAPI_CreateObject(L"bystander", LG_MODE_FILE, 6, L"bystander");
    ASSERT_NE(bystander, 0u);
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetViewers(c.objectName);
        const LGHANDLE blocked = LGAPI_CreateObject(c.objectName, c.initialMode, 7, nullptr);
        ASSERT_NE(blocked, 0u);
        {
            CallLoop loop([&] { return c.blockingCall(blocked); });
            int call = 0;
            ASSERT_TRUE(loop.WaitForCallRunningFor(300, call)) << "the call never blocked";

            const std::string before = ReadLogText(TodayLogPath(L"bystander"));
            EXPECT_EQ(LGAPI_DebugOutputMessage(bystander, 1, L"on time"), 1);
            const LGHANDLE newcomer = LGAPI_CreateObject(L"newcomer", LG_MODE_DEBUGGER, 7, nullptr);
            EXPECT_NE(newcomer, 0u);
            LGAPI_DeleteObject(newcomer);
            EXPECT_TRUE(loop.StillIn(call)) << "the other object's calls waited for the blocked one";
            EXPECT_EQ(ReadLogText(TodayLogPath(L"bystander")).substr(before.size()), "<bystander> on time\r\n");
        }
        LGAPI_DeleteObject(blocked);
    }
    LGAPI_DeleteObject(bystander);
}

}  // namespace
