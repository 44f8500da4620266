/*
 * Parses the file once in Begin and keeps the result in import_, from which Finish later places
 * the entries. Slots are planned twice: first to decide on loading and deletions, then on freshly
 * read states, since these can change during the wait. suspended_ links the steps: Begin sets it
 * only for a loadable file, and without it Finish and the destructor do nothing.
 */
#include "app/shell/roi_set_import.h"

#include <algorithm>

RoiSetImportRun::~RoiSetImportRun() {
    if (!suspended_) return;
    target_.RoiSetSuspendSaves(false);
    target_.RoiSetRequestSave();
}

std::vector<int> RoiSetImportRun::Begin(const std::string& text) {
    int width = 0, height = 0;
    target_.RoiSetImageSize(width, height);
    const RoiSetSlots slots = target_.RoiSetSlotStates();
    int active = 0;
    for (int n = 1; n <= kRoiSetUserSlots; ++n) active += slots[static_cast<size_t>(n)].enabled ? 1 : 0;
    import_ = ParseRoiSet(text, width, height, add_, active);
    if (!add_) target_.RoiSetTrace(import_.styled);

    const RoiSetPlan plan = PlanRoiSetImport(import_, slots, add_);
    if (plan.status != RoiSetStatus::Loaded) {
        target_.RoiSetHistory(plan.status == RoiSetStatus::ExceedsLimit ? kRoiSetLimitText : kRoiSetNotLoadedText);
        return {};
    }
    target_.RoiSetSuspendSaves(true);
    suspended_ = true;
    target_.RoiSetEndDrawing();
    // The ROIs in use are asked too: the deletion refuses each of them and names it to the operator.
    std::vector<int> asked = plan.deletes;
    asked.insert(asked.end(), plan.kept.begin(), plan.kept.end());
    std::sort(asked.begin(), asked.end());
    std::vector<int> started;
    for (int n : asked)
        if (target_.RoiSetDelete(n)) started.push_back(n);
    return started;
}

void RoiSetImportRun::Finish(const std::vector<int>& pending) {
    if (!suspended_) return;
    if (!add_) target_.RoiSetResetManager();
    // The slots as they are now: whatever holds a ROI, or is still being emptied, is not taken.
    RoiSetSlots slots = target_.RoiSetSlotStates();
    for (int n : pending)
        if (n >= 1 && n <= kRoiSetUserSlots) slots[static_cast<size_t>(n)].enabled = true;
    // Planned as an add even for a replace, so a slot still enabled is passed over, not deleted:
    // with 1 to 3 taken, two entries go to 4 and 5.
    const RoiSetPlan plan = PlanRoiSetImport(import_, slots, true);
    for (size_t i = 0; i < plan.targets.size(); ++i) target_.RoiSetPlace(plan.targets[i], import_.entries[i]);
    target_.RoiSetSuspendSaves(false);
    // Cleared so that the destructor does not lift the suspension a second time.
    suspended_ = false;
    target_.RoiSetRequestSave();
    target_.RoiSetHistory(kRoiSetLoadedText);
}
