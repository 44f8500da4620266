// The handle issue rules, driven with chosen tick counts (built into this test program from the
// engine's own sources): a deleted handle is never issued again, so a stale handle stays unknown.
#include <gtest/gtest.h>

#include <cstdint>

#include "ispvar.h"
#include "object_registry.h"

namespace {

using pixcore::DestroyObject;
using pixcore::FindObject;
using pixcore::ISPVAR;

// Registers a fresh object at the given tick and returns its handle.
uint64_t IssueAt(uint64_t tick)
{
    auto* object = new ISPVAR();
    pixcore::RegisterObjectAt(object, tick);
    EXPECT_EQ(FindObject(object->handle), object);
    return object->handle;
}

class HandleIssue : public testing::Test {
protected:
    static void SetUpTestSuite() { pixcore::InitialiseRegistry(); }
    static void TearDownTestSuite() { pixcore::ShutdownRegistry(false); }
};

} // namespace

TEST_F(HandleIssue, DeletedHandlesAreNeverIssuedAgain)
{
    // Created and deleted within one tick: the next object gets the handle after it.
    const uint64_t a = IssueAt(1000);
    EXPECT_EQ(a, 1000u);
    ASSERT_TRUE(DestroyObject(a));
    const uint64_t b = IssueAt(1000);
    EXPECT_EQ(b, 1001u);
    EXPECT_EQ(FindObject(a), nullptr);

    // A collision's max+1 handle, deleted, and the clock then reaching that value.
    const uint64_t c = IssueAt(1001);
    EXPECT_EQ(c, 1002u);
    ASSERT_TRUE(DestroyObject(c));
    const uint64_t d = IssueAt(1002);
    EXPECT_EQ(d, 1003u);
    EXPECT_EQ(FindObject(c), nullptr);

    // Every live object deleted, then a tick at or below the last handle issued (the counter's low
    // 32 bits wrapping, or 0): still above the last handle.
    ASSERT_TRUE(DestroyObject(b));
    ASSERT_TRUE(DestroyObject(d));
    EXPECT_EQ(IssueAt(1003), 1004u);
    EXPECT_EQ(IssueAt(0x100000005ull), 1005u);
    EXPECT_EQ(IssueAt(0), 1006u);

    // A later tick is used as it is.
    EXPECT_EQ(IssueAt(5000), 5000u);
    EXPECT_EQ(IssueAt(0x200001388ull), 5001u);  // 0x1388 = 5000
}

TEST_F(HandleIssue, StaleHandleIsNotFoundAfterAnotherObjectIsCreated)
{
    const uint64_t a = IssueAt(9000);
    const uint64_t b = IssueAt(9000);
    EXPECT_NE(a, b);
    ASSERT_TRUE(DestroyObject(b));
    const uint64_t c = IssueAt(b);
    EXPECT_NE(c, b);
    EXPECT_EQ(FindObject(b), nullptr);
    EXPECT_FALSE(DestroyObject(b));
    EXPECT_TRUE(DestroyObject(a));
    EXPECT_TRUE(DestroyObject(c));
}
