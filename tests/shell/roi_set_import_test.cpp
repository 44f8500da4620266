#include "app/shell/roi_set_import.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

RoiSetEntry Rect(int x) {
    RoiSetEntry e;
    e.type = 2;
    e.x = x;
    e.y = 10;
    e.width = 20;
    e.height = 20;
    e.rect = RECT{x, 10, x + 20, 30};
    return e;
}

// Entry i gets x = 10 + i, so the x in a recorded "place" call tells which entry of the file
// landed in the slot: "place 4 x11" is the second one.
std::string SetOf(int count, int width = 384, int height = 288) {
    std::vector<RoiSetEntry> rois;
    for (int i = 0; i < count; ++i) rois.push_back(Rect(10 + i));
    return ExportRoiSet(rois, width, height);
}

// The window as the import sees it, writing down every call in order. A deletion clears the slot at once, as
// the window's does; its end comes later and is not the import's business.
class RecordingTarget : public IRoiSetImportTarget {
public:
    RecordingTarget(std::initializer_list<int> enabled, std::initializer_list<int> inUse = {}) : inUse_(inUse) {
        for (int n : enabled) slots[static_cast<size_t>(n)].enabled = true;
    }

    void RoiSetImageSize(int& w, int& h) override { w = 384, h = 288; }
    // The in-use flag is worked out at each read and needs an enabled slot, so a number listed in
    // inUse_ without a ROI counts as free.
    RoiSetSlots RoiSetSlotStates() override {
        RoiSetSlots s = slots;
        for (int n = 1; n <= kRoiSetUserSlots; ++n)
            s[static_cast<size_t>(n)].inUse = s[static_cast<size_t>(n)].enabled && inUse_.count(n);
        return s;
    }
    void RoiSetEndDrawing() override { calls.push_back("end drawing"); }
    // A refused slot stays enabled, so the placing that follows has to go round it.
    bool RoiSetDelete(int slot) override {
        const bool refused = inUse_.count(slot) != 0;
        calls.push_back((refused ? "refuse " : "delete ") + std::to_string(slot));
        if (!refused) slots[static_cast<size_t>(slot)].enabled = false;
        return !refused;
    }
    void RoiSetResetManager() override { calls.push_back("reset"); }
    void RoiSetPlace(int slot, const RoiSetEntry& entry) override {
        EXPECT_FALSE(slots[static_cast<size_t>(slot)].enabled) << "slot " << slot << " is taken";
        slots[static_cast<size_t>(slot)].enabled = true;
        calls.push_back("place " + std::to_string(slot) + " x" + std::to_string(entry.x));
    }
    // A count rather than a flag: an unmatched suspend or resume leaves it off zero, and a save
    // asked for meanwhile is recorded under another text.
    void RoiSetSuspendSaves(bool suspend) override {
        suspended += suspend ? 1 : -1;
        calls.push_back(suspend ? "suspend" : "resume");
    }
    void RoiSetRequestSave() override { calls.push_back(suspended ? "save while suspended" : "save"); }
    void RoiSetHistory(unsigned textId) override { calls.push_back("history " + std::to_string(textId)); }
    void RoiSetTrace(const std::string&) override { ++traces; }

    RoiSetSlots slots;
    std::vector<std::string> calls;
    int suspended = 0;
    int traces = 0;

private:
    std::set<int> inUse_;
};

using Calls = std::vector<std::string>;

TEST(RoiSetImportRun, ReplaceKeepsTheROIsInUseAndSavesOnceAtTheEnd) {
    RecordingTarget target({2, 5, 7}, {5});
    {
        // The run is destroyed before the second comparison, which thus also shows that the
        // destructor adds no second resume or save after Finish.
        RoiSetImportRun run(target, false);
        const std::vector<int> started = run.Begin(SetOf(4));
        EXPECT_EQ(started, std::vector<int>({2, 7}));
        EXPECT_EQ(target.calls, Calls({"suspend", "end drawing", "delete 2", "refuse 5", "delete 7"}));
        target.calls.clear();
        run.Finish({});
    }
    // Slot 5 stays; the four entries take 1, 2, 3 and 4 in file order; nothing is saved before the end.
    EXPECT_EQ(target.calls, Calls({"reset", "place 1 x10", "place 2 x11", "place 3 x12", "place 4 x13", "resume",
                                   "save", "history 20248"}));
    EXPECT_EQ(target.suspended, 0);
    EXPECT_EQ(target.traces, 1);
}

TEST(RoiSetImportRun, AddFillsTheGapsAndDeletesNothing) {
    RecordingTarget target({1, 3}, {3});
    RoiSetImportRun run(target, true);
    EXPECT_TRUE(run.Begin(SetOf(3)).empty());
    run.Finish({});
    // Slots 1 and 3 are taken, so the three entries go to 2, 4 and 5. The run is still alive here:
    // the resume and the save come from Finish itself.
    EXPECT_EQ(target.calls, Calls({"suspend", "end drawing", "place 2 x10", "place 4 x11", "place 5 x12", "resume",
                                   "save", "history 20248"}));
    // Only the replace writes the document to the debugger.
    EXPECT_EQ(target.traces, 0);
}

TEST(RoiSetImportRun, AFileThatDoesNotFitChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        bool add;
        std::initializer_list<int> enabled;
        const char* row;
    };
    // The last case has 17 slots taken and 3 entries to add: 20, one more than the 19 there are.
    const Case cases[] = {
        {"empty file", "", false, {1, 2}, "history 20249"},
        {"not JSON", "ROI_INFORMATION", false, {1, 2}, "history 20249"},
        {"made for a larger image", SetOf(1, 640, 480), false, {1, 2}, "history 20249"},
        {"add beyond nineteen",
         SetOf(3),
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         "history 20250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingTarget target(c.enabled);
        const RoiSetSlots before = target.slots;
        {
            RoiSetImportRun run(target, c.add);
            EXPECT_TRUE(run.Begin(c.text).empty());
            run.Finish({});
        }
        // The history row is the only call: a refused file neither suspends saves nor ends a
        // drawing, and Finish after it adds nothing.
        EXPECT_EQ(target.calls, Calls({c.row}));
        for (int n = 1; n <= kRoiSetUserSlots; ++n)
            EXPECT_EQ(target.slots[static_cast<size_t>(n)].enabled, before[static_cast<size_t>(n)].enabled);
    }
}

TEST(RoiSetImportRun, ASlotStillBeingEmptiedIsNotTaken) {
    RecordingTarget target({1, 2});
    RoiSetImportRun run(target, false);
    EXPECT_EQ(run.Begin(SetOf(2)), std::vector<int>({1, 2}));
    target.calls.clear();
    // Slot 1 already reads as free in the target, since its flag was cleared by the deletion; only
    // this list keeps the first entry out of it, so the two go to 2 and 3.
    run.Finish({1});
    EXPECT_EQ(target.calls, Calls({"reset", "place 2 x10", "place 3 x11", "resume", "save", "history 20248"}));
}

TEST(RoiSetImportRun, ARunThatNeverFinishesStillEndsTheSuspensionWithOneSave) {
    RecordingTarget target({4});
    {
        RoiSetImportRun run(target, false);
        run.Begin(SetOf(1));
        target.calls.clear();
    }
    EXPECT_EQ(target.calls, Calls({"resume", "save"}));
    EXPECT_EQ(target.suspended, 0);
}

}  // namespace
