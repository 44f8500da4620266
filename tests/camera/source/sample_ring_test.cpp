// The live time plot's ring against a plain deque with the same cap: order and content through the wrap-around,
// the slots it reuses, and a copy that goes on by itself.
#include "app/camera/sample_ring.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Three-element blocks and a cap of seven: the cap ends inside a block, and the wrap crosses block edges.
using Ring = SampleRing<int, 3>;

void ExpectSame(const Ring& ring, const std::deque<int>& model) {
    ASSERT_EQ(ring.size(), model.size());
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(ring[i], model[i]) << "index " << i;
    std::vector<int> walked;
    for (int v : ring) walked.push_back(v);
    EXPECT_EQ(walked, std::vector<int>(model.begin(), model.end()));
    if (!model.empty()) {
        EXPECT_EQ(ring.front(), model.front());
        EXPECT_EQ(ring.back(), model.back());
    }
}

TEST(SampleRing, KeepsTheNewestInOrderAcrossWrapArounds) {
    Ring ring(7);
    std::deque<int> model;
    ExpectSame(ring, model);
    EXPECT_TRUE(ring.empty());
    for (int n = 1; n <= 23; ++n) {  // three times round and a bit
        SCOPED_TRACE(n);
        ring.push_back(n);
        model.push_back(n);
        if (model.size() > 7) model.pop_front();
        ExpectSame(ring, model);
    }
    // A copy carries on by itself.
    Ring copy = ring;
    copy.push_back(100);
    ring.push_back(200);
    model.push_back(200);
    model.pop_front();
    ExpectSame(ring, model);
    EXPECT_EQ(copy.back(), 100);
    EXPECT_EQ(copy[5], model[5]);

    ring.clear();
    ExpectSame(ring, {});
    ring.push_back(5);
    ExpectSame(ring, {5});
}

TEST(SampleRing, ElementsStayPutAndAFullRingReusesTheOldestSlot) {
    Ring ring(7);
    ring.push_back(1);
    const int* first = &ring.front();
    for (int n = 2; n <= 7; ++n) ring.push_back(n);
    EXPECT_EQ(&ring[0], first) << "growing never moves an element";
    const int* second = &ring[1];
    ring.push_back(8);
    EXPECT_EQ(&ring.back(), first) << "the oldest slot takes the newest";
    EXPECT_EQ(&ring.front(), second);
}

}  // namespace
