// Tests of CObject and run-time classes: the class chain, IsKindOf through two levels, dynamic
// creation by class and by name, and dumps through afxDump.
#include "afx/Afx.h"

#include "platform/afx/DebugCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Exercises run-time class information on a small hierarchy: CSquare derives from CShape, which
// derives from CObject, while CUnrelated stands apart. CShape is declared as dynamic only, so it
// has a class record but no factory; the other two can also be created through theirs. The tests
// walk the chain, create objects, and compare dump text caught by DebugCapture.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
public:
    int m_nSides = 0;
    void Dump(CDumpContext& dc) const override
    {
        CObject::Dump(dc);
        dc << "m_nSides = " << m_nSides << "\n";
    }
};

class CSquare : public CShape {
    DECLARE_DYNCREATE(CSquare)
public:
    // The constructor sets a value other than the member's default 0, so a test can tell that the
    // factory really ran it.
    CSquare() { m_nSides = 4; }
};

class CUnrelated : public CObject {
    DECLARE_DYNCREATE(CUnrelated)
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CSquare, CShape)
IMPLEMENT_DYNCREATE(CUnrelated, CObject)

} // namespace

TEST(RuntimeClassTest, RecordsNameSizeSchemaAndBase)
{
    const CRuntimeClass* p = RUNTIME_CLASS(CSquare);
    EXPECT_STREQ(p->m_lpszClassName, "CSquare");
    EXPECT_EQ(p->m_nObjectSize, int(sizeof(CSquare)));
    // 0xFFFF is the schema number of a class that does not support serialization.
    EXPECT_EQ(p->m_wSchema, 0xFFFFu);
    // This is a fatal check because the next line goes through the pointer.
    ASSERT_EQ(p->m_pBaseClass, RUNTIME_CLASS(CShape));
    ASSERT_EQ(p->m_pBaseClass->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
}

TEST(RuntimeClassTest, IsKindOfFollowsTheChainTwoLevels)
{
    CSquare square;
    const CObject& object = square;
    EXPECT_EQ(object.GetRuntimeClass(), RUNTIME_CLASS(CSquare));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CUnrelated)));

    CShape shape;
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CSquare))) << "a base is not a kind of its derived class";
    EXPECT_TRUE(RUNTIME_CLASS(CSquare)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
}

TEST(RuntimeClassTest, CreatesObjectsByClassAndByName)
{
    // CreateObject hands over a new object that the caller must delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CObject> byClass(RUNTIME_CLASS(CSquare)->CreateObject());
    ASSERT_TRUE(byClass);
    EXPECT_EQ(byClass->GetRuntimeClass(), RUNTIME_CLASS(CSquare));
    EXPECT_EQ(static_cast<CSquare*>(byClass.get())->m_nSides, 4) << "the factory runs the constructor";

    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CSquare"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_EQ(CRuntimeClass::FromName("CUnrelated"), RUNTIME_CLASS(CUnrelated));
    EXPECT_EQ(CRuntimeClass::FromName("CException"), RUNTIME_CLASS(CException)) << "library classes register";
}

TEST(RuntimeClassTest, RefusesClassesWithoutAFactoryOrAName)
{
    // CShape has no factory, and the refusal comes back as a null pointer, not as an exception.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("csquare"), nullptr) << "names match exactly";
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(DumpContextTest, WritesObjectsStringsNumbersAndPointersToTheDebugOutput)
{
    DebugCapture capture;
    CSquare square;
    afxDump << &square;
    char address[32];
    // Pointers are dumped as a dollar sign and upper-case hexadecimal digits without leading
    // zeros, so the expected text is built in the same form.
    std::snprintf(address, sizeof address, "$%llX",
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&square)));
    EXPECT_EQ(capture.Text(), "a CSquare at " + std::string(address) + "\nm_nSides = 4\n");

    capture.Clear();
    // The values pick out separate overloads: 4000000000 does not fit a signed 32-bit int, the
    // BYTE 200 must appear as a number while the blanks stay characters, and a null object is
    // written as NULL.
    afxDump << CString("s=") << -12 << ' ' << 4000000000u << ' ' << static_cast<WORD>(7) << ' '
            << static_cast<BYTE>(200) << ' ' << 2.5 << ' ' << static_cast<const CObject*>(nullptr);
    EXPECT_EQ(capture.Text(), "s=-12 4000000000 7 200 2.5 NULL");

    capture.Clear();
    afxDump.DumpAsHex(DWORD(0xBEEF));
    afxDump << static_cast<const void*>(reinterpret_cast<void*>(std::uintptr_t(0xABC)));
    EXPECT_EQ(capture.Text(), "0xBEEF$ABC");
}

TEST(DumpContextTest, CollectionsDumpTheirElementsOnlyWithDepth)
{
    DebugCapture capture;
    CStringArray names;
    names.Add("alpha");
    names.Add("beta");
    // A fresh dump context starts at depth 0, where a collection gives its address and count but
    // not its elements.
    CDumpContext dc;
    dc << names;
    EXPECT_NE(capture.Text().find("a CStringArray at $"), std::string::npos);
    EXPECT_NE(capture.Text().find("with 2 elements"), std::string::npos);
    EXPECT_EQ(capture.Text().find("alpha"), std::string::npos);

    capture.Clear();
    dc.SetDepth(1);
    dc << names;
    EXPECT_NE(capture.Text().find("[0] = alpha"), std::string::npos);
    EXPECT_NE(capture.Text().find("[1] = beta"), std::string::npos);
}
