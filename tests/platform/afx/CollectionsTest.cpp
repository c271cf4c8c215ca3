// Tests of the arrays, maps and lists: growth, insertion and removal semantics of the arrays,
// map iteration that visits every pair once, and list positions.
#include "afx/Afx.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the collection classes in memory, without a window or an application object. The array
// tests copy a CDWordArray into a vector through Values, so that length and contents are compared
// in one step, and the shifting cases sit in a table of small functions that each build their own
// arrays. The map tests compare pairs and keys through standard containers, because iteration
// order is not fixed; the list tests do compare order, walking by POSITION from either end. Each
// test builds its own collections and depends on no other.
template<typename ARRAY> std::vector<DWORD> Values(const ARRAY& a)
{
    std::vector<DWORD> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(DWORD(a[i]));
    return v;
}

} // namespace

TEST(ArrayTest, GrowsWithZeroElements)
{
    CDWordArray a;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetUpperBound(), -1);
    // The second argument is the growth step. It affects allocation only, so the size is 3 and not
    // 16.
    a.SetSize(3, 16);
    EXPECT_EQ(Values(a), (std::vector<DWORD> { 0, 0, 0 }));
    a[1] = 7;
    // Index 5 lies past the end of three elements, so the array grows to six and indexes 3 and 4
    // are filled with zeros.
    a.SetAtGrow(5, 9);
    EXPECT_EQ(Values(a), (std::vector<DWORD> { 0, 7, 0, 0, 0, 9 }));
    EXPECT_EQ(a.GetUpperBound(), 5);
    a.SetSize(2);
    EXPECT_EQ(Values(a), (std::vector<DWORD> { 0, 7 }));
    a.SetSize(4);
    EXPECT_EQ(Values(a), (std::vector<DWORD> { 0, 7, 0, 0 })) << "regrown elements are zero again";
    // Add returns the index of the new element, which is the size before the call: 4.
    EXPECT_EQ(a.Add(3), 4);
    a.ElementAt(0) = 1;
    a.SetAt(2, 2);
    EXPECT_EQ(Values(a), (std::vector<DWORD> { 1, 7, 2, 0, 3 }));
    // Gives back spare capacity only; the five elements must survive it.
    a.FreeExtra();
    EXPECT_EQ(a.GetSize(), 5);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(ArrayTest, InsertAtAndRemoveAtShiftElements)
{
    struct Case {
        const char* name;
        // A plain function pointer, which works because the lambdas capture nothing. A case that
        // needs outside data would need another type here.
        std::vector<DWORD> (*run)();
        std::vector<DWORD> expected;
    } cases[] = {
        { "insert in the middle",
            [] {
                CDWordArray a;
                for (DWORD v : { 1, 2, 3 })
                    a.Add(v);
                // The third argument is a count: two nines go in at index 1, and 2 and 3 move from
                // indexes 1 and 2 to 3 and 4.
                a.InsertAt(1, 9, 2);
                return Values(a);
            },
            { 1, 9, 9, 2, 3 } },
        { "insert at the end appends",
            [] {
                CDWordArray a;
                a.Add(1);
                a.InsertAt(1, 5);
                return Values(a);
            },
            { 1, 5 } },
        { "insert past the end grows with zeros",
            [] {
                CDWordArray a;
                a.Add(1);
                // With one element, inserting two at index 3 leaves a gap at indexes 1 and 2. The
                // gap is filled with zeros and the size becomes 3 + 2 = 5.
                a.InsertAt(3, 5, 2);
                return Values(a);
            },
            { 1, 0, 0, 5, 5 } },
        { "insert an array",
            [] {
                CDWordArray a, b;
                for (DWORD v : { 1, 4 })
                    a.Add(v);
                for (DWORD v : { 2, 3 })
                    b.Add(v);
                a.InsertAt(1, &b);
                return Values(a);
            },
            { 1, 2, 3, 4 } },
        { "insert an element of the array itself",
            [] {
                CDWordArray a;
                for (DWORD v : { 1, 2 })
                    a.Add(v);
                // The value comes from the storage that the insertion shifts or reallocates. All
                // three copies must hold 2, as a[1] was before the shift.
                a.InsertAt(0, a[1], 3);
                return Values(a);
            },
            { 2, 2, 2, 1, 2 } },
        { "remove a run",
            [] {
                CDWordArray a;
                for (DWORD v : { 1, 2, 3, 4, 5 })
                    a.Add(v);
                // The second argument is a count, not an end index: 2, 3 and 4 go, and 5 moves
                // down to index 1.
                a.RemoveAt(1, 3);
                return Values(a);
            },
            { 1, 5 } },
        { "remove the last",
            [] {
                CDWordArray a;
                for (DWORD v : { 1, 2 })
                    a.Add(v);
                a.RemoveAt(a.GetUpperBound());
                return Values(a);
            },
            { 1 } },
        { "append to itself",
            [] {
                CDWordArray a;
                for (DWORD v : { 1, 2 })
                    a.Add(v);
                // Append returns the index of the first appended element, here the old size 2. As
                // source and target are the same array, the number of elements to copy must not
                // follow the growth. EXPECT is used because ASSERT cannot return from a lambda
                // that has a result.
                EXPECT_EQ(a.Append(a), 2);
                return Values(a);
            },
            { 1, 2, 1, 2 } },
        { "copy replaces",
            [] {
                CDWordArray a, b;
                a.Add(8);
                for (DWORD v : { 1, 2, 3 })
                    b.Add(v);
                // The old element 8 must go, and the size must follow the source from 1 to 3.
                a.Copy(b);
                return Values(a);
            },
            { 1, 2, 3 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(ArrayTest, PointerAndStringArraysHoldTheirElements)
{
    CPtrArray pointers;
    int x = 0;
    pointers.Add(&x);
    // A null must be taken as an element and not as a null source array. One null here and two
    // below push &x to index 3, which gives 1 + 1 + 2 = 4 elements.
    pointers.InsertAt(0, NULL);
    pointers.InsertAt(0, nullptr, 2);
    ASSERT_EQ(pointers.GetSize(), 4);
    EXPECT_EQ(pointers[3], &x);
    EXPECT_EQ(pointers[0], nullptr);

    CObArray objects;
    CStringArray strings;
    // The array holds just the address and must not delete the object, since strings is a local
    // that is filled further down.
    objects.Add(&strings);
    EXPECT_EQ(objects.GetAt(0), &strings);
    EXPECT_TRUE(objects[0]->IsKindOf(RUNTIME_CLASS(CStringArray)));
    EXPECT_TRUE(objects.IsKindOf(RUNTIME_CLASS(CObArray)));

    strings.Add("one");
    // Index 1 does not exist yet and becomes an empty string. The insertion below then moves it to
    // index 2 and "three" to index 3.
    strings.SetAtGrow(2, CString("three"));
    strings.InsertAt(1, "between");
    ASSERT_EQ(strings.GetSize(), 4);
    EXPECT_STREQ(strings[0], "one");
    EXPECT_STREQ(strings[1], "between");
    EXPECT_TRUE(strings[2].IsEmpty());
    EXPECT_STREQ(strings[3], "three");

    CByteArray bytes;
    bytes.SetSize(2);
    // The largest value of each element type shows that nothing is cut off or sign-extended when
    // read back.
    bytes[0] = 0xFF;
    CWordArray words;
    words.Add(0xFFFF);
    CUIntArray uints;
    uints.Add(0xFFFFFFFFu);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(words[0], 0xFFFF);
    EXPECT_EQ(uints[0], 0xFFFFFFFFu);
}

TEST(MapTest, IterationVisitsEveryPairOnce)
{
    CMapPtrToPtr map;
    int cells[100] = {};
    std::map<void*, void*> expected;
    for (int i = 0; i < 100; ++i) {
        // Each cell maps to the next one and the last wraps round to the first, so a key never
        // equals its own value and a swapped pair would be noticed.
        map.SetAt(&cells[i], &cells[(i + 1) % 100]);
        expected[&cells[i]] = &cells[(i + 1) % 100];
    }
    map[&cells[0]] = &cells[50]; // overwrite through operator[]
    expected[&cells[0]] = &cells[50];
    EXPECT_EQ(map.GetCount(), 100);

    std::map<void*, void*> seen;
    // The position is null for an empty map. GetNextAssoc moves it on and sets it to null after
    // the last pair, which ends the loop.
    POSITION pos = map.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(seen.emplace(key, value).second) << "a key came twice";
    }
    EXPECT_EQ(seen, expected);
}

TEST(MapTest, RemovingTheCurrentPairDuringIterationIsSafe)
{
    CMapWordToPtr map;
    // Adding one gives key 0 a non-null value too.
    for (WORD w = 0; w < 50; ++w)
        map.SetAt(w, reinterpret_cast<void*>(std::uintptr_t(w) + 1));
    std::set<WORD> visited;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        WORD key = 0;
        void* value = nullptr;
        // By the time this returns, pos already stands at the next pair, so removing the key just
        // delivered does not invalidate it.
        map.GetNextAssoc(pos, key, value);
        visited.insert(key);
        if (key % 2 == 0) {
            EXPECT_TRUE(map.RemoveKey(key));
        }
    }
    // All 50 keys must be seen although the 25 even ones were removed on the way; a smaller number
    // would mean that a removal made the walk skip pairs.
    EXPECT_EQ(visited.size(), 50u);
    EXPECT_EQ(map.GetCount(), 25);
}

TEST(MapTest, LooksUpSetsAndRemoves)
{
    CMapStringToPtr map;
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    int a = 0, b = 0;
    map.SetAt("alpha", &a);
    map["beta"] = &b;
    void* p = nullptr;
    EXPECT_TRUE(map.Lookup("alpha", p));
    EXPECT_EQ(p, &a);
    EXPECT_FALSE(map.Lookup("ALPHA", p)) << "string keys match exactly";
    EXPECT_EQ(p, &a) << "a failed lookup leaves the value alone";
    // Even a read through operator[] inserts a missing key, so the count becomes 3. Use Lookup to
    // test for a key without changing the map.
    EXPECT_EQ(map["gamma"], nullptr) << "operator[] adds a null value";
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.RemoveKey("beta"));
    EXPECT_FALSE(map.RemoveKey("beta"));
    EXPECT_EQ(map.GetCount(), 2);
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());

    CMapStringToString names;
    names.SetAt("k", "v");
    CString value;
    EXPECT_TRUE(names.Lookup("k", value));
    EXPECT_STREQ(value, "v");
}

