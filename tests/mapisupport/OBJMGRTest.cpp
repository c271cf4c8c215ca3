// Tests of the object lifetime manager with counting objects: parents released exactly when a
// managed child's last reference goes, chains of managed parents, plain releases of unmanaged
// objects, and the shut-down report of objects still registered.
#include "mapisupport/OBJMGR.h"

#include "platform/afx/DebugCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An IUnknown that counts its references and logs its name when the count reaches zero.
class CCountedUnknown : public IUnknown {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive the object.
    CCountedUnknown(const char* pszName, std::vector<std::string>& log)
        : m_pszName(pszName)
        , m_log(log)
    {
    }

    // Refuses every interface and takes no reference, so the counts change only through AddRef and
    // Release.
    STDMETHODIMP QueryInterface(REFIID, void** ppvObject) override
    {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override
    {
        // This total only goes up. It reveals an AddRef followed by a matching Release, which
        // would leave m_cRef looking untouched.
        ++m_cAddRefs;
        return ++m_cRef;
    }
    // Reaching zero logs the name but does not delete the object, so tests can still read its
    // count afterwards. The check runs before the decrement because the count is unsigned and
    // would wrap round from 0.
    STDMETHODIMP_(ULONG) Release() override
    {
        EXPECT_GT(m_cRef, 0u) << m_pszName << " released once too often";
        if (--m_cRef == 0)
            m_log.emplace_back(m_pszName);
        return m_cRef;
    }

    // Starts at 1, the reference of whoever created the object.
    ULONG m_cRef = 1;
    int m_cAddRefs = 0;

private:
    const char* m_pszName;
    std::vector<std::string>& m_log;
};

// Formats the low 32 bits of an address as eight digits, the form the report is compared with.
// Used only in debug builds, hence the attribute.
[[maybe_unused]] std::string Hex8(const void* pv)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(pv)));
    return sz;
}

class ObjectManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Checked before CheckForZombies, which empties the map and would hide leftovers. That
        // call then clears the way for the next test even if this one failed, and the capture
        // swallows its report.
        EXPECT_TRUE(g_mpObjects.IsEmpty()) << "a test left records behind";
        DebugCapture quiet;
        CheckForZombies();
    }

    // Declared ahead of the objects, so it is constructed before they take a reference to it and
    // destroyed after them.
    std::vector<std::string> m_log;
    CCountedUnknown m_store { "store", m_log };
    CCountedUnknown m_folder { "folder", m_log };
    CCountedUnknown m_subfolder { "subfolder", m_log };
};

} // namespace

TEST_F(ObjectManagerTest, FolderHeldOnceReleasesItsStore)
{
    MakeIndependentObject(&m_folder, &m_store, __FILE__, __LINE__);
    EXPECT_EQ(m_store.m_cRef, 2u) << "registration keeps the store alive";
    EXPECT_EQ(g_mpObjects.GetCount(), 1);

    // The store goes from 2 to 1 here and survives on the registration's reference. Releasing the
    // folder takes it from 1 to 0, and only then is the store's last reference dropped, which
    // gives the logged order.
    m_store.Release(); // the store's own holder lets go
    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_log, std::vector<std::string>({ "folder", "store" }));
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

TEST_F(ObjectManagerTest, FolderHeldTwiceKeepsItsStoreUntilTheLastRelease)
{
    MakeIndependentObject(&m_folder, &m_store, __FILE__, __LINE__);
    m_folder.AddRef(); // a second holder, the view beside the document

    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_folder.m_cRef, 1u);
    EXPECT_EQ(m_store.m_cRef, 2u);
    EXPECT_EQ(g_mpObjects.GetCount(), 1) << "the record stays while the folder lives";

    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_folder.m_cRef, 0u);
    EXPECT_EQ(m_store.m_cRef, 1u) << "the registration's reference is given back";
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

// The count goes from 2 to 1 with no AddRef in between. A null object is accepted and does
// nothing.
TEST_F(ObjectManagerTest, UnregisteredObjectGetsOnePlainRelease)
{
    m_folder.AddRef();
    const int cAddRefsBefore = m_folder.m_cAddRefs;
    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_folder.m_cRef, 1u);
    EXPECT_EQ(m_folder.m_cAddRefs, cAddRefsBefore) << "no count probing for an unmanaged object";
    SafeReleaseObject(nullptr);
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

