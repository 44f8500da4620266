#pragma once
// Time-driven counters for small animations: each effect runs on its own
// thread from a start value to an end value and posts its start, every step
// and its end to a target window, which reads the current value and repaints.
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "common/owned.h"

#include <windows.h>

#include <atomic>
#include <list>

// wParam of the effect message: the effect (re)started, made one step, reached its end.
constexpr UINT WM_EFFECT = WM_USER + 5;
enum EffectEvent { kEffectStep = 0, kEffectEnd = 2, kEffectStart = 3 };

// Milliseconds between steps, rounded half up; 0 when the range holds no step.
unsigned EffectStepTime(int startValue, int endValue, unsigned step, unsigned duration);
// The next value from current towards end, never past it.
int EffectNextValue(int current, int endValue, unsigned step);

struct EffectItem {
    EffectItem();

    int id = 0;
    HWND target = nullptr;
    int startValue = 0;
    int endValue = 100;
    std::atomic<int> value{0};
    unsigned duration = 0;
    unsigned step = 1;
    // Running: started and the end not yet posted.
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    halvex::HandleOwner stopEvent;
    halvex::HandleOwner startEvent;
    // Our own duplicate of the worker's handle: the wait never depends on an object someone else may free.
    halvex::HandleOwner thread;
};

class CEffectEx {
public:
    CEffectEx() = default;
    // Stops and joins whatever is still running, so no worker outlives its item.
    ~CEffectEx();
    CEffectEx(const CEffectEx&) = delete;
    CEffectEx& operator=(const CEffectEx&) = delete;

    // The list owns the item from now on; its worker waits for the first start.
    void AddEffect(EffectItem* item);
    EffectItem* CreateEffect(int id, int endValue, unsigned duration);
    // Null when no effect has that id.
    EffectItem* Find(int id);
    // Starting a running or finished effect restarts it from its start value.
    bool Start(int id);
    // Stops every worker, waits for each while dispatching this thread's messages, and empties the list.
    void CloseAll();
    bool IsEmpty() const { return items_.empty(); }

    HWND target = nullptr;

private:
    static unsigned __stdcall ThreadProc(void* param);

    CSection lock_;
    std::list<CountedPtr<EffectItem>> items_;
};
