/*
 * Checks that CObList, a list of object pointers walked by POSITION, keeps its order, can be
 * emptied and used again, and lets an element be replaced during a walk. Values turns a list into
 * the numbers its elements carry, so that order can be compared at once. The Items belong to the
 * tests and outlive their use in the list.
 */
#include "afx/Object.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class Item : public CObject
{
public:
    explicit Item(int n) : value(n) {}
    int value;
};

std::vector<int> Values(const CObList& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
    {
        // GetNext returns the element and moves pos on, to null after the last. The cast is
        // unchecked, so the list may hold Items only.
        out.push_back(static_cast<const Item*>(list.GetNext(pos))->value);
    }
    return out;
}

} // namespace

TEST(ObListTest, KeepsTheOrderOfAddition)
{
    CObList list(10);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    std::vector<Item> items;
    for (int i = 0; i < 25; ++i)
    { // more than two blocks of nodes
        items.emplace_back(i);
    }
    // Kept apart from the filling loop: the list stores addresses, and a growing vector would move
    // its items.
    for (Item& item : items)
    {
        list.AddTail(&item);
    }

    EXPECT_EQ(list.GetCount(), 25);
    std::vector<int> want;
    for (int i = 0; i < 25; ++i)
    {
        want.push_back(i);
    }
    EXPECT_EQ(Values(list), want);
}

TEST(ObListTest, RemovesElementsAndCanBeReused)
{
    Item a(1), b(2), c(3);
    CObList list(2);
    list.AddTail(&a);
    const POSITION middle = list.AddTail(&b);
    list.AddTail(&c);
    list.RemoveAt(middle);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    list.AddHead(&b);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);

    list.AddTail(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
    EXPECT_EQ(list.RemoveHead(), &c);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ObListTest, GetNextHandsOutAWritableSlot)
{
    Item a(1), b(2);
    CObList list;
    list.AddTail(&a);
    POSITION pos = list.GetHeadPosition();
    list.GetNext(pos) = &b;
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(list.GetHead(), &b);
}

TEST(ObListTest, RuntimeClassNamesTheClass)
{
    Item a(1);
    // Item declares no runtime class of its own, so it answers with the one of CObject.
    EXPECT_STREQ(a.GetRuntimeClass()->m_lpszClassName, "CObject");
    EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CObject)));
}
