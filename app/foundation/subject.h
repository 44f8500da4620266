#pragma once
#include "app/foundation/lock.h"
#include "mfc/cstring.h"

#include <atomic>
#include <cstdint>
#include <list>

class CSubject;

class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void Update(CSubject* subject, unsigned event, uint64_t a, uint64_t b) = 0;

    // Informational; set by the last CSubject::Attach.
    CString m_name;
};

// Observers are called on the notifying thread with the subject's list lock
// held: they must not attach or detach on this subject from Update.
class CSubject {
public:
    CSubject() = default;
    virtual ~CSubject() = default;
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    virtual void Attach(IObserver* observer, const CString& name);
    virtual void Detach(IObserver* observer);
    virtual void Notify(unsigned event, uint64_t a, uint64_t b);
    virtual void DetachAll();

private:
    CSection lock_;
    std::list<IObserver*> observers_;
    // Lets Notify return without the lock when nobody listens.
    std::atomic<size_t> count_{0};
};
