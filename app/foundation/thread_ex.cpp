#include "app/foundation/thread_ex.h"

#include "common/pumping_wait.h"

#include <process.h>

void NameThread(HANDLE thread, const CString& name) {
    // Looked up: older systems lack the call.
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto describe = reinterpret_cast<Describe>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (describe && !name.IsEmpty()) describe(thread, name.GetString());
}

IThreadExBase::IThreadExBase(const CString& name, IThreadObsvr* observer) : IThreadEx(name), observer_(observer) {}

IThreadExBase::~IThreadExBase() = default;

void IThreadExBase::CloseEvents() {
    done_.reset();
    stop_.reset();
    wake_.reset();
}

unsigned IThreadExBase::Start(const CString& name, int loop, void* param, unsigned stackSize) {
    EmitDebugString(FormatString(L"[%s] - CThreadEx Run!!\r\n", (name.IsEmpty() ? m_name : name).GetString()));
    // A previous run has cleared its running flag but may still be about to
    // signal its done event: let it finish before that event is replaced.
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);

    loop_ = loop ? 1 : 0;
    param_ = param;
    runPeriod_ = period_;
    if (!name.IsEmpty()) m_name = name;

    CloseEvents();
    if (loop_) {
        stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        wake_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    done_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.reset();

    bool eventsOk = done_ && (!loop_ || (stop_ && wake_));
    unsigned id = 0;
    if (eventsOk) {
        running_ = 1;
        // Suspended until the observer knows the thread: a pooled worker that
        // ended at once could otherwise be deleted before OnThreadStart.
        thread_.reset(reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, stackSize, &IThreadExBase::ThreadProc, this, CREATE_SUSPENDED, &id)));
    }
    if (!thread_) {
        running_ = 0;
        CloseEvents();
        DebugTrace(L"[%s] - CThreadEx Run failed (%lu).", m_name.GetString(), GetLastError());
        return 0;
    }
    NameThread(thread_.get(), m_name);
    if (observer_) observer_->OnThreadStart(this, id);
    ResumeThread(thread_.get());
    return id;
}

unsigned __stdcall IThreadExBase::ThreadProc(void* self) {
    auto* worker = static_cast<IThreadExBase*>(self);
    if (worker->loop_) {
        worker->RunLoop();
    } else {
        worker->CallMember(worker->param_);
    }
    if (worker->observer_) worker->observer_->OnThreadEnd(worker);
    HANDLE done = worker->done_.get();
    worker->running_ = 0;
    // The owner (or the pool) may delete the object from here on.
    SetEvent(done);
    return 0;
}

void IThreadExBase::RunLoop() {
    HANDLE events[2] = {stop_.get(), wake_.get()};
    for (;;) {
        if (!firstPass_) SetEvent(wake_.get());
        DWORD result = WaitForMultipleObjects(2, events, FALSE, runPeriod_);
        if (result == WAIT_OBJECT_0) break;
        if (result == WAIT_FAILED) {
            // Calling the member back to back would spin forever.
            DebugTrace(L"[%s] - CThreadEx wait failed (%lu), loop ends.", m_name.GetString(), GetLastError());
            break;
        }
        if (result == WAIT_OBJECT_0 + 1) ResetEvent(wake_.get());
        if (!firstPass_) {
            ResetEvent(wake_.get());
            firstPass_ = 1;
        }
        if (!CallMember(param_)) break;
    }
}

void IThreadExBase::Stop(unsigned milliseconds) {
    if (!done_) return;
    if (loop_ && stop_) SetEvent(stop_.get());
    if (WaitForSingleObject(done_.get(), milliseconds) != WAIT_OBJECT_0) return;
    stop_.reset();
    done_.reset();
}

DWORD IThreadExBase::Wait(unsigned milliseconds) {
    if (!thread_) return WAIT_FAILED;
    return WaitForSingleObject(thread_.get(), milliseconds);
}

void IThreadExBase::Wake() {
    if (loop_ && wake_ && running_) SetEvent(wake_.get());
}

bool WaitThreadPumpingMessages(IThreadExBase* worker, DWORD timeoutMs) {
    HANDLE thread = worker ? worker->GetThreadHandle() : nullptr;
    return !thread || halvex::WaitPumpingMessages(thread, timeoutMs);
}

