// Creation limits, handles and the answers for unknown handles.
#include "logtrace/logtrace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// One creation attempt and whether it should yield a non-zero handle. The lengths let a row
// describe a long name or prefix without spelling it out.
struct CreateCase {
    const char* name;
    const wchar_t* objectName;  // null: no name
    size_t nameLength;          // used when objectName is empty: a name of this many 'n'
    int mode;
    size_t prefixLength;  // 0: no prefix
    bool accepted;
};

TEST(LogtraceObjects, CreationLimits) {
    const CreateCase cases[] = {
        {"null name", nullptr, 0, LG_MODE_DEBUGGER, 0, false},
        {"name of 127", L"", 127, LG_MODE_DEBUGGER, 0, true},
        {"name of 128", L"", 128, LG_MODE_DEBUGGER, 0, false},
        {"prefix of 259, debugger", L"limits", 0, LG_MODE_DEBUGGER, 259, true},
        {"prefix of 260, debugger", L"limits", 0, LG_MODE_DEBUGGER, 260, false},
        // The file path would pass MAX_PATH: creation fails instead of overflowing.
        {"prefix of 259, file", L"limits", 0, LG_MODE_FILE, 259, false},
        {"unknown mode is stored", L"limits", 0, 9, 0, true},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring name = c.objectName ? std::wstring(c.objectName) : L"";
        // An empty, non-null objectName stands for a generated name: {L"", 127} becomes 127 times
        // 'n'. A null one has to reach the library as null, so it is kept apart here and in the
        // call below.
        if (c.objectName && name.empty()) name.assign(c.nameLength, L'n');
        const std::wstring prefix(c.prefixLength, L'p');
        const LGHANDLE h = LGAPI_CreateObject(c.objectName ? name.c_str() : nullptr, c.mode, 0,
                                              c.prefixLength ? prefix.c_str() : nullptr);
        EXPECT_EQ(h != 0, c.accepted);
        if (h) {
            // For the accepted rows the mode must come back as given, even 9, which is no known
            // mode.
            EXPECT_EQ(LGAPI_GetOutputMode(h), c.mode);
            LGAPI_DeleteObject(h);
        }
    }
}

TEST(LogtraceObjects, HandlesCreatedInQuickSuccessionAreDistinctAndNeverZero) {
    std::vector<LGHANDLE> handles;
    // The formats 0 to 7 serve as marks to recognise the objects by later: number 5 gets 5, number
    // 8 gets 0, number 13 gets 5 again.
    for (int i = 0; i < 40; ++i) handles.push_back(LGAPI_CreateObject(L"burst", LG_MODE_DEBUGGER, i % 8, nullptr));
    const std::set<LGHANDLE> distinct(handles.begin(), handles.end());
    // A set drops duplicates, so equal sizes mean that no handle was given out twice.
    EXPECT_EQ(distinct.size(), handles.size());
    // Zero is the answer for a failed creation and so may not be a valid handle.
    EXPECT_EQ(distinct.count(0), 0u);
    // Deleting one must leave every other object as it was.
    LGAPI_DeleteObject(handles[5]);
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LGAPI_GetOutputFormat(handles[i]), i == 5 ? LG_UNKNOWN_FORMAT : static_cast<int>(i % 8));
    }
    // This deletes handles[5] a second time, which the library must tolerate.
    for (LGHANDLE h : handles) LGAPI_DeleteObject(h);
}

