#pragma once
// A host's drawn controls, in order of adding; the list owns them.
#include "app/d2dui/d2dui_control.h"
#include "app/foundation/counted_ptr.h"

#include <vector>

class D2DUIControlList {
public:
    using Entry = CountedPtr<ID2DUIControlBase>;

    // Takes ownership; a null control is kept as an empty entry.
    void Add(ID2DUIControlBase* control) { items_.emplace_back(control); }
    void Add(const Entry& control) { items_.push_back(control); }
    ID2DUIControlBase* Find(int id) const {
        for (const Entry& e : items_)
            if (D2DUIControlBase* c = e ? AsControlBase(e.get()) : nullptr; c && c->id == id) return e.get();
        return nullptr;
    }
    // A copy to iterate over: an owner that adds or removes controls from a
    // notification cannot pull the list from under the loop.
    std::vector<Entry> Snapshot() const { return items_; }
    size_t Size() const { return items_.size(); }
    // Ends every control's press and drag: the host lost the mouse capture.
    void CaptureLost() const {
        for (const Entry& e : Snapshot())
            if (e) e->OnCaptureLost();
    }
    void Clear() { items_.clear(); }

private:
    std::vector<Entry> items_;
};
