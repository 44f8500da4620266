/*
 * Moves a value from start to end on a worker thread that sleeps on two events and uses the wait's
 * timeout as its step clock. The worker and the owner share the item: the progress fields are
 * atomic, and WM_EFFECT carries just the event and the id, so the receiver looks the current value
 * up through Find. CloseAll signals the workers, then joins them, and the destructor relies on it.
 */
#include "app/d2dui/d2dui_effect.h"

#include "common/pumping_wait.h"

#include "app/foundation/debug_trace.h"

#include <process.h>

#include <cmath>
#include <cstdlib>

// 0 to 100 by 1 in 250 ms gives 100 steps of 2.5 ms, rounded to 3. A shorter last step is not
// counted: 0 to 10 by 3 counts 3 steps.
unsigned EffectStepTime(int startValue, int endValue, unsigned step, unsigned duration) {
    if (step == 0) return 0;
    const unsigned range = static_cast<unsigned>(std::abs(endValue - startValue));
    const unsigned steps = range / step;
    if (steps == 0) return 0;
    return static_cast<unsigned>(std::floor(static_cast<double>(duration) / steps + 0.5));
}

int EffectNextValue(int current, int endValue, unsigned step) {
    const int s = static_cast<int>(step);
    if (current < endValue) return endValue - current < s ? endValue : current + s;
    if (current > endValue) return current - endValue < s ? endValue : current - s;
    return current;
}

EffectItem::EffectItem()
    : stopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      startEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CEffectEx::~CEffectEx() {
    if (!items_.empty()) CloseAll();
}

// Fill the item in before this call: the worker starts at once and works out its step time a
// single time, from the fields as they are then.
void CEffectEx::AddEffect(EffectItem* item) {
    CountedPtr<EffectItem> owned(item);
    ScopedLock guard(lock_);
    items_.push_back(owned);
    uintptr_t handle = _beginthreadex(nullptr, 0, &CEffectEx::ThreadProc, item, 0, nullptr);
    item->thread.reset(reinterpret_cast<HANDLE>(handle));
}

EffectItem* CEffectEx::CreateEffect(int id, int endValue, unsigned duration) {
    auto* item = new EffectItem;
    item->id = id;
    item->target = target;
    item->endValue = endValue;
    item->duration = duration;
    AddEffect(item);
    return item;
}

EffectItem* CEffectEx::Find(int id) {
    for (auto& item : items_)
        if (item->id == id) return item.get();
    return nullptr;
}

bool CEffectEx::Start(int id) {
    EffectItem* item = Find(id);
    if (!item) return false;
    // The event resets itself and stays set until a wait takes it, so a start made before the
    // worker is waiting is not lost.
    SetEvent(item->startEvent.get());
    return true;
}

void CEffectEx::CloseAll() {
    // Taken out of the list before anything is waited for: the wait dispatches this thread's messages, and a
    // handler may close or add effects meanwhile; it then finds an empty list, not one being walked.
    std::list<CountedPtr<EffectItem>> closing;
    {
        ScopedLock guard(lock_);
        closing.swap(items_);
    }
    // All stops are signalled before the first wait, so the workers wind down side by side.
    for (auto& item : closing) SetEvent(item->stopEvent.get());
    DebugTrace(L"[ EFFECT ] closeEffect. threadPoolEx StopAll.");
    for (auto& item : closing) {
        // No handle means the thread could not be created; there is nothing to join.
        if (!item->thread) continue;
        DebugTrace(L"[ EFFECT ] id: %d, msgwaitforclose()", item->id);
        // The owner's window may still receive effect messages in flight; keep dispatching them.
        halvex::WaitPumpingMessages(item->thread.get());
        item->thread.reset();
        DebugTrace(L"[ EFFECT ] id: %d, msgwaitforclose() => OK", item->id);
    }
}

unsigned __stdcall CEffectEx::ThreadProc(void* param) {
    auto* item = static_cast<EffectItem*>(param);
    const unsigned stepTime = EffectStepTime(item->startValue, item->endValue, item->step, item->duration);
    auto post = [item](WPARAM event) {
        if (item->target) PostMessageW(item->target, WM_EFFECT, event, static_cast<LPARAM>(item->id));
    };
    // Stop stands first because the wait reports the lowest signalled index: it wins over a start
    // set at the same time.
    HANDLE events[2] = {item->stopEvent.get(), item->startEvent.get()};
    DWORD timeout = INFINITE;
    for (;;) {
        DWORD r = WaitForMultipleObjects(2, events, FALSE, timeout);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) break;
        if (r == WAIT_OBJECT_0 + 1) {
            item->value = item->startValue;
            item->finished = 0;
            item->running = 1;
            post(kEffectStart);
            timeout = stepTime;
            // A range with no step ends at once instead of dividing by zero.
            if (stepTime == 0 && (item->step == 0 || item->startValue == item->endValue)) {
                item->value = item->endValue;
                item->running = 0;
                item->finished = 1;
                post(kEffectEnd);
                timeout = INFINITE;
            }
            continue;
        }
        // The end goes out one interval after the last step: 0 to 2 by 1 in 100 ms steps at 50 and
        // 100 and ends at 150.
        if (item->value == item->endValue) {
            item->running = 0;
            item->finished = 1;
            post(kEffectEnd);
            timeout = INFINITE;
            continue;
        }
        item->value = EffectNextValue(item->value, item->endValue, item->step);
        post(kEffectStep);
    }
    DebugTrace(L"[%d] EffectEx Loop Stop Signal. Break!", item->id);
    DebugTrace(L"[%d] EffectEx Thread Close.", item->id);
    return 0;
}
