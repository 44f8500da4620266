/*
 * Keeps a locked list of observer pointers and passes each event to them in the order they were
 * attached.
 */
#include "app/foundation/subject.h"

void CSubject::Attach(IObserver* observer, const CString& name) {
    ScopedLock guard(lock_);
    observer->m_name = name;
    observers_.push_back(observer);
    count_ = observers_.size();
}

void CSubject::Detach(IObserver* observer) {
    ScopedLock guard(lock_);
    // Removes every entry for this observer, so one Detach undoes repeated Attach calls.
    observers_.remove(observer);
    count_ = observers_.size();
}

void CSubject::Notify(unsigned event, uint64_t a, uint64_t b) {
    if (count_.load() == 0) return;
    ScopedLock guard(lock_);
    for (IObserver* observer : observers_) observer->Update(this, event, a, b);
}

void CSubject::DetachAll() {
    ScopedLock guard(lock_);
    observers_.clear();
    count_ = 0;
}
