// Tests of the trace tags and the heap-checking switch: the profile entries read at start-up, the
// tagged trace line with its gates and limits, and the start-up's own traces under tag 3.
#include "diagnostics/TRACE.h"
#include "app/HeronFixture.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Works without a frame window: the tests call DbgInitialize and DbgTrace directly and read the
// output from m_strDebug. The switches are globals, so they are reset on both sides of each test.
class TraceTest : public HeronTest {
protected:
    void SetUp() override
    {
        HeronTest::SetUp();
        ResetSwitches();
    }
    void TearDown() override
    {
        ResetSwitches();
        HeronTest::TearDown();
    }
    static void ResetSwitches()
    {
        for (STagInfo& ti : s_atiTags)
            ti.m_fOn = FALSE;
        fHeapChecking = 0;
        afxMemDF = allocMemDF;
        // Some tests turn tracing off and leave it so; without this, later ones would find no
        // output.
        afxTraceEnabled = TRUE;
    }
    static std::set<int> TagsOn()
    {
        std::set<int> on;
        for (int i = 0; i < cTraceTags; ++i)
            if (s_atiTags[i].m_fOn)
                on.insert(i);
        return on;
    }
};

TEST_F(TraceTest, TraceOptsTurnsOnTheTagsWhoseCharacterIsOne)
{
    struct Case {
        const char* pszName;
        const char* pszOpts; // null: no entry
        std::set<int> on;
    };
    std::set<int> all;
    for (int i = 0; i < cTraceTags; ++i)
        all.insert(i);
    // Character i of the entry decides tag i, and '1' is what turns it on. In "1y1 1T" the ones
    // are at 0, 2 and 4, while 'y', the space and 'T' count as off. The last case has 25 ones for
    // 20 tags and must not run past the table.
    const Case cases[] = {
        { "no entry", nullptr, {} },
        { "empty", "", {} },
        { "only Main Application", "0001", { tagHeron } },
        { "other characters are off", "1y1 1T", { 0, 2, 4 } },
        { "the last tag", "00000000000000000001", { tagMsgPrint } },
        { "characters past the last tag are ignored", "1111111111111111111111111", all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A null value deletes the entry, which is how the "no entry" case differs from the empty
        // string.
        theApp.WriteProfileString("Debug", "TraceOpts", c.pszOpts);
        // A tag on from before must be turned off by a string that says so.
        for (STagInfo& ti : s_atiTags)
            ti.m_fOn = TRUE;
        DbgInitialize();
        EXPECT_EQ(TagsOn(), c.on);
    }
}

TEST_F(TraceTest, HeapCheckingEntrySetsOrClearsOnlyTheCheckAlwaysBit)
{
    struct Case {
        const char* pszValue; // null: no entry
        int fExpected;
    };
    // Nonzero numbers are reduced to 1, as "7" shows, and text that is not a number reads as 0.
    const Case cases[] = { { nullptr, 0 }, { "0", 0 }, { "1", 1 }, { "7", 1 }, { "junk", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszValue ? c.pszValue : "no entry");
        theApp.WriteProfileString("Debug", "HeapChecking", c.pszValue);
        // The check-always bit starts out opposite to the expected result, so DbgInitialize must
        // really change it. delayFreeMemDF is set as a bystander that has to survive.
        afxMemDF = allocMemDF | delayFreeMemDF | (c.fExpected ? 0 : checkAlwaysMemDF);
        DbgInitialize();
        EXPECT_EQ(fHeapChecking, c.fExpected);
        EXPECT_EQ(afxMemDF, allocMemDF | delayFreeMemDF | (c.fExpected ? checkAlwaysMemDF : 0));
    }
}

TEST_F(TraceTest, TaggedLineIsWrittenOnlyWhenTracingAndTheTagAreOn)
{
    struct Case {
        const char* pszName;
        BOOL fTraceEnabled;
        BOOL fTagOn;
        std::string strExpected;
    };
    const Case cases[] = {
        { "both on", TRUE, TRUE, "Heron: Creating missing folder 'Outbox'\n" },
        { "tag off", TRUE, FALSE, "" },
        { "tracing disabled", FALSE, TRUE, "" },
        { "both off", FALSE, FALSE, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ClearTrace();
        afxTraceEnabled = c.fTraceEnabled;
        s_atiTags[tagHeron].m_fOn = c.fTagOn;
        DbgTrace(tagHeron, "Creating missing folder '%s'\n", "Outbox");
        EXPECT_EQ(m_strDebug, c.strExpected);
    }

    // With tracing disabled no tag writes anything.
    ClearTrace();
    // The tags are switched on one by one here, so the global gate is the only thing holding the
    // output back.
    afxTraceEnabled = FALSE;
    for (int i = 0; i < cTraceTags; ++i) {
        s_atiTags[i].m_fOn = TRUE;
        DbgTrace(i, "x\n");
    }
    EXPECT_EQ(m_strDebug, "");
}

TEST_F(TraceTest, EachTagWritesItsOwnPrefix)
{
    // In tag order, unlike the alphabetical order of the dialog: the index here is the one passed
    // to DbgTrace.
    const char* const aszPrefix[cTraceTags] = { "CompoundView", "TextBuff", "TableView", "Heron", "CntrItem",
        "MsgDoc", "MsgView", "HierView", "ABookHV", "FolderHV", "Utils", "ABookDoc", "ABookView", "ToolBox",
        "EmbTemplate", "EmbObj", "EmbOleObj", "CompoundDoc", "EmbFileObj", "MsgPrint" };
    for (STagInfo& ti : s_atiTags)
        ti.m_fOn = TRUE;
    for (int i = 0; i < cTraceTags; ++i) {
        ClearTrace();
        // A long is 32 bits on Windows, so 0xFFFFFFFF printed with %ld comes out as -1.
        DbgTrace(i, "row %d of %ld\n", i, ULONG(0xFFFFFFFF));
        EXPECT_EQ(m_strDebug, std::string(aszPrefix[i]) + ": row " + std::to_string(i) + " of -1\n");
    }
}

TEST_F(TraceTest, LongLinesAreCutAt127Characters)
{
    s_atiTags[tagMsgPrint].m_fOn = TRUE;
    const std::string strLong(600, 'a');
    DbgTrace(tagMsgPrint, "%s\n", strLong.c_str());
    // The limit of 127 includes the prefix. "MsgPrint: " takes 10 characters, which leaves 117 of
    // the 600 and no room for the line feed.
    EXPECT_EQ(m_strDebug, "MsgPrint: " + std::string(127 - 10, 'a')) << "the line feed is cut off too";

    ClearTrace();
    // The longest text that still fits whole: 10 for the prefix, 116 letters and 1 for the line
    // feed make exactly 127.
    const std::string strFits(127 - 11, 'b');
    DbgTrace(tagMsgPrint, "%s\n", strFits.c_str());
    EXPECT_EQ(m_strDebug, "MsgPrint: " + strFits + "\n");
}

TEST_F(TraceTest, StartUpReadsTheTagsAndTracesTheFoldersItCreatesUnderTag3)
{
    theApp.WriteProfileString("Debug", "TraceOpts", "0001");
    // m_lpCmdLine is a pointer to writable text, so a literal will not do, and a static buffer
    // stays valid after the test returns.
    static char cmdLine[] = "";
    theApp.m_lpCmdLine = cmdLine;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    // DbgInitialize is not called by the test itself, so the tag being on afterwards shows that
    // start-up read the entry.
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(TagsOn(), (std::set<int> { tagHeron }));

    std::vector<std::string> heron;
    // Keeps the lines with this tag's prefix, in the order written, so other debug output does not
    // disturb the comparison but a changed order of folder creation does.
    for (const std::string& line : TraceLines())
        if (line.starts_with("Heron: "))
            heron.push_back(line);
    EXPECT_EQ(heron,
        (std::vector<std::string> { "Heron: Creating standard IPM_SUBTREE",
            "Heron: Creating missing folder 'Deleted Mail'", "Heron: Creating missing folder 'Outbox'",
            "Heron: Creating missing folder 'Sent Mail'" }));
}

} // namespace
