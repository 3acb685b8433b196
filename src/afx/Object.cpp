/*
 * Answers run-time type questions by walking a chain of class records, and keeps a doubly linked
 * list of object pointers. Nodes come from blocks: NewNode takes one off the free list, allocating
 * a block when that is empty, and FreeNode puts it back. When the last element goes, RemoveAll
 * frees the blocks themselves. Positions are node pointers, so one stays valid until its element
 * is removed or the list is emptied.
 */
#include "afx/Object.h"

#include <cassert>
#include <new>

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};

// A class counts as derived from itself, since the walk starts at this; a null pBaseClass matches
// nothing.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    {
        if (p == pBaseClass)
        {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    // The virtual call picks the object's own class record, so the test follows the dynamic type.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// Nodes are allocated nBlockSize at a time and recycled through a free list,
// so a list that grows and shrinks does not go back to the heap per element.
struct CObList::Node : __POSITION
{
    Node* pNext;
    Node* pPrev;
    CObject* data;
};

struct CObList::Block
{
    Block* pNext;
    // Node storage follows.
    Node* Nodes() { return reinterpret_cast<Node*>(this + 1); }
};

CObList::CObList(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}

CObList::~CObList()
{
    RemoveAll();
}

CObList::Node* CObList::ToNode(POSITION position)
{
    assert(position);
    return static_cast<Node*>(position);
}

CObList::Node* CObList::NewNode(Node* prev, Node* next, CObject* element)
{
    if (!m_pFree)
    {
        // Nodes start right after the Block header, whose size is a multiple of its pointer's
        // alignment; the assert keeps that start aligned for Node.
        static_assert(alignof(Node) <= alignof(Block*), "node storage must be aligned like the block header");
        void* raw = ::operator new(sizeof(Block) + sizeof(Node) * static_cast<size_t>(m_nBlockSize));
        Block* block = static_cast<Block*>(raw);
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        Node* nodes = block->Nodes();
        // Threading from the last slot down leaves slot 0 at the head, so nodes are handed out in
        // address order: with a block size of 3, slots 0, 1, 2.
        for (int i = m_nBlockSize - 1; i >= 0; --i)
        {
            Node* node = new (&nodes[i]) Node;
            node->pNext = m_pFree;
            m_pFree = node;
        }
    }
    Node* node = m_pFree;
    m_pFree = node->pNext;
    node->pPrev = prev;
    node->pNext = next;
    node->data = element;
    ++m_nCount;
    return node;
}

void CObList::FreeNode(Node* node)
{
    node->pNext = m_pFree;
    m_pFree = node;
    // At zero the blocks are released too, so node must not be touched after this call.
    if (--m_nCount == 0)
    {
        RemoveAll();
    }
}

POSITION CObList::GetHeadPosition() const
{
    return m_pHead;
}

POSITION CObList::GetTailPosition() const
{
    return m_pTail;
}

CObject*& CObList::GetNext(POSITION& rPosition)
{
    Node* node = ToNode(rPosition);
    rPosition = node->pNext;
    return node->data;
}

CObject* CObList::GetNext(POSITION& rPosition) const
{
    Node* node = ToNode(rPosition);
    rPosition = node->pNext;
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& rPosition)
{
    Node* node = ToNode(rPosition);
    rPosition = node->pPrev;
    return node->data;
}

CObject* CObList::GetPrev(POSITION& rPosition) const
{
    Node* node = ToNode(rPosition);
    rPosition = node->pPrev;
    return node->data;
}

CObject*& CObList::GetAt(POSITION position)
{
    return ToNode(position)->data;
}

CObject* CObList::GetAt(POSITION position) const
{
    return ToNode(position)->data;
}

void CObList::SetAt(POSITION position, CObject* newElement)
{
    ToNode(position)->data = newElement;
}

CObject*& CObList::GetHead()
{
    return ToNode(m_pHead)->data;
}

CObject*& CObList::GetTail()
{
    return ToNode(m_pTail)->data;
}

POSITION CObList::AddHead(CObject* newElement)
{
    Node* node = NewNode(nullptr, m_pHead, newElement);
    if (m_pHead)
    {
        m_pHead->pPrev = node;
    }
    else
    {
        m_pTail = node;
    }
    m_pHead = node;
    return node;
}

POSITION CObList::AddTail(CObject* newElement)
{
    Node* node = NewNode(m_pTail, nullptr, newElement);
    if (m_pTail)
    {
        m_pTail->pNext = node;
    }
    else
    {
        m_pHead = node;
    }
    m_pTail = node;
    return node;
}

CObject* CObList::RemoveHead()
{
    // The element is read first, because RemoveAt may free the node's block.
    CObject* element = GetHead();
    RemoveAt(m_pHead);
    return element;
}

CObject* CObList::RemoveTail()
{
    CObject* element = GetTail();
    RemoveAt(m_pTail);
    return element;
}

void CObList::RemoveAt(POSITION position)
{
    Node* node = ToNode(position);
    if (node->pPrev)
    {
        node->pPrev->pNext = node->pNext;
    }
    else
    {
        m_pHead = node->pNext;
    }
    if (node->pNext)
    {
        node->pNext->pPrev = node->pPrev;
    }
    else
    {
        m_pTail = node->pPrev;
    }
    // Unlinking must be complete before this: FreeNode overwrites pNext, and on the last node
    // RemoveAll resets the head and tail.
    FreeNode(node);
}

void CObList::RemoveAll()
{
    while (m_pBlocks)
    {
        // pNext is read before the block holding it is freed.
        Block* next = m_pBlocks->pNext;
        ::operator delete(m_pBlocks);
        m_pBlocks = next;
    }
    m_pHead = m_pTail = m_pFree = nullptr;
    m_nCount = 0;
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const
{
    // The search starts behind startAfter, so passing the last match finds the next duplicate.
    Node* node = startAfter ? ToNode(startAfter)->pNext : m_pHead;
    for (; node; node = node->pNext)
    {
        if (node->data == searchValue)
        {
            return node;
        }
    }
    return nullptr;
}
