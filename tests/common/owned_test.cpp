// Resource owners: each resource is closed exactly once, by whoever owns it last.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/owned.h"

namespace {

// A resource kind whose close calls are recorded; 0 is its empty value.
std::vector<int> g_closed;
struct RecordedTraits {
    using Value = int;
    static Value Empty() { return 0; }
    static bool IsEmpty(Value v) { return v == 0; }
    static void Close(Value v) { g_closed.push_back(v); }
};
using Recorded = halvex::Owned<RecordedTraits>;

}  // namespace

TEST(Owned, ClosesOnceWhateverPathTheValueTakes) {
    g_closed.clear();
    {
        Recorded a(1);
        Recorded b(std::move(a));  // moved: only b closes 1
        EXPECT_FALSE(a);
        Recorded c(2);
        c = std::move(b);  // c's 2 is closed now, 1 travels on
        EXPECT_EQ(g_closed, std::vector<int>{2});
        Recorded d(3);
        EXPECT_EQ(d.release(), 3);  // released: the caller closes it, not the owner
        Recorded e(4);
        *e.receive() = 5;  // the old value is closed before the API fills a new one
        EXPECT_EQ(g_closed, (std::vector<int>{2, 4}));
    }
    EXPECT_EQ(g_closed, (std::vector<int>{2, 4, 5, 1}));
}

TEST(Owned, KernelHandleIsClosedWithItsOwner) {
    HANDLE raw = nullptr;
    {
        halvex::HandleOwner event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(event);
        raw = event.get();
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(raw, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
    // Both "none" values of the API are empty: nothing to close.
    EXPECT_FALSE(halvex::HandleOwner(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(halvex::HandleOwner(nullptr));
}
