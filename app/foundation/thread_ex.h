#pragma once
// Named workers that run one member function of their owner, once (one-shot)
// or in a loop woken by a period, a wake event or a stop event.
#include "app/foundation/debug_trace.h"
#include "app/foundation/lock.h"
#include "common/owned.h"
#include "mfc/cstring.h"

#include <atomic>

// A name on a thread, for debuggers and the system's lists of threads (under Wine the Unix thread's name too), so
// that a thread's CPU can be told by its name, and the log of a forced end can say which threads were left.
void NameThread(HANDLE thread, const CString& name);

class IThreadEx {
public:
    explicit IThreadEx(const CString& name) : m_name(name) {}
    virtual ~IThreadEx() = default;
    virtual int IsRunning() const = 0;
    virtual void Stop(unsigned milliseconds) = 0;
    virtual DWORD Wait(unsigned milliseconds) = 0;

    CString m_name;
};

class IThreadObsvr : private CUnCopyable {
public:
    virtual ~IThreadObsvr() = default;
    // On the worker's thread, after the member function returned for the last time.
    virtual void OnThreadEnd(IThreadEx* thread) = 0;
    // On the thread that called Run, before the worker executes anything.
    virtual void OnThreadStart(IThreadEx* thread, unsigned threadId) = 0;
};

class IThreadExBase : public IThreadEx {
public:
    IThreadExBase(const CString& name, IThreadObsvr* observer);
    ~IThreadExBase() override;

    int IsRunning() const override { return running_.load(); }
    // Loop mode: signals stop; both modes: waits for the end up to the time
    // given. When the wait runs out the events stay open, so the worker never
    // sees a closed handle. Never call it from the worker's own thread.
    void Stop(unsigned milliseconds) override;
    // WAIT_FAILED at once for a worker that was never started.
    DWORD Wait(unsigned milliseconds) override;

    // Makes a loop worker call its member at once.
    void Wake();
    // The loop's wait; takes effect at the next Run.
    void SetPeriod(unsigned milliseconds) { period_ = milliseconds; }
    unsigned GetPeriod() const { return period_; }
    HANDLE GetThreadHandle() const { return thread_.get(); }
    HANDLE GetDoneEvent() const { return done_.get(); }

protected:
    // Returns the thread id, or 0 when the worker is still running or could
    // not be started (nothing is left waiting in that case).
    unsigned Start(const CString& name, int loop, void* param, unsigned stackSize);
    virtual int CallMember(void* param) = 0;

private:
    static unsigned __stdcall ThreadProc(void* self);
    void RunLoop();
    void CloseEvents();

    halvex::HandleOwner thread_;
    halvex::HandleOwner done_;
    halvex::HandleOwner stop_;
    halvex::HandleOwner wake_;
    void* param_ = nullptr;
    int firstPass_ = 0;
    int loop_ = 0;
    std::atomic<int> running_{0};
    unsigned runPeriod_ = 100;
    std::atomic<unsigned> period_{100};
    IThreadObsvr* observer_;
};

class CNullDeletePolicy {};

template <class T, class DeletePolicy = CNullDeletePolicy, class Extra = void>
class CThreadEx : public IThreadExBase, public DeletePolicy {
public:
    using Member = int (T::*)(void* param);

    explicit CThreadEx(const CString& name = CString(), IThreadObsvr* observer = nullptr)
        : IThreadExBase(name, observer) {
        EmitDebugString(FormatString(L"[%s] - CThreadEx Constructor.\r\n", m_name.GetString()));
    }
    ~CThreadEx() override {
        // Here, while the member can still be called: the base cannot stop a worker.
        Stop(INFINITE);
        EmitDebugString(FormatString(L"[%s] - CThreadEx Destructor.\r\n", m_name.GetString()));
    }

    // loop: nonzero runs member until it returns 0 or Stop is called.
    unsigned Run(T* owner, Member member, const CString& name = CString(), int loop = 0, void* param = nullptr,
                 unsigned stackSize = 0) {
        if (IsRunning()) {
            DebugTrace(L"[%s] - CThreadEx Run refused: still running.", m_name.GetString());
            return 0;
        }
        owner_ = owner;
        member_ = member;
        return Start(name, loop, param, stackSize);
    }

protected:
    int CallMember(void* param) override { return (owner_->*member_)(param); }

private:
    T* owner_ = nullptr;
    Member member_ = nullptr;
};

// Waits for the worker's thread to end while dispatching this thread's window
// messages (at most about 10 ms apart). A WM_QUIT seen meanwhile is posted again.
// True when the thread has ended (or never ran); false when the time ran out.
bool WaitThreadPumpingMessages(IThreadExBase* worker, DWORD timeoutMs = INFINITE);
