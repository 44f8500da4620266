// The handle table: which handle each listing gets, and the lifetime of objects a caller still holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/handle_table.h"

namespace {

using halvex::HandleTable;

// Add lists a new object at the tick `value` and expects handle `expect`; Remove unlists handle
// `value` and expects it to have been listed (`expect` 1) or not (0).
struct Step {
    // A step runs either Add or Remove, and the kind decides how the two numbers below are read:
    // for kAdd a tick and the handle it must yield, for kRemove a handle and a 1 or 0.
    enum Kind { kAdd, kRemove } kind;
    uint64_t value;
    uint64_t expect;
};
Step Add(uint64_t tick, uint64_t handle) { return {Step::kAdd, tick, handle}; }
Step Remove(uint64_t handle, bool listed = true) { return {Step::kRemove, handle, listed ? 1u : 0u}; }

struct Case {
    const char* name;
    std::vector<Step> steps;
};

}  // namespace

// A handle is the tick's low 32 bits when that value is above every handle issued so far,
// otherwise one more than the last issued, even if that one has been removed. So after 10 and 20,
// tick 15 gives 21; and 0x200001388, whose low half is 5000, gives 5001 once 5000 is taken.
TEST(HandleTable, IssuesHandlesByTheNeverReissueRule) {
    // The largest 32-bit value. Once it has been issued, one more no longer fits, so Add(7) gives
    // 1 although 7 is free, and a removed 1 is handed out again.
    constexpr uint64_t kTop = 0xFFFFFFFFull;
    const Case cases[] = {
        {"a free tick is the handle", {Add(5000, 5000), Add(6000, 6000)}},
        {"only the low 32 bits of the tick count", {Add(0x200001388ull, 5000)}},
        {"a listed tick gives one more than the largest", {Add(5000, 5000), Add(0x200001388ull, 5001)}},
        {"tick 0 is never a handle", {Add(0, 1), Add(0, 2)}},
        {"created and deleted within one tick", {Add(1000, 1000), Remove(1000), Add(1000, 1001)}},
        {"a deleted max+1 handle the clock then reaches",
         {Add(1000, 1000), Add(1000, 1001), Remove(1001), Add(1001, 1002)}},
        {"every object deleted, then a tick at or below the last handle",
         {Add(1003, 1003), Remove(1003), Add(1003, 1004), Add(0x100000005ull, 1005), Add(0, 1006)}},
        {"a tick below the last handle gives one more than the last", {Add(10, 10), Add(20, 20), Add(15, 21)}},
        {"past the limit: the smallest free value", {Add(kTop, kTop), Add(7, 1), Add(7, 2), Remove(1), Add(9, 1)}},
        {"removing an unknown or removed handle", {Add(40, 40), Remove(41, false), Remove(40), Remove(40, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh table, since the handles issued earlier decide the next one.
        HandleTable<int> table;
        std::vector<uint64_t> listed;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = c.steps[i];
            if (s.kind == Step::kAdd) {
                // The object holds its step number, so the lookup below proves that the handle
                // leads to this object and not to an earlier one.
                const uint64_t handle = table.Add(std::make_shared<int>(static_cast<int>(i)), s.value);
                EXPECT_EQ(handle, s.expect);
                // Stops the test here on null, before the next line dereferences the pointer.
                ASSERT_NE(table.Find(handle), nullptr);
                EXPECT_EQ(*table.Find(handle), static_cast<int>(i));
            } else {
                EXPECT_EQ(table.Remove(s.value) != nullptr, s.expect == 1);
                EXPECT_EQ(table.Find(s.value), nullptr);
            }
        }
    }
}

// A call that found an object keeps it alive through a concurrent delete: the table only unlinks it.
TEST(HandleTable, ObjectOutlivesItsRemovalWhileHeld) {
    // Counts destructions in an int outside the object, which can still be read after the object
    // is gone.
    struct Counted {
        explicit Counted(int* destroyed) : destroyed(destroyed) {}
        ~Counted() { ++*destroyed; }
        int* destroyed;
    };
    int destroyed = 0;
    HandleTable<Counted> table;
    const uint64_t handle = table.Add(std::make_shared<Counted>(&destroyed), 77);
    std::shared_ptr<Counted> held = table.Find(handle);
    // The pointer Remove returns dies with this statement, which leaves `held` as the last owner.
    EXPECT_NE(table.Remove(handle), nullptr);
    EXPECT_EQ(table.Find(handle), nullptr);
    EXPECT_EQ(destroyed, 0);
    held.reset();
    EXPECT_EQ(destroyed, 1);

    table.Add(std::make_shared<Counted>(&destroyed), 78);
    table.Add(std::make_shared<Counted>(&destroyed), 79);
    // Both objects move into the vector: the table is empty but the count stays at 1 until the
    // vector is cleared.
    std::vector<std::shared_ptr<Counted>> all = table.RemoveAll();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(destroyed, 1);
    all.clear();
    EXPECT_EQ(destroyed, 3);
}
