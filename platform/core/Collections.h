/*
 * Provides arrays, lists and maps with MFC's method names, built on std::vector, hand-linked nodes
 * and std::map. Arrays are addressed by index, lists and maps by POSITION. A walk starts from
 * GetHeadPosition or GetStartPosition; GetNext or GetNextAssoc then hands out an element and moves
 * the position on, until it is null. The containers hold copies of what they are given, but where
 * the element is a pointer the object behind it is not deleted with the container. There is no
 * locking here, so threads sharing a container must arrange their own.
 */
#pragma once
// The MFC collections the system's code is written with: CArray and its typed relatives,
// POSITION-based lists and maps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

// An opaque pointer: a list puts a node's address in it, a map the address of a key and value
// pair. It therefore has meaning only for the container that gave it out, and null stands for the
// end.
typedef struct __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

// A growable array. SetSize zero-fills (value-initialises) new elements and keeps existing
// ones with their bytes and order; capacity grows in MFC's steps.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    // The base is constructed afresh and not copied from the other array. The growth step comes
    // along with the elements here, while assignment and Copy leave the target's own step in
    // place.
    CArray(const CArray& other) : CObject(), m_v(other.m_v), m_nGrowBy(other.m_nGrowBy) {}
    CArray& operator=(const CArray& other) {
        m_v = other.m_v;
        return *this;
    }

    int GetSize() const { return (int)m_v.size(); }
    int GetCount() const { return (int)m_v.size(); }
    bool IsEmpty() const { return m_v.empty(); }
    // -1 for an empty array, so a loop running up to and including this bound does nothing.
    int GetUpperBound() const { return (int)m_v.size() - 1; }

    // nGrowBy -1 keeps the current step; 0 lets MFC's rule choose.
    void SetSize(int nNewSize, int nGrowBy = -1) {
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        // Size zero also gives the memory back, which clear alone would not do; RemoveAll relies
        // on this. Pointers and references to elements are invalid afterwards.
        if (nNewSize <= 0) {
            m_v.clear();
            m_v.shrink_to_fit();
            return;
        }
        // Capacity is raised first so that growth follows the step rule in Reserve; resize by
        // itself would use the vector's own policy.
        Reserve((size_t)nNewSize);
        m_v.resize((size_t)nNewSize);
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { SetSize(0); }

    const TYPE& GetAt(int i) const { return m_v[(size_t)i]; }
    TYPE& GetAt(int i) { return m_v[(size_t)i]; }
    void SetAt(int i, ARG_TYPE e) { m_v[(size_t)i] = e; }
    TYPE& ElementAt(int i) { return m_v[(size_t)i]; }
    const TYPE& ElementAt(int i) const { return m_v[(size_t)i]; }
    TYPE& operator[](int i) { return m_v[Checked(i)]; }
    const TYPE& operator[](int i) const { return m_v[Checked(i)]; }
    const TYPE* GetData() const { return m_v.data(); }
    TYPE* GetData() { return m_v.data(); }

    // Writing past the end extends the array, and the elements in between are value-initialised:
    // index 5 on a size of 3 gives size 6, with 3 and 4 zero for plain numbers.
    void SetAtGrow(int i, ARG_TYPE e) {
        if (i >= GetSize()) SetSize(i + 1);
        m_v[(size_t)i] = e;
    }
    int Add(ARG_TYPE e) {
        int i = GetSize();
        SetAtGrow(i, e);
        return i;
    }
    // The result is the old size, which is the index of the first element appended.
    int Append(const CArray& src) {
        int old = GetSize();
        Reserve(m_v.size() + src.m_v.size());
        m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        return old;
    }
    void Copy(const CArray& src) { m_v = src.m_v; }

    void InsertAt(int i, ARG_TYPE e, int count = 1) {
        if (count <= 0) return;
        if (i >= GetSize()) {
            // Inserting at or past the end pads the gap. With size 3, index 5 and count 2 the size
            // becomes 7: elements 3 and 4 are value-initialised, 5 and 6 receive e.
            SetSize(i + count);
            std::fill(m_v.begin() + i, m_v.end(), e);
            return;
        }
        TYPE copy = e;  // e may live inside the array
        Reserve(m_v.size() + (size_t)count);
        m_v.insert(m_v.begin() + i, (size_t)count, copy);
    }
    void InsertAt(int start, const CArray* src) {
        // An empty source returns before the padding below, so a start beyond the end does not
        // grow the array by itself.
        if (!src || src->IsEmpty()) return;
        if (start > GetSize()) SetSize(start);
        Reserve(m_v.size() + src->m_v.size());
        m_v.insert(m_v.begin() + start, src->m_v.begin(), src->m_v.end());
    }
    void RemoveAt(int i, int count = 1) {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        // The count is cut to what is left: from index 3 of 5 elements, a count of 10 removes 2.
        // Comparing against the remainder avoids computing i + count, which could overflow.
        count = std::min(count, GetSize() - i);
        m_v.erase(m_v.begin() + i, m_v.begin() + i + count);
    }

    typename std::vector<TYPE>::iterator begin() { return m_v.begin(); }
    typename std::vector<TYPE>::iterator end() { return m_v.end(); }
    typename std::vector<TYPE>::const_iterator begin() const { return m_v.begin(); }
    typename std::vector<TYPE>::const_iterator end() const { return m_v.end(); }

private:
    // Guards operator[] alone; GetAt, SetAt and ElementAt index directly. With the checks compiled
    // in, a bad index prints a line and aborts; without them, keeping the index in range is up to
    // the caller.
    size_t Checked(int i) const {
#if LIRANO_LOCK_CHECKS
        if (i < 0 || i >= (int)m_v.size()) { fprintf(stderr, "CArray index %d outside %d\n", i, (int)m_v.size()); abort(); }
#endif
        return (size_t)i;
    }
    void Reserve(size_t need) {
        if (need <= m_v.capacity()) return;
        size_t grow = (size_t)m_nGrowBy;
        // With no fixed step the array grows by an eighth of its size, held between 4 and 1024.
        // Adding to a full array of 1000 reserves 1125; a larger need wins over the step.
        if (m_nGrowBy <= 0) grow = std::min<size_t>(1024, std::max<size_t>(4, m_v.size() / 8));
        m_v.reserve(std::max(need, m_v.capacity() + grow));
    }

    std::vector<TYPE> m_v;
    int m_nGrowBy { 0 };
};

