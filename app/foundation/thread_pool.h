#pragma once
// Registry of short-lived workers that nobody keeps as a member: finished ones
// are deleted once a second, running ones are joined when the pool goes.
#include "app/foundation/counted_ptr.h"
#include "app/foundation/thread_ex.h"

#include <atomic>
#include <list>
#include <memory>

class CThreadPoolEx : public IThreadObsvr {
public:
    static CThreadPoolEx& GetInstance();

    explicit CThreadPoolEx(unsigned collectPeriodMs = 1000);
    ~CThreadPoolEx() override;

    // A new worker observed by the pool, not yet started; the caller runs it
    // and never deletes it.
    template <class T>
    CThreadEx<T>* CreateThread(const CString& name) {
        ScopedLock guard(lock_);
        auto* worker = new CThreadEx<T>(name, this);
        entries_.push_back(CountedPtr<PoolEntry>(new PoolEntry(worker)));
        count_ = entries_.size();
        return worker;
    }

    void OnThreadEnd(IThreadEx* thread) override;
    void OnThreadStart(IThreadEx* thread, unsigned threadId) override;
    int CollectGarbage(void* param);

    size_t GetCount() const { return count_.load(); }

private:
    struct PoolEntry {
        explicit PoolEntry(IThreadEx* w) : worker(w) {}
        std::unique_ptr<IThreadEx> worker;
        unsigned threadId = 0;
        int finished = 0;
    };

    void stopAll();

    std::list<CountedPtr<PoolEntry>> entries_;
    CSection lock_;
    std::atomic<size_t> count_{0};
    CThreadEx<CThreadPoolEx> garbage_;
};
