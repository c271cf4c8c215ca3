// The selection model: sequences of Add, Remove and Set and the runs they leave, in list order.
#include "controls/TABLEVW.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Replays short scripts of Add, Remove and Set calls on a fresh CSelection and compares the runs
// left behind with an expected list. Each row of kCases becomes one test, and Runs copies the
// ranges out by index, so the order of the runs is checked as well as their bounds. The same test
// then asks IsSelected about single rows and GetSingleSelection about the first run. Two separate
// tests cover the empty selection and which of several runs counts as the single one.
struct SStep {
    char op; // 'A'dd, 'R'emove, 'S'et
    LONG lStart;
    LONG lEnd;
};
struct SRun {
    LONG lStart;
    LONG lEnd;
    bool operator==(const SRun&) const = default;
};

std::vector<SRun> Runs(const CSelection& sel)
{
    std::vector<SRun> runs;
    for (int i = 0; i < sel.GetSize(); ++i)
        runs.push_back({ sel.RangeAt(i)->m_lStart, sel.RangeAt(i)->m_lEnd });
    return runs;
}

constexpr BOOKMARK kBk = 7;

struct SCase {
    const char* name;
    std::vector<SStep> steps;
    std::vector<SRun> runs;
};

// Both ends of a run are inclusive. In the last case, removing 5 from 0-10 and 12-14 leaves 0-4,
// 6-10 and 12-14; adding 11 then touches both 10 and 12, which gives 0-4 and 6-14.
const SCase kCases[] = {
    { "AddingTheNextRowWidens", { { 'A', 5, 5 }, { 'A', 6, 6 } }, { { 5, 6 } } },
    { "AddingTheRowsBeforeWidens", { { 'A', 5, 5 }, { 'A', 6, 6 }, { 'A', 3, 4 } }, { { 3, 6 } } },
    { "RunInsideARunIsAbsorbed", { { 'A', 0, 10 }, { 'A', 3, 5 } }, { { 0, 10 } } },
    { "RunAroundARunWidensIt", { { 'A', 5, 5 }, { 'A', 0, 10 } }, { { 0, 10 } } },
    { "SeparateRunsKeepTheirOrder", { { 'A', 10, 12 }, { 'A', 0, 2 } }, { { 10, 12 }, { 0, 2 } } },
    { "BridgingTwoRunsMergesThem", { { 'A', 0, 2 }, { 'A', 10, 12 }, { 'A', 3, 9 } }, { { 0, 12 } } },
    { "RemovingTheMiddleSplits", { { 'A', 3, 6 }, { 'R', 4, 4 } }, { { 3, 3 }, { 5, 6 } } },
    { "RemovingEverythingEmpties", { { 'A', 3, 6 }, { 'R', 3, 6 } }, {} },
    { "RemovingTheHead", { { 'A', 3, 6 }, { 'R', 1, 4 } }, { { 5, 6 } } },
    { "RemovingTheTail", { { 'A', 3, 6 }, { 'R', 5, 9 } }, { { 3, 4 } } },
    { "RemovingAcrossTwoRuns", { { 'A', 0, 4 }, { 'A', 8, 12 }, { 'R', 3, 9 } }, { { 0, 2 }, { 10, 12 } } },
    { "RemovingElsewhereChangesNothing", { { 'A', 3, 6 }, { 'R', 8, 9 } }, { { 3, 6 } } },
    { "SetReplacesEverything", { { 'A', 0, 2 }, { 'A', 10, 12 }, { 'S', 7, 7 } }, { { 7, 7 } } },
    { "NegativeOffsetsCompareSigned", { { 'A', -3, -1 }, { 'A', 0, 0 } }, { { -3, 0 } } },
    { "SplitTailMergesWithALaterRun", { { 'A', 0, 10 }, { 'A', 12, 14 }, { 'R', 5, 5 }, { 'A', 11, 11 } },
        { { 0, 4 }, { 6, 14 } } },
};

class SelectionCases : public testing::TestWithParam<SCase> { };

TEST_P(SelectionCases, LeavesTheseRuns)
{
    CSelection sel;
    for (const SStep& step : GetParam().steps) {
        HRESULT hr = step.op == 'A' ? sel.Add(kBk, step.lStart, step.lEnd)
            : step.op == 'R'        ? sel.Remove(kBk, step.lStart, step.lEnd)
                                    : sel.Set(kBk, step.lStart, step.lEnd);
        // Stops the case at the first failed step, since the expected runs hold only after the
        // whole script.
        ASSERT_EQ(hr, S_OK);
    }
    EXPECT_EQ(Runs(sel), GetParam().runs);
    // IsSelected agrees with the runs on every row around them.
    for (LONG l = -5; l <= 16; ++l) {
        bool fInRun = false;
        for (const SRun& run : GetParam().runs)
            fInRun = fInRun || (run.lStart <= l && l <= run.lEnd);
        EXPECT_EQ(bool(sel.IsSelected(kBk, l)), fInRun) << "row " << l;
    }
    // Neither start value is an expected result, so an output that was not written shows up below.
    BOOKMARK bk = 0;
    LONG l = -99;
    EXPECT_EQ(sel.GetSingleSelection(&bk, &l), !GetParam().runs.empty());
    if (!GetParam().runs.empty()) {
        EXPECT_EQ(bk, kBk);
        // The first run in list order counts, not the lowest: SeparateRunsKeepTheirOrder expects
        // row 10 although row 0 is selected too.
        EXPECT_EQ(l, GetParam().runs.front().lStart);
    }
}

// The row's name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, SelectionCases, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

TEST(Selection, EmptySelectsNothingAndLeavesOutputsAlone)
{
    CSelection sel;
    EXPECT_FALSE(sel.IsSelected(kBk, 0));
    EXPECT_FALSE(sel.IsSelected(kBk, -1));
    BOOKMARK bk = 42;
    LONG l = 43;
    EXPECT_FALSE(sel.GetSingleSelection(&bk, &l));
    EXPECT_EQ(bk, 42u);
    EXPECT_EQ(l, 43);
}

TEST(Selection, SingleSelectionIsTheOldestRunNotTheLowestRow)
{
    CSelection sel;
    ASSERT_EQ(sel.Add(kBk, 9, 9), S_OK);
    ASSERT_EQ(sel.Add(kBk, 2, 3), S_OK);
    BOOKMARK bk = 0;
    LONG l = 0;
    ASSERT_TRUE(sel.GetSingleSelection(&bk, &l));
    EXPECT_EQ(l, 9);
}

} // namespace
