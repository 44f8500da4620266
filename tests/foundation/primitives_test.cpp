/*
 * Exercises the small shared building blocks: colour and rectangle values, the indexed string
 * list, the counted pointer, the recursive lock and the observer subject. Results are checked
 * through plain counters, flags and lists that the objects fill while they work. One list,
 * RecordingObserver::calls, is static and shared by all its observers, so the subject test clears
 * it before each phase it compares.
 */
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "app/foundation/string_list_ex.h"
#include "app/foundation/subject.h"
#include "app/foundation/value_types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CLR, TakesRedGreenBlueFromTheLowThreeBytes) {
    // The top byte changes while the low three stay 0xFF8040: red is the lowest byte, 0x40, and
    // ToInt must give the value back without the top byte.
    for (unsigned high : {0x00u, 0x7Fu, 0xFFu}) {
        CLR c(static_cast<int>((high << 24) | 0xFF8040u));
        EXPECT_EQ(c.r, 0x40);
        EXPECT_EQ(c.g, 0x80);
        EXPECT_EQ(c.b, 0xFF);
        EXPECT_EQ(c.ToInt(), 0xFF8040);
    }
    CLR black;
    EXPECT_EQ(black.ToInt(), 0);
}

TEST(RectF, ContainsIncludesEveryEdge) {
    struct Case {
        RectF rect;
        int x, y;
        bool inside;
    };
    // A point on the right or bottom edge counts as inside, so (10, 10) is in and x = 11 is out.
    // The last two rectangles have swapped edges (left 10, right 0) and must reject even (5, 5).
    const Case cases[] = {
        {RectF(0, 0, 10, 10), 10, 10, true}, {RectF(0, 0, 10, 10), 0, 0, true},  {RectF(0, 0, 10, 10), 11, 5, false},
        {RectF(0, 0, 10, 10), 5, -1, false}, {RectF(10, 0, 0, 10), 5, 5, false}, {RectF(0, 10, 10, 0), 5, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rect.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(RectF, PointHelpers) {
    RectF r(10, 20, 30, 60);
    EXPECT_EQ(r.Center(), (PointF{20, 40}));
    EXPECT_EQ(r.RightCenter(), (PointF{30, 40}));
    EXPECT_EQ(r.TopLeft(), (PointF{10, 20}));
    EXPECT_EQ(r.TopRight(), (PointF{30, 20}));
    EXPECT_EQ(r.BottomRight(), (PointF{30, 60}));
    EXPECT_EQ(r.BottomLeft(), (PointF{10, 60}));
    EXPECT_EQ(ZeroPoint, (PointF{0, 0}));
}

TEST(CStringListEx, GetAtIndexOutOfRangeIsEmpty) {
    CStringListEx one;
    one.AddTail(L"only");
    EXPECT_EQ(CStringListEx::GetAtIndex(one, 0), CString(L"only"));
    EXPECT_EQ(CStringListEx::GetAtIndex(one, 1), CString());
    EXPECT_EQ(CStringListEx::GetAtIndex(one, 5), CString());
    EXPECT_EQ(CStringListEx::GetAtIndex(one, -1), CString());
    EXPECT_EQ(one.GetAtIndex(0), CString(L"only"));
    EXPECT_EQ(one.GetBlockSize(), 10);
}

// Counts destructions in an int owned by the test, which must outlive the probe. The inner pointer
// lets one probe hold the last reference to another.
struct Probe {
    explicit Probe(int* deaths) : deaths(deaths) {}
    virtual ~Probe() { ++*deaths; }
    int* deaths;
    CountedPtr<Probe> inner;
};

TEST(CountedPtr, LastReleaseDestroysExactlyOnce) {
    int deaths = 0;
    {
        CountedPtr<Probe> a(new Probe(&deaths));
        CountedPtr<Probe> b = a;
        CountedPtr<Probe> c;
        c = b;
        EXPECT_EQ(a.use_count(), 3);
        // After these two releases c holds the one remaining reference, so the probe must live
        // until the block ends.
        a.Release();
        b.Release();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(c.use_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
    CountedPtr<Probe> empty;
    empty.Release();
    CountedPtr<Probe> fromNull(nullptr);
    EXPECT_EQ(fromNull.use_count(), 0);
}

TEST(CountedPtr, SelfAssignmentAndSourceInsideOldTarget) {
    int deaths = 0;
    CountedPtr<Probe> p(new Probe(&deaths));
    CountedPtr<Probe>& alias = p;
    p = alias;
    EXPECT_EQ(deaths, 0);
    ASSERT_TRUE(p);
    // The new target lives only inside the object that p releases.
    p->inner = CountedPtr<Probe>(new Probe(&deaths));
    // Assignment has to take its reference to the new target before it drops the old one; in the
    // other order inner would be destroyed while it is being read. One death is the outer probe.
    p = p->inner;
    EXPECT_EQ(deaths, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p.use_count(), 1);
}

TEST(CSection, RecursiveOnOneThreadExclusiveAcrossThreads) {
    CSection section;
    section.Lock();
    section.Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        ScopedLock guard(section);
        entered = true;
    });
    // Two locks need two unlocks, so after this one the section is still owned and the other
    // thread must stay outside during the pause.
    section.Unlock();
    Sleep(50);
    EXPECT_FALSE(entered.load());
    section.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

struct RecordingObserver : IObserver {
    void Update(CSubject*, unsigned event, uint64_t a, uint64_t b) override { calls.push_back({tag, event, a, b}); }
    struct Call {
        int tag;
        unsigned event;
        uint64_t a, b;
        bool operator==(const Call&) const = default;
    };
    static inline std::vector<Call> calls;
    int tag = 0;
};

TEST(CSubject, NotifiesInAttachOrderWithValuesUnchanged) {
    RecordingObserver::calls.clear();
    CSubject subject;
    RecordingObserver first, second;
    first.tag = 1;
    second.tag = 2;
    subject.Attach(&first, L"first");
    subject.Attach(&second, L"second");
    // Attaching an observer twice gives it two notifications, and the later name replaces the
    // earlier one.
    subject.Attach(&first, L"again");
    EXPECT_EQ(first.m_name, CString(L"again"));
    subject.Notify(7, 0xFFFFFFFF00000001ull, 42);
    using Call = RecordingObserver::Call;
    EXPECT_EQ(RecordingObserver::calls, (std::vector<Call>{{1, 7, 0xFFFFFFFF00000001ull, 42},
                                                           {2, 7, 0xFFFFFFFF00000001ull, 42},
                                                           {1, 7, 0xFFFFFFFF00000001ull, 42}}));

    RecordingObserver::calls.clear();
    RecordingObserver stranger;
    // Detaching an observer that was not attached changes nothing, while detaching first removes
    // both of its entries.
    subject.Detach(&stranger);
    subject.Detach(&first);
    subject.Notify(1, 0, 0);
    EXPECT_EQ(RecordingObserver::calls, (std::vector<Call>{{2, 1, 0, 0}}));
    subject.DetachAll();
    RecordingObserver::calls.clear();
    subject.Notify(1, 0, 0);
    EXPECT_TRUE(RecordingObserver::calls.empty());
}

}  // namespace