TEST(LogtraceObjects, ADeletedHandleIsNeverIssuedAgain) {
    std::set<LGHANDLE> issued;
    for (int i = 0; i < 50; ++i) {
        const LGHANDLE h = LGAPI_CreateObject(L"cycle", LG_MODE_DEBUGGER, 0, nullptr);
        ASSERT_NE(h, 0u);
        // insert().second is false if the handle was already in the set, that is, issued in an
        // earlier round.
        EXPECT_TRUE(issued.insert(h).second) << "handle " << h << " issued twice";
        LGAPI_DeleteObject(h);
        // The stale handle must stay unknown once a newer object exists.
        const LGHANDLE next = LGAPI_CreateObject(L"cycle", LG_MODE_DEBUGGER, 3, nullptr);
        // If the stale handle led to the newer object, the answer would be that object's format,
        // 3.
        EXPECT_EQ(LGAPI_GetOutputFormat(h), LG_UNKNOWN_FORMAT);
        LGAPI_DeleteObject(next);
        // Recorded as well, so that the first handle of later rounds is compared with this one
        // too.
        issued.insert(next);
    }
}

TEST(LogtraceObjects, HandlesFromConcurrentThreadsAreDistinct) {
    constexpr int kThreads = 4, kEach = 10;
    // Sized in advance so that the threads need no lock: each writes only its own ten slots,
    // thread 2 for example 20 to 29.
    std::vector<LGHANDLE> handles(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                handles[t * kEach + i] = LGAPI_CreateObject(L"threaded", LG_MODE_DEBUGGER, 7, nullptr);
        });
    for (auto& th : threads) th.join();
    const std::set<LGHANDLE> distinct(handles.begin(), handles.end());
    EXPECT_EQ(distinct.size(), handles.size());
    EXPECT_EQ(distinct.count(0), 0u);
    for (LGHANDLE h : handles) LGAPI_DeleteObject(h);
}

TEST(LogtraceObjects, UnknownAndDeletedHandlesAreRefused) {
    const LGHANDLE deleted = LGAPI_CreateObject(L"gone", LG_MODE_DEBUGGER, 7, nullptr);
    ASSERT_NE(deleted, 0u);
    LGAPI_DeleteObject(deleted);
    LGAPI_DeleteObject(deleted);  // a second delete does nothing
    // Three kinds of unknown handle: one that was valid once, zero, and the largest value.
    for (LGHANDLE h : {deleted, LGHANDLE{0}, ~LGHANDLE{0}}) {
        SCOPED_TRACE(h);
        // The getters answer 4 and 8 for an unknown handle, written as plain numbers here to pin
        // the values clients see. Setters and writers answer 0.
        EXPECT_EQ(LGAPI_GetOutputMode(h), 4);
        EXPECT_EQ(LGAPI_GetOutputFormat(h), 8);
        EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_DEBUGGER), 0);
        EXPECT_EQ(LGAPI_SetOutputFormat(h, 7), 0);
        EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"x"), 0);
        EXPECT_EQ(LGAPI_DebugOutputFormat(h, 1, L"%d", 1), 0);
        EXPECT_EQ(LGAPI_DebugOutputTraceInfo(h, 1, L"C", L"F", 1, L"x"), 0);
    }
}

TEST(LogtraceObjects, FormatAndModeAreStoredUnchecked) {
    const LGHANDLE h = LGAPI_CreateObject(L"unchecked", LG_MODE_DEBUGGER, 0, nullptr);
    ASSERT_NE(h, 0u);
    // 8 is also what LGAPI_GetOutputFormat answers for an unknown handle, so after this call the
    // getter alone can't tell a live object from a deleted one.
    EXPECT_EQ(LGAPI_SetOutputFormat(h, 8), 1);
    EXPECT_EQ(LGAPI_GetOutputFormat(h), 8);
    // The setters accept any number; an unknown format or mode shows only when a line is written,
    // which then answers 0.
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"unknown format"), 0);
    EXPECT_EQ(LGAPI_SetOutputFormat(h, 7), 1);
    EXPECT_EQ(LGAPI_SetOutputMode(h, 5), 1);
    EXPECT_EQ(LGAPI_GetOutputMode(h), 5);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"unknown mode"), 0);
    EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_DEBUGGER), 1);
    // The refused writes left the object usable: with a known format and mode it writes again.
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"debugger again"), 1);
    LGAPI_DeleteObject(h);
}

}  // namespace