// Registration raises the store and the folder to 2 each. Their own holders then let go, leaving
// each at 1, held only by its child's record. Releasing the subfolder drops the folder to 0, which
// in turn drops the store, so one call unwinds the whole chain from child to parent.
TEST_F(ObjectManagerTest, ChainOfManagedParentsUnwinds)
{
    MakeIndependentObject(&m_folder, &m_store, __FILE__, __LINE__);
    MakeIndependentObject(&m_subfolder, &m_folder, __FILE__, __LINE__);
    m_store.Release();
    SafeReleaseObject(&m_folder); // the folder's holder lets go; the subfolder still needs it
    EXPECT_EQ(m_folder.m_cRef, 1u);
    EXPECT_TRUE(m_log.empty());

    SafeReleaseObject(&m_subfolder);
    EXPECT_EQ(m_log, std::vector<std::string>({ "subfolder", "folder", "store" }));
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

// A null parent is allowed: the object is still recorded, but its last release has no other
// reference to give back.
TEST_F(ObjectManagerTest, ObjectWithoutParent)
{
    MakeIndependentObject(&m_folder, nullptr, nullptr, 0);
    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_log, std::vector<std::string>({ "folder" }));
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

TEST_F(ObjectManagerTest, RegisteringAgainGivesBackTheEarlierParentReference)
{
    MakeIndependentObject(&m_folder, &m_store, __FILE__, __LINE__);
    MakeIndependentObject(&m_folder, &m_store, __FILE__, __LINE__);
    EXPECT_EQ(m_store.m_cRef, 2u) << "one reference per record, not per registration";
    EXPECT_EQ(g_mpObjects.GetCount(), 1);

    // The same child moves to a different parent. The store falls from 2 back to 1 and the new
    // parent rises from 1 to 2, so the final release must give back the new parent's reference and
    // not the store's.
    MakeIndependentObject(&m_folder, &m_subfolder, __FILE__, __LINE__);
    EXPECT_EQ(m_store.m_cRef, 1u) << "the replaced record's parent is let go";
    EXPECT_EQ(m_subfolder.m_cRef, 2u);

    SafeReleaseObject(&m_folder);
    EXPECT_EQ(m_subfolder.m_cRef, 1u);
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}

TEST_F(ObjectManagerTest, ShutDownReportsAndForgetsRemainingObjects)
{
    {
        DebugCapture capture;
        CheckForZombies();
        EXPECT_EQ(capture.Text(), "") << "nothing registered, nothing said";
    }

    MakeIndependentObject(&m_folder, &m_store, "store/FOLDERVW.cpp", 42);
    // Begins after the registration, so the text holds only what CheckForZombies writes.
    DebugCapture capture;
    CheckForZombies();
#ifdef _DEBUG
    EXPECT_EQ(capture.Text(),
        "WARNING: Managed objects remaining in pool:\n"
        "Object @"
            + Hex8(&m_folder) + " with parent @" + Hex8(&m_store)
            + ", allocated at file store/FOLDERVW.cpp(42)\n");
#endif
    EXPECT_TRUE(g_mpObjects.IsEmpty());
    EXPECT_EQ(m_folder.m_cRef, 1u) << "the objects themselves are not released";
    EXPECT_EQ(m_store.m_cRef, 2u);
    // The report dropped the record but not the reference it had taken on the store, so the test
    // gives that one back itself, from 2 to 1.
    m_store.Release();
}

// Without a file name the whole "allocated at" part is left out, including the line number 7, and
// a null parent is printed as eight zeros.
TEST_F(ObjectManagerTest, ShutDownReportWithoutFileName)
{
    MakeIndependentObject(&m_folder, nullptr, nullptr, 7);
    DebugCapture capture;
    CheckForZombies();
#ifdef _DEBUG
    EXPECT_EQ(capture.Text(),
        "WARNING: Managed objects remaining in pool:\nObject @" + Hex8(&m_folder)
            + " with parent @00000000\n");
#endif
    EXPECT_TRUE(g_mpObjects.IsEmpty());
}