TEST(ListTest, AddsWalksFindsAndRemoves)
{
    CPtrList list;
    int v[4] = {};
    list.AddTail(&v[1]);
    list.AddTail(&v[2]);
    // AddHead returns the position of the new element; it is kept to check later that it outlives
    // changes elsewhere in the list.
    const POSITION posHead = list.AddHead(&v[0]);
    list.AddTail(&v[3]);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetHead(), &v[0]);
    EXPECT_EQ(list.GetTail(), &v[3]);
    EXPECT_EQ(list.GetHeadPosition(), posHead);

    std::vector<void*> forward;
    // GetNext returns the element at pos and then advances pos, which becomes null after the tail.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        forward.push_back(list.GetNext(pos));
    EXPECT_EQ(forward, (std::vector<void*> { &v[0], &v[1], &v[2], &v[3] }));
    std::vector<void*> backward;
    for (POSITION pos = list.GetTailPosition(); pos;)
        backward.push_back(list.GetPrev(pos));
    EXPECT_EQ(backward, (std::vector<void*> { &v[3], &v[2], &v[1], &v[0] }));

    const POSITION pos2 = list.Find(&v[2]);
    ASSERT_NE(pos2, nullptr);
    EXPECT_EQ(list.GetAt(pos2), &v[2]);
    EXPECT_EQ(list.Find(&v[2], pos2), nullptr) << "the search starts after startAfter";
    // Indexes count from zero, so 2 is the third element, while 4 is one past the end of four
    // elements and gives null.
    EXPECT_EQ(list.FindIndex(2), pos2);
    EXPECT_EQ(list.FindIndex(4), nullptr);
    list.RemoveAt(pos2);
    EXPECT_EQ(list.Find(&v[2]), nullptr);
    EXPECT_EQ(list.GetAt(posHead), &v[0]) << "other positions survive a removal";

    // The list is now v[0], null, v[1], v[3]. The second RemoveHead therefore returns the stored
    // null, which is an element and no sign of an empty list; v[1] is left at the end.
    list.InsertAfter(posHead, nullptr);
    EXPECT_EQ(list.RemoveHead(), &v[0]);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), &v[3]);
    EXPECT_EQ(list.GetCount(), 1);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(ListTest, ObjectListsTakeWholeListsAndKeepOrder)
{
    CObList first, second;
    CStringArray a, b, c;
    first.AddTail(&b);
    second.AddTail(&a);
    second.AddTail(&c);
    // The whole list goes in front in its own order, giving a, c, b. Inserting c again before b
    // then shows that one pointer may be held twice.
    first.AddHead(&second);
    const POSITION posB = first.Find(&b);
    first.InsertBefore(posB, &c);
    std::vector<CObject*> order;
    for (POSITION pos = first.GetHeadPosition(); pos;)
        order.push_back(first.GetNext(pos));
    EXPECT_EQ(order, (std::vector<CObject*> { &a, &c, &c, &b }));
    EXPECT_EQ(second.GetCount(), 2) << "the source list is unchanged";

    CStringList names;
    names.AddTail("x");
    names.AddTail(CString("y"));
    // String lists search by text, so a literal finds the equal CString stored above.
    EXPECT_NE(names.Find("y"), nullptr);
    EXPECT_STREQ(names.GetTail(), "y");
}
