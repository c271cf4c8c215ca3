// Benchmark of the store browser on large folders: seeds folders of 1,000, 100,000 and 1,000,000
// messages with telvane-admin on a scratch HOME, starts the program offscreen on that profile,
// selects each folder in the tree and times the contents pane's first painted page, then 100 Page
// Downs. Prints the times, the ratio of the largest folder to the smallest and a verdict line.
// Usage: bench_open_folder [LARGEST]   (LARGEST, default 1000000, caps the folder sizes)
#include "TlvResources.h"
#include "app/MDITEMPL.h"
#include "app/heron.h"
#include "mapisupport/UTILS.h"
#include "store/FOLDERVW.h"
#include "store/STOREVW.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef TLV_ADMIN_PATH
#error "TLV_ADMIN_PATH names the telvane-admin binary"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds with their fraction, from the given point up to the moment of the call. The
// steady clock keeps a change of the system time out of the figures.
double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Runs telvane-admin through the shell and waits for it; true only when it exits with status 0.
// The arguments are pasted in unquoted, so a caller must quote a value with spaces itself, as main
// does for the display name. Only standard output is discarded, so error messages still appear.
bool Admin(const std::string& args)
{
    const std::string cmd = std::string(TLV_ADMIN_PATH) + " " + args + " >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// Runs three rounds, store notifications first and then Qt events, so that work queued while one
// round runs can be handled in the next.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        HrDispatchNotifications(0);
        QApplication::processEvents();
    }
}

// Finds the name behind a tree row: the row's level supplies a table, and HvRow of its item data
// the position to seek there. Returns an empty string if any step fails.
std::string RowName(CFolderTableView& tv, int nIndex)
{
    const STableDescriptor* pTD = tv.LevelOf(nIndex);
    std::string name;
    LPSRowSet prws = nullptr;
    if (pTD && SUCCEEDED(pTD->m_ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(tv.ItemData(nIndex))), nullptr))
        && SUCCEEDED(pTD->m_ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
        // A MAPI table marks a missing column value with an error type in its tag, so the type is
        // checked before the string pointer is used. The name is copied before the row set is
        // freed.
        if (prws->cRows == 1 && PROP_TYPE(prws->aRow[0].lpProps[2].ulPropTag) == PT_STRING8)
            name = prws->aRow[0].lpProps[2].Value.lpszA;
        FreeRowSet(prws);
    }
    return name;
}

