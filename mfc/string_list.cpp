/*
 * Stores strings in a doubly linked chain of nodes that the list owns, and hands out each node's
 * address as its POSITION. A position therefore survives insertions and removals elsewhere, and
 * dies only with its own node. An empty list has head_ and tail_ both null and count_ zero; each
 * change keeps the three in step.
 */
#include "mfc/string_list.h"

struct CStringList::Node {
    CString value;
    Node* prev = nullptr;
    Node* next = nullptr;
};

namespace {
template <class N>
POSITION ToPosition(N* node) {
    return reinterpret_cast<POSITION>(node);
}
}  // namespace

static CStringList::Node* NodeAt(POSITION pos) { return reinterpret_cast<CStringList::Node*>(pos); }

CStringList::CStringList(const CStringList& other) : blockSize_(other.blockSize_) {
    for (Node* n = other.head_; n; n = n->next) AddTail(n->value);
}

CStringList& CStringList::operator=(const CStringList& other) {
    // Without this test a self-assignment would empty the source before copying it. The block size
    // is left as it was.
    if (this != &other) {
        RemoveAll();
        for (Node* n = other.head_; n; n = n->next) AddTail(n->value);
    }
    return *this;
}

void CStringList::RemoveAll() {
    while (head_) {
        // Read before the delete, since the link lives in the node.
        Node* next = head_->next;
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
    count_ = 0;
}

POSITION CStringList::AddTail(const CString& text) {
    // On an empty list tail_ is null, so the new node becomes head_ as well; AddHead mirrors this.
    Node* node = new Node{text, tail_, nullptr};
    (tail_ ? tail_->next : head_) = node;
    tail_ = node;
    ++count_;
    return ToPosition(node);
}

POSITION CStringList::AddHead(const CString& text) {
    Node* node = new Node{text, nullptr, head_};
    (head_ ? head_->prev : tail_) = node;
    head_ = node;
    ++count_;
    return ToPosition(node);
}

// Both ends need a list that is not empty.
CString& CStringList::GetHead() { return head_->value; }
CString& CStringList::GetTail() { return tail_->value; }

CString CStringList::RemoveHead() {
    // Taken out before RemoveAt frees the node. The list must not be empty.
    CString value = head_->value;
    RemoveAt(ToPosition(head_));
    return value;
}

POSITION CStringList::GetHeadPosition() const { return ToPosition(head_); }
POSITION CStringList::GetTailPosition() const { return ToPosition(tail_); }

CString& CStringList::GetNext(POSITION& pos) {
    Node* node = NodeAt(pos);
    // pos moves on before the string is used, so the caller may remove the node just visited and
    // keep walking. pos must not be null on entry.
    pos = ToPosition(node->next);
    return node->value;
}

const CString& CStringList::GetNext(POSITION& pos) const {
    Node* node = NodeAt(pos);
    pos = ToPosition(node->next);
    return node->value;
}

CString& CStringList::GetPrev(POSITION& pos) {
    Node* node = NodeAt(pos);
    pos = ToPosition(node->prev);
    return node->value;
}

CString& CStringList::GetAt(POSITION pos) { return NodeAt(pos)->value; }
const CString& CStringList::GetAt(POSITION pos) const { return NodeAt(pos)->value; }

void CStringList::RemoveAt(POSITION pos) {
    Node* node = NodeAt(pos);
    // A null position is ignored. A missing neighbour means the node was an end, so head_ or tail_
    // moves instead.
    if (!node) return;
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    delete node;
    --count_;
}

POSITION CStringList::FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_;
    while (index-- > 0) node = node->next;
    return ToPosition(node);
}

POSITION CStringList::Find(const wchar_t* text, POSITION startAfter) const {
    // The search begins behind startAfter, so passing the last hit finds the next match.
    Node* node = startAfter ? NodeAt(startAfter)->next : head_;
    for (; node; node = node->next)
        if (node->value == text) return ToPosition(node);
    return nullptr;
}
