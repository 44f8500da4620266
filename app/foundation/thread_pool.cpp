#include "app/foundation/thread_pool.h"

#include "app/foundation/logger.h"

#include <vector>

CThreadPoolEx& CThreadPoolEx::GetInstance() {
    // Pooled workers log, and the pool joins them in its destructor at exit:
    // the logger built first is destroyed after the pool.
    Logger::GetInstance();
    static CThreadPoolEx pool;
    return pool;
}

CThreadPoolEx::CThreadPoolEx(unsigned collectPeriodMs) : garbage_(L"[ CThreadPoolEx ] GarbagePoolThread") {
    EmitDebugString(L"[ CThreadPoolEx::CThreadPoolEx ] Start.\r\n");
    garbage_.SetPeriod(collectPeriodMs);
    garbage_.Run(this, &CThreadPoolEx::CollectGarbage, CString(), 1);
}

CThreadPoolEx::~CThreadPoolEx() {
    EmitDebugString(L"[ CThreadPoolEx::~CThreadPoolEx ] Start.\r\n");
    if (garbage_.IsRunning()) garbage_.Stop(INFINITE);
    stopAll();
    {
        ScopedLock guard(lock_);
        entries_.remove_if([](const CountedPtr<PoolEntry>& e) { return e->finished != 0; });
        count_ = entries_.size();
    }
    EmitDebugString(L"[ CThreadPoolEx::~CThreadPoolEx ] End.\r\n");
}

void CThreadPoolEx::OnThreadStart(IThreadEx* thread, unsigned threadId) {
    ScopedLock guard(lock_);
    for (auto& entry : entries_) {
        if (entry->worker.get() == thread) {
            entry->threadId = threadId;
            return;
        }
    }
}

void CThreadPoolEx::OnThreadEnd(IThreadEx* thread) {
    ScopedLock guard(lock_);
    for (auto& entry : entries_) {
        if (entry->worker.get() == thread) {
            entry->finished = 1;
            return;
        }
    }
}

int CThreadPoolEx::CollectGarbage(void*) {
    if (count_.load() == 0) return 1;
    ScopedLock guard(lock_);
    // Deleting a worker waits for its done event, which it signals right
    // after OnThreadEnd: no lock is needed by the worker by then.
    entries_.remove_if([](const CountedPtr<PoolEntry>& e) { return e->finished != 0; });
    count_ = entries_.size();
    return 1;
}

void CThreadPoolEx::stopAll() {
    EmitDebugString(L"[ CThreadPoolEx::stopAll ] Start.\r\n");
    std::vector<CountedPtr<PoolEntry>> snapshot;
    {
        ScopedLock guard(lock_);
        snapshot.assign(entries_.begin(), entries_.end());
    }
    for (auto& entry : snapshot) {
        DebugTrace(L"[ CThreadPoolEx::stopAll ] \"%s\" thread close.", entry->worker->m_name.GetString());
        // A worker that was never run has no thread: Wait fails at once
        // instead of waiting on a placeholder handle.
        entry->worker->Wait(INFINITE);
        ScopedLock guard(lock_);
        entry->finished = 1;
    }
    EmitDebugString(L"[ CThreadPoolEx::stopAll ] End.\r\n");
}
