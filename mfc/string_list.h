#pragma once
// Doubly linked list of wide strings walked by POSITION, as the application's
// code expects of the class library's string list.
#include "mfc/cstring.h"

struct PositionTag;
using POSITION = PositionTag*;

class CStringList {
public:
    explicit CStringList(int blockSize = 10) : blockSize_(blockSize) {}
    CStringList(const CStringList& other);
    CStringList& operator=(const CStringList& other);
    virtual ~CStringList() { RemoveAll(); }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    void RemoveAll();

    POSITION AddTail(const CString& text);
    POSITION AddHead(const CString& text);
    CString& GetHead();
    CString& GetTail();
    CString RemoveHead();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // Returns the string at pos and moves pos to the next one (null after the last).
    CString& GetNext(POSITION& pos);
    const CString& GetNext(POSITION& pos) const;
    CString& GetPrev(POSITION& pos);
    CString& GetAt(POSITION pos);
    const CString& GetAt(POSITION pos) const;
    void SetAt(POSITION pos, const CString& text) { GetAt(pos) = text; }
    void RemoveAt(POSITION pos);
    // Null when index is negative or not less than the count.
    POSITION FindIndex(int index) const;
    POSITION Find(const wchar_t* text, POSITION startAfter = nullptr) const;

    int GetBlockSize() const { return blockSize_; }

    struct Node;

private:
    int blockSize_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};
