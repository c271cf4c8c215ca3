// Tests of ASSERT, VERIFY, ASSERT_VALID and ASSERT_KINDOF through a test handler, TRACE gated by
// afxTraceEnabled, and the report of afxMemDF.
#include "afx/Afx.h"

#include "platform/afx/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Failure {
    std::string file;
    int line;
};
std::vector<Failure> g_failures;

// The handler returns to its caller instead of ending the process, so the code after a failing
// ASSERT still runs and a test can go on to count entries in g_failures.
void RecordFailure(LPCSTR lpszFileName, int nLine)
{
    g_failures.push_back({ lpszFileName, nLine });
}

// Installs the recording assertion handler and restores the default one afterwards.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef _DEBUG
        // GTEST_SKIP returns from SetUp, so in a build without _DEBUG no handler is installed, yet
        // GoogleTest still calls TearDown.
        GTEST_SKIP() << "assertions and traces are compiled only into debug builds";
#endif
        g_failures.clear();
        m_previous = AfxSetAssertFailedHandler(RecordFailure);
        m_fTrace = afxTraceEnabled;
    }
    void TearDown() override
    {
        AfxSetAssertFailedHandler(m_previous);
        afxTraceEnabled = m_fTrace;
    }

    // These initial values matter when SetUp was skipped: TearDown then restores a null handler,
    // which selects the default one, and leaves tracing on.
    AfxAssertFailedHandler m_previous = nullptr;
    BOOL m_fTrace = TRUE;
};

class CCounter : public CObject {
    DECLARE_DYNAMIC(CCounter)
public:
    int m_nCount = 0;
    void AssertValid() const override
    {
        CObject::AssertValid();
        ASSERT(m_nCount >= 0);
    }
};
IMPLEMENT_DYNAMIC(CCounter, CObject)

} // namespace

TEST_F(DiagnosticsTest, FailingAssertionNamesFileAndLineInTheDebugOutput)
{
    DebugCapture capture;
    int n = 1;
    ASSERT(n == 1);
    EXPECT_TRUE(g_failures.empty());
    EXPECT_EQ(capture.Text(), "");

    // Keep this directly above the ASSERT: the + 1 names the following line, and the comparisons
    // below depend on it.
    const int nLine = __LINE__ + 1;
    ASSERT(n == 2);
    // The fatal ASSERT_EQ leaves the test when nothing was recorded, so g_failures[0] is not read
    // from an empty vector.
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].file, __FILE__);
    EXPECT_EQ(g_failures[0].line, nLine);
    EXPECT_EQ(capture.Text(),
        "Assertion failed: file " + std::string(__FILE__) + ", line " + std::to_string(nLine) + "\n");
}

TEST_F(DiagnosticsTest, DefaultHandlerAbortsWithFileAndLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so resetting the handler there leaves this process
    // with the recording one. The condition is false because SetUp emptied g_failures: 0 == 99.
    EXPECT_DEATH(
        {
            AfxSetAssertFailedHandler(nullptr);
            ASSERT(g_failures.size() == 99);
        },
        "Assertion failed: file .*DiagnosticsTest\\.cpp, line [0-9]+");
}

TEST_F(DiagnosticsTest, VerifyEvaluatesItsExpressionOnce)
{
    int nCalls = 0;
    // True on the first call only: nCalls becomes 1, then 2. A macro that evaluated its argument
    // twice would show up in the count.
    auto call = [&] { return ++nCalls == 1; };
    VERIFY(call());
    EXPECT_EQ(nCalls, 1);
    EXPECT_TRUE(g_failures.empty());
    VERIFY(call());
    EXPECT_EQ(nCalls, 2);
    EXPECT_EQ(g_failures.size(), 1u);
}

TEST_F(DiagnosticsTest, AssertValidChecksNullAndTheObjectsOwnInvariant)
{
    CCounter counter;
    ASSERT_VALID(&counter);
    EXPECT_TRUE(g_failures.empty());

    counter.m_nCount = -1;
    ASSERT_VALID(&counter);
    ASSERT_EQ(g_failures.size(), 1u);
    // The line belongs to the ASSERT inside CCounter::AssertValid, so only a nonzero value is
    // checked here.
    EXPECT_NE(g_failures[0].line, 0);

    // Created this late so that the text holds only the output of the null check. The failure
    // count carries on from 1 to 2.
    DebugCapture capture;
    const CCounter* pNull = nullptr;
    ASSERT_VALID(pNull);
    EXPECT_EQ(g_failures.size(), 2u);
    EXPECT_NE(capture.Text().find("null"), std::string::npos);
}

TEST_F(DiagnosticsTest, AssertKindOfFiresOnlyForTheWrongClass)
{
    CCounter counter;
    CObject* pObject = &counter;
    ASSERT_KINDOF(CCounter, pObject);
    ASSERT_KINDOF(CObject, pObject);
    EXPECT_TRUE(g_failures.empty());
    ASSERT_KINDOF(CException, pObject);
    EXPECT_EQ(g_failures.size(), 1u);
}

TEST_F(DiagnosticsTest, TraceAppearsOnlyWhenEnabled)
{
    DebugCapture capture;
    afxTraceEnabled = FALSE;
    TRACE("hidden %d\n", 1);
    TRACE0("hidden\n");
    EXPECT_EQ(capture.Text(), "");

    afxTraceEnabled = TRUE;
    TRACE("n=%ld %s\n", LONG(-5), "x");
    // The lone percent sign must come out unchanged, so TRACE0 may not treat its text as a format
    // with arguments.
    TRACE0("100%\n");
    TRACE1("%02d|", 7);
    TRACE2("%s%s|", "a", "b");
    TRACE3("%d%d%d\n", 1, 2, 3);
    const CString folder("Inbox");
    TRACE("Heron: %s\n", folder);
    EXPECT_EQ(capture.Text(), "n=-5 x\n100%\n07|ab|123\nHeron: Inbox\n");
}

TEST(MemDFTest, CheckAlwaysIsKeptAndReportedOnce)
{
    // afxMemDF is global and this test has no fixture to restore it. Only EXPECT macros follow,
    // which carry on after a failure, so the restore at the end is reached.
    const int saved = afxMemDF;
    DebugCapture capture;
    afxMemDF = allocMemDF;
    EXPECT_TRUE(AfxCheckMemory());
    EXPECT_EQ(capture.Text(), "");

    afxMemDF |= checkAlwaysMemDF;
    EXPECT_TRUE(AfxCheckMemory());
    EXPECT_TRUE(AfxCheckMemory());
    EXPECT_EQ(afxMemDF, allocMemDF | checkAlwaysMemDF);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("checkAlwaysMemDF"), std::string::npos);
    // Equal first and last positions mean that the name occurs exactly once, although
    // AfxCheckMemory ran twice with the flag set.
    EXPECT_EQ(text.find("checkAlwaysMemDF"), text.rfind("checkAlwaysMemDF")) << "reported once per change";
    afxMemDF = saved;
}