// Index of the first row with exactly this name, or -1. Each comparison reads a row from its
// table, so this stays outside the timed spans.
int RowNamed(CFolderTableView& tv, const std::string& name)
{
    for (int i = 0; i < tv.GetCount(); ++i)
        if (RowName(tv, i) == name)
            return i;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const long cLargest = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The last argument, 0, keeps a platform the caller has already set. Qt reads the variable
    // when the application object is made, so it must be set before that.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char szHome[] = "/tmp/telvane-bench.XXXXXX";
    if (!mkdtemp(szHome)) {
        std::fprintf(stderr, "bench_open_folder: cannot make a scratch HOME\n");
        return 1;
    }
    const std::string home = szHome;
    // These go into this process's own environment, so the admin commands inherit them and the
    // program started below works on the same scratch profile.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);

    // Kept in ascending order, because the ratio at the end takes the first time as the smallest
    // folder's and the last as the largest's. A LARGEST of 100000 keeps 1,000 and 100,000.
    std::vector<long> sizes;
    for (long c : { 1000L, 100000L, 1000000L })
        if (c <= cLargest)
            sizes.push_back(c);
    if (!Admin("postoffice create " + home + "/po")
        || !Admin("profile create bench --display-name \"Bench User\" --post-office " + home + "/po")) {
        std::fprintf(stderr, "bench_open_folder: cannot make the profile\n");
        return 1;
    }
    for (long c : sizes) {
        const auto t0 = Clock::now();
        if (!Admin("seed --profile bench --folder Bench/M" + std::to_string(c) + " --count "
                + std::to_string(c))) {
            std::fprintf(stderr, "bench_open_folder: cannot seed %ld messages\n", c);
            return 1;
        }
        std::printf("seeded %ld messages in %.1f s\n", c, Ms(t0) / 1000);
    }

    QApplication app(argc, argv);
    TlvRegisterResources();
    if (!AfxGetResourceHandle())
        AfxSetResourceHandle(tlv::win::AppInstance());
    static char cmdLine[] = "bench";
    theApp.m_lpCmdLine = cmdLine;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "bench_open_folder: the program did not start\n");
        return 1;
    }
    Pump();
    POSITION pos = theApp.m_ptplStore->GetFirstDocPosition();
    CDocument* pDoc = pos ? theApp.m_ptplStore->GetNextDoc(pos) : nullptr;
    POSITION posView = pDoc ? pDoc->GetFirstViewPosition() : nullptr;
    CStoreView* pFolders = nullptr;
    CFolderView* pContents = nullptr;
    while (posView) {
        CView* pView = pDoc->GetNextView(posView);
        if (auto* p = dynamic_cast<CStoreView*>(pView))
            pFolders = p;
        if (auto* p = dynamic_cast<CFolderView*>(pView))
            pContents = p;
    }
    if (!pFolders || !pContents) {
        std::fprintf(stderr, "bench_open_folder: no store browser\n");
        return 1;
    }
    // A fixed frame size gives each run the same area to paint, so its times can be compared.
    pFolders->GetParentFrame()->MoveWindow(0, 0, 1000, 800);
    Pump();
    CFolderTableView& tv = pFolders->GetTree();
    tv.ExpandRow(RowNamed(tv, "Bench"));
    Pump();

    std::vector<double> firsts;
    bool fAllOpened = true;
    for (long c : sizes) {
        std::string strName = "M";
        strName += std::to_string(c);
        const int iRow = RowNamed(tv, strName);
        if (iRow < 0) {
            std::fprintf(stderr, "bench_open_folder: no folder for %ld messages\n", c);
            fAllOpened = false;
            continue;
        }
        CMessageTableView& list = pContents->GetList();
        // The span covers the selection, its handler and the painting. UpdateWindow paints before
        // it returns; without it the paint would wait for the event loop and escape the
        // measurement.
        const auto t0 = Clock::now();
        tv.SetCurSel(iRow);
        pFolders->OnSelChange();
        list.UpdateWindow();
        const double msFirst = Ms(t0);
        firsts.push_back(msFirst);
        std::vector<double> pages;
        for (int i = 0; i < 100; ++i) {
            const auto tp = Clock::now();
            // SendMessage returns only once the key has been handled, so each sample holds one
            // whole Page Down with its painting.
            list.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
            list.UpdateWindow();
            pages.push_back(Ms(tp));
        }
        std::sort(pages.begin(), pages.end());
        std::printf(
            "folder of %7ld: first page %8.2f ms, Page Down median %6.2f ms, worst %6.2f ms, %ld rows\n", c,
            msFirst, pages[pages.size() / 2], pages.back(), long(list.GetCount()));
        // Clears pending work outside the timed spans, so it is not charged to the next folder.
        Pump();
    }
    theApp.m_pMainWnd->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    theApp.ExitInstance();
    std::system(("rm -rf " + home).c_str());

    // Leaves before front() and back() are called on an empty list, which also covers a LARGEST
    // below 1,000. The exit status is 0 here as after the verdict below; only a failed setup gives
    // 1.
    if (!fAllOpened || firsts.empty()) {
        std::printf("VERDICT: FAIL (a folder could not be opened)\n");
        return 0;
    }
    // The floor of 0.001 ms prevents a division by zero. First pages of 8 ms and 12 ms give a
    // ratio of 1.5, which is within the limit of 2.
    const double ratio = firsts.back() / std::max(firsts.front(), 0.001);
    const double worst = *std::max_element(firsts.begin(), firsts.end());
    std::printf("ratio largest/smallest folder: %.2f\n", ratio);
    // A run capped below 1,000,000 cannot pass, however fast it is; the verdict line then says
    // why.
    const bool fPass = worst < 50 && ratio <= 2 && sizes.back() == 1000000;
    std::printf("VERDICT: %s (first painted page under 50 ms and within 2x of the 1,000-message folder%s)\n",
        fPass ? "PASS" : "FAIL", sizes.back() == 1000000 ? "" : "; not run up to 1,000,000");
    return 0;
}
