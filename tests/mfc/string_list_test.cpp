/*
 * Checks the string list through its POSITION cursors: adding at both ends, walking, finding,
 * removing and copying.
 */
#include "mfc/string_list.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::wstring> Items(const CStringList& list) {
    std::vector<std::wstring> out;
    // GetNext returns the current item and moves pos on; a null position ends the walk, so an
    // empty list gives an empty vector.
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).GetString());
    return out;
}

TEST(CStringList, AddIterateAndFindIndex) {
    CStringList list(10);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(L"a");
    list.AddTail(L"b");
    list.AddHead(L"0");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"0", L"a", L"b"}));
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), CString(L"b"));
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(CStringList, RemoveAndCopy) {
    CStringList list;
    for (const wchar_t* s : {L"a", L"b", L"c", L"b"}) list.AddTail(s);
    POSITION b = list.Find(L"b");
    ASSERT_NE(b, nullptr);
    // Given a start position, Find looks only behind it, so this must reach the second "b" at
    // index 3.
    EXPECT_NE(list.Find(L"b", b), nullptr);
    list.RemoveAt(b);
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"a", L"c", L"b"}));
    CStringList copy(list);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Items(copy), (std::vector<std::wstring>{L"a", L"c", L"b"}));
    EXPECT_EQ(copy.RemoveHead(), CString(L"a"));
    POSITION tail = copy.GetTailPosition();
    // GetPrev returns the item at the cursor, then steps back, which leaves tail on "c".
    EXPECT_EQ(copy.GetPrev(tail), CString(L"b"));
    EXPECT_EQ(copy.GetAt(tail), CString(L"c"));
}

}  // namespace