// The second template argument is the form in which elements are passed in, so strings are added
// as plain character pointers and stored as CString.
class CStringArray : public CArray<CString, const char*> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// A doubly linked list addressed by POSITION, as MFC's CList.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // Nodes stay where they were allocated, so a POSITION remains good while other elements are
    // added or removed.
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };

public:
    CList() = default;
    // The list owns its nodes through raw pointers; a member-wise copy would have both lists
    // delete the same ones.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    // On an empty list the head position is null, which InsertBefore takes as the sign to create
    // the first node.
    POSITION AddHead(ARG_TYPE e) { return InsertBefore(GetHeadPosition(), e); }
    POSITION AddTail(ARG_TYPE e) { return InsertAfter(GetTailPosition(), e); }
    TYPE RemoveHead() {
        // The value is copied out before RemoveAt deletes the node it lives in. The list must not
        // be empty.
        TYPE e = m_pHead->data;
        RemoveAt((POSITION)m_pHead);
        return e;
    }
    TYPE RemoveTail() {
        TYPE e = m_pTail->data;
        RemoveAt((POSITION)m_pTail);
        return e;
    }
    void RemoveAll() {
        while (m_pHead) {
            // The link is read before the delete, as it is gone with the node.
            Node* n = m_pHead->next;
            delete m_pHead;
            m_pHead = n;
        }
        m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return (POSITION)m_pHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pTail; }
    // Returns the element at pos and leaves pos on the next, or null after the last. To remove
    // while walking, keep the old position before the call and pass that to RemoveAt.
    TYPE& GetNext(POSITION& pos) {
        Node* n = (Node*)pos;
        pos = (POSITION)n->next;
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const {
        Node* n = (Node*)pos;
        pos = (POSITION)n->next;
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos) {
        Node* n = (Node*)pos;
        pos = (POSITION)n->prev;
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return ((Node*)pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return ((Node*)pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { ((Node*)pos)->data = e; }

    POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
        Node* at = (Node*)pos;
        Node* n = new Node { at, at ? at->prev : m_pTail, e };
        if (!at) {  // empty list
            n->prev = nullptr;
            m_pHead = m_pTail = n;
        } else {
            // The neighbour before, or the head when there is none, must point to n before
            // at->prev is overwritten.
            if (at->prev) at->prev->next = n; else m_pHead = n;
            at->prev = n;
        }
        ++m_nCount;
        return (POSITION)n;
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
        Node* at = (Node*)pos;
        if (!at) return InsertBefore(nullptr, e);
        Node* n = new Node { at->next, at, e };
        if (at->next) at->next->prev = n; else m_pTail = n;
        at->next = n;
        ++m_nCount;
        return (POSITION)n;
    }
    void RemoveAt(POSITION pos) {
        Node* n = (Node*)pos;
        // Where a neighbour is missing, the head or tail takes its place; for a sole node both
        // become null. The position is invalid once this returns.
        if (n->prev) n->prev->next = n->next; else m_pHead = n->next;
        if (n->next) n->next->prev = n->prev; else m_pTail = n->prev;
        delete n;
        --m_nCount;
    }
    POSITION Find(ARG_TYPE e, POSITION after = nullptr) const {
        // The search begins after the given position, so passing the last hit back finds the next
        // equal element.
        for (Node* n = after ? ((Node*)after)->next : m_pHead; n; n = n->next) {
            if (n->data == e) return (POSITION)n;
        }
        return nullptr;
    }
    POSITION FindIndex(int index) const {
        // Without this test a negative index would stop the loop at once and return the head. An
        // index past the end runs out of nodes and gives null.
        if (index < 0) return nullptr;
        Node* n = m_pHead;
        while (n && index-- > 0) n = n->next;
        return (POSITION)n;
    }

private:
    Node* m_pHead { nullptr };
    Node* m_pTail { nullptr };
    int m_nCount { 0 };
};

class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};
class CStringList : public CList<CString, const char*> {};

// A keyed map with MFC's interface; iteration by POSITION in key order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    int GetCount() const { return (int)m_map.size(); }
    int GetSize() const { return (int)m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }

    // On a miss the caller's value is left as it was.
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end()) return FALSE;
        value = it->second;
        return TRUE;
    }
    // A missing key is inserted with a value-initialised value, even when the caller only reads.
    // Use Lookup to ask without adding.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_map[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const {
        // The address of a std::map entry does not change until that entry is erased, which is
        // what lets it serve as a position.
        return m_map.empty() ? nullptr : (POSITION)&*m_map.begin();
    }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        auto* entry = (const std::pair<const KEY, VALUE>*)pos;
        key = entry->first;
        value = entry->second;
        // The entry is found again by its key to reach the one after it, so it must still be in
        // the map. As pos has moved on by the return, the key just handed out may be removed
        // during the walk.
        auto it = m_map.find(entry->first);
        ++it;
        pos = it == m_map.end() ? nullptr : (POSITION)&*it;
    }
    // Does nothing, since an ordered tree has no table to size.
    void InitHashTable(UINT, BOOL = TRUE) {}

private:
    std::map<KEY, VALUE> m_map;
};

class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {};
class CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {};
class CMapStringToString : public CMap<CString, const char*, CString, const char*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
// Walks go in order of the pointer values, not in order of insertion.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {};
