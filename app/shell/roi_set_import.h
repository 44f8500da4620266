#pragma once
// Loading a ROI-set file into the ROIs of the current source, replacing them or adding to them. It runs as two
// steps on the main window's thread with a wait on the file worker between them: the replace's deletions
// finish on the window's thread, and only then do the file's ROIs take the free slots. Settings saves are
// suspended from the first step to the end of the second, which asks for exactly one.
#include "app/shell/roi_set.h"

#include <string>
#include <vector>

// History texts of the imports.
constexpr unsigned kRoiSetLoadedText = 20248;
constexpr unsigned kRoiSetNotLoadedText = 20249;
constexpr unsigned kRoiSetLimitText = 20250;

// What an import does to the window, the ROI manager and the camera; everything on the window's thread except
// where noted.
class IRoiSetImportTarget {
public:
    virtual ~IRoiSetImportTarget() = default;
    // The current source's image size; 0 x 0 without a source.
    virtual void RoiSetImageSize(int& width, int& height) = 0;
    virtual RoiSetSlots RoiSetSlotStates() = 0;
    // A drawing in progress is given up, as Escape would: it would take a slot the import fills.
    virtual void RoiSetEndDrawing() = 0;
    // Starts the deletion of the slot's ROI; false when it was refused because the ROI is in use.
    virtual bool RoiSetDelete(int slot) = 0;
    // After a replace's deletions: the ROI manager afresh, with the ROIs that stayed registered again.
    virtual void RoiSetResetManager() = 0;
    // The entry becomes the ROI of that free slot, named and coloured as a newly drawn one, and is stored.
    virtual void RoiSetPlace(int slot, const RoiSetEntry& entry) = 0;
    // Any thread.
    virtual void RoiSetSuspendSaves(bool suspend) = 0;
    virtual void RoiSetRequestSave() = 0;
    virtual void RoiSetHistory(unsigned textId) = 0;
    virtual void RoiSetTrace(const std::string& styled) = 0;
};

class RoiSetImportRun {
public:
    RoiSetImportRun(IRoiSetImportTarget& target, bool add) : target_(target), add_(add) {}
    // A run whose second step never came (the window went away meanwhile) still lifts the suspension and asks
    // for the save its deletions need.
    ~RoiSetImportRun();
    RoiSetImportRun(const RoiSetImportRun&) = delete;
    RoiSetImportRun& operator=(const RoiSetImportRun&) = delete;

    // The file's text checked against the current source: a file that does not fit is reported and changes
    // nothing. Otherwise saves are suspended and a replace starts its deletions; the slots whose deletions were
    // started are returned, and Finish must wait until they have finished.
    std::vector<int> Begin(const std::string& text);
    // pending: slots whose deletion has not finished yet; they stay taken.
    void Finish(const std::vector<int>& pending);

private:
    IRoiSetImportTarget& target_;
    const bool add_;
    RoiSetImport import_;
    bool suspended_ = false;
};
