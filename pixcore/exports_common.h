// The first steps every handle-taking export shares.
#pragma once

#include <windows.h>

#include <memory>

#include "ispvar.h"
#include "object_registry.h"

namespace pixcore {

// One export's hold on its engine object. The object stays alive until the call ends even when
// another thread deletes its handle meanwhile (the table only unlinks it; the last holder frees it),
// and the object's lock is held for the whole call: a settings change from another thread (the UI
// setting ROIs while the stream thread processes frames) lands between two calls, never inside one.
class ObjectCall {
public:
    // Handle 0 gives INVALID_PARAM, an unknown handle ISP_OBJECT_NOT_FOUND.
    explicit ObjectCall(uint64_t handle) {
        if (handle == 0) {
            status_ = INVALID_PARAM;
            return;
        }
        object_ = FindObject(handle);
        if (!object_) {
            status_ = ISP_OBJECT_NOT_FOUND;
            return;
        }
        AcquireSRWLockExclusive(&object_->callLock);
        status_ = SUCCESS;
    }
    ~ObjectCall() {
        if (object_) ReleaseSRWLockExclusive(&object_->callLock);
    }
    ObjectCall(const ObjectCall&) = delete;
    ObjectCall& operator=(const ObjectCall&) = delete;

    int32_t Status() const { return status_; }
    ISPVAR* Object() const { return object_.get(); }

private:
    std::shared_ptr<ISPVAR> object_;
    int32_t status_ = ISP_ERROR;
};

inline bool RoiIndexValid(int index) { return index >= 0 && index < kRoiCount; }
inline bool IsothermIndexValid(int index) { return index >= 0 && index < kIsothermCount; }

}  // namespace pixcore
