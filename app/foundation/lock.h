/*
 * Lock interface, its critical section implementation and a guard that ties a lock to a scope.
 * ScopedLock works through ILock, so it accepts any implementation.
 */
#pragma once
#include <windows.h>

class CUnCopyable {
protected:
    // Protected, so the class serves only as a base.
    CUnCopyable() = default;
    ~CUnCopyable() = default;

public:
    CUnCopyable(const CUnCopyable&) = delete;
    CUnCopyable& operator=(const CUnCopyable&) = delete;
};

class ILock : private CUnCopyable {
public:
    virtual ~ILock() = default;
    virtual void Acquire() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// A critical section: recursive on one thread, spin count 2000.
class CSection : public ILock {
public:
    CSection() { InitializeCriticalSectionAndSpinCount(&section_, 2000); }
    ~CSection() override { DeleteCriticalSection(&section_); }
    void Acquire() override { Lock(); }
    void Lock() override { EnterCriticalSection(&section_); }
    void Unlock() override { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class ScopedLock {
public:
    // The pointer must not be null, and the lock must outlive the guard, whose destructor releases
    // it on every exit, exceptions included.
    explicit ScopedLock(ILock* lock) : lock_(lock) { lock_->Lock(); }
    explicit ScopedLock(ILock& lock) : ScopedLock(&lock) {}
    ~ScopedLock() { lock_->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ILock* lock_;
};
